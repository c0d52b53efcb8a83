// The camera and camera path functions through the game's table against a small generated location
// on the Null device: the eye and direction rules, the switches, the standard settings file, the
// view margins, headings, and building, playing, saving and loading the script camera path.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "app/view/background.h"
#include "events/camera/script_camera_path.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"
#include "platform/render_test_util.h"
#include "support/log_capture.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace script_camera {

constexpr const char* kRoad = "data\\levels\\t\\road.trn";

class ScriptCameraTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        InitMathTables();
        data.Write(kRoad, "(size 4 4)\n");
        Start();
        RegisterScriptFunctions();
    }
    void TearDown() override {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        scriptCameraPath.Clear();
        background.SetLeftMargin(0, false);
        background.SetRightMargin(0, false);
        background.SetTopMargin(0, false);
        background.SetBottomMargin(0, false);
        ScriptTest::TearDown();
    }
    Location* Load() { return gameSession.LoadNewLocation(kRoad, 0, 0, 1, false); }
    // Five keys along x, looking down -z.
    void FiveKeys() {
        ASSERT_EQ(Run("for i = 0, 4 do CamPathAddPoint({x = i * 100, y = 50, z = 0}, {x = 0, y = 0, z = 0}) end"), 0)
            << ConsoleText();
        ASSERT_EQ(scriptCameraPath.count, 5);
    }

    NullDevice nd;  // 800 x 600
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

TEST_F(ScriptCameraTest, CameraRowsNeedALocationTheRestDoNot) {
    const EvalCase cases[] = {
        {"CameraPos({x = 1, y = 2, z = 3})", "none"},
        {"CameraDir()", "none"},
        {"CameraPosDir()", "none"},
        {"CameraRx()", "none"},
        {"CameraRy()", "none"},
        {"CameraEnable(0)", "none"},
        {"CameraStandard()", "none"},
        {"CameraSaveNewStandardToFile()", "none"},  // the location test comes before the arguments
        {"CameraLoadStandardFromFile()", "none"},
        {"Margin3D('T')", "0"},
        {"DirToAngle({x = 0, y = 0, z = -1})", "180"},
        {"AngleDist(350, 10)", "20"},
        {"CamPathStart(0)", "nil"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
}

TEST_F(ScriptCameraTest, EyeAndDirection) {
    Location* road = Load();
    ASSERT_NE(road, nullptr);
    Camera& camera = road->camera;
    camera.eye = {5.0f, 6.0f, 7.0f};

    // Only a table with numeric x, y and z is a vector.
    EXPECT_EQ(Eval(L, "CameraPos({x = 1, y = 2})"), "(5,6,7)");
    EXPECT_EQ(Eval(L, "CameraPos(1, 2, 3)"), "(5,6,7)");
    road->viewChanged = 0;
    camera.moved = 0;
    EXPECT_EQ(Eval(L, "CameraPos({x = 1, y = 2, z = 3})"), "(1,2,3)");
    EXPECT_EQ(road->viewChanged, 1);
    EXPECT_EQ(camera.moved, 1);
    EXPECT_FLOAT_EQ(background.view.eye.x, 1.0f);

    // One vector sets nothing; two make the camera look from the first along the second.
    const std::string before = Eval(L, "CameraPosDir()");
    EXPECT_EQ(Eval(L, "CameraPosDir({x = 10, y = 20, z = 30})"), before);
    EXPECT_EQ(Eval(L, "CameraPosDir({x = 10, y = 20, z = 30}, {x = 0, y = 0, z = -1})"), "(10,20,30) (0,0,-1)");
    EXPECT_EQ(Eval(L, "CameraPos()"), "(10,20,30)");
    // eye = target - direction x distance
    EXPECT_FLOAT_EQ(camera.target.z, 30.0f - camera.distance);

    EXPECT_EQ(Eval(L, "CameraDir({x = 1, y = 0, z = 0})"), "(1,0,0)");
    EXPECT_EQ(Eval(L, "CameraDir('x')"), "(1,0,0)");
    EXPECT_EQ(Eval(L, "CameraRy()"), ScriptNumberText(camera.yaw));
    camera.pitch = -0.5f;
    EXPECT_EQ(Eval(L, "CameraRx()"), "-0.5");
}

TEST_F(ScriptCameraTest, EnableSwitchAndStandardSettings) {
    Location* road = Load();
    ASSERT_NE(road, nullptr);
    Camera& camera = road->camera;
    const EvalCase switches[] = {{"CameraEnable()", "1"},   {"CameraEnable(0)", "none"}, {"CameraEnable('1')", "none"},
                                 {"CameraEnable(2)", "1"}};
    for (const EvalCase& c : switches) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    EXPECT_EQ(camera.enabled, 1);

    camera.pitch = -0.25f;
    camera.distance = 400.0f;
    EXPECT_EQ(Eval(L, "CameraSaveNewStandardToFile('cam.txt')"), "none");
    ASSERT_TRUE(std::filesystem::exists(userDir / "cam.txt"));
    camera.pitch = camera.standardPitch = 0.0f;
    camera.distance = camera.standardDistance = 100.0f;
    EXPECT_EQ(Eval(L, "CameraLoadStandardFromFile('cam.txt')"), "none");
    EXPECT_FLOAT_EQ(camera.standardPitch, -0.25f);
    EXPECT_FLOAT_EQ(camera.distance, 400.0f);
    camera.pitch = 1.0f;
    EXPECT_EQ(Eval(L, "CameraStandard()"), "none");
    EXPECT_FLOAT_EQ(camera.pitch, -0.25f);

    // Places outside the data folders and the user's folder are refused before the camera sees them.
    const std::string outside = (data.dir.parent_path() / "cam.txt").string();
    const std::string calls[] = {"CameraSaveNewStandardToFile('" + outside + "')",
                                 "CameraSaveNewStandardToFile('..\\\\..\\\\cam.txt')",
                                 "CameraLoadStandardFromFile('c:\\\\cam.txt')", "CameraLoadStandardFromFile('/etc/passwd')"};
    for (const std::string& call : calls) {
        LogCapture::Text().clear();
        EXPECT_EQ(Eval(L, call), "none") << call;
        EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos) << call;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(Eval(L, "CameraSaveNewStandardToFile()"), "bad argument #1 to \"CameraSaveNewStandardToFile\"");
}

// A person's standard file in the user's folder is damaged, missing, or no file at all: typed on the
// console, it is refused there and in the log, naming the file (and the line where there is one);
// the camera keeps every value, and the game goes on and loads a whole file after it.
TEST_F(ScriptCameraTest, ADamagedStandardFileOnTheConsoleIsRefusedAndTheCameraStays) {
    Location* road = Load();
    ASSERT_NE(road, nullptr);
    Camera& camera = road->camera;
    const std::filesystem::path file = userDir / "data" / "cam.txt";
    std::filesystem::create_directories(file.parent_path());
    auto plant = [&](const char* text) {
        std::filesystem::remove_all(file);
        std::ofstream(file, std::ios::binary) << text;
    };
    const std::string header =
        "CameraLoadStandardFromFile: \"data\\cam.txt\" is not loaded, the camera's standard settings stay:\n";
    const std::string noFile = "Camera::ReadStandard() : \"data\\cam.txt\" is no plain file (a folder, a FIFO or a device)";
    const std::string missingValue = "Błąd w Parcon: Spodziewałem się większej ilości danych! Ostatnio wczytane:\n\nPlik: " +
                                     file.string() + "\nWartość: -0.6\nNazwa listy: standardCamRxDirLen\nLinia: ";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string shown;  // on the console and in the log, after the refusal's first line
    } cases[] = {
        {"a missing value", [&] { plant("\n(standardCamRxDirLen -0.6)\n"); }, missingValue + "2"},
        {"a list left open", [&] { plant("(standardCamRxDirLen -0.6\n"); }, missingValue + "1"},
        {"an include of a missing file", [&] { plant("(standardCamRxDirLen -0.6 250)\n<data\\gone.txt>\n"); },
         "Błąd w Parcon: Nie mogę znaleźć pliku data\\gone.txt!\n\nPlik: " + file.string() + "\nLinia: 2"},
        {"a folder", [&] { std::filesystem::create_directories(file); }, noFile},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, noFile},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", file); }, noFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera.standardPitch = camera.pitch = camera.targetPitch = -0.3f;
        camera.standardDistance = camera.distance = 222.0f;
        std::filesystem::remove_all(file);
        c.make();
        LogCapture::Text().clear();
        EnterOnConsole("CameraLoadStandardFromFile('data\\\\cam.txt')");
        EXPECT_NE(ConsoleText().find(header + c.shown), std::string::npos) << ConsoleText();
        EXPECT_NE(LogCapture::Text().find(header + c.shown), std::string::npos) << LogCapture::Text();
        EXPECT_EQ(camera.standardPitch, -0.3f);
        EXPECT_EQ(camera.pitch, -0.3f);
        EXPECT_EQ(camera.targetPitch, -0.3f);
        EXPECT_EQ(camera.standardDistance, 222.0f);
        EXPECT_EQ(camera.distance, 222.0f);
        EXPECT_EQ(console->state, Console::Closed);
    }
    // A missing file, in the parser's own words.
    EnterOnConsole("CameraLoadStandardFromFile('data\\\\absent.txt')");
    EXPECT_NE(ConsoleText().find("CameraLoadStandardFromFile: \"data\\absent.txt\" is not loaded, the camera's "
                                 "standard settings stay:\nBłąd w Parcon: Nie mogę znaleźć pliku data\\absent.txt!"),
              std::string::npos)
        << ConsoleText();
    EXPECT_EQ(camera.distance, 222.0f);

    // The game went on: a whole file loads as before.
    plant("(standardCamRxDirLen -0.25 400)\n");
    EnterOnConsole("CameraLoadStandardFromFile('data\\\\cam.txt')");
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(camera.standardPitch, -0.25f);
    EXPECT_FLOAT_EQ(camera.distance, 400.0f);
}

// A camera file the scripts may not reach is refused on the console, naming it, as well as in the log.
TEST_F(ScriptCameraTest, RefusedCameraFilesAreToldOnTheConsole) {
    ASSERT_NE(Load(), nullptr);
    std::filesystem::create_directories(data.dir / "data");
    std::filesystem::create_symlink(data.dir.parent_path(), data.dir / "data" / "out");
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"CameraSaveNewStandardToFile('..\\\\..\\\\cam.txt')", "CameraSaveNewStandardToFile: \"..\\..\\cam.txt\" is refused"},
        {"CameraLoadStandardFromFile('data\\\\out\\\\cam.txt')",
         "CameraLoadStandardFromFile: \"data\\out\\cam.txt\" is refused"},
        {"CamPathLoad('/etc/passwd')", "CamPathLoad: \"/etc/passwd\" is refused"},
        // Allowed, but a folder stands where the file would go.
        {"CameraSaveNewStandardToFile('held.txt')", "CameraSaveNewStandardToFile: \"held.txt\" cannot be written"},
    };
    std::filesystem::create_directories(userDir / "held.txt");
    for (const auto& c : cases) ExpectToldOnConsoleAndInLog(c.line, c.shown);
}

TEST_F(ScriptCameraTest, MarginsAndTheViewport) {
    RenderDevice& device = *nd.device;
    const struct {
        const char* call;
        const char* expected;
        bool reapplies;
    } cases[] = {
        {"Margin3D('L', 20)", "20", true},  {"Margin3D('L')", "20", false},  {"Margin3D('l', 10)", "none", true},
        {"Margin3D('T', -1)", "0", false},  {"Margin3D('B', '30')", "30", true}, {"Margin3D('R', 7.9)", "7", true},
        {"Margin3D('X')", "none", false},
    };
    for (const auto& c : cases) {
        device.SetViewport(Viewport{0, 0, 16, 16, 0.0f, 1.0f});
        EXPECT_EQ(Eval(L, c.call), c.expected) << c.call;
        EXPECT_EQ(device.viewportWidth != 16, c.reapplies) << c.call;
    }
    EXPECT_EQ(background.leftMargin, 20);
    EXPECT_EQ(background.topMargin, 0);
    EXPECT_EQ(background.bottomMargin, 30);
    EXPECT_EQ(background.rightMargin, 7);
    EXPECT_EQ(Eval(L, "Margin3D()"), "bad argument #1 to \"Margin3D\"");
}

TEST_F(ScriptCameraTest, HeadingsAndTurns) {
    const EvalCase cases[] = {
        {"DirToAngle({x = 1, y = 0, z = 0})", "270"},
        {"DirToAngle({x = 0, y = 0, z = 1})", "360"},
        {"DirToAngle({x = 5, y = 0, z = 5}, {x = 5, y = 9, z = 4})", "180"},
        {"DirToAngle(0)", "360"},  // a number reads as (0, 0, 0)
        {"DirToAngle('a')", "bad argument #1 to \"DirToAngle\""},
        {"DirToAngle({x = 1, y = 0, z = 0}, nil)", "bad argument #2 to \"DirToAngle\""},
        {"AngleDist(10, 350)", "-20"},
        {"AngleDist(0, 180)", "-180"},
        {"AngleDist('90', 0)", "-90"},
        {"AngleDist(1)", "bad argument #2 to \"AngleDist\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
}

TEST_F(ScriptCameraTest, PathKeysPlaybackAndArgumentErrors) {
    const EvalCase before[] = {
        {"CamPathGetPos(0)", "none"},
        {"CamPathGetDir(0)", "none"},
        {"CamPathDistToCurrentPoint({x = 0, y = 0, z = 0})", "none"},  // no key selected
        {"CamPathAddPoint({x = 0, y = 0, z = 0})", "bad argument #2 to \"CamPathAddPoint\""},
        {"CamPathAddPoint({x = 0, y = 0})", "bad argument #1 to \"CamPathAddPoint\""},
        {"CamPathChangePoint({x = 0, y = 0, z = 0}, 1)", "bad argument #2 to \"CamPathChangePoint\""},
        {"CamPathSelectPoint()", "bad argument #1 to \"CamPathSelectPoint\""},
        {"CamPathStart()", "bad argument #1 to \"CamPathStart\""},
        {"CamPathGetPos('t')", "bad argument #1 to \"CamPathGetPos\""},
        {"CamPathSave()", "bad argument #1 to \"CamPathSave\""},
    };
    for (const EvalCase& c : before) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
    EXPECT_EQ(scriptCameraPath.count, 0);

    ASSERT_EQ(Run("for i = 0, 3 do CamPathAddPoint({x = i * 100, y = 50, z = 0}, {x = 0, y = 0, z = 0}) end"), 0);
    EXPECT_EQ(Eval(L, "CamPathStart(0)"), "nil");  // four keys are too few
    EXPECT_EQ(Eval(L, "CamPathAddPoint({x = 400, y = 50, z = 0}, {x = 0, y = 0, z = 0})"), "none");
    EXPECT_EQ(scriptCameraPath.rotations[0][3], 0.0f);

    EXPECT_EQ(Eval(L, "CamPathSelectPoint({x = 190, y = 0, z = 0})"), "none");
    EXPECT_EQ(Eval(L, "CamPathDistToCurrentPoint({x = 200, y = 50, z = 0})"), "0");
    EXPECT_EQ(Eval(L, "CamPathDistToCurrentPoint({x = 200, y = 50, z = 30})"), ScriptNumberText(FastSqrt(900.0f)));
    EXPECT_EQ(Eval(L, "CamPathChangePoint({x = 200, y = 80, z = 0}, {x = 0, y = 1, z = 0})"), "none");
    EXPECT_EQ(scriptCameraPath.positions[2][1], 80.0f);
    EXPECT_EQ(scriptCameraPath.rotations[2][1], 1.0f);
    EXPECT_EQ(Eval(L, "CamPathCompile()"), "none");
    EXPECT_EQ(Eval(L, "CamPathDraw()"), "none");

    EXPECT_EQ(Eval(L, "CamPathStart(10)"), "1");
    EXPECT_EQ(Eval(L, "CamPathAddPoint({x = 9, y = 9, z = 9}, {x = 0, y = 0, z = 0})"), "none");
    EXPECT_EQ(scriptCameraPath.count, 5);  // ignored while playing
    EXPECT_EQ(Eval(L, "CamPathGetPos(10)"), "(0,50,0)");
    EXPECT_EQ(Eval(L, "type(CamPathGetDir(10.5)) .. ' ' .. type(({CamPathGetDir(10.5)})[2])"), "'table number'");
    EXPECT_EQ(Eval(L, "CamPathStop()"), "none");
    EXPECT_EQ(Eval(L, "CamPathGetPos(10)"), "none");

    EXPECT_EQ(Eval(L, "CamPathDelPoint()"), "none");
    EXPECT_EQ(scriptCameraPath.count, 4);
    EXPECT_EQ(Eval(L, "CamPathInit()"), "none");
    EXPECT_EQ(scriptCameraPath.count, 0);
    EXPECT_EQ(scriptCameraPath.selected, -1);
}

// A path of six keys is being made on the console when a key file typed there is missing, damaged or
// no file at all: each is refused there and in the log, naming the file (and the line where there is
// one), the six keys stay, and CamPathSave then writes them whole. A save that cannot be made is told
// there too, and the file stays as it was.
TEST_F(ScriptCameraTest, APathFileThatCannotBeLoadedOrSavedIsToldAndThePathStays) {
    namespace fs = std::filesystem;
    const fs::path file = data.dir / "data" / "keys.txt";
    fs::create_directories(file.parent_path());
    auto plant = [&](const char* text) { std::ofstream(file, std::ios::binary) << text; };
    EnterOnConsole("for i = 0, 5 do CamPathAddPoint({x = i * 100, y = 50, z = 0}, {x = 0, y = 0, z = 0}) end");
    ASSERT_EQ(scriptCameraPath.count, 6) << ConsoleText();
    const std::string header = "CamPathLoad: \"data\\keys.txt\" is not loaded, the camera path stays as it was:\n";
    const std::string noFile = "ScriptCameraPath::Load() : \"data\\keys.txt\" is no plain file (a folder, a FIFO or a device)";
    const std::string noCount = "\"data\\keys.txt\", line 2: the key count must be a whole number, 0 or more";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string shown;
    } loads[] = {
        {"a missing file", [] {},
         "ScriptCameraPath::Load() : \"data\\keys.txt\" cannot be opened: " + std::string(std::strerror(ENOENT))},
        {"a segment time that is no number", [&] { plant("x\n5\n"); },
         "\"data\\keys.txt\", line 1: the segment time must be a positive number"},
        {"more keys than it holds", [&] { plant("1.0\n9\n1 2 3 0\n0 0 0 1\n"); },
         "\"data\\keys.txt\", line 2: 9 keys declared, the file holds 1"},
        {"a key that is no finite number",
         [&] { plant("1.0\n5\n0 0 0 0\n0 0 0 1\nnan inf 2 3\n0 0 0 1\n1 1 1 0\n0 0 0 1\n2 2 2 0\n0 0 0 1\n3 3 3 0\n0 0 0 1\n"); },
         "\"data\\keys.txt\", line 5: key 2 holds a value that is no finite number"},
        {"a key past a float", [&] { plant("1.0\n1\n0 0 0 0\n0 0 0 1e39\n"); },
         "\"data\\keys.txt\", line 4: key 1 holds a value that is no finite number"},
        {"no key count", [&] { plant("1.0\n"); }, noCount},
        {"a key count that is a word", [&] { plant("1.0\nabc\n0 0 0 0\n0 0 0 1\n"); }, noCount},
        {"fewer than no keys", [&] { plant("1.0\n-3\n0 0 0 0\n0 0 0 1\n"); }, noCount},
        {"a folder", [&] { fs::create_directories(file); }, noFile},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, noFile},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        c.make();
        ExpectToldOnConsoleAndInLog("CamPathLoad('data\\\\keys.txt')", header + c.shown);
        ASSERT_EQ(scriptCameraPath.count, 6);
        EXPECT_EQ(scriptCameraPath.positions[5][0], 500.0f);
        EXPECT_EQ(console->state, Console::Closed);
    }
    fs::remove_all(file);
    EnterOnConsole("CamPathSave('data\\\\keys.txt')");
    std::stringstream saved;
    saved << std::ifstream(file).rdbuf();
    EXPECT_EQ(saved.str().substr(0, 11), "1.000000\n6\n") << saved.str();

    // Saves that cannot be made: the file stays as it was.
    fs::create_directories(data.dir / "data" / "held" / "keys.txt");
    const struct {
        const char* what;
        const char* setUp;  // typed first
        const char* line;
        std::string shown;
    } saves[] = {
        {"a folder in the way", "", "CamPathSave('data\\\\held\\\\keys.txt')",
         "CamPathSave: \"data\\held\\keys.txt\" is not written: " + std::string(std::strerror(EISDIR))},
        {"a missing folder", "", "CamPathSave('data\\\\gone\\\\keys.txt')",
         "CamPathSave: \"data\\gone\\keys.txt\" is not written: " + std::string(std::strerror(ENOENT))},
        {"a key that is no number", "CamPathSelectPoint({x = 0, y = 0, z = 0}) CamPathChangePoint({x = 0/0, y = 1, z = 1}, {x = 0, y = 0, z = 0})",
         "CamPathSave('data\\\\keys.txt')",
         "CamPathSave: \"data\\keys.txt\" is not written: a key holds a value that is no finite number"},
        {"four keys", "CamPathInit() for i = 0, 3 do CamPathAddPoint({x = i, y = 0, z = 0}, {x = 0, y = 0, z = 0}) end",
         "CamPathSave('data\\\\keys.txt')",
         "CamPathSave: \"data\\keys.txt\" is not written: the path has 4 keys, and one of 4 keys or fewer is not saved"},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.what);
        if (*c.setUp) EnterOnConsole(c.setUp);
        ExpectToldOnConsoleAndInLog(c.line, c.shown);
        std::stringstream kept;
        kept << std::ifstream(file).rdbuf();
        EXPECT_EQ(kept.str(), saved.str());
    }
    EXPECT_TRUE(fs::is_directory(data.dir / "data" / "held" / "keys.txt"));
    EXPECT_FALSE(fs::exists(data.dir / "data" / "gone"));

    // A file that declares no keys loads: the path is empty, and nothing is told.
    plant("2.5\n0\n");
    const size_t toldBefore = ConsoleText().size();
    EnterOnConsole("CamPathLoad('data\\\\keys.txt')");
    EXPECT_EQ(scriptCameraPath.count, 0) << ConsoleText();
    EXPECT_EQ(scriptCameraPath.selected, -1);
    EXPECT_EQ(scriptCameraPath.segmentTime, 2.5);
    EXPECT_EQ(ConsoleText().find("is not loaded", toldBefore), std::string::npos) << ConsoleText();
}

// A path saved from the console over a file of the program's own (a location's text or a companion,
// a save, its record or its picture, the settings, each in any letter case) is refused there, naming
// the file, and the file stays as it was; the path is saved beside them under a name of its own.
TEST_F(ScriptCameraTest, APathIsNeverSavedOverAFileOfTheProgramsOwn) {
    namespace fs = std::filesystem;
    const ScopedValue<SettingsStore> store{settingsStore(), SettingsStore((userDir / "config").string())};
    FiveKeys();
    const std::string user = userDir.string();
    const std::string set = "is refused: it is a file of a location's or a save's set, which it would replace";
    const struct {
        std::string file;   // as typed, a game path or the host path in the user's folder
        fs::path host;
        std::string what;
    } files[] = {
        {"data\\levels\\t\\road.trn", data.dir / "data/levels/t/road.trn", set},
        {"data\\levels\\t\\road.col", data.dir / "data/levels/t/road.col", set},
        {"data\\levels\\t\\road_time2.col", data.dir / "data/levels/t/road_time2.col", set},
        {"data\\levels\\t\\road.area", data.dir / "data/levels/t/road.area", set},
        {"data\\levels\\t\\road.dyn", data.dir / "data/levels/t/road.dyn", set},
        {"data\\levels\\t\\road.events", data.dir / "data/levels/t/road.events", set},
        {"data\\levels\\t\\road_image.tga", data.dir / "data/levels/t/road_image.tga", set},
        {"data\\levels\\t\\ROAD.TRN", data.dir / "data/levels/t/ROAD.TRN", set},
        {user + "/saves/seed.sav", userDir / "saves/seed.sav", set},
        {user + "/saves/seed.inf", userDir / "saves/seed.inf", set},
        {user + "/saves/seed.tga", userDir / "saves/seed.tga", "is refused: it is a save's picture, which it would replace"},
        {user + "/config/settings.txt", userDir / "config/settings.txt",
         "is refused: it is the settings, which it would replace"},
    };
    for (const auto& f : files) {
        if (fs::exists(f.host)) continue;
        fs::create_directories(f.host.parent_path());
        std::ofstream(f.host, std::ios::binary) << "kept " << f.host.filename().string();
    }
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        std::stringstream before;
        before << std::ifstream(f.host, std::ios::binary).rdbuf();
        std::string typed = f.file;
        for (size_t at = typed.find('\\'); at != std::string::npos; at = typed.find('\\', at + 2)) typed.insert(at, "\\");
        ExpectToldOnConsoleAndInLog("CamPathSave('" + typed + "')", "CamPathSave: \"" + f.file + "\" " + f.what);
        std::stringstream after;
        after << std::ifstream(f.host, std::ios::binary).rdbuf();
        EXPECT_EQ(after.str(), before.str());
    }
    EnterOnConsole("CamPathSave('data\\\\levels\\\\t\\\\road.cam')");
    std::stringstream saved;
    saved << std::ifstream(data.dir / "data/levels/t/road.cam").rdbuf();
    EXPECT_EQ(saved.str().substr(0, 11), "1.000000\n5\n") << ConsoleText();
}

// A path saved from the console over a file that is there and that CamPathSave did not write (the main
// script, the GUI's configuration, a player's screenshot or the log in the user's folder, a key file a
// person wrote by hand) is refused there, naming the file, and the file stays as it was. A new file is
// written, and written again over itself once the path has changed.
TEST_F(ScriptCameraTest, APathIsSavedOnlyAsANewFileOrOverAPathFileItWrote) {
    namespace fs = std::filesystem;
    FiveKeys();
    const std::string user = userDir.string();
    const struct {
        std::string file;  // as typed, a game path or the host path in the user's folder
        fs::path host;
        const char* text;
    } files[] = {
        {"data\\lua_scripts\\_main.lua", data.dir / "data/lua_scripts/_main.lua", "function Update() end\n"},
        {"data\\gui\\gui.cfg", data.dir / "data/gui/gui.cfg", "(windows)\n"},
        {user + "/shot0001.tga", userDir / "shot0001.tga", "a player's picture"},
        {user + "/veltor.log", userDir / "veltor.log", "the log\n"},
        {"data\\hand.cam", data.dir / "data/hand.cam", "1.0\n5\n0 0 0 0\n0 0 0 1\n1 0 0 0\n0 0 0 1\n2 0 0 0\n0 0 0 1\n"
                                                      "3 0 0 0\n0 0 0 1\n4 0 0 0\n0 0 0 1\n"},
    };
    for (const auto& f : files) {
        fs::create_directories(f.host.parent_path());
        std::ofstream(f.host, std::ios::binary) << f.text;
    }
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        std::string typed = f.file;
        for (size_t at = typed.find('\\'); at != std::string::npos; at = typed.find('\\', at + 2)) typed.insert(at, "\\");
        ExpectToldOnConsoleAndInLog("CamPathSave('" + typed + "')",
                                    "CamPathSave: \"" + f.file +
                                        "\" is refused: it is there, and CamPathSave replaces only a camera path file it wrote");
        std::stringstream after;
        after << std::ifstream(f.host, std::ios::binary).rdbuf();
        EXPECT_EQ(after.str(), f.text);
    }

    const fs::path saved = data.dir / "data/fly.cam";
    const auto text = [&saved] {
        std::stringstream read;
        read << std::ifstream(saved, std::ios::binary).rdbuf();
        return read.str();
    };
    EnterOnConsole("CamPathSave('data\\\\fly.cam')");
    const std::string first = text();
    ASSERT_EQ(first.substr(0, 11), "1.000000\n5\n") << ConsoleText();
    EnterOnConsole("CamPathAddPoint({x = 500, y = 50, z = 0}, {x = 0, y = 0, z = 0}) CamPathSave('data\\\\fly.cam')");
    EXPECT_EQ(text().substr(0, 11), "1.000000\n6\n") << ConsoleText();
    EnterOnConsole("CamPathInit() CamPathLoad('data\\\\fly.cam')");
    EXPECT_EQ(scriptCameraPath.count, 6) << ConsoleText();
}

TEST_F(ScriptCameraTest, PathFilesLoadFromWhereTheyWereSaved) {
    std::filesystem::create_directories(userDir);
    const std::string inUserFolder = (userDir / "fly.cam").string();
    for (const std::string& file : {std::string("data\\fly.cam"), inUserFolder}) {
        SCOPED_TRACE(file);
        scriptCameraPath.Clear();
        FiveKeys();
        EXPECT_EQ(Eval(L, "CamPathSave('" + file + "')"), "none");
        EXPECT_EQ(Eval(L, "CamPathInit()"), "none");
        EXPECT_EQ(Eval(L, "CamPathLoad('" + file + "')"), "none");
        ASSERT_EQ(scriptCameraPath.count, 5);
        EXPECT_EQ(scriptCameraPath.positions[4][0], 400.0f);
    }

    const std::string outside = (data.dir.parent_path() / "fly.cam").string();
    const std::string refused[] = {"CamPathSave('" + outside + "')", "CamPathSave('..\\\\..\\\\fly.cam')",
                                   "CamPathLoad('d:\\\\fly.cam')", "CamPathLoad('/etc/passwd')"};
    for (const std::string& call : refused) {
        LogCapture::Text().clear();
        EXPECT_EQ(Eval(L, call), "none") << call;
        EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos) << call;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(scriptCameraPath.count, 5);  // a refused load keeps the path
}

}  // namespace script_camera
}  // namespace
