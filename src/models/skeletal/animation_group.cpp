#include "models/skeletal/animation_group.h"

#include "app/shell/console.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_text.h"

ModelAnimation* AnimationGroup::Pick(float* repeat) const {
    if (totalWeight <= 0) return nullptr;
    const float r = static_cast<float>(CrtRand()) / 32767.0f;
    float sum = 0;
    const AnimationGroupMember* picked = nullptr;
    for (const AnimationGroupMember& member : members) {
        sum += static_cast<float>(member.weight) / static_cast<float>(totalWeight);
        if (r <= sum) {
            picked = &member;
            break;
        }
    }
    // Rounding can leave the shares' sum a little below 1, out of reach of the largest draws.
    if (!picked) {
        for (auto member = members.rbegin(); member != members.rend() && !picked; ++member) {
            if (member->weight > 0) picked = &*member;
        }
    }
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
