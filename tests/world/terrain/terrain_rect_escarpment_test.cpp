// Escarpment sides and chains of tiled rects, the texture type a tile forces on its corners, and the
// pending changes a rect applies without a fitting model.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/tile_instance.h"

namespace {

// Walks escarpments from rect to rect, lets a tile stamp its texture type on its corners, and
// refreshes a rect whose corners no model fits. Each test builds its grid first, then places tiles
// and sets corner levels by hand. Neighbouring cells share their corner vertices, so a change made
// through one rect is seen by the rects around it. The chain walk rests on the neighbour steps,
// which look at the corner levels and at whether the neighbour has a tile.
class EscarpmentTest : public testing::Test {
protected:
    // A failed assertion returns from this helper only, so the test body would go on without a
    // grid.
    void Grid(int columns, int rows) { ASSERT_TRUE(location.CreateTerrainGrid(columns, rows, "ledge.trn")); }
    TerrainRect* Rect(int column, int row) { return location.RectAt(column, row); }
    // A stand-in tile: the chain only asks whether a rect carries one.
    void Tile(TerrainRect* rect) {
        if (!rect->tile) rect->tile = new TileInstance;
    }
    // Sets the rect's own low and high level along with its corners. Neighbours share the corners
    // but keep their old lowLevel and highLevel until they are set as well.
    void Levels(TerrainRect* rect, int8_t l0, int8_t l1, int8_t l2, int8_t l3) {
        const int8_t levels[4] = {l0, l1, l2, l3};
        for (int k = 0; k < 4; ++k) rect->Corner(k)->level = levels[k];
        rect->lowLevel = std::min({l0, l1, l2, l3});
        rect->highLevel = std::max({l0, l1, l2, l3});
    }

    Location location;
};

// The step leaves by the other side of the high corner it came in by. In the saddle, high x is
// entered at corner 2, which also touches high z, so high z is next. On the ledge that other side
// is level, so the walk crosses to low x instead.
TEST_F(EscarpmentTest, NextNeighbourFollowsTheHighCornerItCameFrom) {
    Grid(3, 3);
    for (TerrainRect* rect : location.rects) Tile(rect);
    TerrainRect* centre = Rect(1, 1);
    TerrainRect* lowX = Rect(0, 1);
    TerrainRect* lowZ = Rect(1, 0);
    TerrainRect* highX = Rect(2, 1);
    TerrainRect* highZ = Rect(1, 2);
    const struct {
        const char* name;
        int8_t levels[4];
        TerrainRect* first;
        TerrainRect* previous;
        TerrainRect* next;
    } kCases[] = {
        // High along the high-z side: the ledge runs along x.
        {"ledge, no previous", {0, 0, 1, 1}, highX, nullptr, lowX},
        {"ledge from high x", {0, 0, 1, 1}, highX, highX, lowX},
        {"ledge from low x", {0, 0, 1, 1}, highX, lowX, highX},
        // High at corners 0 and 2: every side is an escarpment side.
        {"saddle, no previous", {1, 0, 1, 0}, lowX, nullptr, lowX},
        {"saddle from high x", {1, 0, 1, 0}, lowX, highX, highZ},
        {"saddle from low z", {1, 0, 1, 0}, lowX, lowZ, lowX},
        {"saddle from high z", {1, 0, 1, 0}, lowX, highZ, highX},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Levels(centre, c.levels[0], c.levels[1], c.levels[2], c.levels[3]);
        EXPECT_EQ(centre->FirstEscarpmentNeighbour(), c.first);
        EXPECT_EQ(centre->NextEscarpmentNeighbour(c.previous), c.next);
    }
    // The checks from here on still use the saddle levels {1, 0, 1, 0} left by the last case.
    EXPECT_EQ(centre->HighCornerToward(Rect(0, 0)), nullptr) << "not a neighbour";
    EXPECT_EQ(centre->HighCornerToward(highZ), centre->Corner(2)) << "the later corner first";
    TerrainCornerVertex* high = nullptr;
    EXPECT_TRUE(centre->SideIsEscarpment(0, &high));
    EXPECT_EQ(high, centre->Corner(0));
    // Side 1 now joins two low corners and side 3 two high ones. Without a level difference
    // neither is an escarpment, and the corner output may be null.
    Levels(centre, 0, 0, 1, 1);
    EXPECT_FALSE(centre->SideIsEscarpment(1, nullptr));
    EXPECT_FALSE(centre->SideIsEscarpment(3, nullptr));
    // Low x still has its tile, yet the search gives null rather than turning to the other end of
    // the ledge.
    delete highX->tile;
    highX->tile = nullptr;
    EXPECT_EQ(centre->FirstEscarpmentNeighbour(), nullptr) << "the neighbour needs a tile";
}

TEST_F(EscarpmentTest, ChainRunsAlongTheLedgeUpToItsLength) {
    Grid(5, 3);
    // Corner row 2 one level up: the cells of row 1 form a ledge along x.
    for (int u = 0; u <= 5; ++u) static_cast<TerrainCornerVertex*>(location.VertexAt(2 * u, 4))->level = 1;
    for (int u = 0; u < 5; ++u) {
        Tile(Rect(u, 1));
        Levels(Rect(u, 1), 0, 0, 1, 1);
    }
    TerrainRect* start = Rect(2, 1);
    TerrainRect* first = start->FirstEscarpmentNeighbour();
    ASSERT_EQ(first, Rect(3, 1));
    const struct {
        int n;
        bool includeSelf;
        std::vector<TerrainRect*> chain;
    } kCases[] = {
        {5, true, {Rect(2, 1), Rect(1, 1), Rect(0, 1)}},
        {2, true, {Rect(2, 1), Rect(1, 1)}},
        {5, false, {Rect(1, 1), Rect(0, 1)}},
        {0, true, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.n << (c.includeSelf ? " with self" : ""));
        std::vector<TerrainRect*> out(8, nullptr);
        // The neighbour passed in counts as the one the walk came from, so the chain runs the
        // other way: from column 2 with column 3 given, it collects columns 1 and 0 and stops at
        // the grid's edge. The start rect uses up one of the n places when it is included.
        const int count = start->CollectEscarpmentChain(out.data(), first, c.n, c.includeSelf);
        out.resize(static_cast<size_t>(count));
        EXPECT_EQ(out, c.chain);
    }
    TerrainRect* written = nullptr;
    EXPECT_EQ(Rect(2, 0)->CollectEscarpmentChain(&written, nullptr, 4, true), 0) << "no tile, no chain";
    EXPECT_EQ(written, nullptr);
    start->vertices[6]->position.y = 140.0f;
    EXPECT_FLOAT_EQ(start->EdgeTopHeight(3), 140.0f);
    EXPECT_FLOAT_EQ(start->EdgeTopHeight(1), 0.0f);
}

TEST_F(EscarpmentTest, TileOnACellForcesItsTextureTypeOnTheSharedCorners) {
    Grid(3, 3);
    TileModelType type;
    type.forceTxr = 6;
    TileModel model;
    model.type = &type;
    TerrainRect* tiled = Rect(1, 1);
    Tile(tiled);
    tiled->tile->model = &model;
    // The four corners of the middle cell touch all nine cells of the grid, which is why every
    // rect gets marked.
    for (int k = 0; k < 4; ++k) location.UpdateVertexTileTexture(tiled->Corner(k));
    for (TerrainRect* rect : location.rects) {
        SCOPED_TRACE(testing::Message() << rect->column << ", " << rect->row);
        EXPECT_EQ(rect->pendingTileRefresh, 1) << "every cell shares a corner with the middle one";
    }
    EXPECT_EQ(tiled->Corner(2)->imposedType, 6);
    EXPECT_EQ(static_cast<TerrainCornerVertex*>(location.VertexAt(0, 0))->imposedType, 0);
    EXPECT_EQ(location.dirtyPatchTileRect.maxX, 2);

    for (TerrainRect* rect : location.rects) rect->pendingTileRefresh = 0;
    location.UpdateVertexTileTexture(tiled->Corner(0));
    EXPECT_EQ(Rect(0, 0)->pendingTileRefresh, 0) << "unchanged corners mark nothing";
    // The model is a local while the location belongs to the fixture and outlives it, so the
    // pointer is cleared before the model goes.
    tiled->tile->model = nullptr;
}

TEST_F(EscarpmentTest, RefitWithoutAModelDropsTheTileAndFollowsNeighboursTiles) {
    Grid(3, 1);
    TerrainRect* rect = Rect(1, 0);
    Tile(rect);
    Tile(Rect(0, 0));
    Levels(rect, 0, 0, 2, 1);
    rect->lowLevel = rect->highLevel = 5;  // stale
    location.MarkPatchDirty(rect, 4 | 16);
    location.terrainRoot.RefreshHeights(true);
    ASSERT_TRUE(location.RefreshDirtyPatches());
    // The levels are taken afresh from the corners 0, 0, 2, 1, replacing the 5 set above.
    EXPECT_EQ(rect->lowLevel, 0);
    EXPECT_EQ(rect->highLevel, 2);
    EXPECT_EQ(rect->tile, nullptr) << "no model fits these corners";
    EXPECT_EQ(rect->pendingRebuild, 0);
    EXPECT_EQ(location.terrainRoot.boundsDirty, 1);
    // Vertex 8 is the middle, 7 the middle of the low-x side and 5 that of the high-x side. The
    // rect has lost its own tile and the high-x neighbour has none, so only vertex 7 stays
    // interpolated.
    EXPECT_FALSE(rect->vertices[8]->IsInterpolated());
    EXPECT_TRUE(rect->vertices[7]->IsInterpolated()) << "the low-x neighbour has a tile";
    EXPECT_FALSE(rect->vertices[5]->IsInterpolated());
}

}  // namespace
