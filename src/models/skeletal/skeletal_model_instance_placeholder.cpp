#include "models/skeletal/skeletal_model_instance_placeholder.h"

#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_manager.h"

void SkeletalModelInstance::Release() {
    if (skeletalModel && manager) manager->ReleaseModel(skeletalModel);
    skeletalModel = nullptr;
}

ModelAnimation* SkeletalModelInstance::FindAnimation(std::string_view name) const {
    return skeletalModel ? skeletalModel->FindAnimation(name) : nullptr;
}
