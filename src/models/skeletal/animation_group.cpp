#include "models/skeletal/animation_group.h"

#include "app/shell/console.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_text.h"

ModelAnimation* AnimationGroup::Pick(float* repeat) const {
    // Drawn first in any case: the draws that follow stay the same, whatever the group holds.
    const float r = static_cast<float>(CrtRand()) / 32767.0f;
    if (totalWeight <= 0) return nullptr;  // no share to walk (and none to divide by)
    float sum = 0;
    const AnimationGroupMember* picked = nullptr;
    for (const AnimationGroupMember& member : members) {
        sum += static_cast<float>(member.weight) / static_cast<float>(totalWeight);
        if (r <= sum) {
            picked = &member;
            break;
        }
    }
    // A draw above the shares' sum (rounding can leave it a little below 1) picks nothing, and the
    // group plays nothing this time.
    if (!picked) return nullptr;
    if (repeat) *repeat = picked->repeat;
    return picked->animation;
}

std::unique_ptr<AnimationGroup> ReadAnimationGroup(ParconList* list, const SkeletalModel& model) {
    auto group = std::make_unique<AnimationGroup>();
    ParconCursor c(list);
    group->name = c.NextString(true, "");
    while (c.Next()) {
        const char* name = c.CurrentText();
        ModelAnimation* animation = name ? model.FindAnimation(name) : nullptr;
        if (!animation) {
            if (console) console->Printf("Animation in animationGroup not found. %s\n", name ? name : "");
            c.Next();
            continue;
        }
        AnimationGroupMember member;
        member.animation = animation;
        const char* weight = c.Next() ? c.CurrentText() : nullptr;
        if (weight) {
            const std::string text = weight;
            const size_t colon = text.rfind(':');
            member.weight = ParconAtoi(text.substr(0, colon).c_str());
            if (colon != std::string::npos) member.repeat = ParseDecimal(text.c_str() + colon + 1);
        }
        group->totalWeight += member.weight;
        group->members.push_back(member);
    }
    return group;
}
