// The session's frame step, its actions seen by what they leave (the editor's menu script says its
// call; the saves, without a save folder, say their file in the log): which stored requests and
// keys lead to which action, with and without a location, in menu mode and in the editor.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/draw/screen_capture.h"
#include "app/view/background.h"
#include "app/shell/key_bindings.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/render_test_util.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "world/hero_control_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Where the scripts' "MenuInWork" writes what it was given.
Calls* menuCalls = nullptr;

class SessionFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor's menu says what it was given.
        menuCalls = &calls;
        Bind("pause", "p");
        Bind("quick_save", "f5");
        Bind("quick_load", "f9");
        keyboard.Reset();
    }
    void TearDown() override {
        menuCalls = nullptr;
        keyBindings.Clear();
        keyboard.Reset();
        guiManager.activeMenu = nullptr;
        gameSession.currentLocation = nullptr;
        gameSession.paused = 0;
        gameSession.pendingRequest = gameSession.loadLastRequest = gameSession.endGameRequest = 0;
        gameSession.pendingLocation.clear();
        gameSession.autosaveCountdown = 0;
        gameSession.frameTimerResetRequest = 1;
        FreeHeldScreenImage();
    }
    static void Bind(const char* action, const char* key) {
        auto* binding = new KeyBinding(action);
        binding->SetSingleKey(KeyCode(key));
        keyBindings.Add(binding);
    }
    // Keys struck this frame (by name, or the combined codes for Shift and Alt held with them).
    static void Strike(std::initializer_list<const char*> names, std::initializer_list<int> held = {}) {
        keyboard.Reset();
        for (const char* name : names) {
            keyboard.snapshot.SetPressed(KeyCode(name), true);
            keyboard.snapshot.SetDown(KeyCode(name), true);
        }
        for (int code : held) keyboard.snapshot.SetDown(code, true);
    }
    Calls Step() {
        calls.clear();
        gameSession.Frame();
        keyboard.Reset();
        return calls;
    }

    Calls calls;
};

// The begin-game action of these tests shows it; it counts its showings and may ask to begin again.
class BegunWindow : public GUIWindow {
public:
    void OnVisibilityChanged(bool notify) override {
        GUIWindow::OnVisibilityChanged(notify);
        if (!visible) return;
        ++shows;
        if (askAgain) gameSession.pendingRequest = 1;
    }
    int shows = 0;
    bool askAgain = false;
};

TEST_F(SessionFrameTest, WithoutALocationTheRequestsRunAndTheGameKeysDoNothing) {
    auto* begun = new BegunWindow;
    begun->SetName("begun");
    guiManager.AddWindow(begun, false);
    gameSession.beginGameAction = GameAction{kActionGui, "begun"};
    gameSession.pendingRequest = 1;
    gameSession.loadLastRequest = 1;
    gameSession.pendingLocation = "town";
    Strike({"p", "f5"});
    // "town" has no file: the pending location is tried once and dropped.
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(begun->shows, 1) << "the game began";
    EXPECT_EQ(gameSession.paused, 0);
    EXPECT_EQ(gameSession.pendingRequest, 0);
    EXPECT_EQ(gameSession.loadLastRequest, 0);
    EXPECT_TRUE(gameSession.pendingLocation.empty());
    EXPECT_EQ(gameSession.frameTimerResetRequest, 0);

    // A request made again while its action runs is cleared with it: one request, one action.
    begun->askAgain = true;
    gameSession.pendingRequest = 1;
    Step();
    EXPECT_EQ(begun->shows, 2);
    Step();
    EXPECT_EQ(begun->shows, 2);
    gameSession.beginGameAction = GameAction();
    guiManager.CloseAll();
    guiManager.RemoveWindow(begun);
    delete begun;
}

TEST_F(SessionFrameTest, WithALocationKeysRequestsAndTheAutosaveCountdown) {
    NullDevice device;
    ScopedValue deviceInUse(renderDevice, device.device.get());
    hero_test::HeroScene scene;
    Location& location = scene.location;
    // A location of a file, as a game's is: only a game in one is saved.
    location.SetNames("data\\levels\\scene.trn");
    gameSession.currentLocation = &location;
    location.frameNumber = 1;

    Strike({"p"});
    Step();
    EXPECT_EQ(gameSession.paused, 1);
    EXPECT_TRUE(gameSession.IsPaused());
    EXPECT_EQ(location.frameNumber, 2) << "the location's update ran";
    Strike({"p"});
    Step();
    EXPECT_EQ(gameSession.paused, 0);

    LogCapture log;
    Strike({"f5", "f9"});
    EXPECT_EQ(Step(), Calls{});
    EXPECT_NE(LogCapture::Text().find("\"quick_save.sav\""), std::string::npos) << "quick save wins over quick load";
    LogCapture::Text().clear();
    Strike({"f9"});
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(LogCapture::Text().find("quick_save"), std::string::npos);

    // The countdown runs only while the location updates and renders; at 1 the next step saves.
    gameSession.autosaveCountdown = 2;
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(gameSession.autosaveCountdown, 1);
    location.renderEnabled = 0;
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(gameSession.autosaveCountdown, 1);
    location.renderEnabled = 1;
    gameSession.endGameRequest = 1;
    Step();
    EXPECT_EQ(gameSession.currentLocation, nullptr) << "the game ended";
    EXPECT_EQ(gameSession.autosaveCountdown, 1) << "the end of the game ends the step";
    gameSession.currentLocation = &location;
    EXPECT_EQ(Step(), Calls{});
    EXPECT_NE(LogCapture::Text().find("\"auto_save.sav\""), std::string::npos);
    EXPECT_EQ(gameSession.autosaveCountdown, 0);

    // Menu mode: the menu's own scene (none here), no pause, and the game keys are the menu's.
    GUIWindow menu;
    guiManager.activeMenu = &menu;
    gameSession.paused = 1;
    EXPECT_EQ(gameSession.GetLocation(), nullptr);
    EXPECT_EQ(gameSession.GetHero(), nullptr);
    EXPECT_FALSE(gameSession.IsPaused());
    Strike({"p", "f5"});
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(gameSession.paused, 1);
    guiManager.activeMenu = nullptr;
    gameSession.paused = 0;
    EXPECT_EQ(gameSession.GetLocation(), &location);
    EXPECT_EQ(gameSession.GetHero(), scene.hero);

    // In the editor only the first struck of Escape, "m", F10 and F11 counts; the game keys do not.
    struct Case {
        std::initializer_list<const char*> keys;
        std::initializer_list<int> held;
        Calls calls;
    };
    // The editor's menu is the scripts' "MenuInWork", which says what it was given.
    InitScripting();
    RegisterScriptFunction(scriptState, "MenuInWork", [](lua_State* L) {
        if (menuCalls) menuCalls->push_back(lua_isnil(L, 1) ? "CallMenuInWork nil" : "CallMenuInWork 1");
        return 0;
    });
    const Case cases[] = {
        {{"esc"}, {}, {"CallMenuInWork nil"}},
        {{"esc"}, {KeyShift}, {"CallMenuInWork 1"}},
        {{"m", "f10"}, {}, {"CallMenuInWork 1"}},
        {{"f5"}, {}, {}},
    };
    for (const Case& c : cases) {
        location.editMode = 1;  // the location's update leaves the editor outside a developer build
        Strike(c.keys, c.held);
        EXPECT_EQ(Step(), c.calls) << *c.keys.begin();
    }
    CloseScripting();
    location.editMode = 0;
    gameSession.currentLocation = nullptr;
}

// In the editor under a window that stops the game, Escape is not the editor's: it is the game's,
// which puts away the window docked at the side.
TEST_F(SessionFrameTest, UnderABlockingWindowEscapeInTheEditorIsTheGames) {
    NullDevice device;
    ScopedValue deviceInUse(renderDevice, device.device.get());
    // The 3D view shows, as on any screen: a location loaded by an earlier test without a screen left
    // the process-wide view hidden (no room between its margins), and a hidden view takes no keys.
    ScopedValue widthShown(background.widthLeft, 1), heightShown(background.heightLeft, 1),
        viewShown(background.viewVisible, 1);
    hero_test::HeroScene scene;
    Location& location = scene.location;
    gameSession.currentLocation = &location;
    InitScripting();
    RegisterScriptFunction(scriptState, "MenuInWork", [](lua_State* L) {
        if (menuCalls) menuCalls->push_back(lua_isnil(L, 1) ? "CallMenuInWork nil" : "CallMenuInWork 1");
        return 0;
    });
    auto* panel = new GUIWindow;
    panel->SetName("panel");
    panel->lockUpdate = true;
    panel->marginEdge = GUIWindow::kLeftEdge;
    guiManager.AddWindow(panel, false);
    ASSERT_TRUE(guiManager.ShowWindow(panel, true, 0, true));
    ASSERT_TRUE(guiManager.IsAnyWindowBlocking());

    location.editMode = 1;
    Strike({"esc"});
    EXPECT_EQ(Step(), Calls{}) << "the editor's menu is not called";
    EXPECT_FALSE(panel->visible) << "the docked window was put away";
    location.editMode = 1;
    Strike({"esc"});
    EXPECT_EQ(Step(), Calls{"CallMenuInWork nil"}) << "with the window gone the editor has its key again";

    CloseScripting();
    location.editMode = 0;
    guiManager.CloseAll();
    guiManager.RemoveWindow(panel);
    delete panel;
    gameSession.currentLocation = nullptr;
}

}  // namespace
