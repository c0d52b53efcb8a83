// The shell's frames over the demo content on the GL backend in a hidden 1024 x 768 window
// (SDL_VIDEODRIVER=offscreen without a screen), with a manual clock so that no figure waits for the
// 20 Hz ticker. Each reference is the same GL work sent straight to a GL backend: the backend calls
// the engine made, recorded once in setup and replayed, with nothing of the engine above the backend.
//
// StartupToFirstFrame (a cold start, as a player meets it): ours is InitApplication and the frame
// loop up to the first presented frame (shutdown is not timed); ref brings a fresh GL backend up on
// the same window and replays every call the recorded start-up made up to that first present (the
// texture uploads, clears and draws). ours / ref is what the engine's start-up (files, parsing,
// decoding, scripts, its layers) costs over the GL work it hands down.
// TitleFrame (warm): ours is one FrameTick and FrameRender of the title screen; ref replays one
// recorded title frame into the same backend. ours / ref is what the engine's title frame costs
// over its GL work.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/startup.h"
#include "common/gl_recording.h"
#include "foundation/system/clock.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "platform/path_resolver.h"
#include "support/time_source.h"

namespace {

using bench_support::RecordedCall;
using bench_support::RecordingGlBackend;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double benchClock = 0;
double BenchClock() { return benchClock; }

// The backend the shell made last, and whether it records from its start.
RecordingGlBackend* shellBackend = nullptr;
bool recordFromStart = false;

std::unique_ptr<RenderBackend> MakeBackend() {
    auto backend = std::make_unique<RecordingGlBackend>();
    backend->recording = recordFromStart;
    shellBackend = backend.get();
    return backend;
}

// The demo content, private settings and user folders, the GL backend and the manual clock.
void PrepareShell() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    std::string folder = (std::filesystem::temp_directory_path() / "veltor_shell_bench_XXXXXX").string();
    if (mkdtemp(folder.data())) {
        setenv("VELTOR_CONFIG_DIR", folder.c_str(), 1);
        setenv("VELTOR_DATA_DIR", folder.c_str(), 1);
    }
    SetDataRoot(VELTOR_SOURCE_DIR);
    InitMathTables();
    SetTimeSource(BenchClock);
    const char* args[] = {"veltor", "-window"};
    InitCommandLine(2, args);
    renderBackendFactory = MakeBackend;
}

// The shell started on the window; false, with the benchmark skipped and the reason given, when
// the start fails.
bool Start(SDL_Window* window, benchmark::State& state) {
    try {
        InitApplication(window, false);
        return true;
    } catch (const Exception& e) {
        state.SkipWithError(e.text);
        return false;
    }
}

// The shell started on the window and run up to its first presented frame.
bool StartToFirstFrame(SDL_Window* window, benchmark::State& state) {
    if (!Start(window, state)) return false;
    const uint8_t parity = presentParity;
    while (presentParity == parity) {
        benchClock += 0.05;
        FrameTick();
        FrameRender(true);
    }
    return true;
}

void StartupToFirstFrameOurs(benchmark::State& state) {
    PrepareShell();
    bench_support::GlWindow w(kWidth, kHeight);
    if (!w.window) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        if (!StartToFirstFrame(w.window, state)) return;
        state.PauseTiming();
        ShutdownApplication();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToFirstFrameOurs)->Name("StartupToFirstFrame/ours")->Unit(benchmark::kMillisecond);

void StartupToFirstFrameRef(benchmark::State& state) {
    PrepareShell();
    bench_support::GlWindow w(kWidth, kHeight);
    if (!w.window) {
        state.SkipWithError("no GL window");
        return;
    }
    recordFromStart = true;
    const bool started = StartToFirstFrame(w.window, state);
    recordFromStart = false;
    if (!started) return;
    std::vector<RecordedCall> calls = std::move(shellBackend->calls);
    bench_support::PackVertices(calls);
    ShutdownApplication();
    // The present that ended the first frame is the replay's own.
    for (auto _ : state) {
        GlBackend backend;
        BackendCaps caps;
        BackendModeRequest request;
        request.window = w.window;
        request.stencil = true;
        BackendMode mode;
        if (!backend.Init(caps) || backend.SetVideoMode(request, mode) != 0) {
            state.SkipWithError("the GL backend did not start");
            return;
        }
        bench_support::Replayer replayer;
        replayer.Frame(calls, backend, true);
        state.PauseTiming();
        backend.Release();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToFirstFrameRef)->Name("StartupToFirstFrame/ref")->Unit(benchmark::kMillisecond);

void TitleFrameOurs(benchmark::State& state) {
    PrepareShell();
    bench_support::GlWindow w(kWidth, kHeight);
    if (!w.window) {
        state.SkipWithError("no GL window");
        return;
    }
    if (!Start(w.window, state)) return;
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
    bench_support::GlWindow w(kWidth, kHeight);
    if (!w.window) {
        state.SkipWithError("no GL window");
        return;
    }
    if (!Start(w.window, state)) return;
    // A few frames first, so that the recorded one is a frame like those ours times.
    for (int i = 0; i < 10; ++i) {
        benchClock += 0.016;
        FrameTick();
        FrameRender(true);
    }
    RecordingGlBackend& backend = *shellBackend;
    backend.recording = true;
    benchClock += 0.016;
    FrameTick();
    FrameRender(true);
    backend.recording = false;
    std::vector<RecordedCall> calls = std::move(backend.calls);
    bench_support::PackVertices(calls);
    bench_support::Replayer replayer;
    for (auto _ : state) replayer.Frame(calls, backend);
    ShutdownApplication();
}
BENCHMARK(TitleFrameRef)->Name("TitleFrame/ref")->Unit(benchmark::kMicrosecond);

}  // namespace
