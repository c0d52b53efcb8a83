#pragma once
// Named hit handlers: a handler an object holds is saved by its name and found again by it when the
// game is loaded. A process-wide list kept sorted by name; it only maps, never calls.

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
    // The handler bound to the name; null when none.
    static ShieldHitHandler Find(const char* name);
    // The name the handler is bound to; null when none.
    static const char* NameOf(ShieldHitHandler handler);

private:
    static std::vector<std::pair<std::string, ShieldHitHandler>>& Table();
};
