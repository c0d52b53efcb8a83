/*
 * Turns a parsed list into a record of base, step and bounds and computes from it the number for a
 * level. Load fills the fields, Evaluate does the arithmetic, and Refresh stores the result in the
 * cache that ValueAt consults; RoundedAt and FloorAt go through ValueAt and convert to int.
 * Neither Load nor a write to the public fields resets the cache, so both belong before the first
 * ValueAt.
 */
#include "magic/spells/level_scaled_value.h"

#include <cmath>
#include <cstdint>

#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"

namespace {

// Toward zero, saturating: data may give values no int holds.
int Truncated(double value) {
    // Tested first, as NaN fails both comparisons below and casting it to int is undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(value);
}

// A negative integer moves one step toward zero, as adding 0.01 and truncating does.
int NudgedTowardZero(int value) { return value < 0 ? value + 1 : value; }

const KeyTableRegistration kScaledValueKeysRegistered(kScaledValueKeys);

}  // namespace

LevelScaledValue LevelScaledValue::Constant(float value) {
    LevelScaledValue result;
    result.base = value;
    return result;
}

void LevelScaledValue::Load(ParconCursor& cursor) {
    base = cursor.NextFloat(true, 0.0f);
    while (cursor.Next()) {
        if (ParconList* list = cursor.CurrentList()) {
            ParconCursor sub(list);
            const char* name = list->Name();
            if (IsKey(name, kScaledValueKeys("min"))) {
                startLevel = static_cast<int8_t>(sub.NextInt(true, 0));
                // Makes startLevel count as level 1 of the scale. With base 10, step 2 and (min 5
                // 3), level 4 gives 3, level 5 gives 10 and level 7 gives 10 + 2 * 2 = 14.
                levelOffset = static_cast<int8_t>(startLevel - 1);
                minValue = sub.NextFloat(true, 0.0f);
            } else if (IsKey(name, kScaledValueKeys("max"))) {
                maxLevel = static_cast<int8_t>(sub.NextInt(true, 0));
                maxValue = sub.NextFloat(true, 0.0f);
            } else if (IsKey(name, kScaledValueKeys("minVal"))) {
                // Zero makes minValue a clamp; levelOffset may keep an old number, as Evaluate
                // uses it only with a non-zero startLevel.
                startLevel = 0;
                minValue = sub.NextFloat(true, 0.0f);
            } else if (IsKey(name, kScaledValueKeys("maxVal"))) {
                maxLevel = 0;
                maxValue = sub.NextFloat(true, 0.0f);
            }
        } else if (const char* text = cursor.CurrentText()) {
            step = ParconAtof(text);
        } else {
            step = 0.0f;
        }
    }
}

float LevelScaledValue::Evaluate(int level) const {
    int64_t at = level;
    if (maxLevel != 0 && at > maxLevel) return maxValue;
    if (startLevel != 0) {
        if (at < startLevel) return minValue;
        at -= levelOffset;
    }
    // The first level of the scale and a zero step give base itself, before either clamp is looked
    // at.
    if (step == 0.0f || at < 2) return base;
    float value = base + step * static_cast<float>(at - 1);
    if (startLevel == 0 && minValue > value) value = minValue;
    if (maxLevel == 0 && maxValue > 0.0f && maxValue < value) value = maxValue;
    return value;
}

float LevelScaledValue::Refresh(int level) const {
    cachedValue = Evaluate(level);
    cachedLevel = level;
    return cachedValue;
}

int LevelScaledValue::RoundedAt(int level) const {
    const double value = ValueAt(level);
    // At -2.6 the sum is -3.1, truncated to -3 and nudged to -2.
    return NudgedTowardZero(Truncated(value >= 0.0 ? value + 0.5 : value - 0.5));
}

int LevelScaledValue::FloorAt(int level) const {
    return NudgedTowardZero(Truncated(std::floor(static_cast<double>(ValueAt(level)) + 0.001)));
}
