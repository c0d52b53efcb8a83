#include "characters/level_scaling_placeholder.h"

#include <cmath>

#include "characters/actor_placeholder.h"
#include "characters/balance.h"
#include "foundation/stand_in_trace.h"

LevelScaling levelScaling;

float LevelForExperience(int32_t experience) {
    const double base = gameBalance.experienceBase, ratio = gameBalance.experienceRatio;
    const double x = experience > 0 ? experience : 0;
    return static_cast<float>(1.0 + std::log(1.0 + x * (ratio - 1.0) / base) /
                                        std::log(ratio));
}

// The experience at which the level is complete, the inverse of the curve at level + 1.
int32_t Actor::ExperienceForLevel(float level) {
    if (level <= 0.0f) return 0;
    const double base = gameBalance.experienceBase, ratio = gameBalance.experienceRatio;
    return static_cast<int32_t>(base * (std::pow(ratio, level) - 1.0) / (ratio - 1.0));
}

float AiProfileInstance::DifficultyValue(int32_t /*experience*/) const { return 1.0f; }

void AiProfileInstance::ResetValue() { TraceStandIn("AiProfileInstance::ResetValue"); }

void LevelScaling::Update(DynamicObjectManager* /*objects*/, uint32_t /*sideMask*/) {
    TraceStandIn("LevelScaling::Update");
}

void LevelScaling::AddKill(int32_t actorPoints) {
    TraceStandIn("LevelScaling::AddKill");
    gatheredPoints += actorPoints;
}

void LevelScaling::Reset() {
    experience = 0;
    gatheredPoints = 0;
}

void LevelScaling::AddObject(DynamicObject* /*object*/) { TraceStandIn("LevelScaling::AddObject"); }
