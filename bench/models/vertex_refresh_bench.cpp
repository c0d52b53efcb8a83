// Refreshing the demo worm's skinned vertices in one pose: the instance's vertex cache (renderer
// pass, per-submesh records, our 36-byte layout with the colour) against the library's renderer
// writing positions, normals and coordinates of every submesh straight into one buffer.
#include <benchmark/benchmark.h>
#include <cal3d/cal3d.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "demo_models.h"
#include "foundation/math/fast_math.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"

namespace {

// The worm under a temporary data root, played 0.7 s into its idle sway.
struct Worm {
    // Declared before the instance, so it is destroyed after it.
    SkeletalModelManager manager;
    std::unique_ptr<SkeletalModelInstance> instance;

    Worm() {
        // Static, so the files are written once per process and later Worms reuse the folder.
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own buffer.
        static const std::filesystem::path folder = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_worm_XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
            const std::filesystem::path data = std::filesystem::path(pattern) / "data";
            std::filesystem::create_directories(data);
            // Each stream is a temporary, closed and flushed at the end of its statement, so the
            // file is complete before the manager reads it.
            std::ofstream(data / "worm_skeleton.raw", std::ios::binary) << MakeWormSkeleton();
            std::ofstream(data / "worm_mesh.raw", std::ios::binary) << MakeWormMesh();
            std::ofstream(data / "worm_idle.raw", std::ios::binary) << MakeWormIdle();
            std::ofstream(data / "worm.mdl", std::ios::binary)
                << "(skeleton worm_skeleton.raw) (mesh worm_mesh.raw) (animation worm_idle.raw idle)";
            return std::filesystem::path(pattern);
        }();
        InitMathTables();
        SetDataRoot(folder.string());
        ClearPathCache();
        instance = manager.CreateInstance("data\\worm.mdl");
        if (!instance || !instance->PlayAnimationByName(0, "idle", 0, -1, 1)) std::abort();
        // The pose is set before the timed loops, and neither loop calls Update, so both
        // benchmarks refresh the same pose over and over.
        instance->Update(0.7f);
        instance->RefreshVertices();
    }
};

void VertexRefreshOurs(benchmark::State& state) {
    Worm worm;
    for (auto _ : state) {
        benchmark::DoNotOptimize(worm.instance->RefreshVertices());
        benchmark::ClobberMemory();
    }
}

void VertexRefreshRef(benchmark::State& state) {
    Worm worm;
    // The library's renderer runs on the model inside the posed instance, so both sides start from
    // the same skeleton state.
    CalModel* model = worm.instance->model.Model();
    CalRenderer* renderer = model->getRenderer();
    std::vector<std::vector<float>> buffers;
    for (CalMesh* mesh : model->getVectorMesh()) {
        for (int submesh = 0; submesh < mesh->getSubmeshCount(); ++submesh) {
            // Eight floats a vertex: three for position, three for the normal and two for one set
            // of texture coordinates.
            buffers.emplace_back(static_cast<size_t>(mesh->getSubmesh(submesh)->getVertexCount()) * 8);
        }
    }
    for (auto _ : state) {
        renderer->beginRendering();
        // Restarts each pass and counts submeshes in the mesh-then-submesh order in which the
        // buffers were sized. Another order could write a submesh into a buffer too small for it.
        size_t buffer = 0;
        for (int mesh = 0; mesh < renderer->getMeshCount(); ++mesh) {
            for (int submesh = 0; submesh < renderer->getSubmeshCount(mesh); ++submesh) {
                // The selection decides which submesh the next call writes out, so it has to come
                // first.
                renderer->selectMeshSubmesh(mesh, submesh);
                benchmark::DoNotOptimize(renderer->getVerticesNormalsAndTexCoords(buffers[buffer++].data(), 1));
            }
        }
        renderer->endRendering();
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(VertexRefreshOurs)->Name("VertexRefresh/ours");
BENCHMARK(VertexRefreshRef)->Name("VertexRefresh/ref");
