#pragma once
// Names for the hit handlers that saved objects hold: a missile's hit routine, a ground missile's
// handler, an actor's shield handler. A handler is written into a save by its name and found again
// by it when the game is loaded. Each table holds handlers of one signature, sorted by name (bytes
// compared, a shorter text first); it only maps names and handlers, it never calls them.
//
// The three tables are filled by one explicit call at start-up (BuildHitHandlerTables, from
// StartGameServices) rather than by static initialisers: the linker may drop an object of the static
// library whose only use is its initialiser. Tests, tools and fuzz targets that restore saved
// missiles or actors make the same call first.

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "foundation/math/vector.h"

class Actor;
class DynamicObject;
class MagicCallback;
class MagicHitRecord;

template <class Handler>
class HitHandlerTable {
public:
    struct Entry {
        const char* name;  // constant text, not owned
        Handler handler;
    };

    // Each pair goes where the search by name places it; equal names are both kept.
    void Build(std::initializer_list<Entry> pairs) {
        for (const Entry& entry : pairs) {
            if (!entry.name) continue;
            entries.insert(LowerBound(entry.name), entry);
        }
    }
    void Destroy() { entries.clear(); }
    // The handler of that name; null when none has it.
    Handler Find(const char* name) const {
        if (!name) return nullptr;
        const auto at = LowerBound(name);
        return at != entries.end() && CompareName(at->name, name) == 0 ? at->handler : nullptr;
    }
    // The name of the handler, the last entry first; null when none holds it.
    const char* FindName(Handler handler) const {
        if (!handler) return nullptr;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->handler == handler) return it->name;
        return nullptr;
    }
    size_t Size() const { return entries.size(); }
    const std::vector<Entry>& Entries() const { return entries; }

    // Bytewise, the first differing byte deciding; a text that ends first sorts first.
    static int CompareName(const char* a, const char* b) { return std::strcmp(a, b); }

private:
    typename std::vector<Entry>::const_iterator LowerBound(const char* name) const {
        return std::lower_bound(entries.begin(), entries.end(), name,
                                [](const Entry& entry, const char* key) { return CompareName(entry.name, key) < 0; });
    }

    std::vector<Entry> entries;
};

// The three handler kinds: a shield's answer (shielded actor, attacker, record), a ground missile's
// touch (object, record), a missile's hit (owner, actor hit, hit point, record).
using ManaShieldHitHandler = void (*)(Actor* shielded, Actor* attacker, void* record);
using GroundMissileHitHandler = void (*)(DynamicObject* object, MagicHitRecord* record);
using MissileHitHandler = void (*)(Actor* owner, Actor* hit, const Vec3& point, MagicCallback* record);

extern HitHandlerTable<ManaShieldHitHandler> ManaShieldHitHandlers;        // "OnManaShieldHit"
extern HitHandlerTable<GroundMissileHitHandler> GroundMissileHitHandlers;  // "OnMagicGroundMissileHit"
extern HitHandlerTable<MissileHitHandler> MissileHitRoutines;              // "OnMagicMissileHit"

// Fills the three tables (emptied first, so a second call changes nothing).
void BuildHitHandlerTables();
void DestroyHitHandlerTables();
