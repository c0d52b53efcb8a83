#pragma once
// One model effect running on a model tree node: the definition it draws and its own clock. A node
// keeps any number of them and draws only its current one, which it keeps as a reference: an update
// may delete an expired instance that was current.

#include "foundation/containers/weak_ref.h"

struct Mat34;
class ModelEffectDefinition;
class SkeletalModelInstance;

class ModelEffectInstance : public Referable {
public:
    // elapsed += dt; true while the effect is still alive (no end time, or not past it).
    bool Advance(float dt);
    // The opacity factor of the fade-in at the start and the fade-out before the end; 1 between
    // them and without a definition.
    float Fade() const;
    // The definition drawn over the model at this effect's elapsed time.
    void Render(SkeletalModelInstance& model, const Mat34& world, float alpha) const;

    ModelEffectDefinition* definition = nullptr;  // not owned
    float endTime = 0;  // seconds; expires once elapsed passes it; 0 or less: unlimited
    float elapsed = 0;  // seconds since the start; a renewal keeps it
};
