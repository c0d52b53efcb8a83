#include "characters/level_scaling_placeholder.h"

#include <cmath>

#include "characters/actor_placeholder.h"
#include "foundation/stand_in_trace.h"

LevelScaling levelScaling;

namespace {
constexpr double kExperienceBase = 2000.0;
constexpr double kExperienceRatio = 1.2;
}  // namespace

float LevelForExperience(int32_t experience) {
    const double x = experience > 0 ? experience : 0;
    return static_cast<float>(1.0 + std::log(1.0 + x * (kExperienceRatio - 1.0) / kExperienceBase) /
                                        std::log(kExperienceRatio));
}

// The experience at which the level is complete, the inverse of the curve at level + 1.
int32_t Actor::ExperienceForLevel(float level) {
    if (level <= 0.0f) return 0;
    return static_cast<int32_t>(kExperienceBase * (std::pow(kExperienceRatio, level) - 1.0) / (kExperienceRatio - 1.0));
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
