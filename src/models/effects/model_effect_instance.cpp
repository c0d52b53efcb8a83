/*
 * Keeps the clock of one running effect and hands its elapsed time to the definition for drawing.
 */
#include "models/effects/model_effect_instance.h"

#include "models/effects/model_effect_definition.h"

bool ModelEffectInstance::Advance(float dt) {
    elapsed += dt;
    return endTime <= 0 || endTime >= elapsed;
}

float ModelEffectInstance::Fade() const {
    if (!definition) return 1;
    // The fade-in is tested first and wins where both overlap. With timeStart 2, elapsed 0.5 gives
    // 0.25.
    if (definition->timeStart != 0 && elapsed < definition->timeStart) return elapsed / definition->timeStart;
    const float left = endTime - elapsed;
    if (definition->timeStop != 0 && endTime != 0 && left < definition->timeStop) return left / definition->timeStop;
    return 1;
}

void ModelEffectInstance::Render(SkeletalModelInstance& model, const Mat34& world, float alpha) const {
    if (definition) definition->Render(model, world, elapsed, alpha);
}
