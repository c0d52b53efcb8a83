#pragma once
// The program started over the repository's data/ headless (Null render backend, manual clock,
// 640 x 480 window), fed through its window procedure as the window layer feeds it: keys by their
// set-1 scan codes, typed text, mouse moves and clicks at window points. A run reads back what a
// person sees (windows shown, widgets' texts, the HUD) and what is written under its home folder.
// Each run goes in a process of its own (RunApart), as the program runs once a process.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/main_window.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "app/textures/texture_manager.h"
#include "app/view/background.h"
#include "support/pick_view.h"
#include "app/view/view_mapping.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/clock.h"
#include "foundation/system/command_line.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window.h"
#include "screens/windows/gui_info.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/path_resolver.h"
#include "platform/lua/script_compat.h"
#include "platform/platform_event.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"
#include "platform/sound/sound_event.h"
#include "screens/windows/gui_menu.h"
#include "sound/movie_player.h"
#include "sound/location_sounds.h"
#include "sound/sound3d.h"
#include "sound/sound3d_source.h"
#include "sound/sound_globals.h"
#include "sound/sound_manager.h"
#include "sound/sound_thread.h"
#include "world/location/location.h"
#include "support/log_capture.h"
#include "support/manual_clock_backend.h"
#include "support/platform_events.h"
#include "support/temp_folder.h"
#include "support/time_source.h"

namespace demo_run {

namespace fs = std::filesystem;

inline double clockNow = 0.0;
// A movie plays inside one frame until it ends or a key skips it: while one plays, every reading of
// the clock moves it on a little, the time a person watches it.
inline double ManualClock() {
    if (currentMovie) clockNow += 1.0 / 120.0;
    return clockNow;
}
inline NullBackend* backend = nullptr;
// A test that looks at each draw's state sets a maker of its own kind of Null backend.
inline std::unique_ptr<NullBackend> (*nullBackendMaker)() = nullptr;
inline std::unique_ptr<RenderBackend> MakeBackend() {
    auto made = nullBackendMaker ? nullBackendMaker() : std::make_unique<NullBackend>();
    backend = made.get();
    return made;
}
inline void PumpIdle() { PumpMessages(); }

// What a person sees of the game: its location, its hero, and play going on with no menu over it.
inline Location* Here() { return gameSession.currentLocation; }
inline Actor* Hero() { return AsActor(gameSession.GetHero()); }
inline bool InGame() { return Hero() && Here() && Here()->viewActive && !guiManager.IsMenuModeOn(); }
// The living enemy nearest to the hero.
inline Actor* NearestEnemy() {
    Actor* nearest = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || !(actor->GetSide() & kSideEnemyGroup)) continue;
        if (!nearest || Hero()->DistanceTo(actor) < Hero()->DistanceTo(nearest)) nearest = actor;
    }
    return nearest;
}

// The sound device runs on the manual clock too, a frame's worth of output a frame: a voice lasts
// as many frames in every run, whatever the machine's speed.
inline ManualClockBackend* soundClock = nullptr;
inline std::unique_ptr<SoundDevice> MakeSoundDevice(std::string& /*error*/) { return CreateManualClockDevice(soundClock); }

// One frame of sound: the device's output moves on, and what that played (a segment to refill, a
// voice that ended) is handled here at once rather than by the sound thread whenever it wakes.
inline void StepSound() {
    if (!soundClock || !soundManager) return;
    StopSoundThread();
    soundClock->Advance(44100 / 30);
    const int count = 2 * std::clamp(soundManager->channelCount, 0, kMaxSoundChannels) + 4;
    for (int r = WaitForAny(soundEvents, count, 0); r >= 0 && r < count; r = WaitForAny(soundEvents, count, 0))
        DispatchSoundEvent(r, count);
}

// The set-1 scan code the window layer reports for the named key.
inline int ScanCodeOf(const std::string& name) {
    if (name == "enter") return 0x1C;
    BuildKeyTables();
    const int code = KeyCode(name.c_str());
    constexpr int kNoKey = 255;  // KeyCode's answer for a name no key has
    for (int scan = 1; code != kNoKey && scan < 512; ++scan)
        if (scanCodeToKey[scan] == code) return scan;
    ADD_FAILURE() << "no scan code for the key " << name;
    return 0;
}

// The repository's root, where data/ lies.
inline fs::path Repository() { return fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path(); }

// Whether the build made the demo's content (the location and its pictures).
inline bool DemoContentMade() { return fs::exists(Repository() / "data" / "levels" / "demo" / "demo.trn"); }

// Switches a test adds to the program's command line, such as "-editor".
inline std::vector<std::string> extraSwitches;
// The data root a test gives the program in place of the repository (one that holds files to damage).
inline fs::path dataRootOverride;
// The user's folder a test gives the program in place of its home's "user" (one inside the data folder).
inline fs::path userFolderOverride;

// The program started as its entry starts it, at 640 x 480 on the Null backend, the manual clock
// and the manual sound clock, with the user's folder ("user") and the settings ("config") under home.
inline void StartHeadless(const fs::path& home) {
    setenv("VELTOR_DATA_DIR", (userFolderOverride.empty() ? home / "user" : userFolderOverride).c_str(), 1);
    settingsStore() = SettingsStore((home / "config").string());
    std::vector<const char*> args = {"veltor", "-window", "-size", "640", "480"};
    for (const std::string& extra : extraSwitches) args.push_back(extra.c_str());
    InitCommandLine(static_cast<int>(args.size()), args.data());
    quitState = 0;
    exitMessage[0] = 0;
    PlatformClearEvents();
    platformEventSource = nullptr;
    platformEventHandler = MainWindowProc;
    idleHook = PumpIdle;
    renderBackendFactory = MakeBackend;
    soundDeviceMaker = MakeSoundDevice;  // a voiced line lasts as many frames in every run
    clockNow = 1000.0;
    SetTimeSource(ManualClock);
    displayWidth = 640;
    displayHeight = 480;
    // The program's entry fills the square root and angle tables before start-up.
    InitMathTables();
    InitApplication(nullptr, false);
}

// Shuts the program down as its exit does; the settings are then on disk.
inline void StopHeadless() {
    ShutdownApplication();
    console->state = Console::Closed;
    quitState = 0;
    idleHook = nullptr;
    platformEventHandler = nullptr;
    renderBackendFactory = nullptr;
    backend = nullptr;
    soundClock = nullptr;
    PlatformClearEvents();
    SetTimeSource(nullptr);
    unsetenv("VELTOR_DATA_DIR");
}

class DemoRun {
public:
    // home holds the user's folder ("user") and the settings ("config"); fresh unless keep is set.
    explicit DemoRun(fs::path home, bool keep = false) : home_(std::move(home)) {
        std::error_code error;
        if (!keep) fs::remove_all(home_, error);
        fs::create_directories(UserFolder());
        fs::create_directories(home_ / "config");
    }
    ~DemoRun() { Stop(); }

    void Start() {
        SetDataRoot((dataRootOverride.empty() ? Repository() : dataRootOverride).string());
        ClearPathCache();
        StartHeadless(home_);
        started_ = true;
    }

    // Shuts the program down as its exit does; the settings are then on disk.
    void Stop() {
        if (!started_) return;
        started_ = false;
        StopHeadless();
    }

    void Frame() {
        clockNow += 1.0 / 30.0;
        StepSound();
        FrameTick();
        KeepPickView();
        FrameRender(true);
        ++frames;
        if (backend) backend->trace.clear();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // The calls the next frame draws.
    std::vector<std::string> FrameTrace() {
        clockNow += 1.0 / 30.0;
        StepSound();
        FrameTick();
        KeepPickView();
        if (backend) backend->trace.clear();
        FrameRender(true);
        ++frames;
        std::vector<std::string> trace = backend ? backend->trace : std::vector<std::string>();
        if (backend) backend->trace.clear();
        return trace;
    }

    void Post(const PlatformEvent& event) { PlatformPostEvent(event); }

    // A path dragged with the right button (the window layer's button bit 2) held, from one ground
    // point to another, as a path spell takes it; the draws of each frame while it is held are
    // handed to seen, and the button is let go at the end. False when either end is out of view.
    bool DragPath(const Vec3& from, const Vec3& to, const std::function<void(const std::vector<std::string>&)>& seen) {
        constexpr int kRightButton = 2;
        const auto a = ScreenPointOf(from), b = ScreenPointOf(to);
        if (!a || !b) return false;
        MoveTo(a->first, a->second);
        PlatformEvent down;
        down.type = PlatformEventType::MouseDown;
        down.x = a->first;
        down.y = a->second;
        down.value = kRightButton;
        down.clicks = 1;
        Post(down);
        Frames(2);
        for (int step = 1; step <= 10; ++step) {
            PlatformEvent move;
            move.type = PlatformEventType::MouseMove;
            move.x = a->first + (b->first - a->first) * step / 10;
            move.y = a->second + (b->second - a->second) * step / 10;
            move.buttons = kRightButton;  // held
            Post(move);
            seen(FrameTrace());
        }
        PlatformEvent up = down;
        up.type = PlatformEventType::MouseUp;
        up.x = b->first;
        up.y = b->second;
        Post(up);
        Frames(5);
        return true;
    }

    // A key struck: down and up, read by the next frame.
    void Strike(const std::string& key, int framesAfter = 5) {
        PlatformEvent down;
        down.type = PlatformEventType::KeyDown;
        down.scanCode = ScanCodeOf(key);
        Post(down);
        PlatformEvent up = down;
        up.type = PlatformEventType::KeyUp;
        Post(up);
        Frames(framesAfter);
    }

    // What a player does to begin a game at once: the title gives way on Enter, then the quick hero
    // choice (H, F1 for the first hero, Enter).
    void BeginQuickGame() {
        Frames(5);
        for (const char* key : {"enter", "h", "f1", "enter"}) Strike(key);
    }
    void Type(const std::string& text, int framesAfter = 3) {
        for (unsigned char c : text) {
            PlatformEvent typed;
            typed.type = PlatformEventType::Text;
            typed.value = c;
            Post(typed);
        }
        Frames(framesAfter);
    }

    // Return as the window system gives it: its key and the character it types.
    void Return(int framesAfter) {
        PlatformEvent down;
        down.type = PlatformEventType::KeyDown;
        down.scanCode = ScanCodeOf("enter");
        PlatformEvent typed;
        typed.type = PlatformEventType::Text;
        typed.value = '\r';
        PlatformEvent up = down;
        up.type = PlatformEventType::KeyUp;
        for (const PlatformEvent& event : {down, typed, up}) Post(event);
        Frames(framesAfter);
    }

    void MoveTo(int x, int y, int framesAfter = 1) {
        PlatformEvent move;
        move.type = PlatformEventType::MouseMove;
        move.x = x;
        move.y = y;
        Post(move);
        Frames(framesAfter);
    }

    // A click at a window point: moved there, pressed and released in the next frames.
    void Click(int x, int y, int button = 1, int clicks = 1, int framesAfter = 5) {
        MoveTo(x, y);
        PlatformEvent down;
        down.type = PlatformEventType::MouseDown;
        down.x = x;
        down.y = y;
        down.value = button;
        down.clicks = clicks;
        Post(down);
        Frames(1);
        PlatformEvent up = down;
        up.type = PlatformEventType::MouseUp;
        Post(up);
        Frames(framesAfter);
    }

    // A double click at a window point: both presses and releases within one frame, as a quick hand
    // makes them.
    void DoubleClick(int x, int y, int framesAfter = 5) {
        MoveTo(x, y);
        for (int clicks : {1, 2}) {
            PlatformEvent down;
            down.type = PlatformEventType::MouseDown;
            down.x = x;
            down.y = y;
            down.value = 1;
            down.clicks = clicks;
            Post(down);
            PlatformEvent up = down;
            up.type = PlatformEventType::MouseUp;
            Post(up);
        }
        Frames(framesAfter);
    }

    // The window point a world position shows at, through the view the game maps the mouse with;
    // nullopt when it lies off the screen.
    std::optional<std::pair<int, int>> ScreenPointOf(const Vec3& world) const {
        return pickView_.WindowPointOf(world, displayWidth, displayHeight);
    }
    // A click where the world position shows; false when it is off the screen.
    bool ClickWorld(const Vec3& world, int framesAfter = 3) {
        const auto point = ScreenPointOf(world);
        if (!point) return false;
        Click(point->first, point->second, 1, 1, framesAfter);
        return true;
    }

    // A click at the centre of the widget's drawn rectangle; false when the window shows no such widget.
    bool ClickWidget(const char* window, const char* widget, int button = 1, int clicks = 1) {
        GUIObject* found = VisibleWidget(window, widget);
        if (!found) return false;
        Click((found->left + found->right) / 2, (found->top + found->bottom) / 2, button, clicks);
        return true;
    }

    // The widget of a shown window; in the menu ("menu"), of its current page.
    static GUIObject* VisibleWidget(const char* window, const char* widget) {
        GUIWindow* shown = std::string(window) == "menu" ? guiManager.activeMenu : guiManager.FindVisibleWindow(window);
        if (auto* menu = dynamic_cast<GUIMenu*>(shown)) shown = menu->currentPage;
        return shown ? shown->FindWidget(widget, 0) : nullptr;
    }

    fs::path UserFolder() const { return userFolderOverride.empty() ? home_ / "user" : userFolderOverride; }
    fs::path ConfigFolder() const { return home_ / "config"; }

    int frames = 0;

private:
    void KeepPickView() { pickView_.Keep(); }

    fs::path home_;
    bool started_ = false;
    PickView pickView_;
};

// Runs body in a child process with a fresh run at home (kept when keep is set); the child's
// failures are printed as they happen and fail the parent's test.
inline void RunApart(const fs::path& home, const std::function<void(DemoRun&)>& body, bool keep = false) {
    // A script watch an earlier test left running is a thread the child would not have, which its end
    // would try to stop: it ends here, where it runs.
    StopScriptWatch();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        {
            LogCapture log;  // the debug log's lines: LogCapture::Text()
            DemoRun run(home, keep);
            try {
                run.Start();
                body(run);
            } catch (const Exception& e) {
                ADD_FAILURE() << "the game stopped after " << run.frames << " frames: \"" << e.text << "\" "
                              << exitMessage;
            }
        }
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed (status " << status << ")";
}

// The quick hero choice (Enter, H, F1, Enter) begins a game; the intro plays to its end.
inline void BeginAGamePastTheIntro(DemoRun& run) {
    run.BeginQuickGame();
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
    ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
    run.Frames(5);
}

// The console's lines, oldest first, one text.
inline std::string ConsoleText() {
    std::string text;
    for (int32_t i = console->output.lineCount - 1; i >= 0; --i) text += std::string(console->output.Get(i)) + "\n";
    return text;
}

// A path as a console line's string writes it: backslashes doubled.
inline std::string Typed(std::string path) {
    for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 2)) path.insert(at, "\\");
    return path;
}

// As a new player begins: the title left on Enter, New game, a name typed into the player's box (after
// the name the box offers).
inline void OpenTheNewGamePage(DemoRun& run, const std::string& name) {
    run.Frames(5);
    run.Strike("enter");
    ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
    auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
    ASSERT_TRUE(menu && menu->currentPage && menu->currentPage->name == "newGame");
    ASSERT_TRUE(run.ClickWidget("menu", "user"));
    run.Type(name);
}

// As a new player does it: New game, a name typed, Velt's face clicked, Play; the game then runs.
inline void BeginNewGameAsPlayer(DemoRun& run, const std::string& name) {
    OpenTheNewGamePage(run, name);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(run.ClickWidget("menu", "heroVELT"));
    ASSERT_TRUE(run.ClickWidget("menu", "play"));
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after Play";
    run.Frames(10);
}

// The demo play tests' fixture, shared so that the skip and the home folder are set up once: the
// test is skipped where the build has not made the demo's content; each test has a home of its own.
class DemoTest : public testing::Test {
protected:
    explicit DemoTest(const std::string& home) : home_(home) {}
    void SetUp() override {
        if (!DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    TempFolder home_;
};

// Clicks on the smith (a click only while the hero stands idle) until his talk opens, then one
// click past his words: his topics show. Shared so that a fix to the way to him is made once.
inline void OpenTheSmithsTopics(DemoRun& run) {
    const auto shown = [](const char* name) { return guiManager.FindVisibleWindow(name) != nullptr; };
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (shown("dialog_view") || shown("actor_list")) return true;
            Actor* smith = nullptr;
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (object->ownName == "smith")
                    if (Actor* actor = AsActor(object); actor && !actor->IsDead()) {
                        smith = actor;
                        break;
                    }
            if (smith && (Hero()->actionState & Actor::kActionIdle))
                run.ClickWorld({smith->position.x, smith->position.y + 10.0f, smith->position.z});
            return false;
        },
        900))
        << "the smith's talk did not open";
    if (shown("dialog_view")) run.Click(600, 30, 1, 1, 10);
    ASSERT_TRUE(run.FramesUntil([&] { return shown("actor_list"); }, 60)) << "no topics after his words";
}

// A click on the object where the pointer, moved up its body, rests on it (the location's pointed
// object is it): what lies behind, the lever's box by the goblin's round among them, is not used.
// The frame of each move may remove the object (a foe felled a moment ago goes): false then.
inline bool ClickWherePointedAt(DemoRun& run, const DynamicObject* object) {
    const WeakRef<const DynamicObject> kept = object;
    for (float height : {10.0f, 20.0f, 5.0f, 30.0f}) {
        if (!kept) return false;
        const auto shown = run.ScreenPointOf({kept->position.x, kept->position.y + height, kept->position.z});
        if (!shown) continue;
        run.MoveTo(shown->first, shown->second, 1);
        if (!kept || Here()->cursorObject.Get() != kept.Get()) continue;
        run.Click(shown->first, shown->second, 1, 1, 1);
        return true;
    }
    return false;
}

// Walks the hero by clicks on open ground toward (x, z), a short way at a time whenever he stands idle,
// until he is within reach; false when the frames run out. A place where the pointer rests on something
// (an item, a creature, the portal, the lever, a walkable top such as the tower's deck) is passed over,
// since a click there would use it. Shared so that a fix to the way is made once.
inline bool WalkToward(DemoRun& run, float x, float z, float reach, int frames) {
    return run.FramesUntil(
        [&] {
            Actor* hero = Hero();
            const float dx = x - hero->position.x, dz = z - hero->position.z;
            const float distance = std::hypot(dx, dz);
            if (distance < reach) return true;
            if (!(hero->actionState & Actor::kActionIdle)) return false;
            for (const float ahead : {100.0f, 60.0f, 30.0f})
                for (const float aside : {0.0f, 0.5f, -0.5f}) {
                    const float step = std::min(distance, ahead) / distance;
                    const float px = hero->position.x + (dx - aside * dz) * step;
                    const float pz = hero->position.z + (dz + aside * dx) * step;
                    const auto shown = run.ScreenPointOf({px, Here()->TerrainHeightAt(px, pz), pz});
                    if (!shown) continue;
                    run.MoveTo(shown->first, shown->second);
                    if (!guiManager.mouseFree || Here()->cursorObject.Get() || Here()->areaObject ||
                        Here()->levelObjects->pickedAreaObject)
                        continue;
                    run.Click(shown->first, shown->second, 1, 1, 1);
                    return false;
                }
            return false;
        },
        frames);
}

// The lake shore's point, where the scene that has the gate guard greet the hero starts.
inline Vec3 TheShore() {
    for (const BehaviourEvent* event : Here()->behaviours->events)
        if (event->name && *event->name == "Lake shore" && !event->points.points.empty()) return event->points.points[0].base;
    ADD_FAILURE() << "the valley has no lake shore scene";
    return Hero()->position;
}

// Walks the hero down to the lake shore by clicks on the ground until the scene there begins (its
// camera flies round the shore, over the lake and the trees), or has been seen already.
inline void WalkToTheShoreScene(DemoRun& run) {
    const Vec3 shore = TheShore();
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (Here()->behaviours->HasActiveCutscene(nullptr) || globalFlags.Lookup("demo.lakeSeen", nullptr) == 1) return true;
            WalkToward(run, shore.x, shore.z, 10.0f, 1);
            return false;
        },
        60 * 30))
        << "the hero never came to the shore";
}

// Walks the hero down to the lake shore, lets the scene there play to its end (the gate guard's
// greeting, which lets the hero pass the gate: the smith's errand asks for it) and walks him back to
// where he stood. Shared so that a fix to the way is made once.
inline void HearTheGuardAtTheShore(DemoRun& run) {
    const Vec3 from = Hero()->position;
    WalkToTheShoreScene(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(run.FramesUntil([] { return globalFlags.Lookup("demo.lakeSeen", nullptr) == 1 && guiManager.cutSceneBars == 0.0f; }, 60 * 30))
        << "the shore scene did not end";
    ASSERT_TRUE(WalkToward(run, from.x, from.z, 20.0f, 60 * 30)) << "the hero did not come back from the shore";
    run.Frames(5);
}

inline bool OnTheRidge() { return Here() && Here()->baseName && std::string(Here()->baseName) == "ridge"; }

// A click on the first of the points that shows in the world (not under the HUD or a window); false when
// none does.
inline bool ClickWhereTheWorldShows(DemoRun& run, const std::vector<Vec3>& points, int framesAfter = 3) {
    for (const Vec3& point : points) {
        const auto shown = run.ScreenPointOf(point);
        if (!shown) continue;
        run.MoveTo(shown->first, shown->second);
        if (guiManager.mouseFree) return run.ClickWorld(point, framesAfter);
    }
    return false;
}

// On the ridge, whenever the hero stands idle: a click on the ground up the track from the arrival point,
// beyond the way back's box, which stands behind him and covers the near ground. Repeated, it walks him
// up to the pass.
inline void ClickUpThePass(DemoRun& run) {
    if (!(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return;
    std::vector<Vec3> points;
    for (const float z : {-70.0f, -60.0f, -40.0f})
        for (const float x : {0.0f, 40.0f, -40.0f}) points.push_back({x, Here()->TerrainHeightAt(x, z), z});
    ClickWhereTheWorldShows(run, points);
}

// Clicks up the ridge's track until the pass's scene speaks its first line; false when it never does.
inline bool WalkUpToThePassScene(DemoRun& run) {
    return run.FramesUntil(
        [&] {
            if (Here()->IsTextShowing("ridge.showcase")) return true;
            ClickUpThePass(run);
            return false;
        },
        1800);
}

// Whether the info window shows the line.
inline bool InfoShows(const std::string& text) {
    auto* info = dynamic_cast<GUIInfo*>(guiManager.infoWindow);
    if (!info) return false;
    for (const GUIInfo::InfoLine& line : info->lines)
        if (line.text && text == line.text) return true;
    return false;
}

// The info line's text where the pointer, moved up the object through the heights given, first names
// it; empty when it never does.
inline std::string NameWherePointed(DemoRun& run, const DynamicObject* object, const std::string& name,
                                    std::initializer_list<float> heights) {
    for (const float height : heights) {
        const auto shown = run.ScreenPointOf({object->position.x, object->position.y + height, object->position.z});
        if (!shown) continue;
        run.MoveTo(shown->first, shown->second, 2);
        std::string text;
        if (guiManager.defaultMemo)
            for (const MemoLine& line : guiManager.defaultMemo->lines) text += line.text + " ";
        if (text.find(name) != std::string::npos) return text;
    }
    return "";
}

// The hero takes the portal by the lever to the ridge: a click on the portal whenever he stands idle,
// or on the ground on the way to it.
inline void TakeThePortal(DemoRun& run) {
    auto* portal = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit));
    ASSERT_NE(portal, nullptr);
    Vec3 stand;
    portal->EntryPosition(stand, nullptr);
    std::vector<Vec3> targets;
    for (const float height : {80.0f, 60.0f, 40.0f})
        targets.push_back({portal->position.x, portal->position.y + height, portal->position.z});
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (OnTheRidge()) return true;
            if (!Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
            std::vector<Vec3> points = targets;
            const Vec3 from = Hero()->position;
            for (const float part : {0.8f, 0.6f, 0.4f, 0.2f})
                points.push_back({from.x + (stand.x - from.x) * part, stand.y, from.z + (stand.z - from.z) * part});
            ClickWhereTheWorldShows(run, points);
            return false;
        },
        900))
        << "a click on the portal did not lead to the ridge";
}

// The living actor made from the definition nearest to the hero; null when none.
inline Actor* NearestOf(const char* definition) {
    Actor* best = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || actor->definitionPath != definition) continue;
        if (!best || Hero()->DistanceTo(actor) < Hero()->DistanceTo(best)) best = actor;
    }
    return best;
}

// A click on the ground a step (at most 60) from the hero towards the point, where it shows; false
// when no such ground point is in view.
inline bool StepTowards(DemoRun& run, const Vec3& to) {
    Actor* hero = Hero();
    const float dx = to.x - hero->position.x, dz = to.z - hero->position.z;
    const float distance = std::max(std::hypot(dx, dz), 1.0f);
    const float step = std::min(distance, 60.0f) / distance;
    return run.ClickWorld({hero->position.x + dx * step, hero->position.y, hero->position.z + dz * step}, 3);
}

// The same step, clicked on the ground at the point's own height rather than the hero's, for ground
// that rises or falls between them.
inline void StepOnTheGroundTowards(DemoRun& run, const Vec3& to) {
    Actor* hero = Hero();
    const float dx = to.x - hero->position.x, dz = to.z - hero->position.z;
    const float distance = std::max(std::hypot(dx, dz), 1.0f);
    const float step = std::min(distance, 60.0f) / distance;
    Vec3 at = {hero->position.x + dx * step, 0, hero->position.z + dz * step};
    at.y = Here()->GroundHeightAt(at.x, at.z);
    run.ClickWorld(at, 3);
}

// Whether a placed sound or a voice whose file name holds that text has one of OpenAL's voices (a
// person near it hears it).
inline bool SoundHeard(const std::string& file) {
    LocationSounds* sounds = sound3D.activeSounds;
    if (!sounds) return false;
    for (int32_t i = 0; i < sounds->sources.count; ++i) {
        const Sound3DSource* s = sounds->sources.data[i];
        if (s->hasSource && s->name.find(file) != std::string::npos) return true;
    }
    return false;
}

// The size of the loaded texture of that bare name (the picture a slide or a widget shows), or what
// is wrong with it.
inline std::string ShownPicture(const char* bareName) {
    for (Texture* texture : textureManager.registry)
        if (std::string(texture->BareName()) == bareName) {
            if (!texture->handle) return "not loaded";
            return std::to_string(texture->width) + " x " + std::to_string(texture->height);
        }
    return "not asked for";
}

// The animation the object's model plays; empty for none.
inline std::string Playing(const DynamicObject* object) {
    if (!object || !object->model || !object->model->instance || !object->model->instance->currentAnimation) return "";
    return object->model->instance->currentAnimation->name;
}

}  // namespace demo_run
