// The terrain grid a location builds: vertices and their kinds, rects, the quadtree over them, and
// the registries sized for it.

#include <gtest/gtest.h>

#include <functional>

#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "support/log_capture.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"

namespace {

// Depth of the rect below the root, or -1 when the chain does not end at the root.
int DepthBelowRoot(const Location& location, const TerrainNode* node) {
    int depth = 0;
    // Each step towards the root adds one, the step onto the root included, so the return takes
    // one off: a rect hanging straight from the root gives 0. A chain that runs out leaves node
    // null and gives -1, and so does passing the root itself.
    for (; node && node != &location.terrainRoot; node = node->parent) ++depth;
    return node ? depth - 1 : -1;
}

TEST(LocationGrid, SizesPositionsAndTree) {
    const struct {
        int cellsX, cellsZ;
        int depth;
        // With 3 x 1 cells one level of branches sits under the root. The first covers columns 0
        // and 1, the second column 2, and there is no second row, so two of the four slots are
        // filled.
        int topNodes;  // children of the root
        // A cell is 50 units wide and the grid is centred on the origin, so 3 cells give 3 * 50 /
        // 2 = 75.
        float halfX, halfZ;  // the grid spans -half .. half
        int dynamicCellsX, dynamicCellsZ;
    } kCases[] = {
        {1, 1, 0, 1, 25.0f, 25.0f, 1, 1},
        {2, 2, 0, 4, 50.0f, 50.0f, 1, 1},
        {3, 1, 1, 2, 75.0f, 25.0f, 1, 1},
        {64, 40, 5, 4, 1600.0f, 1000.0f, 13, 8},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cellsX << " x " << c.cellsZ);
        Location location;
        ASSERT_TRUE(location.CreateTerrainGrid(c.cellsX, c.cellsZ, "test.trn"));
        EXPECT_EQ(location.verticesX, 2 * c.cellsX + 1);
        EXPECT_EQ(location.verticesZ, 2 * c.cellsZ + 1);
        // Corners, side midpoints and cell centres share one lattice with 25-unit steps, hence 2n
        // + 1 vertices along n cells. Only every second one on both axes is a corner, which leaves
        // n + 1.
        EXPECT_EQ(location.vertexBlocks.size(), size_t((2 * c.cellsX + 1) * (2 * c.cellsZ + 1)));
        EXPECT_EQ(location.cornerVertices.size(), size_t((c.cellsX + 1) * (c.cellsZ + 1)));
        EXPECT_EQ(location.rects.size(), size_t(c.cellsX * c.cellsZ));
        EXPECT_EQ(location.quadtreeDepth, c.depth);
        int top = 0;
        for (const TerrainNode* child : location.terrainRoot.children) top += child != nullptr;
        EXPECT_EQ(top, c.topNodes);

        // The vertices are stored from the low x, low z end to the high x, high z end, so the
        // first and last give the extent of the grid.
        const Vec3& first = location.vertexBlocks.front()->position;
        const Vec3& last = location.vertexBlocks.back()->position;
        EXPECT_FLOAT_EQ(first.x, -c.halfX);
        EXPECT_FLOAT_EQ(first.z, -c.halfZ);
        EXPECT_FLOAT_EQ(last.x, c.halfX);
        EXPECT_FLOAT_EQ(last.z, c.halfZ);
        EXPECT_EQ(location.terrainRoot.built, 1);
        EXPECT_FLOAT_EQ(location.terrainRoot.boxMin.x, -c.halfX);
        EXPECT_FLOAT_EQ(location.terrainRoot.boxMax.z, c.halfZ);

        // Every rect hangs at the tree's depth, in the slot its column and row give.
        for (const TerrainRect* rect : location.rects) {
            ASSERT_EQ(DepthBelowRoot(location, rect), c.depth) << rect->column << "," << rect->row;
            const auto* parent = static_cast<const TerrainBranch*>(rect->parent);
            // Below the root only the parity of row and column picks the slot: column 5, row 2
            // lands in slot 2 * 0 + 1 = 1.
            const int slot = parent == &location.terrainRoot ? 2 * rect->row + rect->column
                                                              : 2 * (rect->row % 2) + rect->column % 2;
            EXPECT_EQ(parent->children[slot], rect);
        }
        EXPECT_EQ(location.dynamicObjects->cellsX, c.dynamicCellsX);
        EXPECT_EQ(location.dynamicObjects->cellsZ, c.dynamicCellsZ);
        // The navigation map has two cells per terrain cell on each axis, one for each quarter of
        // a rect.
        EXPECT_EQ(location.navigationMap->cellsX, 2 * c.cellsX);
        EXPECT_EQ(location.navigationMap->cellsZ, 2 * c.cellsZ);
    }
}

TEST(LocationGrid, VertexKindsLevelsAndLinks) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 1, "test.trn"));
    // Corner (u, v) is the vertex at column 2u, row 2v.
    auto corner = [&](int u, int v) { return location.cornerVertices[size_t(location.cornersX * v + u)]; };
    const struct {
        int i, j;
        uint8_t flags;
        // The level comes from corner (i / 2, j / 2) in whole numbers, the low x, low z corner of
        // the cell: vertex (3, 1) takes corner (1, 0).
        int levelU, levelV;  // the corner whose level applies
    } kCases[] = {
        {0, 0, 1, 0, 0}, {4, 2, 1, 2, 1}, {1, 1, 2, 0, 0}, {3, 1, 2, 1, 0},
        {2, 1, 4 | 8, 1, 0}, {0, 1, 4 | 8, 0, 0}, {1, 2, 4 | 16, 0, 1}, {3, 0, 4 | 16, 1, 0},
    };
    for (const auto& c : kCases) {
        const TerrainVertex* v = location.VertexAt(c.i, c.j);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->flags, c.flags) << c.i << "," << c.j;
        // Addresses are compared, not values: a vertex refers to its corner's level, so a change
        // to that level reaches it.
        EXPECT_EQ(v->levelRef, &corner(c.levelU, c.levelV)->level) << c.i << "," << c.j;
        EXPECT_EQ(v->column, c.i);
        EXPECT_EQ(v->row, c.j);
    }
    // Two cells give vertex columns 0 to 4, so column 5 is the first one outside.
    EXPECT_EQ(location.VertexAt(5, 0), nullptr);
    EXPECT_EQ(location.VertexAt(0, -1), nullptr);

    const TerrainCornerVertex* middle = corner(1, 0);
    EXPECT_EQ(middle->cornerIndex, 1);
    EXPECT_EQ(middle->lowX, corner(0, 0));
    EXPECT_EQ(middle->highX, corner(2, 0));
    EXPECT_EQ(middle->lowZ, nullptr);
    EXPECT_EQ(middle->highZ, corner(1, 1));

    // Rect 1: corners round the cell, then the sides, then the centre; neighbours low x only.
    const TerrainRect* rect = location.rects[1];
    // A rect in column c starts at vertex column 2c, here 2.
    const int kExpected[9][2] = {{2, 0}, {4, 0}, {4, 2}, {2, 2}, {3, 0}, {4, 1}, {3, 2}, {2, 1}, {3, 1}};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(rect->vertices[k], location.VertexAt(kExpected[k][0], kExpected[k][1])) << k;
    EXPECT_EQ(rect->neighbours[0], location.rects[0]);
    EXPECT_EQ(rect->neighbours[1], nullptr);
    EXPECT_EQ(rect->neighbours[2], nullptr);
    // Slot 0 is the low x side and slot 2 the high x side, so the link between two rects runs both
    // ways.
    EXPECT_EQ(location.rects[0]->neighbours[2], rect);
    EXPECT_EQ(rect->index, 1);
    // Positions in row order copied for drawing: index 4 is the centre.
    EXPECT_FLOAT_EQ(rect->positions[4].x, 25.0f);
    // Index 8 is the last in row order, the high x, high z corner, while in vertices index 8 is
    // the centre.
    EXPECT_FLOAT_EQ(rect->positions[8].z, 25.0f);
}

TEST(LocationGrid, RefusesSizesOutOfRangeAndKeepsTheGrid) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "keep.trn"));
    // The last two sizes have no side above the 2047 accepted further down, so it is their total
    // that is refused: 257 * 256 = 65792 cells.
    const struct {
        int cellsX, cellsZ;
    } kBad[] = {{-1, 1}, {1, -5}, {2048, 1}, {1, 100000}, {2047, 2047}, {257, 256}};
    for (const auto& c : kBad) {
        LogCapture log;
        EXPECT_FALSE(location.CreateTerrainGrid(c.cellsX, c.cellsZ, "levels\\bad.trn"));
        EXPECT_NE(LogCapture::Text().find("levels\\bad.trn"), std::string::npos) << LogCapture::Text();
        // A refusal must come before the old grid is torn down.
        EXPECT_EQ(location.cellsX, 2);
        EXPECT_EQ(location.rects.size(), 4u);
    }
    // The largest size is taken, and 0 x 0 is the empty location.
    ASSERT_TRUE(location.CreateTerrainGrid(2047, 1, "wide.trn"));
    EXPECT_EQ(location.verticesX, 4095);
    ASSERT_TRUE(location.CreateTerrainGrid(0, 0, "empty.trn"));
    EXPECT_TRUE(location.rects.empty());
    // The 2n + 1 rule still holds for n = 0 and leaves a single vertex.
    EXPECT_EQ(location.vertexBlocks.size(), 1u);
    for (const TerrainNode* child : location.terrainRoot.children) EXPECT_EQ(child, nullptr);
}

TEST(LocationGrid, RectQuartersAndZones) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(1, 1, "test.trn"));
    TerrainRect* rect = location.rects[0];
    rect->SetQuarterZone(0, 5);
    rect->SetQuarterZone(3, 32);
    rect->SetQuarterZone(4, 9);  // ignored
    const struct {
        float x, z;
        int quarter;
        uint8_t zone;
    } kCases[] = {{-10, -10, 0, 5}, {0, -10, 1, 0}, {-10, 0, 2, 0}, {0, 0, 3, 32}, {20, 20, 3, 32}};
    // The quarter is 2 for z at or above the centre plus 1 for x at or above it. A point on the
    // dividing line belongs to the higher side, so (0, -10) is quarter 1.
    for (const auto& c : kCases) {
        EXPECT_EQ(rect->QuarterAt(c.x, c.z), c.quarter) << c.x << "," << c.z;
        EXPECT_EQ(rect->ZoneAt(c.x, c.z), c.zone) << c.x << "," << c.z;
    }
    EXPECT_EQ(rect->QuarterZone(-1), 0);
    // Each quarter takes one byte, quarter 0 the lowest: 32 is 0x20 in the top byte and 5 stays at
    // the bottom.
    EXPECT_EQ(rect->quarterZones, 0x20000005u);
}

TEST(LocationGrid, BoundsFollowHeightsAndWater) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 1, "test.trn"));
    TerrainRect* rect = location.rects[0];
    rect->vertices[8]->position.y = 30.0f;
    rect->vertices[1]->position.y = -10.0f;
    // Heights are written straight into the vertices, so the rect has to be marked by hand. The
    // mark climbs to the root but does not spread sideways, even though vertices[1] lies on the
    // edge shared with rects[1].
    rect->MarkBoundsDirty();
    EXPECT_EQ(location.terrainRoot.boundsDirty, 1);
    EXPECT_EQ(location.rects[1]->boundsDirty, 0);
    // Refreshing from the root reaches the marked rect, recomputes its box and copied positions,
    // and widens the root's box to match.
    location.terrainRoot.RefreshHeights(false);
    EXPECT_FLOAT_EQ(rect->boxMax.y, 30.0f);
    EXPECT_FLOAT_EQ(rect->boxMin.y, -10.0f);
    EXPECT_FLOAT_EQ(rect->positions[4].y, 30.0f);
    EXPECT_FLOAT_EQ(location.terrainRoot.boxMax.y, 30.0f);
    EXPECT_FLOAT_EQ(location.terrainRoot.boxMin.x, -50.0f);  // x and z stay
    EXPECT_GT(rect->radius, 0.0f);

    // A rect in water has its top raised to the water level; the ground top stays.
    StubObject<LevelObject> water;
    rect->waterSource = &water;
    location.waterLevel = 80.0f;
    rect->RefreshHeights(true);
    EXPECT_FLOAT_EQ(rect->boxMax.y, 80.0f);
    EXPECT_FLOAT_EQ(rect->terrainTop, 30.0f);
    // The stub is declared after the location and so is destroyed first; clearing the pointer
    // keeps the rect from holding a dead object.
    rect->waterSource = nullptr;

    // The footprint is the box cast along the sun onto the ground: straight down it is the box.
    location.sunDirection = {0.0f, -1.0f, 0.0f};
    rect->UpdateBounds();
    // Index 0 is x and index 1 is z. Rect 0 spans x from -50 to 0 and z from -25 to 25, and a
    // vertical sun shifts nothing.
    EXPECT_FLOAT_EQ(rect->footprintMin[0], -50.0f);
    EXPECT_FLOAT_EQ(rect->footprintMax[1], 25.0f);
}

}  // namespace
