// Skeleton text files from arbitrary text. A reading that fails, or raises Parcon's error, leaves
// the influence table as it was; a skeleton it builds links its bones so that the library takes it,
// and a model on it with a mesh that names every bone poses and skins.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/models/skeletal_fixture.h"
#include "foundation/logging/exception.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "skeletal_fuzz.h"

namespace fuzz_skeleton_text {

int TestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzDataFile("skeleton.raw", data, size);
    SkeletalModelManager manager;
    manager.influences.push_back({0, 0, 0, 1, 0});
    TextSkeleton read;
    try {
        read = manager.ReadSkeletonFile(path);
    } catch (const Exception&) {
    }
    if (!read.skeleton) {
        if (manager.influences.size() != 1) std::abort();
        return 0;
    }
    const int bones = static_cast<int>(read.skeleton->getVectorCoreBone().size());
    if (bones == 0) return 0;
    CoreModelRecord core("fuzz.mdl");
    std::string error;
    if (!core.SetCoreSkeleton(read.skeleton.get(), path, &error)) std::abort();
    core.AddCoreMesh(skeletal_fixture::MakeChainMesh(bones), "fixture.cmf", &error);
    ExerciseSkeletalModel(core);
    return 0;
}

}  // namespace fuzz_skeleton_text
