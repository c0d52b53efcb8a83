#pragma once
// The script message bindings: hit handlers bound to a name from start-up to exit. A process-wide
// list kept sorted by name; it only maps, never calls (saved games find their handlers through the
// hit handler tables).

#include <string>
#include <utility>
#include <vector>

class Actor;

// A mana shield's answer to a hit: (shielded actor, attacker, the shield's record).
using ShieldHitHandler = void (*)(Actor* shielded, Actor* attacker, void* record);

class MessageBinding {
public:
    // Adds or replaces the name's handler.
    static void Register(const char* name, ShieldHitHandler handler);
    // Releases the name's binding; nothing when it is not bound.
    static void Destroy(const char* name);

private:
    static std::vector<std::pair<std::string, ShieldHitHandler>>& Table();
};
