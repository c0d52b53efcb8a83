// Drawing a placed object's sub-mesh chain: MeshRender/ours is MeshInstance::Render of a chain of
// 20 pieces of 1,000 vertices (20,000 in all) into the Null backend, each piece locked, copied,
// bound, unlocked and drawn; MeshRender/ref is a memcpy of the same 720,000 vertex bytes, the least
// any drawing of them must do.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "models/mesh/mesh_instance.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

constexpr int kPieces = 20;
constexpr int kPieceVertices = 1000;
constexpr int kTriangles = kPieceVertices / 3;

// A chain of kPieces pieces, each a strip of triangles over its vertices.
void BuildChain(MeshInstance& mesh, const TextureRef& material) {
    std::vector<uint16_t> indices;
    for (int t = 0; t < kTriangles; ++t)
        for (int k = 0; k < 3; ++k) indices.push_back(static_cast<uint16_t>(t + k));
    for (int p = 0; p < kPieces; ++p) {
        SubMesh* piece = mesh.AppendSubMesh(kPieceVertices);
        for (int i = 0; i < kPieceVertices; ++i) {
            float x = static_cast<float>(p), y = static_cast<float>(i % 50) * 0.1f, z = static_cast<float>(i / 50);
            piece->vertices[i] = {x, y, z, 0, 1, 0, 0xFF808080u, x * 0.1f, z * 0.1f};
        }
        piece->SetIndices(indices.data(), static_cast<int32_t>(indices.size()));
        piece->SetMaterial(material);
    }
    mesh.RefreshContentFlags(true);
}

void SetRates(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPieces * kPieceVertices * 36);
}

void BM_MeshRender_ours(benchmark::State& state) {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    auto owned = std::make_unique<NullBackend>(config);
    NullBackend* backend = owned.get();
    RenderDevice device(std::move(owned));
    device.Init();
    device.SetVideoMode(nullptr, device.drivers->next, 3, 1);
    RenderDevice* previous = renderDevice;
    renderDevice = &device;
    sharedVertexBuffer = device.CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
    TextureRef material;
    material.SetName("stone", false);
    {
        MeshInstance mesh;
        BuildChain(mesh, material);
        const Mat34 world = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, -50}};
        for (auto _ : state) mesh.Render(world, kContentOpaque, nullptr, nullptr);
    }
    SetRates(state);
    state.counters["draws/frame"] = static_cast<double>(backend->drawCalls) / static_cast<double>(state.iterations());
    sharedVertexBuffer = 0;
    renderDevice = previous;
}
BENCHMARK(BM_MeshRender_ours)->Name("MeshRender/ours");

void BM_MeshRender_ref(benchmark::State& state) {
    std::vector<SharedVertex> source(static_cast<size_t>(kPieces) * kPieceVertices, SharedVertex{});
    std::vector<SharedVertex> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(SharedVertex));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetRates(state);
}
BENCHMARK(BM_MeshRender_ref)->Name("MeshRender/ref");

}  // namespace
