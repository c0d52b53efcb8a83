/*
 * Finds a bone by name in a library model's skeleton and reads a bone's name and its absolute
 * rotation and translation.
 */
#include "models/skeletal/skeletal_model_instance_placeholder.h"

#include <cal3d/bone.h>
#include <cal3d/corebone.h>
#include <cal3d/skeleton.h>

#include <vector>

#include "models/skeletal/bone_math.h"
#include "models/skeletal/library_model.h"

CalBone* SkeletalModelInstance::FindBone(const char* name, CalBone** next, int n) const {
    CalSkeleton* skeleton = model ? model->Skeleton() : nullptr;
    if (!skeleton || !name) return nullptr;
    std::vector<CalBone*>& bones = skeleton->getVectorBone();
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i]->getCoreBone()->getName() != name) continue;
        // The sum is checked against the bone count before use: with 10 bones, a match at index 8
        // and n = 2, nothing is written to next.
        if (next && n > 0 && i + static_cast<size_t>(n) < bones.size()) *next = bones[i + static_cast<size_t>(n)];
        return bones[i];
    }
    return nullptr;
}

Mat34& GetBoneMatrix(Mat34& out, CalBone* bone) {
    out.rot = BoneAbsoluteRotationMatrix(bone);
    out.pos = BoneAbsoluteTranslation(bone);
    return out;
}

const std::string& BoneName(CalBone* bone) { return bone->getCoreBone()->getName(); }
