// One frame of the demo location on the GL backend in a hidden 1024 x 768 window (SDL_VIDEODRIVER=
// offscreen without a screen). Ours: the location's frame update, the water reflection when water
// shows, its drawing and its 2D overlay, presented. Ref: the same frame's backend calls (clears,
// draws with their states, the reflection's copy), recorded once and submitted straight to the same
// GL backend, presented: the GL work of the frame with nothing of the engine above the backend.
// ours / ref is what the engine's frame costs over the GL work it hands down. The demo location is
// made by the build's demo_location target; without it both are skipped.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "common/gl_recording.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kFrameSeconds = 1.0 / 30.0;

using bench_support::RecordedCall;
using bench_support::RecordingGlBackend;

// The program's device on the recording GL backend in a 1024 x 768 window, its shared buffers, the
// terrain libraries and the demo location loaded as the current one.
class DemoFrame {
public:
    DemoFrame() {
        const std::filesystem::path root = VELTOR_SOURCE_DIR;
        if (!std::filesystem::exists(root / "data" / "levels" / "demo" / "demo.trn")) return;
        previousRoot_ = DataRoot();
        SetDataRoot(root.string());
        ClearPathCache();
        if (!window_.window) return;
        auto owned = std::make_unique<RecordingGlBackend>();
        backend = owned.get();
        device_ = std::make_unique<RenderDevice>(std::move(owned));
        if (!StartMode()) return;
        AttachDirectDraw(*device_);
        InitMathTables();
        renderDevice = device_.get();
        textureManager.device = device_.get();
        CreateSharedVertexBuffers();
        cachedStateKey = 0;
        background.ResetView(1.0f);
        if (!terrainTextureLibrary.Load("data\\Terrain_Txr\\default.txrs")) return;
        terrainModelLibrary.Load("data\\Terrain_Mdl\\default.mdls");
        location->terrainTextureLibrary = &terrainTextureLibrary;
        location->terrainModelLibrary = &terrainModelLibrary;
        if (!location->Load("data\\levels\\demo\\demo.trn", nullptr, 0, 0)) return;
        gameSession.currentLocation = location.get();
        location->frameNumber = -1;
        ready = true;
    }
    ~DemoFrame() {
        gameSession.currentLocation = nullptr;
        location.reset();  // its sky and objects give their textures back before the manager empties
        if (waterReflectionTexture) waterReflectionTexture->Release();
        waterReflectionTexture = nullptr;
        terrainTextureLibrary.Clear();
        terrainModelLibrary.Clear();
        textureManager.Clear();
        textureManager.device = nullptr;
        if (device_ && renderDevice == device_.get()) {
            DetachDirectDraw(*device_);
            for (int* handle : {&sharedVertexBuffer, &sharedVertexBufferB, &sharedVertexBuffer2, &screenVertexBuffer})
                *handle = 0;
            renderDevice = nullptr;
        }
        cachedStateKey = 0;
        if (!previousRoot_.empty()) {
            SetDataRoot(previousRoot_);
            ClearPathCache();
        }
    }

    // The frame step's share for the location: its update, then its drawing as the frame render does
    // it (the reflection first when water shows).
    void Frame() {
        RenderDevice& d = *device_;
        frameTime = realFrameTime = kFrameSeconds;
        gameTime += kFrameSeconds;
        location->Update();
        background.ApplyViewport();
        background.FitViewToViewport();
        background.view.Apply(d);
        if (waterReflectionTexture) waterReflectionTexture->Release();
        waterReflectionTexture = nullptr;
        reverseCulling = true;
        renderState[0] = 1;
        if (waterReflection && location->IsWaterVisible()) RenderWaterReflection(*location);
        reverseCulling = false;
        renderState[0] = 0;
        background.ApplyViewport();
        background.FitViewToViewport();
        background.view.Apply(d);
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, background.clearColour, 1.0f, 0);
        if (!d.BeginScene()) return;
        ApplyBlendString("1 0");
        location->Render(0);
        Begin2D(0, 0);
        ApplyBlendString("sa 1-sa");
        location->DrawOverlay();
        End2D();
        ApplyBlendString("1 0");
        d.EndScene();
        d.Present(true);
    }

    bool ready = false;
    RecordingGlBackend* backend = nullptr;
    std::unique_ptr<Location> location = std::make_unique<Location>();

private:
    bool StartMode() {
        return device_->Init() && device_->SetVideoMode(window_.window, device_->drivers, -1, 1) == 0 &&
               device_->width == kWidth && device_->height == kHeight;
    }

    bench_support::GlWindow window_{kWidth, kHeight};
    std::string previousRoot_;
    std::unique_ptr<RenderDevice> device_;
};

void BM_LocationFrame_ours(benchmark::State& state) {
    DemoFrame scene;
    if (!scene.ready) {
        state.SkipWithError("no demo location (made by the build's demo_location target) or no GL window");
        return;
    }
    scene.Frame();  // the first frame loads what the view needs
    const uint64_t before = scene.backend->draws, uploadsBefore = scene.backend->keptUploads;
    for (auto _ : state) scene.Frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["draws/frame"] = static_cast<double>(scene.backend->draws - before) / frames;
    state.counters["kept uploads/frame"] = static_cast<double>(scene.backend->keptUploads - uploadsBefore) / frames;
}

void BM_LocationFrame_ref(benchmark::State& state) {
    DemoFrame scene;
    if (!scene.ready) {
        state.SkipWithError("no demo location (made by the build's demo_location target) or no GL window");
        return;
    }
    scene.Frame();
    scene.backend->recording = true;
    scene.Frame();
    scene.backend->recording = false;
    std::vector<RecordedCall> calls = std::move(scene.backend->calls);
    bench_support::PackVertices(calls);
    bench_support::Replayer replayer;
    const uint64_t before = scene.backend->draws, uploadsBefore = scene.backend->keptUploads;
    for (auto _ : state) replayer.Frame(calls, *scene.backend);
    const double frames = static_cast<double>(state.iterations());
    state.counters["draws/frame"] = static_cast<double>(scene.backend->draws - before) / frames;
    state.counters["kept uploads/frame"] = static_cast<double>(scene.backend->keptUploads - uploadsBefore) / frames;
}

BENCHMARK(BM_LocationFrame_ours)->Name("LocationFrame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocationFrame_ref)->Name("LocationFrame/ref")->Unit(benchmark::kMillisecond);

}  // namespace
