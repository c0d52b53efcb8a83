// The helper's definition keys, level stats, level-up message, damage experience and save chunk.

#include "characters/companions/helper.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "characters/companions/hero.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "world/location/location.h"

namespace {

// The keys of a helper's definition, below those of an actor.
constexpr auto kHelperKeys = MakeKeyTable("helper", "*.helper", "helperId", "fightPowFactor", "fightEnFactor",
    "damPowFactor", "hpEnFactor", "hpLevFactor", "fight", "hp", "damage");
const KeyTableRegistration kHelperKeysRegistered(kHelperKeys);

}  // namespace

Helper::Helper() {
    kindMask |= kKindHelperBit;
    // The base values start from the actor's defaults, so a definition without "hp" or "damage"
    // still gives RecomputeLevelStats something to build on.
    hp = hitPoints;
    damage = damageBonus;
    freePoints = 0;
}

GameObject* Helper::Clone() {
    auto* copy = new Helper;
    copy->CopyFrom(*this);
    return copy;
}

void Helper::CopyFrom(const DynamicObject& other) {
    Actor::CopyFrom(other);
    const auto* source = dynamic_cast<const Helper*>(&other);
    // Another kind of source gives just the actor's part.
    if (!source) return;
    helperId = source->helperId;
    fight = source->fight;
    hp = source->hp;
    damage = source->damage;
    fightPowFactor = source->fightPowFactor;
    fightEnFactor = source->fightEnFactor;
    damPowFactor = source->damPowFactor;
    hpEnFactor = source->hpEnFactor;
    hpLevFactor = source->hpLevFactor;
}

bool Helper::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key) return Actor::ReadDefinition(cursor);
    const std::string_view name(key);
    if (name == kHelperKeys("helperId")) {
        // Held to 0 or 1: a definition with 5 gives 1.
        helperId = std::clamp(cursor.NextInt(true, helperId), 0, 1);
    } else if (name == kHelperKeys("fightPowFactor")) {
        fightPowFactor = cursor.NextFloat(true, fightPowFactor);
    } else if (name == kHelperKeys("fightEnFactor")) {
        fightEnFactor = cursor.NextFloat(true, fightEnFactor);
    } else if (name == kHelperKeys("damPowFactor")) {
        damPowFactor = cursor.NextFloat(true, damPowFactor);
    } else if (name == kHelperKeys("hpEnFactor")) {
        hpEnFactor = cursor.NextFloat(true, hpEnFactor);
    } else if (name == kHelperKeys("hpLevFactor")) {
        hpLevFactor = cursor.NextFloat(true, hpLevFactor);
    } else if (name == kHelperKeys("fight")) {
        fight = cursor.NextFloat(true, fight);
    } else if (name == kHelperKeys("hp")) {
        hp = cursor.NextFloat(true, hp);
        // The helper starts at full health with this value. hp itself is kept apart as the fixed
        // term from which RecomputeLevelStats derives the maximum.
        baseMaxHitPoints = maxHitPoints = hitPoints = hp;
    } else if (name == kHelperKeys("damage")) {
        damage = cursor.NextFloat(true, damage);
        damageBonus = damage;
    } else {
        return Actor::ReadDefinition(cursor);
    }
    return true;
}

// --- Level stats ---

void Helper::RecomputeLevelStats() {
    const auto strength = static_cast<float>(attributes[kStrength]);
    const auto vitality = static_cast<float>(attributes[kVitality]);
    // With vitality 20, hpEnFactor 2 and hp 50 the base is 90. A master of level 4 with
    // hpLevFactor 10 adds 3 x 10, giving 120; a master of level 1, or none, adds nothing.
    float base = vitality * hpEnFactor + hp;
    if (master) {
        const int32_t masterLevel = master->GetLevel();
        if (masterLevel > 1) base += static_cast<float>(masterLevel - 1) * hpLevFactor;
    }
    SetBaseMaxHitPoints(base);
    // Built from the definition's damage and not from the previous bonus, so repeated calls do not
    // pile up.
    damageBonus = strength * damPowFactor + damage;
    RecomputeFightValues();
}

// The fight value counts in both results: strength 10, fightPowFactor 1.5 and fight 5 give an
// attack value of 20. Vitality and fightEnFactor do the same for defence.
void Helper::RecomputeFightValues() {
    fightOff = static_cast<float>(attributes[kStrength]) * fightPowFactor + fight;
    fightDef = static_cast<float>(attributes[kVitality]) * fightEnFactor + fight;
}

void Helper::OnLevelUp(int32_t levels) {
    freePoints += levels;
    // Refills to the maxima as they stand at the call; nothing here recomputes them for the new
    // level.
    SetHitPoints(maxHitPoints);
    SetMana(maxMana);
    // The message is shown only for a helper whose master is this location's hero. A raw name of
    // "wolf" would give the key "msg.wolf.newLevel".
    if (master && location && location->hero == master) {
        const std::string key = "msg." + CopyRawName() + ".newLevel";
        location->ShowTimedText(key.c_str(), true, false, 2.0f);
    }
}

void Helper::OnDamageDealt(float dealt, DynamicObject* victim, uint32_t damageFlags) {
    Actor::OnDamageDealt(dealt, victim, damageFlags);
    // Victims that are not actors give no experience.
    Actor* target = AsActor(victim);
    if (!target) return;
    // Only a target's first life pays: alive and never dead, or killed by this very hit.
    const bool firstLife = target->deathCount == 0 || (target->deathCount == 1 && target->IsDead());
    // A target without hit points to share would make the share endless.
    if (!firstLife || !(target->maxHitPoints > 0.0f)) return;
    // The share is the part of the target's full health this hit took: 30 dealt against a maximum
    // of 120 passes 0.25.
    GainDamageExperience(target, dealt / target->maxHitPoints);
}

// --- Save ---

void Helper::SaveState(ChunkWriter& writer) {
    Actor::SaveState(writer);
    // Written only when set, so a save without the chunk leaves the flag as it was before loading.
    if (helperUsed) writer.AddInt("used", 1);
}

bool Helper::LoadStateChunk(ChunkReader& reader) {
    if (reader.tag != MakeTag("used")) return Actor::LoadStateChunk(reader);
    // Any nonzero value is stored as 1.
    helperUsed = reader.IntAt(0, 0) != 0 ? 1 : 0;
    return true;
}

void Helper::AfterLoad() {
    // The level is derived from the loaded experience first, so that the actor's own step after
    // loading already finds it in place.
    TakeLevelFromExperience(*this);
    Actor::AfterLoad();
}

Helper* AsHelper(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    // The kind bit is tested before the second cast, so an object without it gives null even if
    // its type would fit. A null object already fails the first cast.
    return dynamic && (dynamic->kindMask & kKindHelperBit) ? dynamic_cast<Helper*>(dynamic) : nullptr;
}
