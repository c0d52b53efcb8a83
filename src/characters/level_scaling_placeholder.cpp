/*
 * Adds up kill points in one shared levelScaling object; several other calls only leave a trace,
 * and the difficulty value is 1 for any experience.
 */
#include "characters/level_scaling_placeholder.h"

#include "foundation/stand_in_trace.h"

LevelScaling levelScaling;

float AiProfileInstance::DifficultyValue(int32_t /*experience*/) const { return 1.0f; }

void AiProfileInstance::ResetValue() { TraceStandIn("AiProfileInstance::ResetValue"); }

void LevelScaling::Update(DynamicObjectManager* /*objects*/, uint32_t /*sideMask*/) {
    TraceStandIn("LevelScaling::Update");
}

void LevelScaling::AddKill(int32_t actorPoints) {
    TraceStandIn("LevelScaling::AddKill");
    gatheredPoints += actorPoints;
}

// Clears both counters together, so no earlier kill points carry over.
void LevelScaling::Reset() {
    experience = 0;
    gatheredPoints = 0;
}

void LevelScaling::AddObject(DynamicObject* /*object*/) { TraceStandIn("LevelScaling::AddObject"); }
