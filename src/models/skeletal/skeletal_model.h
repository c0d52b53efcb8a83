#pragma once
// What every instance of one skeletal model shares, read once from its .mdl file: the core model,
// the animations with their events, the animation groups and index, the bounds and the placement
// values. The skeletal model manager owns it while instances use it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/math/vector.h"
#include "models/skeletal/animation_group.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/box_file.h"
#include "models/skeletal/model_animation.h"

class CoreModelRecord;

class SkeletalModel {
public:
    // An empty model named by the lower-cased path, with an empty core model.
    explicit SkeletalModel(const std::string& name);
    ~SkeletalModel();
    SkeletalModel(const SkeletalModel&) = delete;
    SkeletalModel& operator=(const SkeletalModel&) = delete;

    // The first animation whose name is exactly this (letter case counts; aliases do not).
    ModelAnimation* FindAnimation(std::string_view name) const;
    // The first group whose name is exactly this, then AnimationGroup::Pick; the group and the
    // member's repeat factor go out when asked.
    ModelAnimation* PickFromGroup(std::string_view name, AnimationGroup** group = nullptr,
                                  float* repeat = nullptr) const;

    // Teardown: the index, the animations with their events (effects given back), the groups, the
    // textures bound to the materials, then the core model.
    void Clear();

    std::vector<std::unique_ptr<ModelAnimation>> animations;  // in file order
    std::vector<std::unique_ptr<AnimationGroup>> groups;      // in file order
    Vec3 pivot{0, 0, 0};  // "pivot": a translation of the instances
    uint8_t rotate90 = 0;
    float scale = 1.0f;   // "scale": multiplies the instances' own scale
    int32_t useCount = 0;  // live instances
    AnimationIndex index;
    std::string name;  // the lower-cased path as requested; the manager's key
    std::unique_ptr<CoreModelRecord> core;
    BoundingBox box;
    uint8_t hasBox = 0;  // the .box file could be read
};
