// The skeleton text file: one "Skeleton" block per object, each a chain of bones with the skin
// influences of its mesh object.
#include <cal3d/corebone.h>

#include <cstring>

#include "foundation/formats/parcon.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal/skeletal_text.h"
#include "foundation/formats/key_table.h"

namespace {

// The blocks and keys of a skeleton text file.
constexpr auto kSkeletonTextKeys = MakeKeyTable("skeleton text", "*.raw",
    "Skeleton",
    "Bones",
    "SkeletonName",
    "SkeletonId",
    "BonesCount",
    "Influence");
const KeyTableRegistration kSkeletonTextKeysRegistered(kSkeletonTextKeys);

}  // namespace

namespace {

// The object's name is kept in a 128-byte buffer by the files' writers.
constexpr size_t kMaxSkeletonName = 127;

// Adds a chain's bones to the skeleton; returns the id of the last one (chainOffset unchanged for
// an empty chain).
int32_t AddChain(CalCoreSkeleton* skeleton, const std::string& name, const BoneWorkRecord* work, int count,
                 int32_t chainOffset) {
    BonePose poses[kMaxChainBones];
    ApplyBoneChainRule(work, count, poses);
    for (int k = 0; k < count; ++k) {
        CalCoreBone* bone = new CalCoreBone(name + "_" + std::to_string(k));
        bone->setCoreSkeleton(skeleton);
        // The parent is set before the bone is added, so only the chain's first bone is a root.
        bone->setParentId(k == 0 ? -1 : chainOffset);
        const int id = skeleton->addCoreBone(bone);
        skeleton->mapCoreBoneName(id, bone->getName());
        chainOffset = id;
        if (k + 1 < count) bone->addChildId(id + 1);
        bone->setRotation(poses[k].rotation);
        bone->setTranslation(poses[k].translation);

        // Bind pose: the inverse of the bone's transform in model space, built through its ancestors.
        CalQuaternion rotation = poses[k].rotation;
        CalVector translation = poses[k].translation;
        for (int a = k - 1; a >= 0; --a) {
            translation *= poses[a].rotation;
            translation += poses[a].translation;
            rotation *= poses[a].rotation;
        }
        rotation.conjugate();
        translation = CalVector(-translation.x, -translation.y, -translation.z);
        translation *= rotation;
        bone->setTranslationBoneSpace(translation);
        bone->setRotationBoneSpace(rotation);
    }
    return chainOffset;
}

}  // namespace

TextSkeleton SkeletalModelManager::ReadSkeletonFile(const std::string& path, std::string* error) {
    Parcon parcon;
    parcon.Load(path.c_str(), true);

    // Influences of a failed reading must not skin the next model's mesh, also when Parcon raises.
    struct Withdraw {
        std::vector<InfluenceRecord>& table;
        size_t keep;
        bool done = false;
        ~Withdraw() {
            if (!done) table.resize(keep);
        }
    } withdraw{influences, influences.size()};

    TextSkeleton result;
    CalCoreSkeletonPtr skeleton(new CalCoreSkeleton());
    BoneWorkRecord work[kMaxChainBones];
    int32_t chainOffset = -1;  // id of the last bone added so far
    std::string reason;

    ParconCursor root(parcon.root);
    while (root.Next()) {
        ParconList* block = root.CurrentList();
        if (!block || !block->Name() || std::strcmp(block->Name(), kSkeletonTextKeys("Skeleton")) != 0) continue;
        std::string name;
        int32_t id = -1;
        int32_t boneCount = 0;
        ParconCursor c(block);
        while (c.Next()) {
            if (ParconList* bones = c.CurrentList()) {
                if (!bones->Name() || std::strcmp(bones->Name(), kSkeletonTextKeys("Bones")) != 0) continue;
                int closed = 0;
                if (!ReadBoneList(bones, work, &closed, nullptr, &reason)) {
                    SetTextFileError(error, path, bones, "skeleton \"" + name + "\": " + reason);
                    return {};
                }
                if (closed != boneCount) {
                    SetTextFileError(error, path, bones,
                                     "the Bones list of skeleton \"" + name + "\" closes " + std::to_string(closed) +
                                         " bones; BonesCount is " + std::to_string(boneCount));
                    return {};
                }
                result.skeletonId = id;
                chainOffset = AddChain(skeleton.get(), name, work, boneCount, chainOffset);
                continue;
            }
            const char* word = c.CurrentText();
            if (!word) continue;
            if (std::strcmp(word, kSkeletonTextKeys("SkeletonName")) == 0) {
                const char* text = NextNameWord(c, kMaxSkeletonName, "SkeletonName", &reason);
                if (!text) {
                    SetTextFileError(error, path, block, reason);
                    return {};
                }
                name = text;
            } else if (std::strcmp(word, kSkeletonTextKeys("SkeletonId")) == 0) {
                id = c.NextInt(true, 0);
            } else if (std::strcmp(word, kSkeletonTextKeys("BonesCount")) == 0) {
                boneCount = c.NextInt(true, 0);
            } else if (std::strcmp(word, kSkeletonTextKeys("Influence")) == 0) {
                InfluenceRecord influence;
                influence.objectId = c.NextInt(true, 0);
                c.Next();  // label
                influence.vertexId = c.NextInt(true, 0);
                c.Next();
                // Bone numbers count within the chain; the chain's bones follow those added so far.
                // Wrapping, as the files' 32-bit numbers did; a bone outside the skeleton is refused
                // when the model is made.
                const int32_t bone = c.NextInt(true, 0);
                influence.boneId = static_cast<int32_t>(static_cast<uint32_t>(bone) +
                                                        static_cast<uint32_t>(chainOffset) + 1u);
                c.Next();
                influence.weight = NextDecimal(c);
                c.Next();
                influence.extra = NextDecimal(c);
                influences.push_back(influence);
            }
        }
    }
    skeleton->calculateState();
    result.skeleton = skeleton;
    withdraw.done = true;
    return result;
}
