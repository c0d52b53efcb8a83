// The skeletal-animation library's skeleton, mesh, material and animation files from arbitrary
// bytes (the first byte picks the kind). Whatever the check accepts, the library must read; the
// model made from it must pose, animate and skin without fault.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "../tests/models/skeletal_fixture.h"
#include "models/skeletal/cal_file_check.h"
#include "models/skeletal/core_model_record.h"
#include "skeletal_fuzz.h"

namespace fuzz_cal_files {

namespace {
constexpr int kFixtureBones = 4;
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const CalFileKind kind = static_cast<CalFileKind>(data[0] % 4);
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const bool accepted = CheckCalFile(kind, bytes.data(), bytes.size(), nullptr);
    CoreModelRecord core("fuzz.mdl");
    std::string error;
    bool loaded = false;
    if (kind != CalFileKind::Skeleton) {
        core.SetCoreSkeleton(skeletal_fixture::MakeChainSkeleton(kFixtureBones), "fixture.csf", &error);
    }
    switch (kind) {
        case CalFileKind::Skeleton:
            loaded = core.LoadCoreSkeleton(bytes, "fuzz.csf", &error);
            if (loaded) core.AddCoreMesh(skeletal_fixture::MakeChainMesh(1), "fixture.cmf", &error);
            break;
        case CalFileKind::Mesh:
            loaded = core.LoadCoreMesh(bytes, "fuzz.cmf", &error) >= 0;
            break;
        case CalFileKind::Material:
            loaded = core.LoadCoreMaterial(bytes, "fuzz.crf", &error) >= 0;
            break;
        case CalFileKind::Animation:
            if (auto animation = core.LoadCoreAnimation(bytes, "fuzz.caf", &error)) {
                loaded = true;
                core.AddAnimation(animation);
                core.AddCoreMesh(skeletal_fixture::MakeChainMesh(kFixtureBones), "fixture.cmf", &error);
            }
            break;
    }
    // A file the check passed that the library then refused would mean the check missed a rule the
    // library has (and its failing loaders leak what they built). Meshes of more than 65536 vertices
    // are refused after the check, but they need more bytes than the fuzzer hands out.
    if (accepted && !loaded) std::abort();
    if (loaded) ExerciseSkeletalModel(core);
    return 0;
}

}  // namespace fuzz_cal_files
