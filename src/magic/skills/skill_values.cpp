/*
 * Shared steps for the skill logics: reading level values, publishing traits, rolling chances and
 * starting effects. The back link must be set before traits are written, otherwise they are
 * silently dropped.
 */
#include "magic/skills/skill_values.h"

#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"

int32_t SkillLevelOf(const SkillLogic& logic) { return logic.skill ? logic.skill->level : 0; }

void WriteSkillTraits(SkillLogic& logic, int32_t id) {
    if (logic.skill) SkillLogicTraits(id, &logic.skill->flags, &logic.skill->target);
}

// On another key the cursor and value stay untouched, so callers can try several keys in turn.
bool ReadSkillValue(ParconCursor& keyList, const char* key, LevelScaledValue& value) {
    if (!IsKey(keyList.list ? keyList.list->Name() : nullptr, key)) return false;
    value.Load(keyList);
    return true;
}

bool SkillChancePasses(float probability) { return probability >= RandomWhole(0.0f, 1.0f); }

void StartSkillFx(DynamicObject* object, const FxAttachmentList& list, const char* name) {
    if (!object || list.empty()) return;
    std::vector<FxAttachment*> definitions;
    definitions.reserve(list.size());
    for (const auto& definition : list) definitions.push_back(definition.get());
    // The qualified call bypasses any override in a derived class; the pointers stay owned by the
    // list.
    object->DynamicObject::StartFxList(definitions, name, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
}
