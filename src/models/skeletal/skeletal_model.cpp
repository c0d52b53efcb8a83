/*
 * Finds animations by name and takes the model down. Both lookups scan in stored order and stop at
 * the first exact match, so a later duplicate is not reached; a group then picks the member
 * itself. The destructor runs Clear, which can be called earlier because it returns once the core
 * model is gone.
 */
#include "models/skeletal/skeletal_model.h"

#include "models/skeletal/core_model_record.h"

SkeletalModel::SkeletalModel(const std::string& name_) : name(name_), core(new CoreModelRecord(name_)) {}

SkeletalModel::~SkeletalModel() { Clear(); }

ModelAnimation* SkeletalModel::FindAnimation(std::string_view wanted) const {
    for (const auto& animation : animations) {
        if (animation->name == wanted) return animation.get();
    }
    return nullptr;
}

ModelAnimation* SkeletalModel::PickFromGroup(std::string_view wanted, AnimationGroup** group, float* repeat) const {
    for (const auto& candidate : groups) {
        if (candidate->name != wanted) continue;
        if (group) *group = candidate.get();
        return candidate->Pick(repeat);
    }
    return nullptr;
}

void SkeletalModel::Clear() {
    // The index goes first because it was given the animations' addresses.
    index.Clear();
    animations.clear();
    groups.clear();
    if (!core) return;
    // Every map's holder, since each holds its own texture reference.
    for (int material = 0; material < core->MaterialCount(); ++material) {
        for (int map = 0; MaterialMapWord* word = core->MapWord(material, map); ++map) {
            if (!word->texture) continue;
            word->texture->Release();
            word->texture.reset();
        }
    }
    core.reset();
}
