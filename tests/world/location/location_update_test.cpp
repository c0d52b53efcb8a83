// The location's frame step on a small location built in code: the order of the hero control and
// the object updates, what a blocked view still does, the hero's portal fades, the pause, the
// label switch, the game speed and the cut-scene bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/key_bindings.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "support/running_cutscene.h"
#include "gui/windows/gui_window.h"
#include "world/hero_control_fixture.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "sound/sound3d.h"
#include "world/location/shortcut_keys.h"

namespace hero_test {
namespace {

bool Logged(const RecordingHero& hero, const char* line) {
    for (const std::string& entry : hero.ownLog)
        if (entry == line) return true;
    return false;
}

TEST(LocationUpdate, ShortcutThenHeroControlThenObjectsAndTheListenerFollowsTheCamera) {
    HeroScene scene;
    Location& location = scene.location;
    location.frameNumber = -1;
    location.viewChanged = 1;
    scene.hero->stateFlags = 2;  // walking: Shift makes it stand
    // Shortcut slot 1 holds item 77 of kind 1 on the key "1".
    KeyBinding slotKey;
    slotKey.SetSingleKey(scanCodeToKey[ScanCodeFromSdl(SDL_SCANCODE_1)]);
    KeyBinding* const savedKey = spellKeys[0];
    spellKeys[0] = &slotKey;
    shortcutAssignments[0] = ShortcutValue(1, 77);
    Key(true, SDL_SCANCODE_1);
    Key(true, SDL_SCANCODE_LSHIFT);
    NextInputFrame();
    location.Update();
    spellKeys[0] = savedKey;
    shortcutAssignments[0] = 0;
    EXPECT_EQ(scene.hero->ownLog, (std::vector<std::string>{"shortcut 1 77", "idle", "update"}));
    EXPECT_EQ(location.frameNumber, 1);
    EXPECT_EQ(location.viewChanged, 0);
    EXPECT_EQ(location.hero, scene.hero);  // looked up again by id after the hero control

    // Outside a cut scene the listener stands 30 below the looked-at point, drawn 40 toward the eye.
    const Camera& camera = location.camera;
    const Vec3 t = {camera.eye.x + camera.direction.x * camera.distance, camera.eye.y + camera.direction.y * camera.distance,
                    camera.eye.z + camera.direction.z * camera.distance};
    const Vec3& listener = sound3D.listenerPosition;
    EXPECT_NEAR(listener.y, t.y - 30.0f, 0.01f);
    EXPECT_NEAR(std::hypot(listener.x - t.x, listener.z - t.z), 40.0f, 0.01f);
    EXPECT_LT(std::hypot(listener.x - camera.eye.x, listener.z - camera.eye.z), std::hypot(t.x - camera.eye.x, t.z - camera.eye.z));

    location.Update();
    EXPECT_EQ(location.frameNumber, 2);
}

TEST(LocationUpdate, ABlockedViewOnlyRefreshesTheHeroStatistics) {
    GUIWindow blocker;
    blocker.lockUpdate = true;
    struct Case {
        const char* name;
        void (*block)(Location&, GUIWindow&);
    };
    const Case cases[] = {
        {"an unloaded location", [](Location& l, GUIWindow&) { l.cellsX = l.cellsZ = 0; }},
        {"a hidden view", [](Location& l, GUIWindow&) { l.viewActive = 0; }},
        {"a window that holds the game", [](Location&, GUIWindow& w) { guiManager.visibleStack.Append(&w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroScene scene;
        Location& location = scene.location;
        const int32_t cellsX = location.cellsX, cellsZ = location.cellsZ;
        scene.hero->statsChanged = 1;
        location.frameNumber = 5;
        location.cutsceneBlend = 0.5f;
        sound3D.listenerPosition = {1.0f, 2.0f, 3.0f};
        c.block(location, blocker);
        location.Update();
        guiManager.visibleStack.Clear();
        EXPECT_EQ(scene.hero->ownLog, (std::vector<std::string>{"stats", "maxima"}));
        EXPECT_EQ(location.frameNumber, 5);
        EXPECT_EQ(location.cutsceneBlend, 0.5f);
        EXPECT_EQ(sound3D.listenerPosition.x, 1.0f);
        location.cellsX = cellsX;  // the grid is freed by its real size
        location.cellsZ = cellsZ;
    }
}

TEST(LocationUpdate, HeroFades) {
    struct Case {
        const char* name;
        float timer;
        bool portalsBlocked;
        bool paused;
        float timerAfter;
        int alpha;  // the opacity asked for; the frame's opacity follows when the hero animates
        bool ranOn;  // the objects were updated after the fade step
    };
    const Case cases[] = {
        {"fading in", 0.5f, false, false, 0.45f, 141, true},
        {"a fade-in ends the frame step when done", 0.03f, false, false, 0.0f, 255, false},
        {"fading out", -0.5f, false, false, -0.45f, 115, true},
        {"a fade-out ends with the hero gone through the portal", -0.03f, false, false, 0.0f, 1, false},
        {"blocked portals keep the hero visible", -0.03f, true, false, 0.0f, 255, false},
        {"a pause holds the fade", 0.5f, false, true, 0.5f, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroScene scene;
        gameSession.portalTime = 1.0f;
        gameSession.portalBlocked = c.portalsBlocked ? 1 : 0;
        gameSession.paused = c.paused ? 1 : 0;
        scene.hero->targetAlpha = 200;
        scene.location.heroFadeTimer = c.timer;
        scene.location.Update();
        EXPECT_NEAR(scene.location.heroFadeTimer, c.timerAfter, 1e-5f);
        EXPECT_EQ(scene.hero->targetAlpha, c.alpha);
        EXPECT_EQ(Logged(*scene.hero, "update"), c.ranOn);
    }
}

// The frame in which the hero's fade-in ends collects nothing; the characters seen in the frame
// before are still drawn in it.
TEST(LocationUpdate, TheFrameAFadeInEndsStillDrawsTheHero) {
    NullDevice null;
    ScopedValue device(renderDevice, null.device.get());
    HeroScene scene;
    Location& location = scene.location;
    ApplyPerspective(*null.device, Vec3{-50, 300, 250}, Vec3{0, -1, -1}, 60, 0.75f, 1, 5000);
    gameSession.portalTime = 1.0f;
    location.heroFadeTimer = 0.5f;
    location.Update();
    location.BuildDrawLists();
    ASSERT_EQ(std::count(location.drawList.begin(), location.drawList.end(), scene.hero), 1) << "seen while fading in";
    const int32_t seen = location.frameNumber;
    location.heroFadeTimer = 0.03f;
    location.Update();
    ASSERT_EQ(location.heroFadeTimer, 0.0f);
    ASSERT_GT(location.frameNumber, seen);
    location.BuildDrawLists();
    EXPECT_EQ(std::count(location.drawList.begin(), location.drawList.end(), scene.hero), 1);
}

TEST(LocationUpdate, PausedObjectsRestWhileTheBarsFollowRealTime) {
    // The frame step draws nothing, but the visible lists it collects need a device with a view.
    NullDevice null;
    ScopedValue device(renderDevice, null.device.get());
    HeroScene scene;
    Location& location = scene.location;
    gameSession.paused = 1;
    frameTime = 0.0;
    realFrameTime = 0.05;
    guiManager.csMarginsSpeed = 0.5f;
    {
        RunningCutscene cutscene(*location.behaviours);
        location.Update();
    }
    EXPECT_TRUE(Logged(*scene.hero, "paused"));
    EXPECT_FALSE(Logged(*scene.hero, "update"));
    EXPECT_NEAR(location.cutsceneBlend, 0.1f, 1e-5f);
}

TEST(LocationUpdate, LabelsShowWithAltOutsideCutscenes) {
    struct Case {
        const char* name;
        bool alt;
        float blend;
        uint8_t labels;
    };
    const Case cases[] = {
        {"Alt held", true, 0.0f, 1},
        {"nothing held", false, 0.0f, 0},
        {"Alt in a cut scene", true, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroScene scene;
        if (c.alt) Key(true, SDL_SCANCODE_LALT);
        NextInputFrame();
        scene.location.cutsceneBlend = c.blend;
        scene.location.Update();
        EXPECT_EQ(scene.location.showLabels, c.labels);
    }
}

TEST(LocationUpdate, CutsceneBarsMoveBySpeedAndAtOnceWithoutOne) {
    // gui.cfg's csMarginsSpeed is the time for the whole way; 0 or below moves the bars at once.
    struct Case {
        float speed;
        bool cutscene;
        float from;
        float to;
    };
    const Case cases[] = {
        {0.5f, true, 0.0f, 0.1f}, {0.5f, true, 0.95f, 1.0f}, {0.5f, false, 0.05f, 0.0f},
        {0.0f, true, 0.0f, 1.0f}, {-1.0f, true, 0.0f, 1.0f}, {0.0f, false, 1.0f, 0.0f},
    };
    ScopedValue keepSpeed{guiManager.csMarginsSpeed};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.cutscene ? " rising" : " falling") << " from " << c.from);
        HeroScene scene;
        guiManager.csMarginsSpeed = c.speed;
        std::optional<RunningCutscene> cutscene;
        if (c.cutscene) cutscene.emplace(*scene.location.behaviours);
        scene.location.cutsceneBlend = c.from;
        scene.location.Update();
        EXPECT_NEAR(scene.location.cutsceneBlend, c.to, 1e-5f);
    }
}

TEST(LocationUpdate, GameSpeedFollowsTheSlowedHero) {
    HeroScene scene;
    scene.hero->stateFlags = 8;
    scene.hero->conditionFlags = 2;
    scene.location.Update();
    EXPECT_DOUBLE_EQ(gameSpeed, 0.6);
    scene.hero->conditionFlags = 0;
    scene.location.Update();
    EXPECT_DOUBLE_EQ(gameSpeed, 1.0);
}

// The slowed hero holds the game at 0.6 until a cutscene starts; the cutscene plays at normal
// speed, and the hero's slowness takes the game again once the bars are gone.
TEST(LocationUpdate, ACutsceneStartedWhileTheHeroIsSlowedPlaysAtNormalSpeed) {
    HeroScene scene;
    Location& location = scene.location;
    scene.hero->stateFlags = Actor::kStateSlowed;
    scene.hero->conditionFlags = Actor::kConditionSlowed;
    location.Update();
    ASSERT_DOUBLE_EQ(gameSpeed, 0.6);

    // An event waiting on a condition that holds: the queues of the next frame start its cutscene,
    // whose one action goes on until it is told to finish.
    static bool finished;
    finished = false;
    ActionDescriptor holds{"Holds", [](ActionParamList*, ActionParamList*, Location*, EventPointList*,
                                       EventPointList*, FlagSet*, BehaviourElement*, int*) { return 1; }, {}, {}};
    ActionDescriptor plays{"Plays", [](ActionParamList*, ActionParamList*, Location*, EventPointList*,
                                       EventPointList*, FlagSet*, BehaviourElement*, int*) { return finished ? 1 : 0; },
                           {}, {}};
    auto* event = new BehaviourEvent;
    event->descriptor = &holds;
    event->cutScene = 1;
    auto* action = new BehaviourAction;
    action->descriptor = &plays;
    action->parent = event;
    event->actions.push_back(action);
    location.behaviours->events.push_back(event);
    location.behaviours->waiting.push_back(event);

    location.Update();
    ASSERT_TRUE(location.behaviours->HasActiveCutscene(nullptr));
    EXPECT_DOUBLE_EQ(gameSpeed, 1.0) << "the frame the cutscene starts in";
    for (int frame = 0; frame < 5; ++frame) {
        location.Update();
        EXPECT_DOUBLE_EQ(gameSpeed, 1.0) << "cutscene frame " << frame;
    }

    finished = true;
    for (int frame = 0; frame < 100 && location.cutsceneBlend > 0.0f; ++frame) location.Update();
    location.Update();
    EXPECT_FALSE(location.behaviours->HasActiveCutscene(nullptr));
    EXPECT_DOUBLE_EQ(gameSpeed, 0.6) << "after the cutscene";
}

TEST(LocationUpdate, AMapImageRequestIsCarriedOutOnce) {
    HeroScene scene;
    Location& location = scene.location;
    location.mapImageRequest = static_cast<char*>(std::malloc(8));
    std::strcpy(location.mapImageRequest, "map.tga");
    location.mapImagePixelsPerCell = 4;
    location.mapImageFlags = 7;
    location.Update();
    EXPECT_EQ(location.mapImageRequest, nullptr);
    EXPECT_EQ(location.mapImagePixelsPerCell, 0);
    EXPECT_EQ(location.mapImageFlags, 3);
}

}  // namespace
}  // namespace hero_test
