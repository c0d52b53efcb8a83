// The terrain editor's tools: brush keys, strokes driven by keys and buttons fed through the input
// layer, grid sheets, quarter marks and zones, tile variants, atlas strips along an escarpment, the
// .brush dialogs and the script functions on the current location.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell/developer_mode.h"
#include "app/shell/editor_host.h"
#include "app/shell/frame_loop.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "world/editor_fixture.h"
#include "world/mdl2_fixture.h"
#include "platform/message_box.h"
#include "platform/sdl_input.h"
#include "world/terrain_library_fixture.h"
#include "world/editor/editor_script_functions.h"
#include "world/location/location.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/tile_instance.h"
#include "support/scoped_value.h"

namespace {

using editor_test::Key;
using editor_test::ResetInput;
using editor_test::Wheel;

void Button(uint32_t mask, bool down) { editor_test::Button(mask == MouseLeft ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, down); }

// A 4 x 4 location in developer mode with the editor on, the libraries of the generated tile model
// (type 1) and of two texture types with grid sheets of sizes 1 and 10 (type 3), the cursor over
// the grid's middle vertex.
class EditorToolsTest : public TerrainLibraryTest {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        ResetInput();
        frameTime = 0.05;
        developerMode = 1;
        mdl2_fixture::WriteTileLibraries(data);
        models.Load(mdl2_fixture::kLibraryPath);
        data.Write("data\\Terrain_Txr\\e.txrs",
                   "(type 5 (txr grass_1-1-1-1_0) (txr grass_1-1-1-1_1))\n"
                   "(type 3 (txr sand_1-1-1-1_0) (txrs slabs_1 [2 2]) (txrs slabs_10 [3 2]))\n");
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\e.txrs", false));
        ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "tools.trn"));
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        location.SetAllTextures(5, true);
        location.SetEditMode(true);
        location.pathsDirty = 0;
        location.camera.eye = {0.0f, 400.0f, 300.0f};
        CursorAt(4, 4);
    }
    void TearDown() override {
        location.Clear();
        gameSession.currentLocation = nullptr;
        ResetInput();
        developerMode = 0;
        TerrainLibraryTest::TearDown();
    }
    void CursorAt(int column, int row) {
        TerrainVertex* vertex = location.VertexAt(column, row);
        location.cursorVertex = location.brushCentre = vertex;
        location.cursorCornerVertex = static_cast<TerrainCornerVertex*>(location.VertexAt(column & ~1, row & ~1));
        location.cursorPatch = location.RectAt(std::min(column / 2, 3), std::min(row / 2, 3));
        location.cursorGroundPoint = vertex->position;
    }
    // One frame: the keys and buttons go down through the input layer, the snapshot is taken and
    // the editor steps; then they are let go.
    void Frame(std::initializer_list<int> keys, uint32_t clicks = 0) {
        for (int key : keys) Key(key, true);
        for (uint32_t mask : {MouseLeft, MouseRight})
            if (clicks & mask) Button(mask, true);
        Step();
        for (int key : keys) Key(key, false);
        for (uint32_t mask : {MouseLeft, MouseRight})
            if (clicks & mask) Button(mask, false);
    }
    void Step() {
        mouse.Update();
        keyboard.Update();
        location.UpdateEditor();
        location.lastCursorPatch = location.cursorPatch;
        location.lastCursorCornerVertex = location.cursorCornerVertex;
    }
    TileTexture* Texture(int32_t type, const char* name) {
        for (auto& entry : textures.FindType(type)->entries)
            if (entry->name == name) return entry.get();
        return nullptr;
    }

    Location location;
};

TEST_F(EditorToolsTest, BrushKeysWrapTheSizeAndCycleTheShape) {
    location.editorTool = 128;
    const struct {
        std::vector<int> keys;
        int size, shape;        // before
        int wantSize, wantShape;
    } kCases[] = {
        {{'='}, 14, 0x12, 0, 0x12},
        {{'w'}, 3, 0x12, 4, 0x12},
        {{KeyCtrl, 'w'}, 3, 0x12, 3, 0x12},  // ctrl+w belongs to others
        {{'-'}, 0, 0x12, 14, 0x12},
        {{'q'}, 5, 0x12, 4, 0x12},
        {{'r'}, 0, 0x12, 0, 0x14},
        {{'r'}, 0, 0x18, 0, 0x11},
        {{'r'}, 0, 0x10, 0, 0x11},  // no shape bit starts at the rect
        {{'t'}, 0, 0x12, 0, 0x02},
        {{'t'}, 0, 0x01, 0, 0x11},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " shape " << c.shape << " key " << c.keys.back());
        location.brushSize = c.size;
        location.brushShape = c.shape;
        for (int key : c.keys) Key(key, true);
        Step();
        for (int key : c.keys) Key(key, false);
        EXPECT_EQ(location.brushSize, c.wantSize);
        EXPECT_EQ(location.brushShape, c.wantShape);
    }
}

TEST_F(EditorToolsTest, HeightToolsFollowTheButtonsCtrlAndFrameTime) {
    location.brushShape = 1;
    location.brushSize = 0;
    const struct {
        int tool;
        uint32_t button;
        std::vector<int> keys;
        float start, want;
    } kCases[] = {
        {1, MouseLeft, {}, 0.0f, 2.0f},          // 40 x 0.05
        {1, MouseLeft, {KeyCtrl}, 0.0f, 8.0f},   // 160 x 0.05
        {1, MouseRight, {}, 0.0f, -2.0f},
        {1, 0, {}, 5.0f, 5.0f},
        {2, MouseRight, {}, 10.0f, 8.0f},        // right flattens toward 0
        {2, MouseLeft, {}, 10.0f, 10.0f},        // toward the height under the cursor: already there
        {2, MouseLeft, {'x'}, 10.0f, 8.0f},      // x keeps the flatten height (4)
        {2, MouseLeft, {KeyCtrl, 'x'}, 10.0f, 4.0f},  // a step past it lands on it
    };
    TerrainVertex* centre = location.VertexAt(4, 4);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " button " << c.button << " keys " << c.keys.size());
        location.editorTool = c.tool;
        location.flattenHeight = 4.0f;
        location.SetVertexHeight(centre, c.start, false);
        for (int key : c.keys) Key(key, true);
        if (c.button) Button(c.button, true);
        Step();
        if (c.button) Button(c.button, false);
        for (int key : c.keys) Key(key, false);
        EXPECT_FLOAT_EQ(centre->baseHeight, c.want);
        EXPECT_FLOAT_EQ(location.VertexAt(5, 4)->baseHeight, 0.0f) << "a size-0 brush moves one vertex";
    }

    // Held over frames, the raise goes on every frame; nothing happens without a vertex under the cursor.
    location.editorTool = 1;
    location.SetVertexHeight(centre, 0.0f, false);
    Button(MouseLeft, true);
    Step();
    Step();
    EXPECT_FLOAT_EQ(centre->baseHeight, 4.0f);
    location.cursorVertex = nullptr;
    Step();
    EXPECT_FLOAT_EQ(centre->baseHeight, 4.0f);

    // With Caps Lock on, the raise leaves what stands on the vertex where it is.
    location.cursorVertex = centre;
    for (bool caps : {false, true}) {
        SDL_SetModState(caps ? KMOD_CAPS : KMOD_NONE);
        centre->pendingUpdate = 0;
        Step();
        EXPECT_EQ((centre->pendingUpdate & 4) != 0, !caps) << "caps " << caps;
    }
}

TEST_F(EditorToolsTest, TextureToolChoosesSheetsAndSampleDigits) {
    location.editorTool = 4;
    location.SetPaintSample(3);
    Frame({KeyShift, '7'});
    EXPECT_EQ(location.textureSet, Texture(3, "sand_1-1-1-1_0")) << "no sheet of size 7: the lookup's plain sand";
    GridRect none;
    EXPECT_FALSE(location.TextureSetRect(none)) << "the plain sand has no sheet size";
    auto allLayers = [&] {
        std::vector<TileTexture*> layers;
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x) layers.insert(layers.end(), std::begin(location.RectAt(x, z)->layers), std::end(location.RectAt(x, z)->layers));
        return layers;
    };
    const std::vector<TileTexture*> before = allLayers();
    Frame({}, MouseLeft);
    EXPECT_EQ(allLayers(), before) << "a click lays nothing";
    Frame({KeyShift, '0'});
    ASSERT_NE(location.textureSet, nullptr);
    EXPECT_EQ(location.textureSet, Texture(3, "slabs_10")) << "shift + 0 is the sheet of size 10";
    EXPECT_EQ(location.textureSetRotation, 0);

    // Ctrl + wheel turns the sheet; a click lays it at the cursor.
    Key(KeyCtrl, true);
    Wheel(false);
    Step();
    Key(KeyCtrl, false);
    EXPECT_EQ(location.textureSetRotation, 3);
    EXPECT_EQ(location.camera.editorTookMouse, 1);
    location.textureSetRotation = 0;
    Frame({}, MouseLeft);
    GridRect cells;
    ASSERT_TRUE(location.TextureSetRect(cells));
    EXPECT_EQ(location.RectAt(cells.minX, cells.minZ)->layers[0], Texture(3, "slabs_10"));

    Frame({KeyShift});
    EXPECT_EQ(location.textureSet, nullptr) << "shift alone puts the sheet away";
    Frame({'0'});
    EXPECT_EQ(location.paintSampleUnits, 0);
    EXPECT_EQ(location.paintSampleTens, 0);
    Frame({KeyCtrl, '2'});
    EXPECT_EQ(location.paintSampleTens, 2);
    EXPECT_EQ(location.paintSampleUnits, 0);

    // Shift + click with no sheet takes the sample under the cursor.
    location.cursorCornerVertex->paintedType = 5;
    Frame({KeyShift}, MouseRight);
    EXPECT_EQ(location.paintSampleUnits + 10 * location.paintSampleTens, 5);
}

// What the dialog double and the message box double were asked, and the file the dialog answers.
struct DialogLog {
    std::vector<std::string> requests;
    std::string answer;  // empty: the user cancels
};
DialogLog* dialogLog = nullptr;
bool DialogDouble(EditorFileDialog& dialog, bool save) {
    dialogLog->requests.push_back(std::string(save ? "save " : "open ") + dialog.title + " | " + dialog.filter +
                                  (dialog.extension.empty() ? "" : " | ." + dialog.extension));
    if (dialogLog->answer.empty()) return false;
    dialog.fileName = dialogLog->answer;
    return true;
}
int MessageBoxDouble(const char* text, const char* caption, unsigned flags) {
    dialogLog->requests.push_back(std::string("box ") + text + " | " + caption + " | " + std::to_string(flags));
    return IDOK;
}

TEST_F(EditorToolsTest, BrushFilesGoThroughTheDialogsAndComeBackForAPaste) {
    // As the game runs the editor: its boxes show the program's texts in the text mode in force.
    const ScopedValue<bool> ownTexts{ownTextsInTextMode, true};
    DialogLog log;
    dialogLog = &log;
    fileDialogOverride = DialogDouble;
    messageBoxOverride = MessageBoxDouble;
    location.editorTool = 4;
    location.brushShape = 1;
    location.brushSize = 2;  // the corners one away on every side
    auto corner = [&](int c, int r) { return static_cast<TerrainCornerVertex*>(location.VertexAt(2 * c, 2 * r)); };
    auto pattern = [&](int c, int r) {
        std::string text;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) text += std::to_string(corner(c + dx, r + dz)->paintedType);
        return text;
    };
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 2; ++c) corner(c, r)->paintedType = static_cast<int16_t>((c + 2 * r) % 3 ? 3 : 5);
    const std::string painted = pattern(1, 1);
    ASSERT_NE(pattern(3, 3), painted);

    // Saving with nothing copied fails in a box, as does loading a file that is not there, or one
    // that holds no brush: each box names the file and why. The save dialog is asked to judge the
    // name with the extension the file will have. A cancelled dialog does nothing.
    const std::string hill = (data.dir / "hill").string();
    const std::string notes = data.dir.string() + "/notes.brush";
    std::ofstream(notes) << "(size -1)\n";
    log.answer = hill;
    Frame({'f'});
    Frame({'d'});
    log.answer = notes;
    Frame({'d'});
    log.answer.clear();
    Frame({'f'});
    const std::vector<std::string> failures = {
        "save Zapisz definicję pędzla... | Pliki pędzla (*.brush)|*.brush | .brush",
        "box Nie można zapisać definicji pędzla do pliku!\n\n" + hill +
            ".brush\nnothing is copied to save (C and a click copy the brush) | Uwaga! | 16",
        "open Wybierz plik z definicją pędzla... | Pliki pędzla (*.brush)|*.brush",
        "box Nie można wczytać pliku z definicją pędla!\n\n" + hill + "\nNo such file or directory | Uwaga! | 16",
        "open Wybierz plik z definicją pędzla... | Pliki pędzla (*.brush)|*.brush",
        "box Nie można wczytać pliku z definicją pędla!\n\n" + notes +
            "\nit holds no brush (the log names the line) | Uwaga! | 16",
        "save Zapisz definicję pędzla... | Pliki pędzla (*.brush)|*.brush | .brush",
    };
    EXPECT_EQ(log.requests, failures);

    // c + click copies under the brush, f saves it with the extension added, the clipboard goes, d
    // brings it back from the file and v + click pastes it elsewhere.
    CursorAt(2, 2);
    Frame({'c'}, MouseLeft);
    ASSERT_NE(location.terrainClipboard, nullptr);
    // A file the system cannot write: the box gives the system's reason.
    log.requests.clear();
    log.answer = (data.dir / "gone" / "hill").string();
    Frame({'f'});
    ASSERT_EQ(log.requests.size(), 2u);
    EXPECT_EQ(log.requests[1], "box Nie można zapisać definicji pędzla do pliku!\n\n" + log.answer +
                                   ".brush\nNo such file or directory | Uwaga! | 16");
    log.requests.clear();
    log.answer = (data.dir / "hill").string();
    Frame({'f'});
    EXPECT_TRUE(std::filesystem::exists(data.dir / "hill.brush"));
    delete location.terrainClipboard;
    location.terrainClipboard = nullptr;
    log.answer = (data.dir / "hill.brush").string();
    Frame({'d'});
    ASSERT_NE(location.terrainClipboard, nullptr);
    CursorAt(6, 6);
    Frame({'v'}, MouseLeft);
    EXPECT_EQ(pattern(3, 3), painted);
    EXPECT_EQ(log.requests.size(), 2u) << "no failure shown";

    fileDialogOverride = nullptr;
    messageBoxOverride = nullptr;
    dialogLog = nullptr;
}

TEST_F(EditorToolsTest, QuarterStrokesPaintMarksAndZonesOverTheWidenedQuarter) {
    location.brushSize = 1;
    location.cursorPatch = location.RectAt(1, 1);
    location.cursorCorner = 3;  // the cell's high x, high z quarter: quarter column and row 3
    const struct {
        int tool;
        std::vector<int> keys;
        uint32_t button;
        int want;
    } kCases[] = {
        {16, {}, MouseLeft, 2},
        {16, {}, MouseRight, 1},
        {16, {KeyCtrl}, MouseLeft, 0},
        {64, {}, MouseLeft, 5},  // zone number = editorZoneIndex + 1
        {64, {}, MouseRight, 0},
    };
    location.enviroPresets.presets[4].enabled = 1;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " button " << c.button);
        location.editorTool = c.tool;
        location.editorZoneIndex = 4;
        for (TerrainRect* rect : location.rects) {
            rect->quarterMarks = 0x55;  // every quarter 1
            rect->quarterZones = 0x09090909;
        }
        for (int key : c.keys) Key(key, true);
        Frame({}, c.button);
        for (int key : c.keys) Key(key, false);
        std::set<std::tuple<int, int, int>> painted;  // cell column, row, quarter
        for (TerrainRect* rect : location.rects) {
            for (int q = 0; q < 4; ++q) {
                const int value = c.tool == 16 ? rect->QuarterMark(q) : rect->QuarterZone(q);
                if (value == (c.tool == 16 ? 1 : 9)) continue;
                painted.insert({rect->column, rect->row, q});
                EXPECT_EQ(value, c.want);
            }
        }
        // Quarter columns and rows 2 .. 4: the cells (1..2) x (1..2).
        const std::set<std::tuple<int, int, int>> want = {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {2, 1, 0},
                                                          {2, 1, 2}, {1, 2, 0}, {1, 2, 1}, {2, 2, 0}};
        if (c.want == 1) {
            EXPECT_TRUE(painted.empty()) << "already 1";
        } else {
            EXPECT_EQ(painted, want);
        }
    }

    // A disabled preset paints nothing; shift + click picks the zone under the cursor.
    for (TerrainRect* rect : location.rects) rect->quarterZones = 0x09090909;
    location.editorTool = 64;
    location.editorZoneIndex = 7;
    Frame({}, MouseLeft);
    EXPECT_EQ(location.RectAt(1, 1)->QuarterZone(3), 9);
    Frame({KeyShift}, MouseLeft);
    EXPECT_EQ(location.editorZoneIndex, 8);

    // At the grid's edge the widened rectangle is cut off.
    location.editorTool = 16;
    location.brushSize = 3;
    location.cursorPatch = location.RectAt(3, 3);
    for (TerrainRect* rect : location.rects) rect->quarterMarks = 0;
    Frame({}, MouseLeft);
    int marked = 0;
    for (TerrainRect* rect : location.rects)
        for (int q = 0; q < 4; ++q) marked += rect->QuarterMark(q) == 2;
    EXPECT_EQ(marked, 16) << "quarters 4 .. 7 in both directions";
}

TEST_F(EditorToolsTest, EscarpmentStrokesTakeTheChosenLevelAndRepeatOnlyWhenTheMouseMoves) {
    location.editorTool = 8;
    location.brushShape = 1;
    location.brushSize = 0;
    location.SetEscarpmentSample(1);
    TerrainCornerVertex* corner = location.cursorCornerVertex;
    corner->level = 2;
    Key('x', true);
    Step();
    EXPECT_EQ(location.escarpmentLevel, 2.0f) << "x takes the level under the cursor";
    Frame({}, MouseRight);
    Key('x', false);
    EXPECT_EQ(location.escarpmentLevel, 1.0f) << "x held: one height step down";
    EXPECT_EQ(corner->level, 1) << "the click strokes at the new level";
    EXPECT_EQ(corner->escarpmentKind, 1);

    // Held, the stroke repeats only once the mouse has moved more than 6 pixels.
    Button(MouseLeft, true);
    Step();
    corner->level = 0;
    Step();
    EXPECT_EQ(corner->level, 0);
    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 404;
    move.motion.y = 304;
    move.motion.state = SDL_BUTTON_LMASK;
    editor_test::Feed(move);
    Step();
    EXPECT_EQ(corner->level, 1);
}

// Tiles of the generated model on the cells round one raised corner: the escarpment runs round it
// in a ring of four.
class EscarpmentToolTest : public EditorToolsTest {
protected:
    void SetUp() override {
        EditorToolsTest::SetUp();
        static_cast<TerrainCornerVertex*>(location.VertexAt(4, 4))->level = 1;
        for (auto [column, row] : {std::pair{1, 1}, {2, 1}, {2, 2}, {1, 2}}) {
            TerrainRect* rect = location.RectAt(column, row);
            rect->lowLevel = 0;
            rect->highLevel = 1;
            rect->SetTile(mdl2_fixture::FindModel(models, "tile_0-0-0-0_0.mdl"), 0, false);
            ASSERT_NE(rect->tile, nullptr);
        }
        data.Write("data\\Terrain_Mdl\\atlas.tga", TgaFile(64, 2));
        location.escarpmentAtlas = models.AcquireAtlas("data\\Terrain_Mdl\\atlas");
        ASSERT_NE(location.escarpmentAtlas, nullptr);
        location.cursorPatch = location.RectAt(1, 1);
    }
    std::vector<int> Slots() {
        std::vector<int> slots;
        for (auto [column, row] : {std::pair{1, 1}, {1, 2}, {2, 2}, {2, 1}}) {
            const TileInstance* tile = location.RectAt(column, row)->tile;
            slots.push_back(tile->atlas ? tile->atlasSlot : -1);
        }
        return slots;
    }
};

TEST_F(EscarpmentToolTest, AtlasStripFollowsTheRingAndStopsAtItsStart) {
    location.escarpmentAtlas->slots = 6;
    location.TextureEscarpmentStrip(false);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3})) << "the start keeps slot 0";

    // A shorter atlas: the first chain ends early unless shift lets the walk go on.
    for (TerrainRect* rect : location.rects)
        if (rect->tile) rect->tile->LeaveAtlas();
    location.escarpmentAtlas->slots = 3;
    location.TextureEscarpmentStrip(false);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, -1}));
    location.TextureEscarpmentStrip(true);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 0}));

    // Through the tool: s + click lays the strip, right held gives the cell its own texture back.
    for (TerrainRect* rect : location.rects)
        if (rect->tile) rect->tile->LeaveAtlas();
    location.editorTool = 8;
    Frame({'s'}, MouseLeft);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, -1}));
    Frame({'s'}, MouseRight);
    EXPECT_EQ(Slots(), (std::vector<int>{-1, 1, 2, -1}));
}

TEST_F(EscarpmentToolTest, WheelStepsTheTileThroughItsVariants) {
    TerrainRect* rect = location.RectAt(1, 1);
    TileModel* first = mdl2_fixture::FindModel(models, "tile_0-0-1-1_0.mdl");
    TileModel* second = mdl2_fixture::FindModel(models, "tile_0-0-1-1_1.mdl");
    rect->SetTile(first, 1, false);
    location.StepTileVariant(true);
    ASSERT_NE(rect->tile, nullptr);
    EXPECT_EQ(rect->tile->model, second);
    EXPECT_EQ(rect->tile->rotation, 1) << "the variant keeps the turn";
    location.StepTileVariant(true);
    EXPECT_EQ(rect->tile->model, first) << "the variants wrap";

    // A shape with one model stays; through the tool ctrl + wheel steps it.
    rect->SetTile(mdl2_fixture::FindModel(models, "tile_0-0-0-0_0.mdl"), 0, false);
    location.StepTileVariant(false);
    EXPECT_EQ(rect->tile->model, mdl2_fixture::FindModel(models, "tile_0-0-0-0_0.mdl"));
    rect->SetTile(first, 0, false);
    location.editorTool = 8;
    Key(KeyCtrl, true);
    Wheel(true);
    Step();
    Key(KeyCtrl, false);
    EXPECT_EQ(rect->tile->model, second);
}

TEST_F(EditorToolsTest, ScriptFunctionsActOnTheCurrentLocation) {
    EXPECT_EQ(BrushSize(3.0), std::nullopt) << "no current location";
    EXPECT_EQ(BrushShape("rect"), std::nullopt);
    EXPECT_EQ(TerrainEnableEditor(1.0), std::nullopt);
    gameSession.currentLocation = &location;

    const struct {
        std::optional<double> n;
        int size, result;
    } kSizes[] = {{100.0, 5, 11}, {4.0, 1, 3}, {1.0, 0, 1}, {-7.0, 0, 1}, {std::nullopt, 0, 1}};
    for (const auto& c : kSizes) {
        EXPECT_EQ(BrushSize(c.n), c.result);
        EXPECT_EQ(location.brushSize, c.size);
    }

    location.brushShape = 0x11;
    EXPECT_EQ(BrushShape("CIRCLE"), "circle");
    EXPECT_EQ(location.brushShape, 0x12) << "the smooth bit stays";
    EXPECT_EQ(BrushShape("oval"), "circle");
    EXPECT_EQ(BrushShape("Line_Z"), "line_z");
    EXPECT_EQ(BrushShape(std::nullopt), "line_z");
    location.brushShape = 0x10;
    EXPECT_EQ(BrushShape(std::nullopt), "unknow");

    EXPECT_EQ(BrushSmooth(0.0), std::nullopt);
    EXPECT_EQ(location.brushShape, 0);
    EXPECT_EQ(BrushSmooth(2.0), 1);
    EXPECT_EQ(BrushSmooth(std::nullopt), 1);

    EXPECT_EQ(TerrainEnableEditor(0.0), std::nullopt);
    EXPECT_EQ(location.editMode, 0);
    EXPECT_EQ(TerrainEnableEditor(1.0), 1);

    // The texture sample: a grid becomes the sheet, any other entry the picked texture.
    const std::string error = SetTrnTxrSample(std::nullopt, std::nullopt);
    EXPECT_NE(error.find("SetTrnTxrSample"), std::string::npos) << error;
    TileTexture* slabs = Texture(3, "slabs_1");
    TileTexture* grass = Texture(5, "grass_1-1-1-1_1");
    location.leftLatch = location.rightLatch = 1;
    EXPECT_EQ(SetTrnTxrSample(slabs->id, std::nullopt), "");
    EXPECT_EQ(location.textureSet, slabs);
    EXPECT_EQ(location.pickedTexture, nullptr);
    EXPECT_EQ(location.paintSampleUnits + 10 * location.paintSampleTens, 3);
    EXPECT_EQ(location.editorTool, 4);
    EXPECT_EQ(location.leftLatch + location.rightLatch, 0);
    location.editorTool = 1;
    EXPECT_EQ(SetTrnTxrSample(grass->id, 0.0), "");
    EXPECT_EQ(location.pickedTexture, grass);
    EXPECT_EQ(location.textureSet, nullptr);
    EXPECT_EQ(location.paintSampleUnits + 10 * location.paintSampleTens, 5);
    EXPECT_EQ(location.editorTool, 1) << "selectTool 0 keeps the tool";
    EXPECT_EQ(SetTrnTxrSample(PackTerrainTextureId(9, 1, 1, 1, 1, 0), 1.0), "");
    EXPECT_EQ(location.pickedTexture, grass) << "an unknown texture changes nothing";
}

}  // namespace
