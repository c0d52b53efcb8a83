// Mesh text files from arbitrary text, with influences as a skeleton file leaves them. A reading
// that succeeds empties the influence table and gives a mesh whose faces all lie inside their
// submeshes, so the model takes it and skins it on a 16-bone chain; one that fails, or raises
// Parcon's error, leaves the table as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/models/skeletal_fixture.h"
#include "foundation/logging/exception.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "skeletal_fuzz.h"

namespace fuzz_mesh_text {

int TestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzDataFile("mesh.raw", data, size);
    SkeletalModelManager manager;
    for (int32_t object = -1; object <= 2; ++object) {
        for (int32_t vertex = -1; vertex <= 3; ++vertex) {
            manager.influences.push_back({object, vertex, (object + 1) * 4 + vertex + 1, 1, 0});
            if (vertex == 1) manager.influences.push_back({object, vertex, 15, 0.5f, 0});
        }
    }
    const size_t influenceCount = manager.influences.size();
    CoreModelRecord core("fuzz.mdl");
    std::string error;
    core.SetCoreSkeleton(skeletal_fixture::MakeChainSkeleton(16), "fixture.csf", &error);
    CalCoreMeshPtr mesh;
    try {
        mesh = manager.ReadMeshFile(path, core);
    } catch (const Exception&) {
    }
    if (!mesh) {
        if (manager.influences.size() != influenceCount) std::abort();
        return 0;
    }
    if (!manager.influences.empty()) std::abort();
    if (core.AddCoreMesh(mesh.get(), path, &error) < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    ExerciseSkeletalModel(core);
    return 0;
}

}  // namespace fuzz_mesh_text
