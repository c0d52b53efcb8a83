// The AI controller's saved state: the chunks it writes into the actor's "ai" list and how they are
// read back. A value missing from a short element reads as 0 (or the field's initial value).

#include <cmath>
#include <cstring>

#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "world/location/location.h"
#include "characters/actor/actor.h"

namespace {

// Copies the four bytes unchanged so that a float can travel among integers; AiBitsFloat is the
// inverse. 1.0f becomes 0x3F800000, whereas a numeric cast would cut 2.75 to 2.
int32_t AiFloatBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float AiBitsFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Load touches only fields whose chunk is present, so a value left out here comes back as whatever
// the controller held before loading, not as a forced default.
void AiController::Save(ChunkWriter& writer) const {
    if (std::abs(sensitivity - 1.0f) > 0.001f) writer.AddFloat("sens", sensitivity);
    // The distance is cut to a whole number, so 180.7 is saved as 180. A chance of 0 drops the
    // distance too.
    if (stayChance != 0) writer.AddShorts(2, "stay", stayChance, static_cast<int>(stayDistance));
    if (stayPoint) writer.AddVec3("styP", &stayPoint->x);
    writer.AddFloats(5, "time", thinkTime, waitTime, quietTime, chaseTime, chaseLimit);
    if (closeHits != 0) writer.AddChar("amda", closeHits);
    if (targetId != 0) writer.AddInt("trgI", targetId);
    if (aggressorId != 0) writer.AddInt("agrI", aggressorId);
    if (lastDamage != 0.0f) writer.AddFloat("ldam", lastDamage);
    // Either a side mask or a commander id is enough to write all five values. Load reads them by
    // position, so their order is fixed.
    if (commanderSides != 0 || commanderId != 0)
        writer.AddInts(5, "comm", static_cast<int32_t>(commanderSides), commanderId,
                       static_cast<int32_t>(commanderDistance), static_cast<int32_t>(constantHelper),
                       commanderApproach);
    // The behaviour's own chunks are nested between BeginList and EndList; Load passes that inner
    // list on to behaviour->Load.
    if (behaviour) {
        writer.BeginList("beha", 0);
        behaviour->Save(writer);
        writer.EndList();
    }
    if (defenceDistance != 0.0f || defenceOnCommandDistance != 0.0f)
        writer.AddShorts(2, "defe", static_cast<int>(defenceDistance), static_cast<int>(defenceOnCommandDistance));
    if (off != 0 || backDisabled != 0) writer.AddChars(2, "off", off, backDisabled);
    if (offTime != 0.0f) writer.AddFloat("offT", offTime);
    if (noReturnTime != 0.0f) writer.AddFloat("offS", noReturnTime);
    // The sides go out here and again under "enem". Load handles chunks in stored order, so the
    // later "enem" has the last word on enemySides.
    if (possession)
        writer.AddInts(3, "poss", static_cast<int32_t>(enemySides), possession->savedEnemySides,
                       AiFloatBits(possession->timeLeft));
    // Written even when 0: leaving it out would let a controller without enemies keep the sides it
    // had before loading.
    writer.AddInt("enem", static_cast<int32_t>(enemySides));
}

void AiController::Load(Chunk* list) {
    // A missing chunk or one that is no list leaves the controller unchanged.
    if (!list || list->type != 'L') return;
    // Unknown tags are passed over, and a tag that occurs twice overwrites what its first
    // occurrence set.
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("sens")) {
            sensitivity = SavedFloatAt(reader, 0, 1.0f, 0.0f, kFastestSavedSpeed);
        } else if (tag == MakeTag("stay")) {
            stayChance = static_cast<uint8_t>(reader.IntAt(0, 0));
            stayDistance = static_cast<float>(reader.IntAt(1, 180));
        } else if (tag == MakeTag("styP")) {
            // An existing point is overwritten in place; one is allocated only when there is none.
            if (!stayPoint) stayPoint = std::make_unique<Vec3>();
            *stayPoint = SavedVec3At(reader, 0, Vec3{}, -kFarthestSavedCoordinate, kFarthestSavedCoordinate);
        } else if (tag == MakeTag("time")) {
            thinkTime = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
            waitTime = SavedFloatAt(reader, 1, 0.0f, -kLongestSavedTime, kLongestSavedTime);
            quietTime = SavedFloatAt(reader, 2, 0.0f, -kLongestSavedTime, kLongestSavedTime);
            chaseTime = SavedFloatAt(reader, 3, 0.0f, -kLongestSavedTime, kLongestSavedTime);
            // A missing limit reads as 5 seconds, unlike the four timers before it: with a limit
            // of 0, OnChaseStep would give up almost at once.
            chaseLimit = SavedFloatAt(reader, 4, 5.0f, -kLongestSavedTime, kLongestSavedTime);
        } else if (tag == MakeTag("amda")) {
            closeHits = static_cast<uint8_t>(reader.IntAt(0, 0));
        } else if (tag == MakeTag("trgI")) {
            targetId = reader.IntAt(0, 0);
        } else if (tag == MakeTag("agrI")) {
            aggressorId = reader.IntAt(0, 0);
        } else if (tag == MakeTag("ldam")) {
            lastDamage = SavedFloatAt(reader, 0, 0.0f, -kLargestSavedStat, kLargestSavedStat);
        } else if (tag == MakeTag("comm")) {
            commanderSides = static_cast<uint32_t>(reader.IntAt(0, 0));
            commanderId = reader.IntAt(1, 0);
            commanderDistance = static_cast<float>(reader.IntAt(2, 0));
            constantHelper = reader.IntAt(3, 0) != 0 ? 1 : 0;
            // An element with only four values leaves commanderApproach as it was.
            if (reader.valueCount > 4) commanderApproach = reader.IntAt(4, 35);
        } else if (tag == MakeTag("beha")) {
            // The fresh list replaces any earlier one, so loaded behaviours are not added to old
            // ones. Without an actor or location it is still read, with a null manager.
            behaviour = std::make_unique<BehaviourCommandList>();
            BehaviourManager* manager = actor && actor->location ? actor->location->behaviours : nullptr;
            behaviour->Load(reader.Current(), manager);
        } else if (tag == MakeTag("defe")) {
            defenceDistance = static_cast<float>(reader.IntAt(0, 0));
            defenceOnCommandDistance = static_cast<float>(reader.IntAt(1, 0));
        } else if (tag == MakeTag("off")) {
            off = static_cast<uint8_t>(reader.IntAt(0, 0));
            backDisabled = static_cast<uint8_t>(reader.IntAt(1, 0));
        } else if (tag == MakeTag("offT")) {
            offTime = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
        } else if (tag == MakeTag("offS")) {
            noReturnTime = SavedFloatAt(reader, 0, 0.0f, -kLongestSavedTime, kLongestSavedTime);
        } else if (tag == MakeTag("poss")) {
            if (!possession) possession = std::make_unique<Possession>();
            // The present sides are the fallback, so an element without values does not wipe them.
            enemySides = static_cast<uint32_t>(reader.IntAt(0, static_cast<int32_t>(enemySides)));
            possession->savedEnemySides = reader.IntAt(1, 0);
            // The seconds left, kept as the bits of a float.
            const float left = AiBitsFloat(reader.IntAt(2, 0));
            // The bits come in raw and may form a NaN or an infinity. A NaN fails each comparison
            // made with it, so a timer holding one would not be seen to run out.
            if (std::isfinite(left) && left >= -kLongestSavedTime && left <= kLongestSavedTime) {
                possession->timeLeft = left;
            } else {
                // The message counts from 1: value 3 is the element at index 2.
                WarnSavedChunk(reader, "value 3 (%g) is no time a possession lasts; 0 is used",
                               static_cast<double>(left));
                possession->timeLeft = 0.0f;
            }
        } else if (tag == MakeTag("enem")) {
            enemySides = static_cast<uint32_t>(reader.IntAt(0, 0));
        }
    }
}
