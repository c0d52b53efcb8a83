#pragma once
// Stand-in for the skeletal model instance until instances land: the link to its shared model and the model's box.

#include <string_view>

#include "foundation/vector.h"

class ModelAnimation;
class SkeletalModel;
class SkeletalModelManager;

class SkeletalModelInstance {
public:
    SkeletalModelInstance() = default;
    ~SkeletalModelInstance() { Release(); }
    SkeletalModelInstance(const SkeletalModelInstance&) = delete;
    SkeletalModelInstance& operator=(const SkeletalModelInstance&) = delete;

    // Gives the model back to the manager that made the instance.
    void Release();
    // The model's animation of exactly this name.
    ModelAnimation* FindAnimation(std::string_view name) const;

    SkeletalModel* skeletalModel = nullptr;
    SkeletalModelManager* manager = nullptr;
    Vec3 boxMin{0, 0, 0};
    Vec3 boxMax{0, 0, 0};
};
