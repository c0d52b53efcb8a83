#pragma once
// A number that depends on a level (of a spell, a skill or the caster): spell costs, effect scales,
// damage of the magic kinds, skill values. Owners embed it by value and copy it whole; it answers
// the same level many times a frame, so it keeps its last answer.
//
// Syntax, one list whose first word is the owner's key:
//   (key BASE [STEP] [(min LEVEL VALUE)] [(max LEVEL VALUE)] [(minVal VALUE)] [(maxVal VALUE)])
// "min"/"max" give the value below the first and above the last level of the scale; "minVal" and
// "maxVal" clamp it instead. Each pair shares its storage, so the later list of a pair wins.

#include <cstdint>

#include "foundation/formats/key_table.h"

class ParconCursor;

// The bound lists a value may carry after its base and step.
inline constexpr auto kScaledValueKeys = MakeKeyTable("level-scaled value", "*.spell *.skill items/magic.txt",
    "min", "max", "minVal", "maxVal");

class LevelScaledValue {
public:
    LevelScaledValue() = default;
    // Every field 0, then base = value: a fixed number at every level.
    static LevelScaledValue Constant(float value);

    // Reads the rest of the list the cursor stands on (the cursor on the key word). A missing base
    // is the reader's missing-value error. The cache is left as it is.
    void Load(ParconCursor& cursor);

    float ValueAt(int level) const { return cachedLevel == level ? cachedValue : Refresh(level); }
    // Rounded half away from zero; a negative result moves one step toward zero.
    int RoundedAt(int level) const;
    // Rounded down after adding 0.001 (so 2.9995 gives 3); a negative result moves one step toward zero.
    int FloorAt(int level) const;
    // The value at the level without the cache.
    float Evaluate(int level) const;

    float base = 0.0f;
    float step = 0.0f;
    float minValue = 0.0f;  // the lower clamp, or the value below startLevel
    float maxValue = 0.0f;  // the upper clamp (none at 0 or below), or the value above maxLevel
    int8_t startLevel = 0;   // 0: none
    int8_t levelOffset = 0;  // subtracted once startLevel is reached
    int8_t maxLevel = 0;     // 0: none

private:
    // Evaluates the level and caches it.
    float Refresh(int level) const;

    // The whole level, wider than any int so that a fresh record matches none: a byte-wide level
    // would let level -56 answer with level 200's value.
    static constexpr int64_t kNothingCached = INT64_MIN;
    mutable int64_t cachedLevel = kNothingCached;
    mutable float cachedValue = 0.0f;
};
