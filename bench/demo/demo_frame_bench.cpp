// One frame of the demo game mid-fight on the GL backend in a hidden 1024 x 768 window
// (SDL_VIDEODRIVER=offscreen without a screen): the program started as ./run starts it, a new game
// begun in the configured first location (the demo location), the brawler, the archer and the shaman
// put around the hero so that they fight it. Ours: per iteration one FrameTick (input, scripts, the
// session's step with the location's update and the AI) and one FrameRender (the world, the water
// reflection, the HUD, present). Ref: the backend calls of one such frame (clears, draws with their
// states, the reflection's copy), recorded in setup and submitted straight to the same GL backend,
// presented: the frame's GL work with nothing of the engine above the backend. ours / ref is what
// the engine's frame costs over the GL work it hands down. The demo location is made by the build's
// demo_location target; without it both are skipped.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/startup.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "common/gl_recording.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/system/clock.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "support/time_source.h"
#include "world/location/location.h"

namespace {

using bench_support::RecordedCall;
using bench_support::RecordingGlBackend;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kFrameSeconds = 1.0 / 30.0;
// Frames the fighters get to close in and start their blows before anything is measured.
constexpr int kWarmUpFrames = 90;

double benchClock = 100.0;
double BenchClock() { return benchClock; }

RecordingGlBackend* recordingBackend = nullptr;

std::unique_ptr<RenderBackend> MakeRecordingBackend() {
    auto backend = std::make_unique<RecordingGlBackend>();
    recordingBackend = backend.get();
    return backend;
}

// The demo content, private settings and user folders, the recording GL backend and the manual
// clock; once per process.
void PrepareProgram() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    std::string folder = (std::filesystem::temp_directory_path() / "veltor_demo_bench_XXXXXX").string();
    if (mkdtemp(folder.data())) {
        setenv("VELTOR_CONFIG_DIR", folder.c_str(), 1);
        setenv("VELTOR_DATA_DIR", folder.c_str(), 1);
    }
    SetDataRoot(VELTOR_SOURCE_DIR);
    SetTimeSource(BenchClock);
    const char* args[] = {"veltor", "-window"};
    InitCommandLine(2, args);
    renderBackendFactory = MakeRecordingBackend;
}

// Where each demo enemy stands around the hero, as a distance and an angle: the melee fighter
// within reach, the archer and the caster a few steps back. (The goblin walks its round and is
// nobody's enemy.)
struct Place {
    const char* fileName;
    float distance, angle;
};
constexpr Place kPlaces[] = {{"brawler.actor", 45.0f, 0.0f},
                             {"archer.actor", 160.0f, 2.1f},
                             {"shaman.actor", 180.0f, 4.2f}};

// The demo game started, mid-fight; failure says why when it is not.
class DemoFight {
public:
    DemoFight() {
        if (!std::filesystem::exists(std::filesystem::path(VELTOR_SOURCE_DIR) / "data" / "levels" / "demo" /
                                     "demo.trn")) {
            failure = "no demo location (made by the build's demo_location target)";
            return;
        }
        if (!window_.window) {
            failure = "no GL window";
            return;
        }
        PrepareProgram();
        try {
            InitApplication(window_.window, false);
        } catch (const Exception& e) {
            startFailure_ = e.text;
            failure = startFailure_.c_str();
            return;
        }
        started_ = true;
        // A new game in the configured first location, as the menu's new game ends, without the
        // menus and the opening slides in between.
        guiManager.CloseMenu(nullptr);
        gameSession.BeginNow();
        Location* location = gameSession.currentLocation;
        if (!location || !gameSession.GetHero()) {
            failure = "the new game has no location or no hero";
            return;
        }
        Step();
        // The opening scene and its windows would hold the fighters' AI.
        if (location->behaviours) location->behaviours->BreakCutscenes();
        guiManager.CloseAll();
        gameSession.autosaveCountdown = 0;
        const Vec3 at = gameSession.GetHero()->position;
        for (const Place& place : kPlaces) {
            for (DynamicObject* object : location->dynamicObjects->objects) {
                Actor* actor = AsActor(object);
                if (!actor || actor->fileName != place.fileName) continue;
                const float x = at.x + place.distance * std::cos(place.angle);
                const float z = at.z + place.distance * std::sin(place.angle);
                actor->PlaceAt(nullptr, nullptr, Vec3{x, location->TerrainHeightAt(x, z), z});
                enemies.push_back(actor);
                break;
            }
        }
        hero_ = AsActor(gameSession.GetHero());
        if (!hero_ || enemies.size() != std::size(kPlaces)) {
            failure = "the demo location lacks the hero or one of its three enemies";
            return;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) Frame();
        if (Engaged() == 0) failure = "nobody fights";
    }
    ~DemoFight() {
        if (started_) ShutdownApplication();
        recordingBackend = nullptr;
    }

    // The frame as the main loop runs it, everyone kept alive so that the fight goes on and the
    // hero striking at the brawler as a player clicking it would.
    void Frame() {
        for (Actor* enemy : enemies) KeepAlive(*enemy);
        KeepAlive(*hero_);
        if (!hero_->IsTargeting(enemies[0]->id)) hero_->Attack(enemies[0], false, false);
        Step();
    }

    // The enemies with the hero as their target.
    int Engaged() const {
        int count = 0;
        for (const Actor* enemy : enemies)
            if (enemy->aiController && enemy->aiController->targetId == hero_->id) ++count;
        return count;
    }
    bool HeroStrikes() const { return hero_->order.kind == Actor::kOrderAttack; }

    const char* failure = nullptr;  // null when the fight runs
    std::vector<Actor*> enemies;  // in the order of kPlaces

private:
    static void KeepAlive(Actor& actor) {
        actor.hitPoints = actor.maxHitPoints;
        actor.mana = actor.maxMana;
    }
    static void Step() {
        benchClock += kFrameSeconds;
        FrameTick();
        FrameRender(true);
    }

    bench_support::GlWindow window_{kWidth, kHeight};  // outlives the program's device
    std::string startFailure_;
    Actor* hero_ = nullptr;
    bool started_ = false;
};

void BM_DemoFrame_ours(benchmark::State& state) {
    DemoFight fight;
    if (fight.failure) {
        state.SkipWithError(fight.failure);
        return;
    }
    const uint64_t drawsBefore = recordingBackend->draws, uploadsBefore = recordingBackend->keptUploads;
    int engaged = 0, heroStrikes = 0;
    for (auto _ : state) {
        fight.Frame();
        engaged += fight.Engaged();
        heroStrikes += fight.HeroStrikes() ? 1 : 0;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["draws/frame"] = static_cast<double>(recordingBackend->draws - drawsBefore) / frames;
    state.counters["kept uploads/frame"] =
        static_cast<double>(recordingBackend->keptUploads - uploadsBefore) / frames;
    state.counters["enemies engaged"] = static_cast<double>(engaged) / frames;
    state.counters["hero strikes"] = static_cast<double>(heroStrikes) / frames;
}

void BM_DemoFrame_ref(benchmark::State& state) {
    DemoFight fight;
    if (fight.failure) {
        state.SkipWithError(fight.failure);
        return;
    }
    RecordingGlBackend& backend = *recordingBackend;
    backend.recording = true;
    fight.Frame();
    backend.recording = false;
    std::vector<RecordedCall> calls = std::move(backend.calls);
    bench_support::PackVertices(calls);
    bench_support::Replayer replayer;
    const uint64_t drawsBefore = backend.draws, uploadsBefore = backend.keptUploads;
    for (auto _ : state) replayer.Frame(calls, backend);
    const double frames = static_cast<double>(state.iterations());
    state.counters["draws/frame"] = static_cast<double>(backend.draws - drawsBefore) / frames;
    state.counters["kept uploads/frame"] = static_cast<double>(backend.keptUploads - uploadsBefore) / frames;
}

}  // namespace

BENCHMARK(BM_DemoFrame_ours)->Name("DemoFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrame_ref)->Name("DemoFrame/ref")->Unit(benchmark::kMicrosecond);
