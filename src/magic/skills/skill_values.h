#pragma once
// What the skill logic classes share: their levelled parameters read by key, the chance test and
// starting an effect list of the skill on an object.

#include <cstdint>

#include "fx/core/fx_attachment.h"
#include "magic/skills/skill_logic.h"

class DynamicObject;
class LevelScaledValue;
class ParconCursor;

// The level of the logic's skill; 0 without one.
int32_t SkillLevelOf(const SkillLogic& logic);
// The hook mask and target of the class of the skill id written into the logic's skill.
void WriteSkillTraits(SkillLogic& logic, int32_t id);
// When the list is named key, the value is read from it: true. False for any other name.
bool ReadSkillValue(ParconCursor& keyList, const char* key, LevelScaledValue& value);
// Draws r in 0 .. 1 (RandomWhole) and passes when the probability is at least r.
bool SkillChancePasses(float probability);
// The other logic as the class, for copies; null when it is of another class.
template <class Logic>
const Logic* SameSkillLogic(const SkillLogic& other) {
    return dynamic_cast<const Logic*>(&other);
}
// Starts every effect of the list on the object, the last first, under the name (null: none).
void StartSkillFx(DynamicObject* object, const FxAttachmentList& list, const char* name);
