/*
 * Turns a running experience total into a level, the level into growth factors, and applies these
 * to actors that have not been scaled yet. Update does this for a whole location and moves the
 * total forward, AddObject for one object; both go through ScaleObjects, which takes non-zero
 * points as the mark of an actor already done. The first enemy of a profile fixes that profile's
 * level and factors. These live in aiProfileTable, so Reset, Write and Read have to cover the
 * table as well as the record.
 */
#include "characters/ai/level_scaling.h"

#include <algorithm>
#include <cmath>

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/ai/balance.h"
#include "characters/objects/object_side.h"
#include "foundation/math/float_to_int.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "foundation/text/text_helpers.h"
#include "level/dynamic_object_manager.h"

LevelScaling levelScaling;

namespace {

// Actors on these sides are scaled whatever side mask the caller passes.
constexpr uint32_t kFriendlySides = kSideNpc | kSideHelper;

// The level of a strength class at the scaling level: never below 1.
int32_t ClassLevel(float level, int32_t strengthClass) {
    // Not a number (a curve gone wrong) is level 1 as well.
    const float wanted = level + static_cast<float>(LevelScaling::ClassOffset(strengthClass));
    return wanted > 1.0f ? DoubleToInt32(wanted) : 1;
}

}  // namespace

float LevelScaling::Growth(float level) {
    // At level 1 or below m is 0, so the growth is exactly 1 and both factors stay 1. With an add
    // of 0.1 and a pow of 1.05, level 3 gives m = 2 and 1.2 x 1.1025 = 1.323.
    const float m = std::max(level - 1.0f, 0.0f);
    return (1.0f + gameBalance.enemyForceAdd * m) * std::pow(gameBalance.enemyForcePow, m);
}

float LevelScaling::HitPointFactor(float growth) { return 1.0f + (growth - 1.0f) * gameBalance.enemyHpProgress; }

float LevelScaling::DamageFactor(float growth) { return 1.0f + (growth - 1.0f) * gameBalance.enemyDamProgress; }

int32_t LevelScaling::ClassOffset(int32_t strengthClass) {
    return strengthClass >= 0 && strengthClass < kDropClassCount ? gameBalance.levelMod[strengthClass] : 0;
}

float LevelScaling::LevelFraction(float level) {
    return std::clamp((level - 1.0f) / static_cast<float>(kMaxLevel - 1), 0.0f, 1.0f);
}

float LevelScaling::LevelOf(int32_t experience) const {
    // An experience of 0 means no value of its own, so the running total alone decides; otherwise
    // the total caps it.
    const int32_t basis = experience != 0 ? std::min(experience, previousExperience) : previousExperience;
    return 1.0f + static_cast<float>(kMaxLevel - 1) * LevelFraction(LevelForExperience(basis));
}

float LevelScaling::ScaleObjects(const std::vector<DynamicObject*>& objects, uint32_t sideMask, float level) {
    const float growth = Growth(level);
    const float hpFactor = HitPointFactor(growth);
    const float dmgFactor = DamageFactor(growth);
    float sum = 0.0f;
    // The points test makes repeated passes over the same objects harmless: an actor is scaled and
    // counted once.
    for (size_t i = objects.size(); i-- > 0;) {
        Actor* actor = AsActor(objects[i]);
        // A non-zero experience value marks an actor scaled before (or restored from a save).
        if (!actor || actor->points != 0) continue;
        AiProfile* profile = actor->aiProfile;
        const uint32_t side = actor->GetSide();
        if (side & kFriendlySides) {
            actor->level = ClassLevel(level, actor->dropClass);
            if (profile) profile->ApplyTo(actor, hpFactor, dmgFactor);
            // Overwrites whatever points ApplyTo left. 1 is enough to mark the actor as scaled,
            // yet AddKill ignores it, and the continue keeps it out of the sum.
            actor->points = 1;
            continue;
        }
        // Actors skipped here keep 0 points, so a later pass with another mask can still scale
        // them.
        if (!profile || !(side & sideMask)) continue;
        if (profile->scaledLevel != 0) {
            // The stored level is on the actor only while ApplyOwn runs; afterwards it takes
            // cachedLevel, which is 0 until LevelFor's result is stored.
            actor->level = profile->scaledLevel;
            profile->ApplyOwn(actor);
            actor->level = profile->cachedLevel;
        } else {
            actor->level = ClassLevel(level, profile->strengthClass);
            profile->ApplyTo(actor, hpFactor, dmgFactor);
            profile->scaledLevel = actor->level;
            profile->hitPointFactor = hpFactor;
            profile->damageFactor = dmgFactor;
            profile->cachedLevel = 0;
            actor->level = 0;  // taken later from AiProfile::LevelFor
        }
        sum += static_cast<float>(actor->points);
    }
    return sum;
}

void LevelScaling::Update(DynamicObjectManager* objects, uint32_t sideMask) {
    const float level = LevelForExperience(scaledExperience);
    const float growth = Growth(level);
    hitPointFactor = HitPointFactor(growth);
    damageFactor = DamageFactor(growth);
    // The old total becomes the base before this location's enemies are added. From 500 with a sum
    // of 120, previousExperience is 500 and scaledExperience 620, which sets the level of the next
    // Update.
    previousExperience = scaledExperience;
    const float sum = objects ? ScaleObjects(objects->objects, sideMask, level) : 0.0f;
    // Added in double, which holds every int32 exactly; a float loses single units above 16777216.
    scaledExperience = DoubleToInt32(static_cast<double>(sum) + previousExperience);
}

void LevelScaling::AddObject(DynamicObject* object) {
    if (!object) return;
    const float level = LevelForExperience(checkpointExperience);
    const float sum = ScaleObjects({object}, kSideEnemyGroup, level);
    // Only scaledExperience grows, so the object counts towards the next Update while
    // previousExperience stays as it is.
    scaledExperience = DoubleToInt32(static_cast<double>(sum) + scaledExperience);
}

void LevelScaling::AddKill(Actor* actor) {
    // The total stays at the top of an int once there.
    if (actor && actor->points > 1)
        previousExperience = DoubleToInt32(static_cast<double>(previousExperience) + actor->points);
}

void LevelScaling::Reset() {
    *this = LevelScaling();
    // Assigning a fresh record does not reach the profiles. A scaledLevel left behind would send
    // new enemies down the already scaled branch with the old level.
    for (const auto& profile : aiProfileTable.Profiles()) {
        if (profile->scaledLevel == 0) continue;
        profile->scaledLevel = 0;
        profile->hitPointFactor = profile->damageFactor = 1.0f;
        profile->cachedLevel = 0;
    }
}

// The record's own two factors are not written; Update works them out again from the experience.
void LevelScaling::Write(ChunkWriter& writer) const {
    writer.AddInts(3, "exp", scaledExperience, previousExperience, checkpointExperience);
    for (const auto& profile : aiProfileTable.Profiles()) {
        if (profile->scaledLevel == 0) continue;
        writer.BeginList("prop", 0);
        // The name has to be the first child, because Read takes it from there before it looks at
        // any tag.
        writer.AddString("name", profile->name.c_str());
        writer.AddInts(2, "lev", profile->scaledLevel, profile->cachedLevel);
        writer.AddFloats(2, "mod", profile->hitPointFactor, profile->damageFactor);
        writer.EndList();
    }
}

// Profiles that the list does not name keep their present state.
void LevelScaling::Read(Chunk* list) {
    if (!list) return;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.tag == MakeTag("exp")) {
            scaledExperience = SavedIntAt(reader, 0, 0, 0, kLargestSavedCount);
            previousExperience = SavedIntAt(reader, 1, 0, 0, kLargestSavedCount);
            checkpointExperience = SavedIntAt(reader, 2, 0, 0, kLargestSavedCount);
            continue;
        }
        if (reader.tag != MakeTag("prop") || reader.valueType != 'L') continue;
        ChunkReader entry(reader.Current());
        if (entry.AtEnd()) continue;
        AiProfile* profile = aiProfileTable.Find(entry.GetString("", false));
        if (!profile) continue;
        // Held like every saved number: a factor or a level that is no finite number keeps the value
        // the type has unscaled, one out of its range is held to it, each with a warning. A factor
        // multiplies hit points and damage, which no level takes past the largest stat.
        while (entry.Next()) {
            if (entry.tag == MakeTag("mod")) {
                profile->hitPointFactor = SavedFloatAt(entry, 0, 1.0f, 0.0f, kLargestSavedStat);
                profile->damageFactor = SavedFloatAt(entry, 1, 1.0f, 0.0f, kLargestSavedStat);
            } else if (entry.tag == MakeTag("lev")) {
                profile->scaledLevel = SavedIntAt(entry, 0, 0, 0, kHighestSavedLevel);
                profile->cachedLevel = SavedIntAt(entry, 1, 0, 0, kHighestSavedLevel);
            }
        }
    }
}
