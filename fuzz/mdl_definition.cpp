// Skeletal model definitions from arbitrary text, over a fixed set of files they may name (library
// skeleton, mesh, material and animation files, text skeleton, mesh and animation files, a box file
// and an effect file). A model that loads holds together: its animations are indexed and reachable,
// its groups name its own animations, every effect event kept has its effect, its instance plays,
// updates and hands out due events without end; and when its instance goes, the model and its
// effect uses go with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/models/skeletal_fixture.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "fx/core/effect_library.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "skeletal_fuzz.h"

namespace fuzz_mdl_definition {

namespace {

void WriteFile(const char* name, const std::string& bytes) {
    WriteFuzzDataFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    WriteFuzzDataFile(name, bytes.data(), bytes.size());
}

void WriteNamedFiles() {
    using namespace skeletal_fixture;
    WriteFile("body.csf", SkeletonBytes(3));
    WriteFile("skin.cmf", MeshBytes(3));
    WriteFile("wave.caf", AnimationBytes(3, 1.5f));
    WriteFile("paint.crf", MaterialBytes({"a.tga", "b.tga"}));
    WriteFile("body.raw",
              "(Skeleton SkeletonName s SkeletonId 0 BonesCount 2 Influence 1 v 0 b 1 w 1 x 0\n"
              "  (Bones origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 QUATERNION 0 0 0 1 len 2 end\n"
              "         QUATERNION 0 0 0 1 len 2 end))\n");
    WriteFile("skin.raw",
              "(SubMesh id 1 VertexCount 3 FacesCount 1 TextureCoordinateCount 1 Material TextureName t.tga []\n"
              "  (vertex v 0 OryginalId 0 position 0 0 0 normal 0 1 0 uv 0 0)\n"
              "  (vertex v 1 OryginalId 0 position 1 0 0 normal 0 1 0 uv 1 0)\n"
              "  (vertex v 2 OryginalId 0 position 0 1 0 normal 0 1 0 uv 0 1)\n"
              "  (face vertices 0 1 2))\n");
    WriteFile("sway.raw",
              "(Animation duration 1 Frames 2 BonesCount 2\n"
              "  (Frame time 0 QUATERNION 0 0 0 1 len 2 end QUATERNION 0 0.6 0 0.8 end)\n"
              "  (Frame time 1 QUATERNION 0 0 0 1 len 2 end QUATERNION 0 0 0 1 end))\n");
    const std::vector<uint8_t> box = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 191, 0, 0, 0, 0, 0, 0, 128, 191,
                                      0, 0, 128, 63, 0, 0, 128, 63, 0, 0, 128, 63};
    WriteFile("wave.box", box);
    WriteFile("m.box", box);
    WriteFile("spark.fx", "(time DAY)");
}

// Every animation can be found by its name and through the index, groups hold the model's own
// animations, and every effect event kept is resolved.
void CheckModel(SkeletalModel& model) {
    for (const auto& animation : model.animations) {
        if (!model.FindAnimation(animation->name)) std::abort();
        if (!animation->nameNode || !animation->variant) std::abort();
        const AnimationNameParts parts = SplitAnimationName(animation->name);
        if (!model.index.Find(parts.baseName, parts.tag1, parts.tag2, parts.number, parts.number)) std::abort();
        for (const AnimationEvent& event : animation->events) {
            if (event.animationId != animation->animationId) std::abort();
            if (event.type != kEventFx) continue;
            const auto* effect = static_cast<const EffectEventData*>(event.payload.get());
            if (effect->unresolved || !effect->effect) std::abort();
        }
    }
    for (const auto& group : model.groups) {
        for (const AnimationGroupMember& member : group->members) {
            if (!model.FindAnimation(member.animation->name)) std::abort();
        }
        model.PickFromGroup(group->name);
    }
    ExerciseSkeletalModel(*model.core);
}

// The instance plays every animation and group by name across loops and a jump; each call for due
// events ends, the cache stays readable and the bones can be walked.
void ExerciseInstance(SkeletalModelInstance& instance) {
    SkeletalModel& model = *instance.skeletalModel;
    std::vector<std::string> names;
    for (const auto& animation : model.animations) names.push_back(animation->name);
    for (const auto& group : model.groups) names.push_back(group->name);
    for (const std::string& name : names) {
        if (!instance.PlayAnimationByName(0, name, 0.2f, 7, 1.5f)) continue;
        for (float dt : {0.0f, 0.4f, 3.7f}) {
            instance.Update(dt);
            int index = 0, track = 0, due = 0;
            while (instance.NextAnimationEvent(&index, &track, 0)) {
                if (++due > 100000) std::abort();
            }
        }
        instance.SetAnimationTime(0, 5.3f);
        instance.UpdateMixer(0.1f);
        instance.UpdateSkeleton();
        instance.RefreshVertices();
    }
    std::vector<BoneChain> chains;
    instance.GetBoneChains(&chains);
    for (const BoneChain& chain : chains) {
        CalBone* next = nullptr;
        if (CalBone* bone = instance.FindBone((chain.name + "_0").c_str(), &next, chain.count)) {
            Mat34 m;
            instance.GetBoneMatrix(&m, bone);
        }
    }
    instance.CheckBones();
    instance.matrixValid = 0;
    instance.GetWorldMatrix();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const bool written = (InitMathTables(), WriteNamedFiles(), true);
    (void)written;
    const std::string path = WriteFuzzDataFile("m.mdl", data, size);
    SkeletalModelManager manager;
    try {
        std::unique_ptr<SkeletalModelInstance> instance = manager.CreateInstance(path);
        if (instance) {
            if (manager.models.size() != 1 || instance->skeletalModel->useCount != 1) std::abort();
            CheckModel(*instance->skeletalModel);
            ExerciseInstance(*instance);
        }
    } catch (const Exception&) {
    }
    if (!manager.models.empty() || !effectLibrary.entries.empty()) std::abort();
    manager.PurgeAnimations();
    if (!manager.animations.empty()) std::abort();
    return 0;
}

}  // namespace fuzz_mdl_definition
