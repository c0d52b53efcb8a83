// The location's terrain queries on small grids shaped in code: cells and rects under a point, the
// interpolated and the ray-cast heights, water bodies, ground kinds and the vertex lookups.

#include <gtest/gtest.h>

#include <cmath>

#include "level/level_object_manager.h"
#include "models/test_level_object.h"
#include "support/terrain_shape.h"
#include "world/location/location.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// 4 x 2 cells from (-100, -50) to (100, 50); vertex (i, j) at height i^2 + 10 j, so no two
// neighbouring spans share a slope and any wrong pick of vertices shows.
float SquareSlope(float x, float z) {
    const float i = (x + 100.0f) / 25.0f, j = (z + 50.0f) / 25.0f;
    return i * i + 10.0f * j;
}

class TerrainQueryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ShapeTerrain(location, 4, 2, SquareSlope)); }
    Location location;
};

TEST_F(TerrainQueryTest, CellsUnderAPoint) {
    const struct {
        float x, z;
        int32_t cell, column, row;
    } kCases[] = {
        {-100.0f, -50.0f, 0, 0, 0},
        {99.9f, 49.9f, 7, 3, 1},
        {100.0f, 0.0f, -1, 4, 1},
        {-120.0f, 0.0f, 4, 0, 1},  // truncated toward zero: a part cell before the low edge counts as the first
        {-160.0f, 0.0f, -1, -1, 1},
        {0.0f, -120.0f, -1, 2, -1},
        {NAN, 0.0f, -1, -10000000, 1},
        {1e30f, 0.0f, -1, 10000000, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        int32_t column = 99, row = 99;
        EXPECT_EQ(location.CellAt(c.x, c.z, column, row), c.cell);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(location.TerrainRectAt(c.x, c.z), c.cell < 0 ? nullptr : location.rects[c.cell]);
    }
}

TEST_F(TerrainQueryTest, InterpolatedHeights) {
    const struct {
        float x, z, height;
    } kCases[] = {
        {-25.0f, 0.0f, 29.0f},     // on vertex (3, 2)
        {-12.5f, 0.0f, 32.5f},     // halfway to (4, 2)
        {-12.5f, 12.5f, 37.5f},    // the middle of four vertices
        {-1000.0f, -1000.0f, 0.0f},  // far outside: the nearest corner
        {1000.0f, 1000.0f, 104.0f},
        {1000.0f, -1000.0f, 64.0f},
        {1000.0f, 12.5f, 89.0f},   // beside the grid: along its border
    };
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(location.TerrainHeightAt(c.x, c.z), c.height) << c.x << ", " << c.z;
    EXPECT_EQ(Location().TerrainHeightAt(3.0f, 4.0f), 0.0f) << "no grid: flat ground";
}

TEST_F(TerrainQueryTest, GroundHeightsByRayAndBesideTheGrid) {
    const struct {
        float x, z, height;
    } kCases[] = {
        {-20.0f, 10.0f, 34.4f},  // the ray meets triangle 1 4 5 of rect (1, 1)
        {-200.0f, 200.0f, 40.0f},  // left, beyond the far row: the far-left corner of the last row
        {-200.0f, -200.0f, 0.0f},  // left, before the first row: the near-left corner
        {-200.0f, 25.0f, 30.0f},   // left: between the corners of its row
        {300.0f, 200.0f, 104.0f},
        {300.0f, -200.0f, 64.0f},
        {300.0f, 25.0f, 94.0f},
        {0.0f, 200.0f, 0.0f},  // within the x range, beyond the far edge
        {0.0f, -200.0f, 0.0f},
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(location.GroundHeightAt(c.x, c.z), c.height, 0.02f) << c.x << ", " << c.z;  // a 200000-unit ray
}

TEST_F(TerrainQueryTest, VertexLookupsRoundHalfAwayFromZero) {
    const struct {
        float x, z;
        bool inside;
        int32_t column, row;
        float snappedX, snappedZ;
    } kCases[] = {
        {-37.5f, 0.0f, true, 3, 2, -25.0f, 0.0f},
        {-112.5f, -50.0f, false, -1, 0, -125.0f, -50.0f},
        {-112.4f, 12.4f, true, 0, 2, -100.0f, 0.0f},
        {100.0f, 50.0f, true, 8, 4, 100.0f, 50.0f},
        {100.0f, 62.5f, false, 8, 5, 100.0f, 75.0f},  // one row past the last is outside too
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        int32_t column = 99, row = 99;
        EXPECT_EQ(location.VertexIndexAt(c.x, c.z, column, row), c.inside);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        float x = c.x, z = c.z;
        location.SnapToVertexGrid(x, z);
        EXPECT_FLOAT_EQ(x, c.snappedX);
        EXPECT_FLOAT_EQ(z, c.snappedZ);
    }
    EXPECT_EQ(location.VertexNear(-37.5f, 0.0f), location.VertexAt(3, 2));
    EXPECT_EQ(location.VertexNear(1000.0f, -1000.0f), location.VertexAt(8, 0)) << "clamped into the grid";
    EXPECT_EQ(Location().VertexNear(0.0f, 0.0f), nullptr);
}

// 4 x 4 cells from (-100, -100) with water at 0: a basin over the four low-x columns of vertices, a
// ridge along x = 0, a second basin beyond it, and a plateau over the last row of cells.
float Basins(float x, float z) {
    if (z >= 50.0f) return 30.0f;
    if (x == 0.0f) return 20.0f;
    return -20.0f;
}

class WaterBodyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ShapeTerrain(location, 4, 4, Basins)); }
    TestLevelObject* AddWater(float x, float z) {
        auto* water = new TestLevelObject;
        water->kindMask |= 4 | 128;
        water->position = {x, 5.0f, z};
        location.levelObjects->Register(water);
        return water;
    }
    TerrainRect* Rect(int column, int row) { return location.rects[static_cast<size_t>(row * 4 + column)]; }
    Location location;
};

TEST_F(WaterBodyTest, TheFirstObjectOfABasinFloodsItUpToTheRidge) {
    TestLevelObject* first = AddWater(-75.0f, -75.0f);
    AddWater(-25.0f, -25.0f);             // the same basin, later: owns nothing
    TestLevelObject* high = AddWater(75.0f, 75.0f);  // on the plateau
    TerrainRect* stale = Rect(3, 0);
    stale->waterSource = high;
    stale->boundsDirty = 0;
    location.terrainRoot.boundsDirty = 0;
    Rect(1, 1)->pieceFlags = 0x5;

    location.AssignWaterBodies();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(Rect(column, row)->waterSource, column < 2 && row < 3 ? first : nullptr) << column << ", " << row;
    EXPECT_EQ(stale->boundsDirty, 1) << "a rect that left the water has its box lowered";
    EXPECT_EQ(location.terrainRoot.boundsDirty, 1);
    EXPECT_EQ(Rect(0, 2)->boundsDirty, 1);
    EXPECT_EQ(Rect(1, 1)->pieceFlags, 0x5) << "the quarter flags survive the fill";
    EXPECT_EQ(Rect(2, 1)->pieceFlags, 0);
}

TEST_F(WaterBodyTest, GroundKinds) {
    TileTextureType grass;
    grass.groundMaterial = 5;
    TileTexture texture;
    texture.type = &grass;
    Rect(0, 0)->layers[0] = &texture;
    Rect(3, 3)->layers[0] = &texture;
    AddWater(-75.0f, -75.0f);
    location.AssignWaterBodies();
    const struct {
        float x, y, z;
        int32_t kind;
    } kCases[] = {
        {-75.0f, 2.9f, -75.0f, 7},  // in water, below the level + 3
        {-75.0f, 3.0f, -75.0f, 5},  // above it: the base texture's ground
        {75.0f, 40.0f, 75.0f, 5},
        {75.0f, 40.0f, -75.0f, 0},  // dry without a base layer
        {-500.0f, 0.0f, 0.0f, 0},   // outside
    };
    for (const auto& c : kCases) EXPECT_EQ(location.GroundKindAt(c.x, c.y, c.z), c.kind) << c.x << ", " << c.y << ", " << c.z;
}

}  // namespace
