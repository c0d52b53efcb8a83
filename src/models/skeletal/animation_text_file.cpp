// The animation text file: one "Animation" block per object of the skeleton text file, in the same
// order; an animated block's key frames give every bone of its chain, a still block only counts its
// bones.
#include <cal3d/coreanimation.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/formats/parcon.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal/skeletal_text.h"
#include "foundation/formats/key_table.h"

namespace {

// The blocks and keys of an animation text file.
constexpr auto kAnimationTextKeys = MakeKeyTable("animation text", "*.raw",
    "Animation",
    "Frame",
    "duration",
    "SkeletonName",
    "SkeletonId",
    "Frames",
    "BonesCount");
const KeyTableRegistration kAnimationTextKeysRegistered(kAnimationTextKeys);

}  // namespace

namespace {

struct AnimationFrameRecord {
    float time = 0;
    BoneWorkRecord bones[kMaxChainBones];
};

// One track per bone of the block, for core bones firstBone, firstBone + 1, ...
void AddTracks(CalCoreAnimation* animation, const std::vector<AnimationFrameRecord>& frames, int boneCount,
               uint32_t firstBone) {
    // The poses of every frame in one block, frame by frame.
    const size_t stride = static_cast<size_t>(boneCount);
    std::vector<BonePose> poses(frames.size() * stride);
    for (size_t f = 0; f < frames.size(); ++f) ApplyBoneChainRule(frames[f].bones, boneCount, poses.data() + f * stride);
    for (int b = 0; b < boneCount; ++b) {
        auto track = std::make_unique<CalCoreTrack>();
        track->create();
        track->setCoreBoneId(static_cast<int32_t>(firstBone + static_cast<uint32_t>(b)));
        for (size_t f = 0; f < frames.size(); ++f) {
            const BonePose& pose = poses[f * stride + static_cast<size_t>(b)];
            auto key = std::make_unique<CalCoreKeyframe>();
            key->create();
            key->setTime(frames[f].time);
            key->setTranslation(pose.translation);
            key->setRotation(pose.rotation);
            track->addCoreKeyframe(key.release());
        }
        animation->addCoreTrack(track.release());
    }
}

}  // namespace

std::shared_ptr<CoreAnimationRecord> SkeletalModelManager::ReadAnimationFile(const std::string& path,
                                                                             std::string* error) {
    Parcon parcon;
    parcon.Load(path.c_str(), true);
    // Freed with its tracks when the reading fails.
    std::shared_ptr<CoreAnimationRecord> record = CoreAnimationRecord::Create(path);
    CalCoreAnimation* animation = record->Animation();
    // Core bone of the next block's first bone, over the whole file; a bone outside the skeleton is
    // refused when the model is made.
    uint32_t boneCounter = 0;
    std::string reason;

    ParconCursor root(parcon.root);
    while (root.Next()) {
        ParconList* block = root.CurrentList();
        if (!block || !block->Name() || std::strcmp(block->Name(), kAnimationTextKeys("Animation")) != 0) continue;
        float duration = 0;
        int32_t frameCount = 0;
        int32_t boneCount = 0;
        // Entries are made as the Frame lists come: a large count alone reserves no more room than
        // the block has items.
        std::vector<AnimationFrameRecord> frames;
        auto fail = [&](const ParconList* where, const std::string& why) {
            SetTextFileError(error, path, where, why);
            return nullptr;
        };
        ParconCursor c(block);
        while (c.Next()) {
            if (ParconList* list = c.CurrentList()) {
                if (!list->Name() || std::strcmp(list->Name(), kAnimationTextKeys("Frame")) != 0) continue;
                if (frameCount == 0) return fail(list, "a Frame list comes before the block's Frames");
                if (static_cast<int32_t>(frames.size()) == frameCount) {
                    return fail(list, "the block has more Frame lists than its Frames " + std::to_string(frameCount));
                }
                AnimationFrameRecord& frame = frames.emplace_back();
                int closed = 0;
                if (!ReadBoneList(list, frame.bones, &closed, &frame.time, &reason)) return fail(list, reason);
                if (closed != boneCount) {
                    return fail(list, "frame " + std::to_string(frames.size() - 1) + " closes " +
                                          std::to_string(closed) + " bones; BonesCount is " +
                                          std::to_string(boneCount));
                }
                continue;
            }
            const char* word = c.CurrentText();
            if (!word) continue;
            if (std::strcmp(word, kAnimationTextKeys("duration")) == 0) {
                duration = NextDecimal(c);
            } else if (std::strcmp(word, kAnimationTextKeys("SkeletonName")) == 0) {
                if (!NextNameWord(c, kMaxTextWord, "SkeletonName", &reason)) return fail(block, reason);
            } else if (std::strcmp(word, kAnimationTextKeys("SkeletonId")) == 0) {
                c.NextInt(true, 0);  // not used
            } else if (std::strcmp(word, kAnimationTextKeys("Frames")) == 0) {
                if (frameCount != 0) return fail(block, "the block gives Frames twice");
                frameCount = c.NextInt(true, 0);
                if (frameCount < 1) return fail(block, "Frames " + std::to_string(frameCount) + " is below 1");
                // Room for the Frame lists that can follow, which the block's items bound.
                frames.reserve(static_cast<size_t>(std::min(frameCount, block->Count())));
            } else if (std::strcmp(word, kAnimationTextKeys("BonesCount")) == 0) {
                boneCount = c.NextInt(true, 0);
                if (boneCount < 0 || boneCount > kMaxChainBones) {
                    return fail(block, "BonesCount " + std::to_string(boneCount) + " is outside 0.." +
                                           std::to_string(kMaxChainBones));
                }
                // A still block (no duration yet) has no tracks; its bones are only counted.
                if (duration == 0) boneCounter += static_cast<uint32_t>(boneCount);
            }
        }
        if (frames.empty()) continue;
        if (static_cast<int32_t>(frames.size()) != frameCount) {
            return fail(block, "the block has " + std::to_string(frames.size()) + " Frame lists; Frames is " +
                                   std::to_string(frameCount));
        }
        animation->setDuration(duration);
        AddTracks(animation, frames, boneCount, boneCounter);
        boneCounter += static_cast<uint32_t>(boneCount);
    }
    return record;
}
