#pragma once
// Stand-in for the skill until the skills land: the drop hook a destructible object calls.

#include <cstdint>

class Actor;
class DynamicObject;
class Item;
class Missile;

class Skill {
public:
    virtual ~Skill() = default;
    // Calls the skill's hook for an item just dropped. Stand-in: reported to the stand-in trace.
    static void CallDropHook(Skill* skill, Item* item);
    // Lets the skill change the wear of an item (hook kind 0x10000). Stand-in: the wear stays; false.
    static bool CallWearHook(Skill* skill, float* wear);
    static constexpr int32_t kWearHookKind = 0x10000;
    // The combat hooks (stand-ins until the skills land: none is collected, each call does nothing).
    // Up to kScratchSize skills of the owner with the hook kind that apply to the actor; the count.
    static constexpr int32_t kScratchSize = 8;
    static int32_t Collect(Actor* owner, int32_t hookKind, Actor* actor, Skill** out);
    static void CallActorUpdateHook(Skill* skill, Actor* actor);
    static void CallAttackHook(Skill* skill, Actor* actor, float* speed);
    static void CallAttackStartHook(Skill* skill, Actor* actor, Actor* target, bool* noDamage, bool* whirl);
    static void CallAttackDamageHook(Skill* skill, Actor* actor, Actor* target, float* base, float factor,
                                     float* dayFactor);
    static void CallMissileCreatedHook(Skill* skill, Missile* missile);  // hook kind 0x4000
    static void CallOnHitHook(Skill* skill, Actor* actor, DynamicObject* target, int32_t hitCounter);  // 0x20
    // Hook kind 0x80000: may change the actor's resist of the element index against an attacker.
    static void CallResistanceHook(Skill* skill, Actor* actor, int32_t index, int32_t* resist);
    // Hook kind 0x100: may change a hit's damage and resist; false cancels the hit.
    static bool CallDamageTakenHook(Skill* skill, Actor* actor, DynamicObject* attacker, uint32_t damageFlags,
                                    float* damage, float* resist);
    int32_t id = 0;
};
