// Beginning and ending games and the game-flow script functions, on a generated location with a
// hero, a Null render device, a data root and a user's folder made by the test: the actions of
// config.txt by kind, what beginning and ending reset and in which order, the quit question, the
// saves and save names the scripts make and read, and the paths they may not reach.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "events/dialogue/flag_set.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "items/item_generator.h"
#include "level/dynamic_object_manager.h"
#include "platform/render/null_backend.h"
#include "platform/render_test_util.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/location/shortcut_keys.h"

namespace {
namespace game_flow {

namespace fs = std::filesystem;

constexpr const char* kRoad = "data\\levels\\t\\road.trn";

// A window the test shows.
GUIWindow* MakeWindow(const char* name, GUIWindow* window = new GUIWindow) {
    window->SetName(name);
    window->referenceWidth = window->width = 800;
    window->referenceHeight = window->height = 600;
    window->ResetPoints();
    guiManager.AddWindow(window, false);
    return window;
}

// As a talk window, which looks up the actors it names when it closes: did the location exist then?
class TalkWindow : public GUIWindow {
public:
    void OnVisibilityChanged(bool notify) override {
        GUIWindow::OnVisibilityChanged(notify);
        if (!visible) locationAtClose = gameSession.currentLocation != nullptr;
    }
    bool locationAtClose = false;
};

class GameFlowTest : public ScriptTest {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterCharacterKinds();
    }
    void SetUp() override {
        ScriptTest::SetUp();
        data.Write(kRoad, "(size 4 4)\n");
        data.Write("data\\heroes\\walker.hero", "(expLevel1 1000)\n");
        gameSession.SetSaveDir("saves");
        Start();
        RegisterScriptFunctions();
    }
    void TearDown() override {
        guiManager.CloseAll();
        for (GUIWindow* window : windows) {
            guiManager.RemoveWindow(window);
            delete window;
        }
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.lastSavePath.clear();
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.users.clear();
        gameSession.SetSaveDir(nullptr);
        gameSession.startAction = gameSession.beginGameAction = gameSession.quitAction = GameAction();
        gameSession.beginLocation.reset();
        gameSession.endGameRequest = gameSession.pendingRequest = 0;
        gameSession.ResetCheatValues();
        globalFlags.Destroy();
        rewindCutsceneKey = 128;
        gameSpeed = 1.0;
        ScriptTest::TearDown();
    }
    GUIWindow* Window(const char* name) {
        windows.push_back(MakeWindow(name));
        return windows.back();
    }
    // The hero on the current location, as a saved game needs one: made from its file, so that a save
    // keeps it among the location's objects.
    static Actor* AddHero() {
        Location* location = gameSession.currentLocation;
        if (!location) return nullptr;
        Actor* hero = AsActor(DynamicObjectManager::CreateByName("data\\heroes\\walker.hero", 0, nullptr));
        if (!hero) return nullptr;
        hero->position = {25.0f, 0.0f, 25.0f};
        location->dynamicObjects->Add(hero, true);
        location->SetHero(hero);
        return hero;
    }
    // A file of the user's folder, where the saves are.
    void WriteUserFile(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((userDir / relative).parent_path());
        std::ofstream(userDir / relative, std::ios::binary) << bytes;
    }
    std::string UserFile(const std::string& relative) const {
        std::error_code error;
        return fs::exists(userDir / relative, error) ? "yes" : "no";
    }

    std::vector<GUIWindow*> windows;
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
    ScopedValue<uint32_t> keepActiveTag{activeHeroTag};
};

TEST_F(GameFlowTest, StartActionsByKind) {
    struct Case {
        GameAction action;
        bool scriptWindowOpen, namedWindowOpen;
    };
    const Case cases[] = {
        {GameAction{kActionMenu, "main"}, false, false},  // the menu takes the screen
        {GameAction{kActionGui, "named"}, true, true},
        {GameAction{kActionNone, std::nullopt}, true, false},
    };
    GUIWindow* script = Window("script");
    GUIWindow* named = Window("named");
    for (const Case& c : cases) {
        ASSERT_TRUE(guiManager.ShowWindow(script, true, 0, true));
        gameSession.startAction = c.action;
        gameSession.endGameRequest = gameSession.paused = gameSession.aiOff = 1;
        gameSpeed = 3.0;
        gameSession.playTime = 5.0;
        ASSERT_EQ(Eval(L, "StartGame('x')"), "none");
        EXPECT_EQ(script->visible, c.scriptWindowOpen) << int(c.action.kind);
        EXPECT_EQ(named->visible, c.namedWindowOpen) << int(c.action.kind);
        EXPECT_EQ(gameSession.endGameRequest + gameSession.paused + gameSession.aiOff, 0);
        EXPECT_EQ(gameSpeed, 1.0);
        EXPECT_EQ(gameSession.playTime, 0.0);
        guiManager.CloseAll();
    }
    EXPECT_NE(Eval(L, "StartGame()").find("bad argument #1"), std::string::npos) << Eval(L, "StartGame()");
}

TEST_F(GameFlowTest, QuitActionsByKind) {
    struct Case {
        GameAction action;
        int quitState;
        bool namedWindowOpen;
    };
    const Case cases[] = {
        {GameAction{kActionMenu, "quit"}, 1, false},  // the page, and still the end
        {GameAction{kActionNone, std::nullopt}, 1, false},
        {GameAction{kActionGui, "named"}, 0, true},
        {GameAction{kActionSlideShow, "data\\none.txt"}, 0, false},
    };
    GUIWindow* named = Window("named");
    for (const Case& c : cases) {
        quitState = 0;
        gameSession.quitAction = c.action;
        gameSession.RunQuitAction();
        EXPECT_EQ(quitState, c.quitState) << int(c.action.kind);
        EXPECT_EQ(named->visible, c.namedWindowOpen) << int(c.action.kind);
        guiManager.CloseAll();
    }
    quitState = 0;
}

TEST_F(GameFlowTest, TheQuitQuestionWaitsForAnotherModalWindow) {
    GUIWindow* modal = Window("modal");
    ASSERT_TRUE(guiManager.ShowWindow(modal, true, 1, true));
    ASSERT_EQ(guiManager.modalHead, modal);
    gameSession.AskQuit();
    EXPECT_EQ(guiManager.modalHead, modal);
    EXPECT_EQ(guiManager.FindWindow("msg_quit", false), nullptr);
    EXPECT_EQ(quitState, 0);
}

TEST_F(GameFlowTest, BeginNowResetsTheGameAndNeedsABeginLocation) {
    globalFlags.GetOrAdd("met", 1, nullptr);
    shortcutAssignments[2] = 7;
    gameSession.cheatNoDamage = 1;
    gameSession.beginGameAction = GameAction{kActionBeginNow, std::nullopt};
    gameSession.BeginNow();
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    EXPECT_EQ(globalFlags.Lookup("met", nullptr), 1) << "without beginTrn nothing is reset";
    EXPECT_EQ(shortcutAssignments[2], 7);

    gameSession.beginLocation = kRoad;
    gameSession.pendingRequest = 1;
    gameSession.Frame();
    ASSERT_NE(gameSession.currentLocation, nullptr);
    EXPECT_EQ(globalFlags.Lookup("met", nullptr), 0);
    EXPECT_EQ(shortcutAssignments[2], 0);
    EXPECT_EQ(gameSession.cheatNoDamage, 0);
    shortcutAssignments[2] = 0;
}

// A begin-game action other than BEGIN_NOW (here a location) is left the progress: a flag a start
// menu's script set reaches the new game. A game begun while another is held goes without that game's
// progress. Either way the unique items the drops made before may drop again.
TEST_F(GameFlowTest, ABegunGameKeepsWhatTheMenusSetButNotALeftGamesProgress) {
    struct Case {
        const char* name;
        bool gameHeld;
        int flagAfter;
    };
    const Case cases[] = {
        {"the first game of the run", false, 1},
        {"a game begun from within another", true, 0},
    };
    ItemBaseRecord crown;
    crown.name = "crown";
    crown.unique = true;
    std::vector<ItemBaseRecord*>& records = ItemGenerator::Instance().baseRecords;
    const ScopedValue<std::vector<ItemBaseRecord*>> listed(records);
    records.push_back(&crown);
    gameSession.beginGameAction = GameAction{kActionTrn, std::string(kRoad)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.gameHeld) {
            ASSERT_NE(gameSession.LoadLocation(kRoad, 1), nullptr);
        }
        ASSERT_EQ(Eval(L, "Cheat('flag menu.pick')"), "none");
        crown.generatedCount = 1;
        gameSession.pendingRequest = 1;  // as the menu's new game asks
        gameSession.Frame();
        ASSERT_NE(gameSession.currentLocation, nullptr);
        EXPECT_EQ(globalFlags.Lookup("menu.pick", nullptr), c.flagAfter);
        EXPECT_EQ(crown.generatedCount, 0);
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        globalFlags.Destroy();
    }
}

TEST_F(GameFlowTest, EndingClosesTheWindowsWhileTheLocationsStillExist) {
    gameSession.LoadLocation(kRoad, 1);
    ASSERT_NE(gameSession.currentLocation, nullptr);
    auto* talk = new TalkWindow;
    windows.push_back(MakeWindow("talk", talk));
    ASSERT_TRUE(guiManager.ShowWindow(talk, true, 0, true));
    // Without the flag, and with 0, the game ends at the next frame step.
    for (const char* call : {"EndGame()", "EndGame(0)"}) {
        gameSession.endGameRequest = 0;
        ASSERT_EQ(Eval(L, call), "none");
        EXPECT_EQ(gameSession.endGameRequest, 1) << call;
        EXPECT_NE(gameSession.currentLocation, nullptr) << call;
    }
    ASSERT_EQ(Eval(L, "EndGame(1)"), "none");
    EXPECT_EQ(gameSession.endGameRequest, 0);
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    EXPECT_FALSE(talk->visible);
    EXPECT_TRUE(talk->locationAtClose) << "the window closed before the location went";
}

// The demo's way through a game, headless: the start menu, a begun game on the location, a quick
// save from the script and the end, with the close screen drawn and the save files on disk.
TEST_F(GameFlowTest, BeginQuickSaveAndEndHeadless) {
    NullDevice device;
    ScopedValue deviceInUse(renderDevice, device.device.get());
    gameSession.startAction = GameAction{kActionMenu, "main"};
    gameSession.beginGameAction = GameAction{kActionBeginNow, std::nullopt};
    gameSession.beginLocation = kRoad;
    gameSession.StartNewGame();
    EXPECT_EQ(gameSession.currentLocation, nullptr);

    gameSession.pendingRequest = 1;  // as the menu's new game asks
    gameSession.Frame();
    ASSERT_NE(gameSession.currentLocation, nullptr);
    ASSERT_NE(AddHero(), nullptr);
    EXPECT_EQ(Eval(L, "SaveGame('Quick')"), "1");
    EXPECT_EQ(Eval(L, "SaveGame('Again')"), "1");
    EXPECT_EQ(Eval(L, "SaveGame('Slot', 'slot')"), "1");
    EXPECT_EQ(UserFile("saves/save_0000.sav") + UserFile("saves/save_0001.sav") + UserFile("saves/slot.sav"),
              "yesyesyes");

    device.backend->trace.clear();
    ASSERT_EQ(Eval(L, "EndGame(1)"), "none");
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    int presents = 0;
    for (const std::string& line : device.backend->trace) presents += line.rfind("present", 0) == 0;
    EXPECT_EQ(presents, 2) << "the close screen's two frames";
    EXPECT_EQ(currentHeroTag, MakeTag("VELT", 4));

    // The files stay; the last save loads the game again.
    EXPECT_EQ(Eval(L, "LoadGame()"), "1");
    EXPECT_NE(gameSession.currentLocation, nullptr);
}

TEST_F(GameFlowTest, SaveAndLoadFunctions) {
    LogCapture log;
    EXPECT_EQ(Eval(L, "LoadGame()"), "nil") << "no save yet";
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    EXPECT_EQ(Eval(L, "LoadGame('saves\\\\none.sav')"), "nil");
    EXPECT_EQ(Eval(L, "SaveGame('x', '..\\\\..\\\\escape')"), "nil");
    EXPECT_EQ(Eval(L, "GetSaveDir()"), "'saves\\'");

    const std::string folder = Eval(L, "CreateUser('Ann')");
    EXPECT_EQ(folder, "'saves\\user_0'");
    EXPECT_EQ(Eval(L, "ActUser()"), "'saves\\user_0' 'Ann'");
    EXPECT_EQ(Eval(L, "GetSaveDir()"), "'saves\\user_0\\'");
    EXPECT_EQ(Eval(L, "GetSaveDir(0)"), "'saves\\'");
    EXPECT_EQ(Eval(L, "MainTheme()"), "nil");
}

// The required arguments are checked as every script function checks them, and only the rows that
// give the file error a detail add it; a number is a string wherever a string is taken, so SaveGame
// and LoadGame take it as the file's name rather than passing to the next free slot or the last game.
TEST_F(GameFlowTest, RequiredArgumentsAreCheckedAndANumberIsAFileName) {
    NullDevice device;
    ScopedValue deviceInUse(renderDevice, device.device.get());
    const EvalCase errors[] = {
        {"SaveGame()", "bad argument #1 to \"SaveGame\""},
        {"SaveGame(nil, 'slot')", "bad argument #1 to \"SaveGame\""},
        {"CreateUser()", "bad argument #1 to \"CreateUser\""},
        {"PlayAvi()", "bad argument #1 to \"PlayAvi\""},
        {"RunSlideShow()", "bad argument #1 to \"RunSlideShow\""},
        {"RunSlideShow({}, 1)", "bad argument #1 to \"RunSlideShow\""},
        {"SaveScreenToFile()", "bad argument #1 to \"SaveScreenToFile\""},
        {"NameSavedGame()", "bad argument #1 to \"NameSavedGame\" (file name expected)"},
    };
    for (const EvalCase& c : errors) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    EXPECT_TRUE(gameSession.users.empty()) << "a user was made without a name";
    EXPECT_EQ(UserFile("saves/save_0000.sav"), "no") << "a game was saved without a name";

    gameSession.LoadLocation(kRoad, 1);
    ASSERT_NE(gameSession.currentLocation, nullptr);
    ASSERT_NE(AddHero(), nullptr);
    EXPECT_EQ(Eval(L, "SaveGame('Seven', 7)"), "1");
    EXPECT_EQ(UserFile("saves/7.sav") + UserFile("saves/save_0000.sav"), "yesno");
    EXPECT_EQ(Eval(L, "LoadGame(8)"), "nil") << "a number names a file, not the last game";
    EXPECT_EQ(Eval(L, "LoadGame('saves\\\\7.sav')"), "1");
}

// Every file a person may name on the console and a function refuses is told there, naming the
// function and the path, as well as in the log; so is a save that is not loaded, and why.
TEST_F(GameFlowTest, RefusedPathsAreToldOnTheConsole) {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.pixels = true;
    NullDevice device(config);
    ScopedValue deviceInUse(renderDevice, device.device.get());
    const std::string read = " is refused: scripts read only in the data folders and the user's folder";
    const struct {
        const char* line;
        std::string told;
    } cases[] = {
        {"PlayAvi('/etc/passwd')", "PlayAvi: \"/etc/passwd\"" + read},
        {"RunSlideShow('/etc/passwd')", "RunSlideShow: \"/etc/passwd\"" + read},
        {"NameSavedGame('..\\\\..\\\\x.sav')", "NameSavedGame: \"..\\..\\x.sav\"" + read},
        {"SaveScreenToFile('/tmp/veltor_screen.tga')",
         "SaveScreenToFile: \"/tmp/veltor_screen.tga\" is refused: scripts write only into the game's data folder"},
        {"LoadGame('..\\\\..\\\\x.sav')",
         "LoadGame: \"..\\..\\x.sav\" is not loaded: saves stay inside the save folder \"saves\""},
        {"LoadGame('saves\\\\nothing.sav')",
         "LoadGame: \"saves\\nothing.sav\" is not loaded: \"" + (userDir / "saves" / "nothing.sav").string() +
             "\": cannot open the file"},
        {"LoadGame()", "LoadGame: there is no saved game to load"},
    };
    for (const auto& c : cases) ExpectToldOnConsoleAndInLog(c.line, c.told);
    EXPECT_FALSE(fs::exists("/tmp/veltor_screen.tga"));
}

TEST_F(GameFlowTest, SavedGameNamesAndScreenPictures) {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.pixels = true;  // the back buffer can be read
    NullDevice device(config);
    ScopedValue deviceInUse(renderDevice, device.device.get());
    LogCapture log;
    std::string named(32, '\0');
    named.replace(0, 5, "Hello");
    WriteUserFile("saves/named.sav", named + "rest of the file");
    WriteUserFile("saves/short.sav", std::string("Twenty bytes long!!!"));
    WriteUserFile("saves/empty.sav", std::string(40, '\0'));
    WriteUserFile("saves/full.sav", std::string(32, 'F') + "G");
    struct Case {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"NameSavedGame('saves\\\\named.sav')", "'Hello'"},
        {"NameSavedGame('saves\\\\short.sav')", "none"},
        {"NameSavedGame('saves\\\\empty.sav')", "none"},
        {"NameSavedGame('saves\\\\full.sav')", "'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF'"},
        {"NameSavedGame('saves\\\\missing.sav')", "none"},
        {"NameSavedGame('/etc/passwd')", "none"},
        {"NameSavedGame('..\\\\..\\\\x.sav')", "none"},
        {"SetRewindCutsceneKey('')", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(L, c.call), c.result) << c.call;
    EXPECT_NE(Eval(L, "NameSavedGame()").find("file name expected"), std::string::npos);
    EXPECT_NE(LogCapture::Text().find("/etc/passwd"), std::string::npos) << "the refusal names the path";

    data.Write("pictures\\keep.txt", "");
    // The picture: the back buffer at the screen's size, or the size asked for; outside the data
    // roots and the user's folder nothing is written.
    EXPECT_EQ(Eval(L, "SaveScreenToFile('pictures\\\\screen.tga')"), "none");
    EXPECT_EQ(Eval(L, "SaveScreenToFile('pictures\\\\small.tga', 40, 30, 7)"), "none");
    const std::string outside = (data.dir.parent_path() / "veltor_outside.tga").string();
    EXPECT_EQ(Eval(L, "SaveScreenToFile('" + outside + "')"), "none");
    EXPECT_FALSE(fs::exists(outside));
    // Nor through links made in the data folder: one to a file, one to a folder elsewhere.
    TempFolder elsewhere("veltor_elsewhere");
    elsewhere.Write("precious.tga", "keep");
    fs::create_symlink(elsewhere / "precious.tga", data.dir / "pictures" / "prec.tga");
    fs::create_directory_symlink(elsewhere.path, data.dir / "pictures" / "out");
    EXPECT_EQ(Eval(L, "SaveScreenToFile('pictures\\\\prec.tga')"), "none");
    EXPECT_EQ(Eval(L, "SaveScreenToFile('pictures\\\\out\\\\shot.tga')"), "none");
    EXPECT_EQ(elsewhere.Read("precious.tga"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere / "shot.tga"));
    auto header = [&](const char* file) {
        std::error_code error;
        const auto size = fs::file_size(data.dir / "pictures" / file, error);
        return error ? std::uintmax_t{0} : size;
    };
    EXPECT_EQ(header("screen.tga"), 18u + 800u * 600u * 4u);
    EXPECT_EQ(header("small.tga"), 18u + 40u * 30u * 4u);
}

TEST_F(GameFlowTest, TheRewindKeyAndTheCheatLine) {
    struct Case {
        const char* call;
        int key;
    };
    const Case cases[] = {
        {"SetRewindCutsceneKey('space')", KeyCode("space")},
        {"SetRewindCutsceneKey('nokey')", 255},
        {"SetRewindCutsceneKey('')", 256},
        {"SetRewindCutsceneKey()", 256},
    };
    EXPECT_EQ(rewindCutsceneKey, 128);
    for (const Case& c : cases) {
        ASSERT_EQ(Eval(L, c.call), "none");
        EXPECT_EQ(rewindCutsceneKey, c.key) << c.call;
    }
    ASSERT_EQ(Eval(L, "Cheat('Damage 3')"), "none");
    EXPECT_EQ(gameSession.cheatDamageFactor, 3.0f);
    ASSERT_EQ(Eval(L, "PlayIntroAvi()"), "none");
    EXPECT_EQ(Eval(L, "PlayAvi('/etc/passwd')"), "none");
}

}  // namespace game_flow
}  // namespace
