/*
 * Starts, renews, ages and ends the model effects of a node and picks the one that is drawn. The
 * list is sorted by definition name, so a name is found by binary search and a running effect is
 * renewed instead of doubled unless a new one is forced. UpdateModelEffects makes the choice of
 * currentEffect, and the readers of alpha and visibility work from what it left behind. Starting
 * or removing effects also marks the cached answer stale on the node and its ancestors.
 */
#include <algorithm>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/containers/binary_search.h"
#include "models/objects/game_object.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_layer_list.h"
#include "models/nodes/model_lookups.h"
#include "models/nodes/model_node.h"
#include "foundation/logging/missing_lookup.h"

namespace {

int CompareEffectInstanceName(const char* name, const ModelEffectInstance* element) {
    return std::strcmp(name, element->definition->name.c_str());
}

// A time of 0 takes the definition's default; a positive one runs that long from now (a renewal
// keeps its elapsed time), any other without end.
void SetTime(ModelEffectInstance* effect, float time) {
    if (time == 0) time = effect->definition->defaultTime;
    // With 3 elapsed, a time of 5 gives an end time of 8; a negative time is stored as it is and
    // means no end.
    effect->endTime = time > 0 ? effect->elapsed + time : time;
}

}  // namespace

ModelEffectInstance* ModelNode::AddModelEffect(const char* name, float time) {
    if (!name) return nullptr;
    int32_t at = 0;
    // A running effect is renewed without asking the library.
    if (BinarySearch(modelEffects.data, modelEffects.count, name, CompareEffectInstanceName, &at)) {
        return AddModelEffectDefinition(modelEffects[at]->definition, time, false);
    }
    ModelEffectDefinition* definition = modelEffectLibrary.Find(name);
    if (!definition) {
        // An empty name gives no effect either, but without a report.
        if (*name) ReportMissing("model effect", name, ModelFileOf(this));
        return nullptr;
    }
    return AddModelEffectDefinition(definition, time, false);
}

ModelEffectInstance* ModelNode::AddModelEffectDefinition(ModelEffectDefinition* definition, float time,
                                                         bool forceNew) {
    if (!definition) return nullptr;
    int32_t at = 0;
    ModelEffectInstance* effect = nullptr;
    const bool found = BinarySearch(modelEffects.data, modelEffects.count, definition->name.c_str(), CompareEffectInstanceName, &at);
    if (found && !forceNew) {
        effect = modelEffects[at];
    } else {
        effect = new ModelEffectInstance;
        // Needed before SetTime, which reads the default time through it, and before the next
        // search, which compares by its name.
        effect->definition = definition;
        // A forced duplicate goes in at the place of its namesake, which keeps the list sorted.
        modelEffects.Insert(at, &effect);
    }
    SetTime(effect, time);
    InvalidateModelEffects();
    return effect;
}

void ModelNode::RemoveModelEffects(uint32_t mask) {
    // Only the low eight bits count: a mask of 0x104 acts as 0x04.
    const uint8_t flags = static_cast<uint8_t>(mask);
    bool removed = false;
    for (int32_t i = 0; i < modelEffects.count;) {
        ModelEffectInstance* effect = modelEffects[i];
        if (!effect->definition->HasFlag(flags)) {
            ++i;
            continue;
        }
        if (effect == currentEffect) currentEffect = nullptr;
        delete effect;
        modelEffects.RemoveAt(i);
        removed = true;
    }
    // Without a visible owner nothing new is selected: a current effect that was removed leaves
    // none until an update with select.
    if (removed) UpdateModelEffects(owner && owner->IsVisibleInPass());
    InvalidateModelEffects();
}

void ModelNode::RefreshLayers(uint32_t mask) {
    if (!layers) return;
    const uint8_t flags = static_cast<uint8_t>(mask);
    for (ModelEffectDefinition* definition : layers->definitions) {
        // A layer still running is renewed with its default time, one that has ended gets a new
        // instance.
        if (definition->HasFlag(flags)) AddModelEffectDefinition(definition, 0, false);
    }
}

void ModelNode::UpdateModelEffects(bool select) {
    ModelEffectInstance* previous = currentEffect;
    currentEffect = nullptr;
    if (modelEffects.count == 0) return;
    const float dt = static_cast<float>(frameTime);
    int32_t bestLevel = -1000;
    float bestElapsed = 0;
    // Backwards, so that a removal moves only elements already visited.
    for (int32_t i = modelEffects.count - 1; i >= 0; --i) {
        ModelEffectInstance* effect = modelEffects[i];
        if (!effect->Advance(dt)) {
            if (effect == previous) {
                // Forgotten before the delete, so that the steps below cannot make the freed
                // effect current again.
                previous = nullptr;
                InvalidateModelEffects();
            }
            delete effect;
            modelEffects.RemoveAt(i);
        } else if (select) {
            const int32_t level = effect->definition->level;
            // Of two effects at level 2 with 4 and 1 elapsed, the second wins; on a full tie the
            // one met first stays, which is the later in the list.
            if (level > bestLevel || (level == bestLevel && effect->elapsed < bestElapsed)) {
                currentEffect = effect;
                bestLevel = level;
                bestElapsed = effect->elapsed;
            }
        } else {
            currentEffect = previous;
        }
    }
    if (currentEffect != previous) InvalidateModelEffects();
}

float ModelNode::GetEffectAlpha() const {
    if (currentEffect && currentEffect->definition &&
        currentEffect->definition->HasFlag(ModelEffectDefinition::kForceAlpha)) {
        return currentEffect->Fade();
    }
    float alpha = 0;
    for (const ModelEffectInstance* effect : modelEffects) alpha = std::max(alpha, effect->Fade());
    return alpha;
}

bool ModelNode::IsModelHidden() const {
    for (const ModelEffectInstance* effect : modelEffects) {
        if (effect->definition && effect->definition->HasFlag(ModelEffectDefinition::kHideModel)) return true;
    }
    return false;
}
