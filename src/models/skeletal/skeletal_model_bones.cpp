// The bones of a skeletal instance: found by exact name, read as matrices in the model's space,
// grouped into chains by the number after their last underscore, and checked once at creation.
// Bones live as long as the instance, so callers look them up once and keep them.
#include <cal3d/bone.h>
#include <cal3d/corebone.h>
#include <cal3d/skeleton.h>

#include <cmath>

#include "app/shell/console.h"
#include "models/skeletal/bone_math.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"

Mat34* GetBoneMatrix(Mat34* out, CalBone* bone) {
    if (!bone) return out;
    out->rot = BoneAbsoluteRotationMatrix(bone);
    out->pos = BoneAbsoluteTranslation(bone);
    return out;
}

const std::string& BoneName(CalBone* bone) { return bone->getCoreBone()->getName(); }

void CollectBoneChains(CalSkeleton* skeleton, std::vector<BoneChain>* list) {
    for (CalBone* bone : skeleton->getVectorBone()) {
        const std::string& name = bone->getCoreBone()->getName();
        const size_t underscore = name.rfind('_');
        if (underscore == std::string::npos) continue;
        const std::string part = name.substr(0, underscore);
        bool counted = false;
        for (BoneChain& chain : *list) {
            if (chain.name == part) {
                chain.count += 1;
                counted = true;
                break;
            }
        }
        if (!counted) list->push_back({part, 1});
    }
}

CalBone* SkeletalModelInstance::FindBone(const char* name, CalBone** next, int n) const {
    CalSkeleton* skeleton = model.Skeleton();
    if (!skeleton || !name) return nullptr;
    std::vector<CalBone*>& bones = skeleton->getVectorBone();
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i]->getCoreBone()->getName() != name) continue;
        if (next && n > 0 && static_cast<size_t>(n) < bones.size() - i) *next = bones[i + static_cast<size_t>(n)];
        return bones[i];
    }
    return nullptr;
}

Mat34* SkeletalModelInstance::GetBoneMatrix(Mat34* out, CalBone* bone) const {
    return ::GetBoneMatrix(out, bone);
}

bool SkeletalModelInstance::GetBoneChains(std::vector<BoneChain>* list) const {
    CalSkeleton* skeleton = model.Skeleton();
    if (!skeleton) return false;
    CollectBoneChains(skeleton, list);
    return true;
}

bool SkeletalModelInstance::CheckBones() const {
    CalSkeleton* skeleton = model.Skeleton();
    if (!skeleton) return false;
    bool result = true;
    for (CalBone* bone : skeleton->getVectorBone()) {
        CalCoreBone* core = bone->getCoreBone();
        const CalQuaternion& q = core->getRotation();
        // Blending and key frames assume unit rotations; a bone far from one deforms the skin.
        const float magnitude = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (magnitude < 0.98f || magnitude > 1.02f) {
            if (console) {
                console->Printf("Bone <%s> in object <%s> has incorrect rotation, cant be animated!",
                                core->getName().c_str(), skeletalModel ? skeletalModel->name.c_str() : "");
            }
            result = false;
        }
    }
    return result;
}
