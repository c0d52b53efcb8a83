// The hero's construction, definition keys, level growth, fight values, skills and save chunks.

#include "characters/companions/hero.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/saved_values.h"
#include "foundation/formats/parcon.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"

namespace {

// Skill ids compare as signed bytes.
int SkillOrder(int32_t id) { return static_cast<int8_t>(id); }

// a b [c]: a third value sets the base, a sub-list in its place sets 0.
void ReadGrowth(ParconCursor& cursor, Hero::Growth& growth) {
    // The field's present value is passed as the default for each read, so an incomplete list is
    // meant to change only what it names.
    growth.perLevel = cursor.NextFloat(true, growth.perLevel);
    growth.perAttribute = cursor.NextFloat(true, growth.perAttribute);
    // With neither a third value nor a sub-list the base stays: (staminaPlus 2 1) keeps the
    // default base of 100.
    if (cursor.IsNextString()) growth.base = cursor.NextFloat(true, growth.base);
    else if (cursor.IsNextList()) growth.base = 0.0f;
}

// The keys of a hero's definition, below those of an actor.
constexpr auto kHeroKeys = MakeKeyTable("hero", "*.hero", "hpPlus", "manaPlus", "staminaPlus", "hpRecovery",
    "manaRecovery", "beliefRecovery", "weaponBonus", "skills", "fight");
const KeyTableRegistration kHeroKeysRegistered(kHeroKeys);
// A weapon bonus's kinds and keys.
constexpr auto kWeaponBonusKeys = MakeKeyTable("hero weapon bonus", "*.hero", "HIT", "SHOT", "MAGIC", "speed",
    "damage");
const KeyTableRegistration kWeaponBonusKeysRegistered(kWeaponBonusKeys);

}  // namespace

// Adds the bit that AsHeroClass tests before its cast, keeping the bits the bases have set.
Hero::Hero() { kindMask |= kHeroClassBit; }

// Active slots are emptied while the skills still exist, because the test reads slot->owner; after
// DeleteSkills that would touch freed memory. Slots holding another owner's skill are left alone.
Hero::~Hero() {
    for (Skill*& slot : activeSkills)
        if (slot && slot->owner == this) slot = nullptr;
    DeleteSkills();
}

void Hero::DeleteSkills() {
    for (Skill* skill : skills) delete skill;
    skills.Clear();
}

GameObject* Hero::Clone() {
    auto* copy = new Hero;
    copy->CopyFrom(*this);
    return copy;
}

void Hero::CopyFrom(const DynamicObject& other) {
    Actor::CopyFrom(other);
    const auto* source = dynamic_cast<const Hero*>(&other);
    // A source that is an actor but no hero ends the copy here, with the hero's own fields
    // untouched.
    if (!source) return;
    hpPlus = source->hpPlus;
    manaPlus = source->manaPlus;
    staminaPlus = source->staminaPlus;
    hpRecovery = source->hpRecovery;
    manaRecovery = source->manaRecovery;
    staminaRecovery = source->staminaRecovery;
    beliefRecovery = source->beliefRecovery;
    fight = source->fight;
    for (int i = 0; i < kWeaponBonusCount; ++i) weaponBonuses[i] = source->weaponBonuses[i];
    // currentBonus points into the hero's own array, so copying the pointer itself would tie this
    // hero to the source's table and its lifetime. The matching index is looked up and the pointer
    // rebuilt on this side.
    currentBonus = nullptr;
    for (int i = 0; i < kWeaponBonusCount; ++i)
        if (source->currentBonus == &source->weaponBonuses[i]) currentBonus = &weaponBonuses[i];
    DeleteSkills();
    for (const Skill* skill : source->skills) {
        // Each clone is given this hero as its owner, which the destructor later compares.
        // Appending is enough to keep the list sorted, as the source's list already is.
        Skill* copy = skill->Clone();
        copy->owner = this;
        skills.Append(copy);
    }
    std::copy(std::begin(source->requirementBonuses), std::end(source->requirementBonuses), requirementBonuses);
}

// Tries the hero's keys first and leaves the others, and a list without a name, to Actor, whose
// answer is then returned. No branch here sets staminaRecovery.
bool Hero::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key) return Actor::ReadDefinition(cursor);
    const std::string_view name(key);
    if (name == kHeroKeys("hpPlus")) {
        ReadGrowth(cursor, hpPlus);
    } else if (name == kHeroKeys("manaPlus")) {
        ReadGrowth(cursor, manaPlus);
    } else if (name == kHeroKeys("staminaPlus")) {
        ReadGrowth(cursor, staminaPlus);
    } else if (name == kHeroKeys("hpRecovery")) {
        hpRecovery = cursor.NextFloat(true, hpRecovery);
    } else if (name == kHeroKeys("manaRecovery")) {
        manaRecovery = cursor.NextFloat(true, manaRecovery);
    } else if (name == kHeroKeys("beliefRecovery")) {
        beliefRecovery = cursor.NextFloat(true, beliefRecovery);
    } else if (name == kHeroKeys("weaponBonus")) {
        ReadWeaponBonus(cursor);
    } else if (name == kHeroKeys("skills")) {
        ReadSkillPaths(cursor);
    } else if (name == kHeroKeys("fight")) {
        fight = cursor.NextFloat(true, fight);
    } else {
        return Actor::ReadDefinition(cursor);
    }
    return true;
}

void Hero::ReadWeaponBonus(ParconCursor& cursor) {
    const char* kind = cursor.NextString(true, "");
    WeaponBonus* record = nullptr;
    if (std::strcmp(kind, kWeaponBonusKeys("HIT")) == 0) record = &weaponBonuses[kBonusHit];
    else if (std::strcmp(kind, kWeaponBonusKeys("SHOT")) == 0) record = &weaponBonuses[kBonusShot];
    else if (std::strcmp(kind, kWeaponBonusKeys("MAGIC")) == 0) record = &weaponBonuses[kBonusMagic];
    // An unknown kind leaves all three records as they are, and ReadDefinition still reports the
    // key as taken.
    if (!record) return;
    while (cursor.Next()) {
        ParconList* entry = cursor.CurrentList();
        // Bare values between the sub-lists are passed over.
        if (!entry) continue;
        ParconCursor values(entry);
        if (IsKey(entry->Name(), kWeaponBonusKeys("speed"))) {
            record->speedFactor = values.NextFloat(true, record->speedFactor);
        } else if (IsKey(entry->Name(), kWeaponBonusKeys("damage"))) {
            record->damageFactor = values.NextFloat(true, record->damageFactor);
            // The addend is optional: (damage 1.5 3) sets factor 1.5 and addend 3, while (damage
            // 1.5) leaves the addend as it was.
            if (values.IsNextString()) record->damageAdd = values.NextFloat(true, record->damageAdd);
        }
    }
}

void Hero::ReadSkillPaths(ParconCursor& cursor) {
    while (cursor.Next()) {
        std::string buffer;
        const char* path = cursor.AsPath(&buffer, nullptr);
        if (!path) continue;
        // The unique_ptr holds the skill until AddSkill has accepted it. A file that fails to load
        // or an id already owned therefore deletes the skill here, and release hands it to the
        // list without a double delete.
        auto skill = std::make_unique<Skill>();
        if (skill->LoadFile(path) && AddSkill(skill.get())) skill.release();
    }
}

// --- Level growth and fight values ---

void Hero::RecomputeLevelStats() {
    // Level 1 counts as no growth step, and the clamp keeps a lower level from subtracting. With
    // the default factors, level 5 and vitality 20 give 4 x 2 + 0 + 20 x 2 = 48 hit points and 4 x
    // 1 + 100 + 20 x 1 = 124 stamina.
    const float steps = static_cast<float>(std::max(level - 1, 0));
    const auto vitality = static_cast<float>(attributes[kVitality]);
    const auto knowledge = static_cast<float>(attributes[kKnowledge]);
    SetBaseMaxHitPoints(std::floor(steps * hpPlus.perLevel + hpPlus.base + vitality * hpPlus.perAttribute));
    SetBaseMaxMana(std::floor(steps * manaPlus.perLevel + manaPlus.base + knowledge * manaPlus.perAttribute));
    SetMaxStamina(std::floor(steps * staminaPlus.perLevel + staminaPlus.base + vitality * staminaPlus.perAttribute));
    RecomputeFightValues();
    RecomputeDamageBonus();
}

void Hero::RecomputeFightValues() {
    // Dexterity 20 is the neutral point where DEF equals fight; less lowers it. With dexterity 40
    // and fight 50, DEF is 20 x 0.25 + 50 = 55.
    const float dexterity = static_cast<float>(attributes[kDexterity]) - 20.0f;
    fightDef = dexterity * 0.25f + fight;
    const Weapon* weapon = wieldedWeapon ? AsWeapon(wieldedWeapon) : nullptr;
    // Only a weapon with this attack flag gets the steeper slope: dexterity 40 then gives OFF 20 x
    // 0.65 + 50 = 63. Bare hands and other weapons use DEF as OFF, so DEF must be computed first.
    fightOff = weapon && (weapon->attackFlags & 2u) ? dexterity * 0.65f + fight : fightDef;
    fightSpell = static_cast<float>(attributes[kKnowledge]) * 0.6f + fight;
}

// The fixed bonus of a shot weapon equals what strength 20 gives other weapons, 20 x 0.05 = 1.0;
// strength 30 gives them 1.5.
void Hero::RecomputeDamageBonus() {
    damageBonus = wieldedWeapon && (wieldedWeapon->typeMask & kItemShooting)
                      ? 1.0f
                      : static_cast<float>(attributes[kStrength]) * 0.05f;
}

// Must run after wieldedWeapon has its new value, since the bonus record and both recomputations
// read it. The types are tested in order, so melee wins if several bits are set, and a weapon of
// none of the three kinds has no bonus record.
void Hero::OnWeaponChanged() {
    currentBonus = nullptr;
    if (wieldedWeapon) {
        const uint32_t type = wieldedWeapon->typeMask;
        if (type & kItemMelee) currentBonus = &weaponBonuses[kBonusHit];
        else if (type & kItemShooting) currentBonus = &weaponBonuses[kBonusShot];
        else if (type & kItemMagicWeapon) currentBonus = &weaponBonuses[kBonusMagic];
    }
    RecomputeFightValues();
    RecomputeDamageBonus();
}

// --- Skills ---

bool Hero::AddSkill(Skill* skill) {
    // Walks to the first id that is not smaller and refuses an equal one. On false the caller
    // still owns the skill, which ReadSkillPaths relies on. The signed order puts id 200, read as
    // -56, before id 3.
    if (!skill) return false;
    int32_t at = 0;
    while (at < skills.count && SkillOrder(skills[at]->id) < SkillOrder(skill->id)) ++at;
    if (at < skills.count && SkillOrder(skills[at]->id) == SkillOrder(skill->id)) return false;
    skills.Insert(at, &skill);
    skill->owner = this;
    return true;
}

// A binary search that depends on the order AddSkill keeps, so both must compare through
// SkillOrder. Only the low byte counts: looking for 287 finds the skill with id 31.
Skill* Hero::FindSkill(int32_t id) {
    int32_t low = 0, high = skills.count - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int order = SkillOrder(skills[middle]->id);
        if (order == SkillOrder(id)) return skills[middle];
        if (order < SkillOrder(id)) low = middle + 1;
        else high = middle - 1;
    }
    return nullptr;
}

// Filters the active slots, not the owned list, and returns how many pointers were written. A mask
// of 0 admits skills whatever their flags.
int32_t Hero::CollectSkills(Skill** out, uint32_t mask, DynamicObject* target) {
    if (!out) return 0;
    int32_t count = 0;
    for (Skill* skill : activeSkills) {
        if (!skill || (mask != 0 && !(skill->flags & mask)) || !skill->MatchesTarget(this, target)) continue;
        // The buffer must have room for kSkillScratchSize pointers; matches beyond that are
        // dropped.
        if (count < kSkillScratchSize) out[count++] = skill;
    }
    return count;
}

int32_t Hero::SkillRaiseLimit(Skill* skill) {
    if (!skill || freeSkillPoints <= 0) return 0;
    // The skill's value for its next level is the hero level needed to take it.
    if (level < skill->ValueAtLevel(skill->level + 1)) return 0;
    if (skill->requiredSkill != 0) {
        const Skill* required = FindSkill(skill->requiredSkill);
        if (!required || required->level < skill->requiredSkillLevel) return 0;
    }
    // The smaller of the points left and the levels left: 3 points on a skill at 8 of 10 allow 2.
    // The outer max turns a skill already past its maximum into 0.
    return std::max(0, std::min<int32_t>(freeSkillPoints, skill->maxLevel - skill->level));
}

void Hero::RaiseSkill(Skill* skill, int32_t levels) {
    // A null skill yields a limit of 0 and returns before it is used. The request is cut to the
    // limit, so the points paid equal the levels gained.
    const int32_t raised = std::min(SkillRaiseLimit(skill), levels);
    if (raised <= 0) return;
    freeSkillPoints -= raised;
    skill->SetLevel(skill->level + raised);
    // Comes after SetLevel, so that activation finds the new level in place.
    ActivateSkill(skill);
}

// The pointers are lent: the hero still owns the skills, and they end with its list.
void Hero::CopySkills(std::vector<Skill*>& out) { out.assign(skills.begin(), skills.end()); }

void Hero::ApplyRequirementBonusSkill() {
    // Without the gift skill the bonuses keep their present values.
    if (Skill* gift = FindSkill(kGiftSkillId)) Skill::CallHeroFieldHook(gift, requirementBonuses);
}

// --- Save chunks ---

void Hero::SaveState(ChunkWriter& writer) {
    Actor::SaveState(writer);
    // Id and level alternate in one flat array: skill 3 at level 2 and skill 31 at level 1 become
    // 3, 2, 31, 1. Levels of 0 are left out because LoadState clears them beforehand.
    std::vector<int32_t> pairs;
    for (const Skill* skill : skills)
        if (skill->level != 0) {
            pairs.push_back(skill->id);
            pairs.push_back(skill->level);
        }
    if (!pairs.empty()) writer.AddIntArray(static_cast<int>(pairs.size()), "skil", pairs.data());
    if (freeSkillPoints != 0) writer.AddInt("frSP", freeSkillPoints);
    if (rememberedManaShield != 0) writer.AddInt("aMS", rememberedManaShield);
}

void Hero::LoadState(ChunkReader& reader) {
    // The clearing has to precede the base's load, or it would wipe what the chunks have just
    // restored.
    for (Skill* skill : skills) skill->level = 0;
    freeSkillPoints = 0;
    rememberedManaShield = 0;
    Actor::LoadState(reader);
}

bool Hero::LoadStateChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("aMS")) {
        rememberedManaShield = reader.IntAt(0, 0);
    } else if (tag == MakeTag("frSP")) {
        freeSkillPoints = SavedIntAt(reader, 0, 0, 0, kLargestSavedCount);
    } else if (tag == MakeTag("skil")) {
        // Halving drops an unpaired last value: 5 values make 2 pairs. An id the hero does not own
        // is skipped, so the skills must be in the list before the chunk is read.
        const uint32_t pairs = reader.valueCount / 2;
        for (uint32_t i = 0; i < pairs; ++i)
            if (Skill* skill = FindSkill(reader.IntAt(2 * i, 0)))
                skill->level = static_cast<int8_t>(reader.IntAt(2 * i + 1, 0));
    } else {
        return Actor::LoadStateChunk(reader);
    }
    return true;
}

void TakeLevelFromExperience(Actor& actor) {
    // A definition's "expLevel1" gives the actor a curve of its own: the bounds must lie on the curve
    // the level was read from, or the next level would come at the configured curve's experience.
    actor.level = static_cast<int32_t>(actor.LevelForExperience(actor.experience));
    // The argument is one less than the level for its start: at level 3 the bounds are the
    // experience for 2 and for 3.
    actor.levelStartExperience = actor.ExperienceForLevel(static_cast<float>(actor.level - 1));
    actor.nextLevelExperience = actor.ExperienceForLevel(static_cast<float>(actor.level));
    actor.statsChanged = 1;
}

void Hero::AfterLoad() {
    // Runs before the actor's step, so that step finds the level and its bounds already set.
    TakeLevelFromExperience(*this);
    Actor::AfterLoad();
}

Hero* AsHeroClass(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    // A null object passes through as null. The bit alone is not enough: the cast must succeed
    // too.
    return dynamic && (dynamic->kindMask & Hero::kHeroClassBit) ? dynamic_cast<Hero*>(dynamic) : nullptr;
}
