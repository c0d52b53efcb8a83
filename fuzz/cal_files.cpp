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
#include "models/skeletal/library_model.h"
#include "models/skeletal/single_track_mixer.h"

namespace {

constexpr int kFixtureBones = 4;

void Exercise(CoreModelRecord& core) {
    LibraryModel model;
    std::string error;
    if (!model.Create(core, &error)) return;
    for (int mesh = 0; mesh < core.Core()->getCoreMeshCount(); ++mesh) model.AttachMesh(mesh);
    model.SetMaterialSet(0);
    model.Update(0);
    if (core.AnimationCount() > 0) {
        model.Mixer()->ExecuteAction(0, 0, 0.3f, 0, 1.5f, 5.0f);
        model.Update(0.2f);
        model.UpdateMixer(0.7f);
        model.SetAnimTime(0, 3.3f);
        model.UpdateSkeletonIfMust();
    }
    LibraryRenderer& renderer = model.Renderer();
    if (!renderer.BeginRendering()) return;
    std::vector<SharedVertex> vertices;
    for (int mesh = 0; mesh < renderer.MeshCount(); ++mesh) {
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh); ++submesh) {
            if (!renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            vertices.resize(static_cast<size_t>(renderer.VertexCount()));
            renderer.GetVerticesNormalsAndTexCoords(vertices.data(), 0xFFFFFFFFu);
            const uint16_t* faces = renderer.GetFacesRaw();
            for (int i = 0; faces && i < renderer.FaceCount() * 3; ++i) {
                if (faces[i] >= vertices.size()) std::abort();
            }
            renderer.MapWord(0);
        }
    }
    renderer.EndRendering();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    if (loaded) Exercise(core);
    return 0;
}
