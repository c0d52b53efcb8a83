#pragma once
// The player character (kind word "HERO"): an actor that grows by per-level rules read from its
// definition, regenerates hit points, mana, belief and stamina, takes weapon-kind bonuses, owns a
// sorted list of skills with free skill points, lowers item and spell requirements by the bonuses
// its gift skill fills in, gains experience for kills and saves three chunks of its own.
//
// Definition keys beside the actor's:
//   (hpPlus PER_LEVEL PER_VITALITY [BASE])  (manaPlus PER_LEVEL PER_KNOWLEDGE [BASE])
//   (staminaPlus PER_LEVEL PER_VITALITY [BASE])  (hpRecovery F) (manaRecovery F) (beliefRecovery F)
//   (weaponBonus HIT|SHOT|MAGIC (speed F) (damage F [ADD]))  (skills PATH...)  (fight F)
//
// The operations are kept in files by concern: hero.cpp (construction, definition, level growth,
// fight values, skills, save chunks), actor_hero_regeneration.cpp (the per-frame regeneration and
// the speed factor), actor_hero_combat.cpp (weapon bonuses, requirements, kills, level-up).

#include <cstdint>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/containers/dyn_array.h"

class Hero : public Actor {
public:
    // The class bit a hero carries beside the actor's.
    static constexpr uint32_t kHeroClassBit = 0x20;
    // The skill that fills the requirement bonuses (GIFT).
    static constexpr int32_t kGiftSkillId = 31;

    Hero();
    ~Hero() override;

    // --- Overrides of the bases ---
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "HERO"; }
    // The actor's copy, the definition values, a clone of each skill and the requirement bonuses;
    // free skill points and the remembered mana shield stay.
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // The actor's frame step, then the regeneration.
    void Update() override;
    // The actor's behaviour step, then the movement speed factor from skills.
    void Update(bool full) override;
    void OnLevelUp(int32_t levels) override;
    void OnKill(DynamicObject* victim) override;
    // An unusable weapon in the hand goes back into the bag for the selected natural weapon.
    bool HasWeapon() override;
    void OnWeaponChanged() override;
    float AttackSpeedFactor() override;
    float SpellSpeedFactor() override;
    float AttackDamage(DynamicObject* target) override;
    float MinAttackDamage() override;
    float MaxAttackDamage() override;
    // Broken items are refused; a dead hero is not.
    bool MeetsRequirements(const Item* item) override;
    bool AttributeAtLeast(int index, int value) override;
    void RecomputeLevelStats() override;
    Skill* FindSkill(int32_t id) override;
    int32_t CollectSkills(Skill** out, uint32_t mask, DynamicObject* target) override;
    int32_t FreeSkillPoints() override { return freeSkillPoints; }
    int32_t SkillRaiseLimit(Skill* skill) override;
    void RaiseSkill(Skill* skill, int32_t levels) override;
    void CopySkills(std::vector<Skill*>& out) override;
    void ApplyRequirementBonusSkill() override;
    const int16_t* RequirementBonuses() override { return requirementBonuses; }
    void RecomputeFightValues() override;
    // "skil", "frSP", "aMS" after the bases' chunks.
    void SaveState(ChunkWriter& writer) override;
    // The skill levels, free skill points and remembered shield start from 0: the save holds only
    // those that are not 0, so a level a new game cleared stays cleared.
    void LoadState(ChunkReader& reader) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    // The level from the experience, its bounds, and a full recompute at the next frame.
    void AfterLoad() override;

    // Into the sorted list, owned; false (nothing inserted) when a skill of that id is owned.
    bool AddSkill(Skill* skill);
    // One frame's regeneration of hit points, mana, belief and stamina (skipped while dead).
    void Regenerate(float seconds);
    // 1.0 for a shot weapon, else STRENGTH x 0.05.
    void RecomputeDamageBonus();

    struct Growth {
        float perLevel, perAttribute, base;
    };
    struct WeaponBonus {
        float speedFactor = 1.0f, damageFactor = 1.0f, damageAdd = 0.0f;
    };
    enum WeaponBonusKind : int { kBonusHit, kBonusShot, kBonusMagic, kWeaponBonusCount };

    Growth hpPlus = {2.0f, 2.0f, 0.0f};
    float hpRecovery = 0.004f;
    Growth manaPlus = {2.0f, 2.0f, 0.0f};
    float manaRecovery = 0.002f;
    Growth staminaPlus = {1.0f, 1.0f, 100.0f};
    float staminaRecovery = 0.1f;
    float beliefRecovery = 0.005f;
    float fight = 50.0f;
    WeaponBonus weaponBonuses[kWeaponBonusCount];
    const WeaponBonus* currentBonus = nullptr;  // the wielded weapon's kind; none without one
    DynArray<Skill*> skills;                   // owned; sorted by id as a signed byte
    int32_t freeSkillPoints = 0;
    int16_t requirementBonuses[4] = {0, 0, 0, 0};  // STRENGTH, DEXTERITY, KNOWLEDGE, VITALITY

private:
    void ReadWeaponBonus(ParconCursor& cursor);
    void ReadSkillPaths(ParconCursor& cursor);
    void DeleteSkills();
    // The location runs a cutscene, or is a village: stamina rests.
    bool IsResting() const;
    bool InCutscene() const;
};

// The object as the hero class (class bit 0x20), else none.
Hero* AsHeroClass(GameObject* object);
// After a load (the hero's and the helper's): the level that the experience reaches on the actor's
// own curve, that level's experience bounds on the same curve, and the stats marked for the next
// recomputation.
void TakeLevelFromExperience(Actor& actor);
