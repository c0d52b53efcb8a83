// Draw-call submission into the Null backend: the device's lock, fill, unlock and draw of an
// immediate shape (ours) against handing the same vertices straight to the backend with a state
// built once (ref), the cost of the device's own bookkeeping. Counters give calls and vertices per
// second; the same loop runs on the GL backend later.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

// Times one triangle strip per iteration, first through RenderDevice and its vertex buffer, then
// as a hand-built DrawCall given directly to a NullBackend. Both sides turn the backend's trace
// off here and fill their vertices with the same function, so the difference lies in what the
// device does around the draw. The video mode and buffers are set up before the timed loop.
NullBackendConfig QuietConfig() {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    return config;
}

// Writes 36-byte vertices: six floats (24 bytes), a 32-bit colour at offset 24 and two floats at
// offset 28. The stride and format passed by both benchmarks must match this layout, and out needs
// count * 36 bytes.
void FillVertices(uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        float v[9] = {static_cast<float>(i), static_cast<float>(i & 7), -10.0f, 0, 0, 1, 0, 0, 0};
        uint32_t colour = 0xFFFFFFFFu;
        std::memcpy(out + i * 36, v, 24);
        std::memcpy(out + i * 36 + 24, &colour, 4);
        // Starts at v + 6, since the first six floats are already written; v[8] is not copied.
        std::memcpy(out + i * 36 + 28, v + 6, 8);
    }
}

// Each iteration is one draw, so iterations count as calls; kIsRate divides the totals by the
// elapsed time.
void SetRates(benchmark::State& state, int vertices) {
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * vertices,
                                                      benchmark::Counter::kIsRate);
}

void BM_DrawSubmission_ours(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    auto backend = std::make_unique<NullBackend>(QuietConfig());
    RenderDevice device(std::move(backend));
    device.Init();
    device.SetVideoMode(nullptr, device.drivers->next, 3, 1);
    device.SetProjection(0, -5, -3.75f, 5, 3.75f, 0, -11995, {0, 0, 5});
    device.SetLookAt({0, 0, -5}, {0, 0, 1}, {0, 1, 0});
    int vb = device.CreateVertexBuffer(0x152, 0xFFFF, 36);
    for (auto _ : state) {
        int start = 0;
        // The lock also sets start, the place of these vertices in the buffer, which the draw
        // below needs to find them.
        auto* room = static_cast<uint8_t*>(device.LockVertexBuffer(vb, &start, vertices));
        FillVertices(room, vertices);
        device.UnlockVertexBuffer(vb);
        device.DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb, start, vertices);
    }
    SetRates(state, vertices);
}

void BM_DrawSubmission_ref(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    NullBackend backend(QuietConfig());
    BackendCaps caps;
    backend.Init(caps);
    BackendMode mode;
    BackendModeRequest request;
    request.modeIndex = 3;
    request.width = 800;
    request.height = 600;
    request.bits = 32;
    backend.SetVideoMode(request, mode);
    // drawState only points at these arrays, so they must outlive the loop. They stay zero and are
    // never rebuilt between draws.
    std::vector<uint32_t> states(kRenderStateCount, 0);
    static uint32_t stages[kTextureStages][kStageStateCount] = {};
    Plane planes[kClipPlanes] = {};
    DrawState drawState;
    drawState.renderStates = states.data();
    drawState.stageStates = stages;
    drawState.clipPlanes = planes;
    std::vector<uint8_t> buffer(static_cast<size_t>(0xFFFF) * 36);
    int used = 0;
    for (auto _ : state) {
        // Batches follow one another through the buffer and start again at 0 when the next would
        // not fit. With 1,024 vertices, 63 batches take 64,512 places and leave 1,023, so the 64th
        // goes back to the start.
        if (vertices > 0xFFFF - used) used = 0;
        uint8_t* room = buffer.data() + static_cast<size_t>(used) * 36;
        used += vertices;
        FillVertices(room, vertices);
        DrawCall call;
        call.primitive = D3DPT_TRIANGLESTRIP;
        call.fvf = 0x152;
        call.stride = 36;
        call.vertices = room;
        call.vertexCount = vertices;
        backend.Draw(call, drawState);
    }
    SetRates(state, vertices);
}

BENCHMARK(BM_DrawSubmission_ours)->Name("DrawSubmission/ours")->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(BM_DrawSubmission_ref)->Name("DrawSubmission/ref")->Arg(4)->Arg(64)->Arg(1024);

}  // namespace
