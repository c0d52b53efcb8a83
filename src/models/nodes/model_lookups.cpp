/*
 * Wraps lookups on a model so that a miss is reported together with the model's file. SkeletalOf
 * is the common gate: a null node, or one without an instance or skeletal model, ends each lookup
 * quietly. ModelFileOf supplies the asker's name for the reports.
 */
#include "models/nodes/model_lookups.h"

#include <string>

#include "foundation/logging/missing_lookup.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"

namespace {

const SkeletalModelInstance* SkeletalOf(const ModelNode* model) {
    return model && model->instance && model->instance->skeletalModel ? model->instance : nullptr;
}

}  // namespace

const char* ModelFileOf(const ModelNode* model) {
    const SkeletalModelInstance* instance = SkeletalOf(model);
    return instance ? instance->skeletalModel->name.c_str() : "?";
}

bool ReportMissingAnimation(const ModelNode* model, const char* name) {
    if (!SkeletalOf(model) || !name || !*name) return false;
    // The untagged lookup fails only where no weapon's or variant's fallback can find it either.
    if (model->FindAnimation(name, 0, 0, -1, -1)) return true;
    ReportMissing("animation", name, ModelFileOf(model));
    return false;
}

bool ReportMissingAnimationEvent(const ModelNode* model, int32_t type, const char* eventName) {
    const SkeletalModelInstance* instance = SkeletalOf(model);
    // With no animation playing there is nothing to blame, so false comes back without a report.
    if (!instance || !instance->currentAnimation) return false;
    if (instance->CountAnimationEvents(type) > 0) return true;
    const std::string asker = instance->currentAnimation->name + " of " + ModelFileOf(model);
    ReportMissing("animation event", eventName, asker.c_str());
    return false;
}

CalBone* FindBoneOrReport(const ModelNode* model, const char* name, CalBone** next, int n) {
    const SkeletalModelInstance* instance = SkeletalOf(model);
    if (!instance || !name || !*name) return nullptr;
    CalBone* following = nullptr;
    CalBone* bone = instance->FindBone(name, &following, n);
    if (!bone) {
        ReportMissing("bone", name, ModelFileOf(model));
    } else if (next && n > 0) {
        // A missing bone was reported above, so one call makes at most one report. Only this
        // branch writes *next, possibly with null; otherwise it keeps the caller's value.
        if (!following) ReportMissing("bone", std::string("the bone after ") + name, ModelFileOf(model));
        *next = following;
    }
    return bone;
}
