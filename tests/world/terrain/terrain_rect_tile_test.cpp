// Rects carrying tiles of the generated two-part model: placement on the corners and the bounds and
// picks that follow, the rect text round trip with atlas slot and part textures, the escarpment
// re-fit that keeps a still-fitting tile, and the tile's colour snapshot block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "world/mdl2_fixture.h"
#include "models/mesh/mesh_instance.h"
#include "support/temp_folder.h"
#include "world/terrain_library_fixture.h"
#include "world/location/location.h"
#include "world/terrain/tile_instance.h"

namespace {

// Places tiles on one rect of a 3 by 3 terrain and checks what the rect derives from them: bounds
// and picks, saved text and colours, the re-fit after corner edits, and colour snapshots. SetUp
// writes the model and texture libraries, loads them and levels the middle rect at 20, so the
// tests start from flat ground of known height. They then drive the rect through SetTile, text
// reading or the location's dirty patch pass, and look at the tile's bent mesh for the result. The
// terrain texture library lives outside the fixture, so TearDown has to empty it.
class RectTileTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        mdl2_fixture::WriteTileLibraries(data);
        models.Load(mdl2_fixture::kLibraryPath);
        terrainTextureLibrary.Load(mdl2_fixture::kTexturePath);
        ASSERT_TRUE(location.CreateTerrainGrid(3, 3, "tiles.trn"));  // the middle rect spans -25 .. 25
        location.terrainModelLibrary = &models;
        Flat(Middle(), 20.0f);
    }
    void TearDown() override {
        // The location goes first: its tiles hold atlas references and point at models and
        // textures, which must still exist while the tiles are taken down.
        location.Clear();
        terrainTextureLibrary.Clear();
        TerrainLibraryTest::TearDown();
    }
    TerrainRect* Middle() { return location.RectAt(1, 1); }
    TileModel* Model(const char* name) { return mdl2_fixture::FindModel(models, name); }
    TileTexture* Terrain(int32_t type, const char* name) { return mdl2_fixture::FindTexture(type, name); }
    static void Flat(TerrainRect* rect, float height) {
        for (TerrainVertex* v : rect->vertices) v->baseHeight = v->position.y = height;
    }
    // The atlas the location file lists first, with 4 slots.
    TileAtlas* Atlas() {
        // The strip is 32 pixels wide and a tile takes tileTextureSize = 8 of them, so 32 / 8 = 4
        // slots. The caller gets a reference of its own and has to release it.
        data.Write("data\\Terrain_Mdl\\strip.tga", TgaFile(32, 2));
        tileTextureSize = 8;
        models.atlasNames = {"data\\Terrain_Mdl\\strip"};
        TileAtlas* atlas = models.AcquireAtlas("data\\Terrain_Mdl\\strip");
        EXPECT_NE(atlas, nullptr);
        return atlas;
    }
    static std::vector<uint32_t> TileColours(const TerrainRect* rect) {
        std::vector<uint32_t> colours;
        for (const SubMesh* piece = rect->tile->bent->First(); piece; piece = piece->next)
            for (int32_t i = 0; i < piece->vertexCount; ++i) colours.push_back(piece->vertices[i].colour);
        return colours;
    }

    Location location;
};

TEST_F(RectTileTest, PlacedTileGivesTheBoundsAndAnswersPicks) {
    TerrainRect* rect = Middle();
    rect->SetTile(Model("tile_0-0-0-0_0.mdl"), 0, true);
    ASSERT_NE(rect->tile, nullptr);
    // The box follows the tile through this call, not through SetTile alone, so it is repeated
    // after the tile is removed. With cells of 50 units the cap adds 0.2 * 50 = 10 to the ground
    // at 20.
    rect->UpdateBounds();
    EXPECT_NEAR(rect->boxMin.y, 20.0f, 1e-4f);
    EXPECT_NEAR(rect->boxMax.y, 30.0f, 1e-4f) << "the cap stands 0.2 cells over the ground";
    EXPECT_FLOAT_EQ(rect->boxMin.x, -25.0f);
    EXPECT_FLOAT_EQ(rect->positions[8].x, 25.0f) << "the ground copies stay for when the tile goes";

    const struct {
        float x, z, y;
        // The expected quarter follows the signs: x above 0 adds 1, z above 0 adds 2, so (5, 2)
        // gives 3 and (10, -3) gives 1. The two points near the centre meet the cap at 30, the
        // outer two the ground at 20.
        int quarter;
    } kCases[] = {{5, 2, 30, 3}, {-20, -15, 20, 0}, {-5, 20, 20, 2}, {10, -3, 30, 1}};  // off the diagonals
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        for (bool tilesOnly : {false, true}) {
            Vec3 hit;
            TerrainRect* picked = nullptr;
            int quarter = -1;
            // The segment runs straight down through the whole rect, so the height of the hit
            // alone tells which surface answered.
            ASSERT_TRUE(rect->SegmentPick({c.x, 100, c.z}, {c.x, -100, c.z}, &hit, nullptr, &picked, nullptr, nullptr,
                                          &quarter, false, false, tilesOnly));
            EXPECT_EQ(picked, rect);
            EXPECT_NEAR(hit.y, c.y, 1e-3f);
            EXPECT_EQ(quarter, c.quarter);
        }
    }
    EXPECT_TRUE(rect->ShadowTest({3, 100, 1}, {3, -100, 1}, {3, 0, 1}));

    rect->SetTile(nullptr, 0, true);
    EXPECT_EQ(rect->tile, nullptr);
    rect->UpdateBounds();
    EXPECT_FLOAT_EQ(rect->boxMax.y, 20.0f);
}

TEST_F(RectTileTest, TextRoundTripKeepsTileAtlasSlotPartTexturesAndColours) {
    TerrainRect* rect = Middle();
    TileTexture* sand = Terrain(3, "sand_1-1-1-1_0");
    TileTexture* grass = Terrain(2, "grass_1-1-1-1_1");
    rect->SetBaseTexture(sand);
    rect->SetTile(Model("tile_0-0-1-1_1.mdl"), 1, false);
    ASSERT_NE(rect->tile, nullptr);
    ASSERT_EQ(rect->tile->PartCount(), 2);
    rect->tile->partTextures[1] = grass;
    TileAtlas* atlas = Atlas();
    ASSERT_NE(atlas, nullptr);
    rect->tile->SetAtlasSlot(atlas, 2);
    models.ReleaseAtlas(atlas);  // the tile holds it now
    // The text names the atlas by this number instead of its path, and 1 stands for the first of
    // atlasNames. It must be set before WriteText.
    atlas->exportIndex = 1;
    // Each vertex gets a different colour, so a swapped or shifted vertex would show when the copy
    // is compared.
    uint32_t colour = 0x10203040u;
    for (SubMesh* piece = rect->tile->bent->First(); piece; piece = piece->next)
        for (int32_t i = 0; i < piece->vertexCount; ++i) piece->vertices[i].colour = colour++;
    rect->quarterZones = 0x300;

    TempFolder folder;
    const std::string textPath = (folder.path / "r.txt").string(), colourPath = (folder.path / "r.col").string();
    {
        // The inner scope ends both streams before the files are read back.
        FileStream text, colours;
        ASSERT_EQ(text.Open(textPath.c_str(), 'c'), 0);
        ASSERT_EQ(colours.Open(colourPath.c_str(), 'c'), 0);
        rect->WriteText(text, &colours);
    }
    // After the base texture comes the tile's list: model id, rotation 1, atlas 1 with slot 2, and
    // at its end the texture of the second part. The zones 0x300 close the line as hexadecimal
    // 300. Vertex colours are not in the line; they go to the second stream.
    const std::string line = " [[" + FormatIntPadded(sand->id, 36, 0) + " 0 0] [" +
                             FormatIntPadded(Model("tile_0-0-1-1_1.mdl")->id, 36, 0) + " 1 [1 2] 1 " +
                             FormatIntPadded(grass->id, 36, 0) + "] 0 300]\r\n";
    EXPECT_EQ(folder.Read("r.txt"), line);
    EXPECT_EQ(folder.Read("r.col").size(), size_t(rect->SnapshotSize()));

    TerrainRect* copy = location.RectAt(0, 2);
    Flat(copy, 20.0f);
    FileStream colours;
    ASSERT_EQ(colours.Open(colourPath.c_str(), 'r'), 0);
    size_t at = 0;
    std::string token;
    ParconList* list = ParconParseString(false, line.c_str(), &at, token);
    ASSERT_NE(list, nullptr);
    ParconCursor outer(list);
    ASSERT_TRUE(outer.NextList());
    // The parsed text is an outer list around the rect's own list, hence two cursors. They walk
    // the parsed nodes, so the list is freed after ReadText.
    ParconCursor cursor(outer.CurrentList());
    copy->ReadText(cursor, &colours);
    ParconFreeNodeList(list);

    ASSERT_NE(copy->tile, nullptr);
    EXPECT_EQ(copy->tile->model, rect->tile->model);
    EXPECT_EQ(copy->tile->rotation, 1);
    EXPECT_EQ(copy->tile->atlas, atlas);
    EXPECT_EQ(copy->tile->atlasSlot, 2);
    EXPECT_EQ(atlas->refs, 2) << "one reference per tile, none left over from the reading";
    EXPECT_EQ(copy->tile->partTextures[1], grass);
    EXPECT_EQ(copy->layers[0], sand);
    EXPECT_EQ(copy->quarterZones, 0x300u);
    EXPECT_EQ(TileColours(copy), TileColours(rect));
    EXPECT_EQ(colours.Tell(), rect->SnapshotSize());
    // Vertices 4 to 8 lie between the corners. Under a tile they are interpolated, while a corner
    // keeps its own height.
    for (int k = 4; k < 9; ++k) EXPECT_TRUE(copy->vertices[k]->IsInterpolated()) << k;
    EXPECT_FALSE(copy->vertices[0]->IsInterpolated());
    // The part shows its saved texture, projected over the new cell.
    EXPECT_EQ(copy->tile->bent->GetAt(1)->material.texture, grass->texture);

    // Without a colour file the tile is lit like the terrain.
    location.lightingShadows = 1;
    at = 0;
    list = ParconParseString(false, line.c_str(), &at, token);
    ParconCursor again(list);
    ASSERT_TRUE(again.NextList());
    ParconCursor plain(again.CurrentList());
    // Null in place of the stream makes ReadText light the tile from its bent positions and
    // normals. It also leaves lightingShadows at 0, though it was 1 before the call.
    copy->ReadText(plain, nullptr);
    ParconFreeNodeList(list);
    EXPECT_EQ(location.lightingShadows, 0);
    const SubMesh* ground = copy->tile->bent->First();
    EXPECT_EQ(ground->vertices[0].colour,
              TerrainRect::TileVertexColour({ground->vertices[0].x, ground->vertices[0].y, ground->vertices[0].z},
                                            {ground->vertices[0].nx, ground->vertices[0].ny, ground->vertices[0].nz},
                                            &location));
}

TEST_F(RectTileTest, RefitKeepsAFittingTileAndSwapsOrDropsTheOthers) {
    TerrainRect* rect = Middle();
    // Corners 0 and 1 are low, 2 and 3 high. That is the pattern 0-0-1-1 in the model's name, so
    // the tile fits at rotation 0.
    const int8_t levels[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        rect->Corner(k)->level = levels[k];
        rect->Corner(k)->escarpmentKind = 1;
    }
    rect->lowLevel = 0;
    rect->highLevel = 1;
    rect->SetTile(Model("tile_0-0-1-1_1.mdl"), 0, true);
    // The pointer is kept to tell a tile left in place from a new one of the same model; the atlas
    // slot and part texture below must survive with it.
    TileInstance* placed = rect->tile;
    TileAtlas* atlas = Atlas();
    placed->SetAtlasSlot(atlas, 1);
    models.ReleaseAtlas(atlas);
    TileTexture* part = placed->partTextures[1];
    ASSERT_NE(part, nullptr);

    // Marking just queues the rect, and RefreshDirtyPatches does the work. In this test 4 goes
    // with corner levels to be matched again, 8 with changed heights.
    location.MarkPatchDirty(rect, 4);
    location.RefreshDirtyPatches();
    EXPECT_EQ(rect->tile, placed) << "the corner pattern still matches";
    EXPECT_EQ(rect->tile->atlas, atlas);
    EXPECT_EQ(rect->tile->partTextures[1], part);
    EXPECT_TRUE(rect->vertices[8]->IsInterpolated());

    // Lower corners: re-bent in place, its bounds follow.
    for (TerrainVertex* v : rect->vertices) v->baseHeight -= 10.0f;
    // The base heights went from 20 to 10 while position.y was left alone, so the new lower bound
    // has to come from the refresh.
    location.MarkPatchDirty(rect, 8);
    location.RefreshDirtyPatches();
    EXPECT_EQ(rect->tile, placed);
    EXPECT_NEAR(rect->tile->boundsMin.y, 10.0f, 1e-3f);

    // Flat corners of the same kind: the flat model takes over.
    for (int k = 0; k < 4; ++k) rect->Corner(k)->level = 0;
    location.MarkPatchDirty(rect, 4 | 8);
    location.RefreshDirtyPatches();
    ASSERT_NE(rect->tile, nullptr);
    EXPECT_EQ(rect->tile->model, Model("tile_0-0-0-0_0.mdl"));
    EXPECT_EQ(rect->pendingRebuild, 0);

    // A pattern no model has: the tile goes and the inner vertices follow their own heights again.
    rect->Corner(1)->level = 1;
    // The levels now read 0-1-0-0, a single raised corner.
    location.MarkPatchDirty(rect, 4);
    location.RefreshDirtyPatches();
    EXPECT_EQ(rect->tile, nullptr);
    EXPECT_FALSE(rect->vertices[8]->IsInterpolated());
}

TEST_F(RectTileTest, SnapshotBlocksCarryTheTileColours) {
    TerrainRect* tiled = Middle();
    TerrainRect* bare = location.RectAt(0, 0);
    tiled->SetTile(Model("tile_0-0-0-0_0.mdl"), 0, false);
    EXPECT_EQ(bare->SnapshotSize(), 2);
    const int32_t size = tiled->SnapshotSize();
    // A bare rect takes 2 bytes; the tile adds a 4 byte colour for each of its 8 vertices, 34
    // bytes in all.
    EXPECT_EQ(size, 2 + 4 * 8);
    for (SubMesh* piece = tiled->tile->bent->First(); piece; piece = piece->next)
        for (int32_t i = 0; i < piece->vertexCount; ++i) piece->vertices[i].colour = 0xFF112233u + static_cast<uint32_t>(i);
    const std::vector<uint32_t> saved = TileColours(tiled);

    // The filler 0xAB tells written bytes from untouched ones, so the two zeros of the bare rect
    // must really have been written.
    std::vector<uint8_t> buffer(static_cast<size_t>(2 + size), 0xAB);
    int32_t position = 0;
    bare->WriteSnapshot(buffer.data(), &position);
    tiled->WriteSnapshot(buffer.data(), &position);
    EXPECT_EQ(position, 2 + size);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);

    for (SubMesh* piece = tiled->tile->bent->First(); piece; piece = piece->next)
        for (int32_t i = 0; i < piece->vertexCount; ++i) piece->vertices[i].colour = 0;
    position = 0;
    // Blocks are found by the running position alone, so the rects must come in the order of
    // writing: bytes 0 to 2, then 2 to 36. ApplyTileColours later gets just the buffer and relies
    // on the place found here.
    bare->LocateSnapshot(buffer.data(), &position, 2 + size);
    tiled->LocateSnapshot(buffer.data(), &position, 2 + size);
    EXPECT_EQ(position, 2 + size);
    int calls = 0;
    // The callback comes once for the whole tile, not once per vertex.
    tiled->ApplyTileColours(buffer.data(), [](int32_t, int32_t, void* user) { ++*static_cast<int*>(user); }, &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TileColours(tiled), saved);
}

}  // namespace
