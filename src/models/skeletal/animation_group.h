#pragma once
// A named set of a skeletal model's animations from which one is drawn at random by weight, each
// with a repeat factor: the instance plays a picked member for that many of its durations.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ModelAnimation;
class SkeletalModel;
struct ParconList;

struct AnimationGroupMember {
    ModelAnimation* animation = nullptr;  // not owned
    int32_t weight = 0;
    float repeat = 5.0f;
};

class AnimationGroup {
public:
    // Draws r from CrtRand over 0 .. 1 and answers the first member whose share of the total weight,
    // added to those before it, reaches r; the member's repeat factor goes to *repeat when asked.
    // Null when the group has no weight at all.
    ModelAnimation* Pick(float* repeat = nullptr) const;

    std::string name;
    int64_t totalWeight = 0;
    std::vector<AnimationGroupMember> members;  // in file order
};

// (animationGroup name animation weight animation weight ...): members are found among the
// model's animations read so far (SkeletalModel::FindAnimation); a weight "w:r" carries a repeat
// factor r. A name that is not found is left out with a console line, and its weight skipped. A
// missing group name raises Parcon's fatal error.
std::unique_ptr<AnimationGroup> ReadAnimationGroup(ParconList* list, const SkeletalModel& model);
