// A rect's texture layers built from its corners' types, the location-wide repaint, the cell
// refresh through the dirty rectangles, quarter marks, and the rect's text form without a tile.

#include <gtest/gtest.h>

#include <string>

#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "support/temp_folder.h"
#include "foundation/text/text_helpers.h"
#include "world/terrain_library_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_tile_id.h"

namespace {

// Builds texture layers from corner types against a small library of three types, written to a
// file and loaded for each test. Tests set the corners' painted or imposed types, then either
// build one rect's layers directly or mark cells dirty and let the location refresh them. Corner
// types are only input: a rect keeps its old layers until one of those two steps runs. Other tests
// cover the quarter marks and a round trip through the rect's text form.
const char kLayerTextures[] =
    "(type 5 GRASS (txr grass_1-1-1-1_0) (txr grass_1-1-1-1_1) (txr grass_1-0-0-0_0))\n"
    "(type 7 (txr sand_1-1-1-1_0) (txr sand_1-0-0-0_0))\n"
    "(type 9 (txr rock_1-1-1-1_0) (txr rock_1-0-0-0_0) (txr rock_1-0-0-1_0))\n";

// The location is a member of this class, so it is destroyed before the base fixture and the
// texture library it points to.
class TerrainLayersTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        data.Write("data\\Terrain_Txr\\t.txrs", kLayerTextures);
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\t.txrs", false));
        ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "layers.trn"));
        location.terrainTextureLibrary = &textures;
    }
    // Neighbours share these corners, so painting one rect also changes what the next build of the
    // rects around it will see.
    void Paint(TerrainRect* rect, int16_t t0, int16_t t1, int16_t t2, int16_t t3) {
        const int16_t types[4] = {t0, t1, t2, t3};
        for (int k = 0; k < 4; ++k) rect->Corner(k)->paintedType = types[k];
    }
    // Counts up to the first empty slot, so a layer behind a gap is not counted.
    static int LayerCount(const TerrainRect* rect) {
        int n = 0;
        while (n < 4 && rect->layers[n]) ++n;
        return n;
    }
    // Corners that layer i covers once its rotation is applied.
    static std::string CoveredCorners(const TerrainRect* rect, int i) {
        int32_t flags[4];
        TerrainTextureId::CornerFlags(rect->layers[i]->id, flags);
        std::string covered;
        // A layer's rotation shifts which flag a corner reads: at rotation 1, corner 3 reads flag
        // (3 + 1) % 4 = 0.
        for (int k = 0; k < 4; ++k)
            if (flags[(k + rect->layerRotation[i]) % 4] != 0) covered += std::to_string(k);
        return covered;
    }

    Location location;
};

// Corners 5, 5, 7, 9 give base 5 on all four corners, then 7 over corner 2 and 9 over corner 3.
// Corners 9, 7, 7, 9 need one overlay only, since a single texture covers the two neighbouring
// corners 0 and 3.
TEST_F(TerrainLayersTest, LeastTypeIsTheBaseAndEachGreaterOneAnOverlay) {
    const struct {
        int16_t corners[4];
        int layers;
        int32_t types[3];
        const char* overlayCorners[2];
    } kCases[] = {
        {{5, 5, 7, 9}, 3, {5, 7, 9}, {"2", "3"}},
        {{5, 5, 5, 5}, 1, {5}, {}},
        {{9, 7, 7, 9}, 2, {7, 9}, {"03"}},
        {{7, 5, 3, 5}, 1, {0}, {}},  // type 3 has no textures: no base, and 5 and 7 only on some corners
    };
    TerrainRect* rect = location.rects[0];
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.corners[0] << c.corners[1] << c.corners[2] << c.corners[3]);
        Paint(rect, c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        location.BuildPatchLayers(rect, true);
        // A first type of 0 in the table stands for a rect left without a base; its layer count is
        // not compared.
        if (c.types[0] == 0) {
            EXPECT_EQ(rect->layers[0], nullptr);
            continue;
        }
        ASSERT_EQ(LayerCount(rect), c.layers);
        for (int i = 0; i < c.layers; ++i) EXPECT_EQ(rect->layers[i]->Type(), c.types[i]) << "layer " << i;
        EXPECT_EQ(CoveredCorners(rect, 0), "0123");
        for (int i = 1; i < c.layers; ++i) EXPECT_EQ(CoveredCorners(rect, i), c.overlayCorners[i - 1]);
    }

    // Unforced, a base of the same type stays as it is (a sheet piece placed by hand survives).
    Paint(rect, 9, 9, 9, 9);
    location.BuildPatchLayers(rect, true);
    // This texture has the right type but is not the one a build picks for four equal corners, so
    // the checks below can tell a kept base from a rebuilt one.
    TileTexture* slab = textures.FindTexture(PackTerrainTextureId(9, 1, 0, 0, 0, 0), nullptr, nullptr, 0, 0);
    ASSERT_NE(slab, nullptr);
    rect->SetBaseTexture(slab);
    rect->gridCell = 0x21;
    location.BuildPatchLayers(rect, false);
    EXPECT_EQ(rect->layers[0], slab);
    EXPECT_EQ(rect->gridCell, 0x21);
    location.BuildPatchLayers(rect, true);
    EXPECT_NE(rect->layers[0], slab);
    EXPECT_EQ(rect->gridCell, 0);
    // Type 9 names no ground in the library text and reports 0, while type 5 carries the GRASS
    // word and reports its own.
    EXPECT_EQ(rect->BaseGroundType(), 0);
    Paint(rect, 5, 5, 5, 5);
    // Even unforced, the build replaces the base here because its type changes from 9 to 5.
    location.BuildPatchLayers(rect, false);
    EXPECT_EQ(rect->BaseGroundType(), textures.FindType(5)->groundMaterial);
    EXPECT_NE(rect->BaseGroundType(), 0);

    // The editor's wheel steps the base through the variants of its shape and back.
    TileTexture* before = rect->layers[0];
    // Type 5 is the one type with two 1-1-1-1 textures, so the step has another variant to go to.
    rect->NextBaseTextureVariant();
    EXPECT_NE(rect->layers[0], before);
    EXPECT_EQ(rect->layers[0]->Type(), 5);
    rect->PreviousBaseTextureVariant();
    EXPECT_EQ(rect->layers[0], before);
}

TEST_F(TerrainLayersTest, TileTextureOfACornerWinsOverItsPaintAndRepaintsThroughTheDirtyRectangle) {
    location.SetAllTextures(5, true);
    for (const TerrainRect* rect : location.rects) ASSERT_EQ(LayerCount(rect), 1);
    TerrainRect* rect = location.rects[3];
    // Corner 2 of the last cell is the outer corner of the grid, so no other rect is affected. Its
    // paint stays 5, and the imposed 9 wins.
    rect->Corner(2)->imposedType = 9;
    location.MarkPatchTileDirty(rect, 1);
    // Tile refreshes and rebuilds gather in separate rectangles, and each refresh call reports
    // whether its own held anything.
    EXPECT_FALSE(location.RefreshDirtyPatches()) << "the rebuild rectangle is empty";
    EXPECT_TRUE(location.RefreshDirtyPatchTiles());
    EXPECT_FALSE(location.RefreshDirtyPatchTiles()) << "emptied";
    ASSERT_EQ(LayerCount(rect), 2);
    EXPECT_EQ(rect->layers[1]->Type(), 9);
    EXPECT_EQ(rect->pendingTileRefresh, 0);

    // The painted sample alone changes nothing until the cell is marked.
    for (TerrainRect* r : location.rects) Paint(r, 7, 7, 7, 7);
    location.MarkPatchDirty(location.rects[0], 1);
    location.MarkPatchDirty(location.rects[1], 2);
    // The maximum is the last marked column itself, not one past it.
    EXPECT_EQ(location.dirtyPatchRect.maxX, 1);
    EXPECT_TRUE(location.RefreshDirtyPatches());
    EXPECT_EQ(location.rects[0]->layers[0]->Type(), 7);
    EXPECT_EQ(location.rects[1]->layers[0]->Type(), 7);
    // This rect's corners are painted 7 as well, but it was not marked and keeps its old layer.
    EXPECT_EQ(location.rects[2]->layers[0]->Type(), 5);
    EXPECT_TRUE(location.dirtyPatchRect.IsEmpty());
}

// Bit 0 of the quarter steps along x and bit 1 along z, so quarter 1 starts at vertex (3, 2) and
// quarter 2 at (2, 3). The rectangle holds the low column and row, then the high ones.
TEST_F(TerrainLayersTest, QuarterMarksRectsAndVertices) {
    TerrainRect* rect = location.rects[3];  // cell (1, 1): grid vertices 2..4
    const struct {
        int quarter;
        int32_t rect[4];
        int start[2];
    } kCases[] = {{0, {2, 2, 3, 3}, {2, 2}}, {1, {3, 2, 4, 3}, {3, 2}}, {2, {2, 3, 3, 4}, {2, 3}}, {3, {3, 3, 4, 4}, {3, 3}}};
    for (const auto& c : kCases) {
        int32_t out[4];
        ASSERT_TRUE(rect->QuarterRect(out, c.quarter));
        EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(c.rect, c.rect + 4));
        TerrainVertex* v[4];
        rect->QuarterVertices(v, c.quarter);
        EXPECT_EQ(v[0], location.VertexAt(c.start[0], c.start[1]));
        EXPECT_EQ(v[2], location.VertexAt(c.start[0] + 1, c.start[1] + 1));
        EXPECT_EQ(v[3], location.VertexAt(c.start[0], c.start[1] + 1));
        rect->SetQuarterMark(c.quarter, static_cast<uint8_t>(c.quarter % 3));
    }
    int32_t out[4];
    EXPECT_FALSE(rect->QuarterRect(out, 0x80));
    EXPECT_FALSE(rect->QuarterRect(out, 4));
    rect->SetQuarterMark(7, 3);  // ignored
    // Each mark takes two bits, quarter 0 lowest: marks 0, 1, 2, 0 give 1 << 2 | 2 << 4.
    EXPECT_EQ(rect->quarterMarks, 0b00100100);
    EXPECT_EQ(rect->QuarterMark(1), 1);
    EXPECT_EQ(rect->QuarterMark(3), 0);
    // Setting 2 over 1 must replace the old bits; merging them would read back as 3.
    rect->SetQuarterMark(1, 2);
    EXPECT_EQ(rect->QuarterMark(1), 2);
}

TEST_F(TerrainLayersTest, TextFormSkipsEmptyLayersAndKeepsMarksAndZones) {
    TerrainRect* rect = location.rects[1];
    TileTexture* grass = textures.FindType(5)->entries[0].get();
    TileTexture* rock = textures.FindType(9)->entries[1].get();
    rect->SetBaseTexture(grass);
    rect->layerRotation[0] = 1;
    rect->gridCell = 0x1A;
    // Slot 1 stays empty on purpose, to see how writing and reading treat the gap.
    rect->layers[2] = rock;
    rect->layerRotation[2] = 3;
    rect->quarterMarks = 0x9;
    rect->quarterZones = 0x20000005u;

    TempFolder folder;
    const std::string textPath = (folder.path / "rects.txt").string(), colourPath = (folder.path / "rects.col").string();
    {
        FileStream text, colours;
        ASSERT_EQ(text.Open(textPath.c_str(), 'c'), 0);
        ASSERT_EQ(colours.Open(colourPath.c_str(), 'c'), 0);
        rect->WriteText(text, &colours);
    }
    // Only the base is followed by its grid cell (1a, in hex); an overlay has just its id and
    // rotation. The empty list is the absent tile, and the marks and zones follow in hex.
    const std::string line = " [[" + FormatIntPadded(grass->id, 36, 0) + " 1 1a " + FormatIntPadded(rock->id, 36, 0) +
                             " 3] [] 9 20000005]\r\n";
    EXPECT_EQ(folder.Read("rects.txt"), line);
    EXPECT_EQ(folder.Read("rects.col"), std::string(2, '\0'));

    TerrainRect* copy = location.rects[2];
    // A wrong value beforehand shows whether reading really sets the zones.
    copy->quarterZones = 77;
    FileStream colours;
    ASSERT_EQ(colours.Open(colourPath.c_str(), 'r'), 0);
    size_t at = 0;
    std::string token;
    ParconList* list = ParconParseString(false, line.c_str(), &at, token);
    ASSERT_NE(list, nullptr);
    ParconCursor outer(list);
    // The parsed text is a list holding the rect's list, so the outer cursor has to step onto it
    // before the inner one can be made.
    ASSERT_TRUE(outer.NextList());
    ParconCursor cursor(outer.CurrentList());
    copy->ReadText(cursor, &colours);
    // The list is freed only after ReadText, because the cursors walk its nodes.
    ParconFreeNodeList(list);
    // Reading takes the same two colour bytes that writing put out, which keeps the colour file in
    // step with the text.
    EXPECT_EQ(colours.Tell(), 2);
    EXPECT_EQ(copy->layers[0], grass);
    EXPECT_EQ(copy->layers[1], rock) << "the empty layer closed up";
    EXPECT_EQ(copy->layers[2], nullptr);
    EXPECT_EQ(copy->layerRotation[0], 1);
    EXPECT_EQ(copy->layerRotation[1], 3);
    EXPECT_EQ(copy->gridCell, 0x1A);
    EXPECT_EQ(copy->quarterMarks, 0x9);
    EXPECT_EQ(copy->quarterZones, 0x20000005u);
    EXPECT_EQ(copy->tile, nullptr);
    // The base coordinates are the texture's quad for this cell and rotation, midpoints between.
    TileUVQuad quad;
    grass->UVQuad(1, copy->column, copy->row, quad);
    EXPECT_FLOAT_EQ(copy->baseUVs[0][0], quad[0].u);
    EXPECT_FLOAT_EQ(copy->baseUVs[8][1], quad[2].v);
    // Here 4 is the middle and 8 a corner, unlike the rect's vertices, where 8 is the middle.
    EXPECT_FLOAT_EQ(copy->baseUVs[4][0], (quad[1].u + quad[3].u) / 2);
}

}  // namespace
