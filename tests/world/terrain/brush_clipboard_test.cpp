// The brush clipboard: the painting under the brush copied and pasted elsewhere, .brush files that
// bring it back, and the cells a sheet or tile model covers at the cursor.

#include <gtest/gtest.h>

#include <string>

#include "app/shell/console.h"
#include "foundation/logging/exception.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "world/terrain_library_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

class BrushClipboardTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        data.Write("data\\Terrain_Txr\\t.txrs", kThreeTypeTextures);
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\t.txrs", false));
        ASSERT_TRUE(location.CreateTerrainGrid(8, 8, "clip.trn"));
        location.terrainTextureLibrary = &textures;
        // Grass everywhere but a varied patch round corner (2, 2).
        const int16_t kinds[3] = {5, 7, 9};
        for (int r = 0; r <= 8; ++r)
            for (int c = 0; c <= 8; ++c)
                Corner(c, r)->paintedType = (c <= 4 && r <= 4) ? kinds[(c * 2 + r) % 3] : 5;
        for (TerrainRect* rect : location.rects) {
            location.BuildPatchLayers(rect, true);
            rect->pendingRebuild = 0;
        }
        for (int r = 0; r <= 16; ++r)
            for (int c = 0; c <= 16; ++c) location.VertexAt(c, r)->baseHeight = static_cast<float>(c * 3 + r);
    }
    TerrainCornerVertex* Corner(int c, int r) { return static_cast<TerrainCornerVertex*>(location.VertexAt(2 * c, 2 * r)); }
    void BrushAt(int c, int r) {
        location.brushCentre = location.VertexAt(2 * c, 2 * r);
        location.cursorCornerVertex = Corner(c, r);
    }
    // The corner types and cell layers of the square of corners round (c, r), reach corners away.
    std::string Painting(int c, int r, int reach) {
        std::string text;
        for (int dz = -reach; dz <= reach; ++dz)
            for (int dx = -reach; dx <= reach; ++dx) text += std::to_string(Corner(c + dx, r + dz)->paintedType) + " ";
        for (int dz = -reach; dz < reach; ++dz)
            for (int dx = -reach; dx < reach; ++dx) {
                TerrainRect* rect = location.RectAt(c + dx, r + dz);
                for (TileTexture* layer : rect->layers) text += std::to_string(layer ? layer->id : 0) + ",";
                text += " ";
            }
        return text;
    }
    std::string Heights() {
        std::string text;
        for (TerrainVertex* v : location.vertexBlocks) text += std::to_string(v->baseHeight) + " ";
        return text;
    }

    Location location;
};

TEST_F(BrushClipboardTest, APasteReproducesTheCopiedPaintingElsewhereAndLeavesHeights) {
    location.brushShape = 1;  // a square of radius 4 vertex steps: corners two away on every side
    location.brushSize = 4;
    BrushAt(2, 2);
    const std::string copied = Painting(2, 2, 2);
    location.CopyBrushRegion();
    ASSERT_NE(location.terrainClipboard, nullptr);
    EXPECT_EQ(location.terrainClipboard->halfSize, 2);
    EXPECT_EQ(location.terrainClipboard->type, 1);

    const std::string heights = Heights();
    ASSERT_NE(Painting(6, 5, 2), copied);
    BrushAt(6, 5);
    location.PasteBrushRegion();
    EXPECT_EQ(Painting(6, 5, 2), copied);
    EXPECT_EQ(Heights(), heights) << "a stamp carries no heights";
    // The cells round the stamp share pasted corners: they build their layers again.
    EXPECT_EQ(location.RectAt(3, 5)->pendingRebuild & 1, 1);
    EXPECT_EQ(location.RectAt(7, 2)->pendingRebuild & 1, 1);
    EXPECT_EQ(location.RectAt(5, 5)->pendingRebuild & 1, 0) << "pasted whole";
}

TEST_F(BrushClipboardTest, OnlyTheCornersUnderTheBrushAreCopied) {
    location.brushShape = 2;  // a circle of radius 2: the diagonal corners lie outside
    location.brushSize = 2;
    BrushAt(1, 1);
    location.CopyBrushRegion();
    const TerrainGridMap& clip = *location.terrainClipboard;
    const int32_t kSet[3][3] = {{0, 1, 0}, {1, 1, 1}, {0, 1, 0}};
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(clip.vertexEntries[static_cast<size_t>((dz + 1) * 3 + dx + 1)].set, kSet[dz + 1][dx + 1]) << dx << "," << dz;
    for (const TerrainGridMap::CellRecord& cell : clip.cellEntries) EXPECT_EQ(cell.set, 0) << "no cell has all four corners";

    // A diagonal corner keeps its own type when the stamp is pasted.
    BrushAt(6, 6);
    Corner(5, 5)->paintedType = 9;
    location.PasteBrushRegion();
    EXPECT_EQ(Corner(5, 5)->paintedType, 9);
    EXPECT_EQ(Corner(6, 5)->paintedType, Corner(1, 0)->paintedType);
}

TEST_F(BrushClipboardTest, ABrushFileBringsTheStampBackAndAFailedLoadDropsTheClipboard) {
    const std::string path = (data.dir / "saved.brush").string();
    EXPECT_FALSE(location.SaveBrush(path.c_str())) << "nothing to save";

    location.brushShape = 1;
    location.brushSize = 2;
    BrushAt(2, 2);
    const std::string copied = Painting(2, 2, 1);
    location.CopyBrushRegion();
    ASSERT_TRUE(location.SaveBrush(path.c_str()));
    location.brushSize = 6;  // the file decides the stamp's size
    ASSERT_TRUE(location.LoadBrush(path.c_str()));
    EXPECT_EQ(location.terrainClipboard->halfSize, 1);
    BrushAt(6, 6);
    location.PasteBrushRegion();
    EXPECT_EQ(Painting(6, 6, 1), copied);

    EXPECT_FALSE(location.LoadBrush((data.dir / "missing.brush").string().c_str()));
    EXPECT_EQ(location.terrainClipboard, nullptr);
}

// A damaged brush file is refused the way a damaged location is: told on the console and in the log,
// naming the file and the line, and the editor goes on. While the program quits, the failure goes on
// to the end of the run instead.
TEST_F(BrushClipboardTest, ADamagedBrushFileIsRefusedNamingTheFileAndTheLine) {
    data.Write("data\\broken.brush", "(type 1)\n(size 9999)\n");
    const std::string path = (data.dir / "data/broken.brush").string();
    LogCapture log;
    console->Init(Console::kOutputSlots, Console::kOutputBytes);
    EXPECT_FALSE(location.LoadBrush(path.c_str()));
    EXPECT_EQ(location.terrainClipboard, nullptr);
    std::string shown;
    for (int32_t i = console->output.lineCount - 1; i >= 0; --i) shown += std::string(console->output.Get(i)) + "\n";
    const std::string refusal = "LoadBrush: \"" + path + "\" is not loaded, the brush clipboard is emptied:\n";
    EXPECT_NE(shown.find(refusal), std::string::npos) << shown;
    EXPECT_NE(shown.find("broken.brush\", line 2: brush half size 9999"), std::string::npos) << shown;
    // A file in the data folder is read, and named, by its game path.
    EXPECT_NE(LogCapture::Text().find("warning: data/broken.brush, line 2: " + refusal), std::string::npos)
        << LogCapture::Text();

    ScopedValue<int> quitting(quitState, 2);
    EXPECT_THROW(location.LoadBrush(path.c_str()), Exception);
}

TEST_F(BrushClipboardTest, SheetsAndTileModelsCoverCellsCentredOnTheCursor) {
    TileTexture sheet;
    TileModelGroup group;
    group.width = 3;
    group.height = 2;
    location.cursorPatch = location.RectAt(0, 0);
    // The grid's first vertex stands at (-200, -200); cells are 50 wide.
    const struct {
        uint32_t sheet;  // columns in the top byte, rows in the next
        uint8_t rotation;
        Vec3 cursor;
        GridRect expected;
    } kCases[] = {
        {0x03020000u, 0, {0, 0, 0}, {3, 5, 3, 4}},
        {0x03020000u, 1, {0, 0, 0}, {3, 4, 3, 5}},
        {0x03020000u, 2, {-180, 0, 190}, {-1, 1, 7, 8}},  // reaching off the grid is fine
        {0x01010000u, 0, {-175, 0, -175}, {0, 0, 0, 0}},
        {0x04040000u, 3, {25, 0, 25}, {3, 6, 3, 6}},  // ties round up
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sheet << " rotation " << int{c.rotation});
        location.cursorGroundPoint = c.cursor;
        location.textureSet = &sheet;
        sheet.sheet = c.sheet;
        location.textureSetRotation = c.rotation;
        GridRect rect{};
        ASSERT_TRUE(location.TextureSetRect(rect));
        EXPECT_EQ(rect.minX, c.expected.minX);
        EXPECT_EQ(rect.maxX, c.expected.maxX);
        EXPECT_EQ(rect.minZ, c.expected.minZ);
        EXPECT_EQ(rect.maxZ, c.expected.maxZ);
    }

    location.cursorGroundPoint = {0, 0, 0};
    location.tileModel = &group;
    location.tileModelRotation = 1;
    GridRect rect{};
    ASSERT_TRUE(location.TileModelRect(rect));
    EXPECT_EQ(rect.minX, 3);
    EXPECT_EQ(rect.maxX, 4);
    EXPECT_EQ(rect.minZ, 3);
    EXPECT_EQ(rect.maxZ, 5);

    sheet.sheet = 0;  // a plain tile has no size
    EXPECT_FALSE(location.TextureSetRect(rect));
    sheet.sheet = 0x03020000u;
    location.cursorPatch = nullptr;
    EXPECT_FALSE(location.TextureSetRect(rect));
    EXPECT_FALSE(location.TileModelRect(rect));
    location.cursorPatch = location.RectAt(0, 0);
    location.textureSet = nullptr;
    location.tileModel = nullptr;
    EXPECT_FALSE(location.TextureSetRect(rect));
    EXPECT_FALSE(location.TileModelRect(rect));
}

}  // namespace
