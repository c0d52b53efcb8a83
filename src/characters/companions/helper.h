#pragma once
// A companion creature that fights beside the hero (kind word "HELPER"): an actor whose strength
// comes from a few factors of its definition and its master's level, which gains experience from
// the damage it deals and announces its own level-ups. The master takes it into the helper slot its
// helperId names (Actor::AdoptHelper, actor_helpers.cpp).
//
// Definition keys beside the actor's:
//   (helperId N)  0 or 1; below 0 reads 0, 2 or more reads 1
//   (fight F) (fightPowFactor F) (fightEnFactor F) (damPowFactor F) (hpEnFactor F) (hpLevFactor F)
//   (hp F)        also the actor's base maximum, maximum and current hit points
//   (damage F)    also the actor's damage bonus

#include <cstdint>

#include "characters/actor/actor.h"

class Helper : public Actor {
public:
    Helper();

    // --- Overrides of the bases ---
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "HELPER"; }
    // The actor's copy, then helperId, fight, hp, damage and the five factors (not helperUsed).
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    int32_t HelperId() override { return helperId; }
    // Maximum hit points, damage bonus, OFF and DEF from the factors and the master's level.
    void RecomputeLevelStats() override;
    // OFF and DEF alone.
    void RecomputeFightValues() override;
    // One attribute point per level, full hit points and mana, and the helper's own message when its
    // master is the location's hero; belief and maxima stay.
    void OnLevelUp(int32_t levels) override;
    // The actor's handling, then experience for the share of the target's hit points dealt.
    void OnDamageDealt(float damage, DynamicObject* victim, uint32_t damageFlags) override;
    // "used" (the HUD's helperUsed: the player has called it) after the actor's chunks, only while set.
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    // The level follows the experience, as the hero's does.
    void AfterLoad() override;

    int32_t helperId = 0;
    float fight = 50.0f;           // base of DEF and OFF
    float hp = 0.0f;               // base of the maximum hit points
    float damage = 0.0f;           // base of the damage bonus
    float fightPowFactor = 2.0f;   // OFF per STRENGTH point
    float fightEnFactor = 2.0f;    // DEF per VITALITY point
    float damPowFactor = 1.0f;     // damage bonus per STRENGTH point
    float hpEnFactor = 15.0f;      // maximum hit points per VITALITY point
    float hpLevFactor = 5.0f;      // maximum hit points per master level above 1
};

// The object as a helper (class bit 0x40), else null.
Helper* AsHelper(GameObject* object);
