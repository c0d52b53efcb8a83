#pragma once
// Stand-in for the spell until magic lands: the cast the GUI asks for on a right click. It casts
// nothing and answers false.

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

class Actor;
class GameObject;
class Location;

class Spell {
public:
    virtual ~Spell() = default;
    // Casts the spell from the caster at the target, the points or along the path (each may be
    // none) at the level (0: the spell's own); true when the cast was accepted.
    virtual bool Cast(Actor* caster, GameObject* target, const Vec3* point, const Vec3* point2, const void* path,
                      int32_t level);

    // Stand-in until spell indicators land: draws the spell's route indicator along the path
    // (node positions) from start to end, once per frame while the location draws; draws nothing.
    void DrawIndicator(const std::vector<Vec3>& path, const Vec3& start, const Vec3& end, int flag,
                       Location* location);
    // The length of the path the spell's target indicator follows at the level (0: the spell's
    // own); 0 when the spell has no path indicator, as every spell of this stand-in.
    virtual int32_t IndicatorValue(int32_t /*level*/) { return 0; }

    // Stand-ins until spells land: no spell file loads, so actors' "magic" keys add nothing.
    static Spell* CreateFromFile(const char* path);
    // Links the spell with the item magic table's record of its name.
    void LinkItemMagic() {}
    virtual Spell* Clone() { return new Spell(*this); }
    int32_t id = 0;
};

// The mana shield's hit handler: the shielded actor answers the attacker with the record's effects.
// Stand-in until the mana shield lands: nothing happens.
void ManaShieldHit(Actor* shielded, Actor* attacker, void* record);
