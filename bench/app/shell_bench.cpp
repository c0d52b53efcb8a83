// The shell's baseline figures on the Null backend over the demo content, with a manual clock so
// that no figure waits for the 20 Hz ticker.
//
// StartupToFirstFrame: ours is InitApplication and the frame loop up to the first presented frame
// (shutdown is not timed); ref is the floor under it, the device brought up in the same mode with
// one cleared and presented frame.
// TitleFrame: ours is one FrameTick and FrameRender of the title screen; ref is the bare frame of
// the same device (clear, an empty scene, present).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/startup.h"
#include "foundation/clock.h"
#include "foundation/command_line.h"
#include "foundation/fast_math.h"
#include "platform/path_resolver.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

namespace {

double benchClock = 0;
double BenchClock() { return benchClock; }

std::unique_ptr<RenderBackend> QuietNullBackend() {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    return std::make_unique<NullBackend>(config);
}

// The demo content, private settings and user folders, the Null backend and the manual clock.
void PrepareShell() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    std::string folder = (std::filesystem::temp_directory_path() / "veltor_shell_bench_XXXXXX").string();
    if (mkdtemp(folder.data())) {
        setenv("VELTOR_CONFIG_DIR", folder.c_str(), 1);
        setenv("VELTOR_DATA_DIR", folder.c_str(), 1);
    }
    SetDataRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string());
    InitMathTables();
    SetTimeSource(BenchClock);
    const char* args[] = {"veltor", "-window"};
    InitCommandLine(2, args);
    renderBackendFactory = QuietNullBackend;
}

void BareFrame() {
    renderDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    if (renderDevice->BeginScene()) renderDevice->EndScene();
    renderDevice->Present(true);
}

void StartupToFirstFrameOurs(benchmark::State& state) {
    PrepareShell();
    for (auto _ : state) {
        InitApplication(nullptr, false);
        const uint8_t parity = presentParity;
        while (presentParity == parity) {
            benchClock += 0.05;
            FrameTick();
            FrameRender(true);
        }
        state.PauseTiming();
        ShutdownApplication();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToFirstFrameOurs)->Name("StartupToFirstFrame/ours")->Unit(benchmark::kMicrosecond);

void StartupToFirstFrameRef(benchmark::State& state) {
    PrepareShell();
    for (auto _ : state) {
        SetDisplayMode(nullptr, false);
        BareFrame();
        state.PauseTiming();
        ReleaseRenderDevice();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToFirstFrameRef)->Name("StartupToFirstFrame/ref")->Unit(benchmark::kMicrosecond);

void TitleFrameOurs(benchmark::State& state) {
    PrepareShell();
    InitApplication(nullptr, false);
    for (auto _ : state) {
        benchClock += 0.016;
        FrameTick();
        FrameRender(true);
    }
    ShutdownApplication();
}
BENCHMARK(TitleFrameOurs)->Name("TitleFrame/ours")->Unit(benchmark::kMicrosecond);

void TitleFrameRef(benchmark::State& state) {
    PrepareShell();
    SetDisplayMode(nullptr, false);
    for (auto _ : state) {
        benchClock += 0.016;
        BareFrame();
    }
    ReleaseRenderDevice();
}
BENCHMARK(TitleFrameRef)->Name("TitleFrame/ref")->Unit(benchmark::kMicrosecond);

}  // namespace
