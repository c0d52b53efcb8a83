// The editor functions through the game's table against a small generated location: the brush glue
// and its argument errors, the checking-only rows, editor objects and shafts, new locations from
// terrain files, and the paths a script may not reach. The brush arithmetic is tested with the
// location.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/developer_mode.h"
#include "app/textures/texture_manager.h"
#include "events/dev_light.h"
#include "events/event_object_kinds.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "level/level_object_manager.h"
#include "models/objects/dev_fx.h"
#include "models/objects/dev_markers.h"
#include "models/objects/dev_sound.h"
#include "models/objects/light_shaft.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "foundation/files/pak_file_system.h"
#include "sound/sound3d.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEditorRoad = "data\\levels\\t\\road.trn";

class ScriptEditorTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        InitMathTables();
        data.Write(kEditorRoad, "(size 4 4)\n");
        Start();
        RegisterScriptFunctions();
        // The start-up registers the events' kinds; this test must not depend on a test before it.
        RegisterEventObjectKinds();
    }
    void TearDown() override {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.saveMaterialNames = 0;
        editorAutosaveInterval = 0.0f;
        textureManager.Clear();
        ScriptTest::TearDown();
    }
    Location* LoadRoad() {
        Location* road = gameSession.LoadNewLocation(kEditorRoad, 0, 0, 1, false);
        EXPECT_EQ(gameSession.currentLocation, road);
        return road;
    }
    // The object of the id the expression returned; null when it returned none.
    LevelObject* Created(const std::string& expression) {
        const std::string id = Eval(L, expression);
        if (id == "none") return nullptr;
        return gameSession.currentLocation->levelObjects->FindById(std::stoi(id));
    }
    static std::string FileText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The editor's functions are a designer's, as under "-editor": the locations loaded are edited
    // and may be saved.
    ScopedValue<uint8_t> designer{developerMode, 1};
};

TEST_F(ScriptEditorTest, WithoutALocationNothingIsReadOrReturned) {
    const char* calls[] = {"BrushSize(2)",       "BrushShape('rect')", "BrushSmooth(1)",   "TerrainEnableEditor(1)",
                           "SetTrnTxrSample()",  "TerrainSave()",      "TerrainCopy('x')", "CreateDevObj()",
                           "CreateShaft()",      "SetActGroupTxr()",   "SetDevObjName()",  "DevSoundPointVolume()",
                           "SaveGroup()"};
    for (const char* call : calls) EXPECT_EQ(Eval(L, call), "none") << call;
}

TEST_F(ScriptEditorTest, BrushGlueAndArgumentChecks) {
    LoadRoad();
    const EvalCase cases[] = {
        {"BrushSize(1)", "1"},
        {"BrushSize(2)", "1"},
        {"BrushSize('3')", "3"},
        {"BrushSize(100)", "11"},
        {"BrushSize('big')", "11"},  // no number: unchanged
        {"BrushSize(-4)", "1"},
        {"BrushSmooth(1)", "1"},
        {"BrushShape('CIRCLE')", "'circle'"},
        {"BrushShape('oval')", "'circle'"},
        {"BrushSmooth()", "1"},
        {"BrushSmooth(0)", "nil"},
        {"TerrainEnableEditor()", "none"},
        {"TerrainEnableEditor(1)", "1"},
        {"TerrainEnableEditor(0)", "none"},
        {"SetTrnTxrSample(123456)", "none"},  // no such sample: nothing changes
        {"SetTrnTxrSample()", "bad argument #1 to \"SetTrnTxrSample\""},
        {"SetActGroupTxr('a')", "bad argument #1 to \"SetActGroupTxr\""},
        {"SetDevObjName(1)", "bad argument #2 to \"SetDevObjName\""},
        {"SetDevObjName(1, 'name')", "none"},
        {"DevSoundPointVolume()", "bad argument #1 to \"DevSoundPointVolume\""},
        {"SaveGroup('')", "bad argument #2 to \"SaveGroup\""},
        {"SaveGroup('g', 1)", "none"},
        {"type(GetGroupsTxr()) .. #GetGroupsTxr()", "'table0'"},
        {"GetGroupsTxr() == GetGroupsTxr()", "false"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
}

TEST_F(ScriptEditorTest, ModelsSaveMatNamesSwitch) {
    const struct {
        const char* call;
        int expected;
    } cases[] = {{"ModelsSaveMatNames()", 1}, {"ModelsSaveMatNames(0)", 0}, {"ModelsSaveMatNames('x')", 1},
                 {"ModelsSaveMatNames(0)", 0}, {"ModelsSaveMatNames(2)", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(L, c.call), "none");
        EXPECT_EQ(gameSession.saveMaterialNames, c.expected) << c.call;
    }
}

TEST_F(ScriptEditorTest, EditorObjectsAndShafts) {
    LoadRoad();
    LevelObject* water = Created("CreateDevObj('Water')");
    ASSERT_NE(dynamic_cast<DevWater*>(water), nullptr);
    EXPECT_NE(static_cast<DevWater*>(water)->model, nullptr) << "its marker model";
    EXPECT_EQ(gameSession.currentLocation->selectedObject, water->id);

    auto* sound = dynamic_cast<DevSound*>(Created("CreateDevObj('SOUND_POINT', 'data\\\\s.wav')"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->soundFile, "data\\s.wav");
    EXPECT_NE(sound->model, nullptr);

    // Without argument 2 the marker comes without an effect or a model.
    auto* fx = dynamic_cast<DevFx*>(Created("CreateDevObj('fx_point')"));
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->effects.empty());
    auto* invisible = dynamic_cast<DevInvisModel*>(Created("CreateDevObj('model')"));
    ASSERT_NE(invisible, nullptr);
    EXPECT_EQ(invisible->model, nullptr);
    auto* placed = dynamic_cast<DevInvisModel*>(Created("CreateDevObj('model', 'data\\\\m.mdl')"));
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed->model, nullptr);

    // The events' kinds are made once their makers are registered; unknown kinds make nothing.
    EXPECT_NE(dynamic_cast<DevLight*>(Created("CreateDevObj('light_point')")), nullptr);
    EXPECT_EQ(Eval(L, "CreateDevObj('tree')"), "none");
    EXPECT_EQ(Eval(L, "CreateDevObj()"), "bad argument #1 to \"CreateDevObj\"");

    auto* shaft = dynamic_cast<LightShaft*>(Created("CreateShaft()"));
    ASSERT_NE(shaft, nullptr);
    EXPECT_FLOAT_EQ(shaft->height, 800.0f);
}

TEST_F(ScriptEditorTest, NewLocationsFromTerrainFiles) {
    data.Write("5", "(size 4 4)\n(vert 0 0 0 10 0)\n");
    data.Write("data\\copy.txt", "(size 6 6)\n");
    data.Write("data\\levels\\t\\ridge.trn", "(size 4 4)\n");

    // Without a string nothing happens, with or without a location.
    EXPECT_EQ(Eval(L, "TerrainImportHACK()"), "none");
    EXPECT_EQ(gameSession.currentLocation, nullptr);

    EXPECT_EQ(Eval(L, "TrnAutoSave(12.5)"), "none");
    EXPECT_EQ(Eval(L, "TerrainImportHACK(5)"), "none");  // the number is the file name
    Location* imported = gameSession.currentLocation;
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->cellsX, 4);
    EXPECT_FLOAT_EQ(imported->autosaveTimer, 12.5f);

    EXPECT_EQ(Eval(L, "TerrainCopy('data\\\\copy.txt')"), "none");
    Location* copy = gameSession.currentLocation;
    ASSERT_NE(copy, imported);
    EXPECT_EQ(copy->cellsX, 6);

    EXPECT_EQ(Eval(L, "CreateNewLocation('data\\\\levels\\\\t\\\\ridge.trn', 8)"), "none");
    ASSERT_NE(gameSession.currentLocation, copy);
    EXPECT_EQ(gameSession.currentLocation->cellsX, 8);
    EXPECT_EQ(gameSession.currentLocation->cellsZ, 4);
    EXPECT_EQ(Eval(L, "CreateNewLocation()"), "bad argument #1 to \"CreateNewLocation\"");
}

// A script or the console asks for a location whose file is damaged: the file is refused with its
// message (naming the file and the line) on the console and in the log, and the location being edited
// stays current, with its changes; the game goes on.
TEST_F(ScriptEditorTest, ADamagedLocationAScriptLoadsIsRefusedAndTheEditedOneStays) {
    Location* road = LoadRoad();
    road->vertexBlocks[0]->baseHeight = 55.0f;
    std::string verts = "(verts\n";
    for (int i = 0; i < 81; ++i) verts += i % 2 == 0 && (i / 9) % 2 == 0 ? " [1 0 0 0 0 0]\n" : " [1]\n";
    data.Write("data\\levels\\t\\short.trn", "(size 4 4)\n(ambient 102030 1)\n");
    data.Write("data\\levels\\t\\whole.trn", "(size 4 4)\n" + verts + ")\n");
    const struct {
        const char* call;
        const char* shown;  // on the console, after the refusal's first line
    } cases[] = {
        {"TerrainLoad('data\\\\levels\\\\t\\\\short.trn')", "Plik: data\\levels\\t\\short.trn\nWarto"},
        // A size given in the file's place that cannot be a grid.
        {"CreateNewLocation('data\\\\levels\\\\t\\\\whole.trn', 3000, 3000)",
         "a terrain of 3000 x 3000 cells cannot be loaded: each side takes 1 .. 2047 cells and the whole at most "
         "263169 vertices\nfile \"data\\levels\\t\\whole.trn\", line 1"},
        {"TerrainLoad('data\\\\levels\\\\t\\\\whole.trn', -5, -5)", "a terrain of -5 x -5 cells cannot be loaded"},
        // A grid of another width than the file's: a corner vertex meets an entry of a height alone.
        {"CreateNewLocation('data\\\\levels\\\\t\\\\whole.trn', 6, 6)",
         "CreateNewLocation: \"data\\levels\\t\\whole.trn\" is not loaded, the current location stays:\nLocation::Load() "
         ": the file was written for a grid of 4 x 4 cells and a grid of 6 x 6 is asked for; its vertex list cannot "
         "be read at another width\nfile \"data\\levels\\t\\whole.trn\", line 2"},
        {"TerrainLoad('data\\\\levels\\\\t\\\\whole.trn', 2, 4)",
         "TerrainLoad: \"data\\levels\\t\\whole.trn\" is not loaded, the current location stays:\nLocation::Load() "
         ": the file was written for a grid of 4 x 4 cells and a grid of 2 x 4 is asked for; its vertex list cannot "
         "be read at another width\nfile \"data\\levels\\t\\whole.trn\", line 2"},
        {"CreateNewLocation('data\\\\levels\\\\t\\\\none.trn')", "cannot be read; the current location stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        console->output.Clear();
        LogCapture::Text().clear();
        EXPECT_EQ(Eval(L, c.call), "none");
        EXPECT_EQ(gameSession.currentLocation, road);
        EXPECT_EQ(gameSession.visited.size(), 1u);
        EXPECT_FLOAT_EQ(road->vertexBlocks[0]->baseHeight, 55.0f);
        EXPECT_NE(ConsoleText().find(c.shown), std::string::npos) << ConsoleText();
        EXPECT_NE(LogCapture::Text().find(c.shown), std::string::npos) << LogCapture::Text();
        // A refused load says nothing of how far its lists would have been read.
        EXPECT_EQ(ConsoleText().find("vertex list holds"), std::string::npos) << ConsoleText();
        EXPECT_EQ(LogCapture::Text().find("vertex list holds"), std::string::npos) << LogCapture::Text();
    }
    EXPECT_NE(ConsoleText().find("CreateNewLocation: \"data\\levels\\t\\none.trn\""), std::string::npos)
        << ConsoleText();
}

// A size given in the file's place resizes the location: CreateNewLocation with more or fewer rows
// than the file's loads the file's rows, the new ones flat, and says on the console where the lists
// and the grid disagree; the location is entered, and TerrainSave writes it at its new size.
TEST_F(ScriptEditorTest, CreateNewLocationWithAnotherSizeResizesTheLocation) {
    LoadRoad();
    std::string verts = "(verts\n";
    for (int i = 0; i < 81; ++i) verts += i % 2 == 0 && (i / 9) % 2 == 0 ? " [1 0 0 0 0 0]\n" : " [1]\n";
    data.Write("data\\levels\\t\\whole.trn", "(size 4 4)\n" + verts + ")\n");
    const struct {
        int32_t rows;
        float lastHeight;  // of the grid's last vertex
        const char* shown;
    } cases[] = {
        {6, 0.0f, "line 2: Location::Load() : the vertex list holds 81 entries for the 117 vertices of a 4 x 6 grid"},
        {2, 1.0f, "line 2: Location::Load() : the vertex list holds 81 entries for the 45 vertices of a 4 x 2 grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        console->output.Clear();
        EXPECT_EQ(Eval(L, "CreateNewLocation('data\\\\levels\\\\t\\\\whole.trn', 4, " + std::to_string(c.rows) + ")"),
                  "none");
        Location* resized = gameSession.currentLocation;
        ASSERT_NE(resized, nullptr);
        EXPECT_STREQ(resized->filePath, "data\\levels\\t\\whole.trn");
        EXPECT_EQ(resized->cellsX, 4);
        EXPECT_EQ(resized->cellsZ, c.rows);
        EXPECT_FLOAT_EQ(resized->vertexBlocks.front()->baseHeight, 1.0f);
        EXPECT_FLOAT_EQ(resized->vertexBlocks.back()->baseHeight, c.lastHeight);
        EXPECT_NE(ConsoleText().find("warning: data\\levels\\t\\whole.trn, " + std::string(c.shown)), std::string::npos)
            << ConsoleText();

        EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\resized.trn')"), "none");
        Location again;
        ASSERT_TRUE(again.Load("data\\levels\\t\\resized.trn", nullptr, 0, 0));
        EXPECT_EQ(again.cellsZ, c.rows);
        EXPECT_FLOAT_EQ(again.vertexBlocks.back()->baseHeight, c.lastHeight);
        // The location of that name goes, so that the next size loads afresh.
        gameSession.RemoveLocation(resized);
    }
}

// An import or a copy that cannot read its file, stops on a damaged one or leaves no terrain grid is
// refused naming the file, on the console and in the log: the location being edited stays current
// and heard, with its changes, and TerrainSave writes it whole.
TEST_F(ScriptEditorTest, AnImportThatMakesNoTerrainIsRefusedAndTheEditedOneStays) {
    Location* road = LoadRoad();
    road->vertexBlocks[0]->baseHeight = 55.0f;
    data.Write("data\\old\\flat.txt", "(size 4 4)\n(vert 0 0 0 10 0)\n");
    data.Write("data\\old\\bare.txt", "(lightColor 10 20 30)\n");
    data.Write("data\\old\\short.txt", "(size 4 4)\n(vert 0 0)\n");
    data.Write("data\\old\\move.txt", "(move 1 1)\n");
    const struct {
        const char* call;
        const char* shown;
    } cases[] = {
        {"TerrainImportHACK('data\\\\old\\\\nope.txt')",
         "TerrainImportHACK: \"data\\old\\nope.txt\" cannot be read; the current location stays"},
        {"TerrainImportHACK('data\\\\old\\\\flat.txt', 3000, 3000)",
         "TerrainImportHACK: \"data\\old\\flat.txt\" is not loaded, the current location stays:\nLocation::ImportTerrain() "
         ": a terrain of 3000 x 3000 cells cannot be loaded"},
        {"TerrainImportHACK('data\\\\old\\\\flat.txt', -5, -5)",
         "a terrain of -5 x -5 cells cannot be loaded: each side takes 1 .. 2047 cells and the whole at most 263169 "
         "vertices\nfile \"data\\old\\flat.txt\", line 1"},
        {"TerrainImportHACK('data\\\\old\\\\bare.txt')",
         "TerrainImportHACK: \"data\\old\\bare.txt\" gives no terrain; the current location stays"},
        {"TerrainImportHACK('data\\\\old\\\\short.txt')", "Plik: data\\old\\short.txt\nWarto"},
        {"TerrainCopy('data\\\\old\\\\nope.txt')",
         "TerrainCopy: \"data\\old\\nope.txt\" cannot be read; the current location stays"},
        {"TerrainCopy('data\\\\old\\\\move.txt')", "TerrainCopy: \"data\\old\\move.txt\" gives no terrain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        console->output.Clear();
        LogCapture::Text().clear();
        EXPECT_EQ(Eval(L, c.call), "none");
        EXPECT_EQ(gameSession.currentLocation, road);
        EXPECT_EQ(gameSession.visited, std::vector<Location*>{road});
        EXPECT_EQ(sound3D.activeSounds, &road->sounds);
        EXPECT_FLOAT_EQ(road->vertexBlocks[0]->baseHeight, 55.0f);
        EXPECT_NE(ConsoleText().find(c.shown), std::string::npos) << ConsoleText();
        EXPECT_NE(LogCapture::Text().find(c.shown), std::string::npos) << LogCapture::Text();
    }

    EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\road.trn')"), "none");
    Location saved;
    ASSERT_TRUE(saved.Load(kEditorRoad, nullptr, 0, 0));
    EXPECT_EQ(saved.cellsX, 4);
    EXPECT_FLOAT_EQ(saved.vertexBlocks[0]->baseHeight, 55.0f);

    // A file that can be imported still is.
    EXPECT_EQ(Eval(L, "TerrainImportHACK('data\\\\old\\\\flat.txt')"), "none");
    ASSERT_NE(gameSession.currentLocation, road);
    EXPECT_EQ(gameSession.currentLocation->cellsX, 4);
    EXPECT_EQ(gameSession.visited.size(), 2u);
}

// Each of a designer's loads typed on the console while a game runs ends that game: the game's
// locations go with its mode, and the location loaded (or built) is the only one, a designer's. One
// that is refused ends nothing: the game goes on where it was.
TEST_F(ScriptEditorTest, ADesignersLoadEndsTheGameThatRan) {
    data.Write("data\\levels\\t\\ridge.trn", "(size 4 4)\n");
    data.Write("data\\old\\flat.txt", "(size 4 4)\n(vert 0 0 0 10 0)\n");
    data.Write("data\\copy.txt", "(size 6 6)\n");
    const struct {
        const char* line;
        bool loads;
    } cases[] = {
        {"TerrainLoad('data\\\\levels\\\\t\\\\ridge.trn')", true},
        {"CreateNewLocation('data\\\\levels\\\\t\\\\ridge.trn')", true},
        {"TerrainImportHACK('data\\\\old\\\\flat.txt')", true},
        {"TerrainCopy('data\\\\copy.txt')", true},
        {"TerrainLoad('data\\\\levels\\\\t\\\\none.trn')", false},
        {"TerrainImportHACK('data\\\\old\\\\none.txt')", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gameSession.ReleaseLocations();
        Location* game = gameSession.LoadLocation(kEditorRoad, 1);  // the game's way in
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(gameSession.GameRuns());
        EnterOnConsole(c.line);
        ASSERT_NE(gameSession.currentLocation, nullptr);
        if (c.loads) {
            EXPECT_FALSE(gameSession.GameRuns());
            EXPECT_EQ(gameSession.visited, std::vector<Location*>{gameSession.currentLocation});
            EXPECT_NE(gameSession.currentLocation, game);
        } else {
            EXPECT_TRUE(gameSession.GameRuns());
            EXPECT_EQ(gameSession.currentLocation, game);
        }
    }
}

// A location without a terrain grid would be written as a file that does not load again: TerrainSave
// says so, and the file there stays as it was.
TEST_F(ScriptEditorTest, TerrainSaveRefusesALocationWithoutATerrainGrid) {
    LoadRoad();
    gameSession.AdoptLocation(gameSession.CreateEmptyLocation());
    ASSERT_FALSE(gameSession.currentLocation->HasTerrain());
    const std::string before = FileText(data.dir / "data" / "levels" / "t" / "road.trn");
    console->output.Clear();
    EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\road.trn')"), "none");
    const std::string said = "TerrainSave: the location has no terrain grid, and its file would not load again; "
                             "\"data\\levels\\t\\road.trn\" is not written";
    EXPECT_NE(ConsoleText().find(said), std::string::npos) << ConsoleText();
    EXPECT_NE(LogCapture::Text().find(said), std::string::npos) << LogCapture::Text();
    EXPECT_EQ(FileText(data.dir / "data" / "levels" / "t" / "road.trn"), before);
}

// TerrainSave gives no result: a failure is said on the console
// and in the log, and the files there stay as they were.
TEST_F(ScriptEditorTest, TerrainSaveSaysWhenTheFilesCannotBeWritten) {
    Location* road = LoadRoad();
    console->output.Clear();
    EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\saved.trn')"), "none");
    EXPECT_EQ(ConsoleText(), "");
    const std::string saved = FileText(data.dir / "data" / "levels" / "t" / "saved.trn");
    road->vertexBlocks[0]->baseHeight = 9.0f;
    // The colours cannot be written where a folder stands in their place.
    fs::remove(data.dir / "data" / "levels" / "t" / "saved.col");
    fs::create_directories(data.dir / "data" / "levels" / "t" / "saved.col");
    console->output.Clear();
    EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\saved.trn')"), "none");
    const std::string said = "TerrainSave: the location could not be written to \"data\\levels\\t\\saved.trn\"";
    EXPECT_NE(ConsoleText().find(said), std::string::npos) << ConsoleText();
    EXPECT_NE(LogCapture::Text().find(said), std::string::npos) << LogCapture::Text();
    EXPECT_EQ(FileText(data.dir / "data" / "levels" / "t" / "saved.trn"), saved);
}

TEST_F(ScriptEditorTest, ScriptPathsStayInsideTheAllowedPlaces) {
    Location* road = LoadRoad();
    TempFolder outside("veltor_outside");
    const fs::path out(outside.path);
    outside.Write("old.txt", "(size 4 4)\n");
    outside.Write("tex\\a.tga", "");

    // Writes and reads that are refused change nothing and say so.
    const std::string refused[] = {
        "TerrainSave('" + (out / "x.trn").string() + "')", "SaveTxrLinks('" + (out / "links.txt").string() + "')",
        "LoadTxrLinks('" + (out / "links.txt").string() + "')", "TerrainImportHACK('" + (out / "old.txt").string() + "')",
        "TerrainCopy('" + (out / "old.txt").string() + "')",   "SearchTextures('" + (out / "tex").string() + "', '*.tga')",
        "TerrainSave('..\\\\up.trn')"};
    for (const std::string& call : refused) {
        LogCapture::Text().clear();
        EXPECT_EQ(Eval(L, call), "none") << call;
        EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos) << call;
    }
    EXPECT_EQ(gameSession.currentLocation, road);
    EXPECT_FALSE(fs::exists(out / "x.trn"));
    EXPECT_FALSE(fs::exists(out / "links.txt"));
    EXPECT_EQ(textureManager.aliases.count, 0);

    // Inside them: the location's files, and a link list written to the user's folder loads again.
    EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\saved.trn', 1)"), "none");
    EXPECT_NE(FileText(data.dir / "data" / "levels" / "t" / "saved.trn").find("(size 4 4)"), std::string::npos);
    data.Write("tex\\sub\\wall.tga", "");
    EXPECT_EQ(Eval(L, "SearchTextures('tex', '*.tga')"), "none");
    ASSERT_EQ(textureManager.aliases.count, 1);
    fs::create_directories(userDir);
    const std::string links = (userDir / "links.txt").string();
    EXPECT_EQ(Eval(L, "SaveTxrLinks('" + links + "')"), "none");
    EXPECT_EQ(FileText(links), "tex\\sub\\wall\n");
    textureManager.Clear();
    EXPECT_EQ(Eval(L, "LoadTxrLinks('" + links + "')"), "none");
    ASSERT_NE(textureManager.FindPathAlias("wall"), nullptr);
    EXPECT_EQ(Eval(L, "SearchTextures('tex')"), "bad argument #2 to \"SearchTextures\"");
}

// A file the scripts may not reach, typed on the console, is refused there, naming it, as well as in
// the log; nothing is read or written, and the location being edited stays.
TEST_F(ScriptEditorTest, RefusedPathsAreToldOnTheConsole) {
    Location* road = LoadRoad();
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"TerrainSave('..\\\\..\\\\up.trn')", "TerrainSave: \"..\\..\\up.trn\" is refused: scripts write only into"},
        {"SaveTxrLinks('/etc/links.txt')", "SaveTxrLinks: \"/etc/links.txt\" is refused"},
        {"TerrainImportHACK('/etc/passwd')", "TerrainImportHACK: \"/etc/passwd\" is refused: scripts read only from"},
        {"TerrainCopy('..\\\\old.txt')", "TerrainCopy: \"..\\old.txt\" is refused"},
        {"LoadTxrLinks('/etc/links.txt')", "LoadTxrLinks: \"/etc/links.txt\" is refused"},
    };
    for (const auto& c : cases) {
        ExpectToldOnConsoleAndInLog(c.line, c.shown);
        EXPECT_EQ(gameSession.currentLocation, road) << c.line;
    }
    EXPECT_FALSE(fs::exists(data.dir / ".." / ".." / "up.trn"));
}

// A designer types loads and copies whose files hold a late size line, a move far past any grid or a
// size no grid can have: the console tells what happens, and nothing ends the session.
TEST_F(ScriptEditorTest, SizesAndMovesOfLocationFilesTypedOnTheConsole) {
    Location* road = LoadRoad();
    data.Write("data\\levels\\t\\late.trn", "(size 4 4)\n(music \"x\")\n(size 4 4)\n");
    data.Write("data\\far.txt", "(size 8 8)\n(move 2147483647 -2147483648)\n");
    data.Write("data\\huge.txt", "(size 3000 3000)\n");

    ExpectToldOnConsoleAndInLog("TerrainLoad('data\\\\levels\\\\t\\\\late.trn')",
                                "data\\levels\\t\\late.trn, line 3: Location::Load() : a size line after other keys "
                                "makes the grid anew; what was read before it is dropped");
    Location* late = gameSession.currentLocation;
    ASSERT_NE(late, road);
    EXPECT_EQ(late->cellsX, 4);

    // Run under the sanitizers, a move that overflowed the copy's arithmetic would stop the program here.
    EnterOnConsole("TerrainCopy('data\\\\far.txt')");
    ASSERT_NE(gameSession.currentLocation, late);
    EXPECT_EQ(gameSession.currentLocation->cellsX, 8);
    Location* far = gameSession.currentLocation;

    ExpectToldOnConsoleAndInLog("TerrainCopy('data\\\\huge.txt')",
                                "TerrainCopy: \"data\\huge.txt\" is not loaded, the current location stays:\n"
                                "Location::CopyTerrainFrom() : a terrain of 3000 x 3000 cells cannot be loaded");
    EXPECT_EQ(gameSession.currentLocation, far);
}

// Links made in the data folder lead no write out of it: a name whose folder is a link elsewhere, or
// which is a link itself, is refused, and a companion file that is a link is replaced itself; a
// second data root ("/", as "-cd /" sets it) is never written. What the links name is left as it was.
TEST_F(ScriptEditorTest, WritesNeverGoThroughALinkNorIntoTheSecondRoot) {
    LoadRoad();
    TempFolder elsewhere("veltor_elsewhere");
    elsewhere.Write("precious.txt", "keep");
    const fs::path folder = data.dir / "data" / "levels" / "t";
    fs::create_directory_symlink(elsewhere.path, data.dir / "data" / "out");
    for (const char* name : {"prec.trn", "links.txt", "sib.col"}) fs::create_symlink(elsewhere / "precious.txt", folder / name);
    ScopedValue<std::string> cd{fileSystem.cdPath, "/"};

    const std::string refused[] = {
        "TerrainSave('data\\\\out\\\\x.trn')",
        "TerrainSave('data\\\\levels\\\\t\\\\prec.trn')",
        "TerrainSave('" + (elsewhere / "x.trn").string() + "')",
        "SaveTxrLinks('data\\\\OUT\\\\links.txt')",
        "SaveTxrLinks('data\\\\levels\\\\t\\\\links.txt')",
        "SaveTxrLinks('" + (elsewhere / "links.txt").string() + "')",
    };
    for (const std::string& call : refused) {
        LogCapture::Text().clear();
        EXPECT_EQ(Eval(L, call), "none") << call;
        EXPECT_NE(LogCapture::Text().find("refused"), std::string::npos) << call;
    }
    // The location saved beside the link: its colour file replaces the link, not what it names.
    EXPECT_EQ(Eval(L, "TerrainSave('data\\\\levels\\\\t\\\\sib.trn')"), "none");
    EXPECT_TRUE(fs::is_regular_file(folder / "sib.trn"));
    EXPECT_FALSE(fs::is_symlink(folder / "sib.col"));

    EXPECT_EQ(elsewhere.Read("precious.txt"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path), fs::directory_iterator()), 1)
        << "a file was written elsewhere";
    EXPECT_TRUE(fs::is_symlink(folder / "prec.trn"));
    EXPECT_TRUE(fs::is_symlink(folder / "links.txt"));
}

}  // namespace
