// The terrain brushes on small grids: brush weights, raising, flattening, the slope limiter, escarpment
// corners and strokes, texture painting, grid sheets and tile groups, and what they mark for the
// per-frame refresh.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "world/mdl2_fixture.h"
#include "world/terrain_library_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/tile_instance.h"

namespace {

// The shapes are single bits, so kRect | kSmooth asks for a square with falloff, and several
// shapes can be set at once.
constexpr int kRect = 1, kCircle = 2, kLineX = 4, kLineZ = 8, kSmooth = 16;

class TerrainEditTest : public testing::Test {
protected:
    // gtest runs this once before the first test of the suite, not before each test.
    static void SetUpTestSuite() { InitMathTables(); }
    // Each test starts on 4 by 4 cells. A cell spans two vertex steps, so vertices run 0..8 in
    // both directions; tests that need more room call Grid again.
    void SetUp() override { Grid(4); }
    void Grid(int cells) { ASSERT_TRUE(location.CreateTerrainGrid(cells, cells, "edit.trn")); }
    TerrainVertex* At(int x, int z) { return location.VertexAt(x, z); }
    // The cast is unchecked, so x and z must both be even: cell corners lie on every second
    // vertex, and cell (c, r) has its corners at columns 2c and 2c + 2, rows 2r and 2r + 2.
    TerrainCornerVertex* Corner(int x, int z) { return static_cast<TerrainCornerVertex*>(At(x, z)); }
    // Runs the per-frame refresh until nothing is left.
    void Refresh() {
        // Vertices go first, then cells. Because || stops at the first true, the tile pass runs
        // only when the patch pass reports nothing left, and the loop ends once both report
        // nothing in the same round.
        location.RefreshDirtyVertices();
        while (location.RefreshDirtyPatches() || location.RefreshDirtyPatchTiles()) {}
    }
    // Compares with zero exactly, so it finds what an edit moved only on a grid whose heights
    // started at zero; a vertex raised and brought back to 0 is not listed.
    std::set<std::pair<int, int>> Moved() {
        std::set<std::pair<int, int>> moved;
        for (TerrainVertex* v : location.vertexBlocks)
            if (v->baseHeight != 0.0f) moved.insert({v->column, v->row});
        return moved;
    }

    Location location;
};

// The expected result is 0 outside the brush, 1 on the centre and 2 elsewhere inside it. Smooth
// weights follow cos(0.35 pi * distance / size); the rectangle multiplies one such factor per
// axis, while the circle uses the straight distance.
TEST_F(TerrainEditTest, BrushWeightsFollowShapeSizeAndFalloff) {
    // The weight one full brush size away from the centre: 0.35 pi is 63 degrees, whose cosine is
    // 0.454.
    const float rim = std::cos(0.35f * 3.14159265f);  // about 0.454
    const struct {
        int shape, radius, dx, dz, result;
        float weight;
    } kCases[] = {
        {0, 0, 0, 0, 1, 1.0f},  // the centre always counts, whatever the shape
        {kRect, 2, 2, 2, 2, 1.0f},
        {kRect, 2, 3, 0, 0, 0.0f},
        {kRect | kSmooth, 2, 2, 2, 2, rim * rim},  // about 0.206
        {kRect | kSmooth, 2, -1, 0, 2, std::cos(0.175f * 3.14159265f)},
        {kCircle, 2, 2, 0, 2, 1.0f},
        {kCircle, 2, 0, -2, 2, 1.0f},
        {kCircle, 2, 2, 1, 0, 0.0f},  // 2.236 is past 2.2
        {kCircle | kSmooth, 2, 2, 0, 2, rim},
        {kCircle | kSmooth, 2, 1, 1, 2, std::cos(0.35f * 3.14159265f * std::sqrt(2.0f) / 2.0f)},
        {kLineX, 3, -3, 0, 2, 1.0f},
        {kLineX, 3, 0, 1, 0, 0.0f},
        {kLineX | kSmooth, 3, 2, 0, 2, std::cos(0.35f * 3.14159265f * 2.0f / 3.0f)},
        {kLineZ, 3, 0, 3, 2, 1.0f},
        {kLineZ, 3, 1, 0, 0, 0.0f},
        {kRect | kCircle | kLineX | kLineZ | kSmooth, 0, 1, 0, 0, 0.0f},  // size 0: the centre alone
        {kCircle | kLineX, 1, 3, 0, 0, 0.0f},
        {kRect | kCircle | kSmooth, 2, 2, 1, 2, rim * std::cos(0.175f * 3.14159265f)},  // the rect answers first
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " size " << c.radius << " at " << c.dx << "," << c.dz);
        // No expected weight is negative, so a covered vertex whose weight was never written fails
        // the comparison below.
        float weight = -1.0f;
        // The centre sits at (10, 20), with different coordinates per axis, so the cases depend on
        // the offsets and not on absolute positions.
        EXPECT_EQ(BrushWeight(c.shape, c.radius, 10 + c.dx, 20 + c.dz, 10, 20, &weight), c.result);
        // For a vertex outside the brush the weight is left unchecked; only the result counts.
        if (c.result != 0) {
            EXPECT_NEAR(weight, c.weight, 2e-3f);
        }
    }
    // BrushWeightAt takes shape and size from the location. With a line along z of size 1, the
    // vertex one row on is covered and the one a column on is not.
    location.brushShape = kLineZ;
    location.brushSize = 1;
    float weight = 0.0f;
    EXPECT_EQ(location.BrushWeightAt(5, 6, 5, 5, &weight), 2);
    EXPECT_EQ(location.BrushWeightAt(6, 5, 5, 5, &weight), 0);
}

// Uses the flat brush first, so that the smooth pass afterwards starts from a known plateau of 10.
TEST_F(TerrainEditTest, RaiseLowerMovesTheBrushSquareByWeight) {
    location.RaiseLower(10.0f, false);  // no centre: nothing
    EXPECT_TRUE(Moved().empty());
    EXPECT_TRUE(location.dirtyVertexRect.IsEmpty());

    location.brushCentre = At(4, 4);
    // Size 2 reaches two vertices each way from (4, 4): columns and rows 2..6, which makes the 25
    // vertices counted below.
    location.brushSize = 2;
    location.brushShape = kRect;
    location.RaiseLower(10.0f, false);
    const std::set<std::pair<int, int>> moved = Moved();
    EXPECT_EQ(moved.size(), 25u);
    for (int z = 2; z <= 6; ++z)
        for (int x = 2; x <= 6; ++x) EXPECT_FLOAT_EQ(At(x, z)->baseHeight, 10.0f) << x << "," << z;
    EXPECT_FLOAT_EQ(At(4, 4)->position.y, 10.0f);

    location.brushShape = kRect | kSmooth;
    // Lowers by 10 times the weight: the centre loses all 10, a corner of the square 10 * 0.454 *
    // 0.454 = 2.06, and the middle of a side 4.54, since its other axis factor is 1.
    location.RaiseLower(-10.0f, true);
    EXPECT_FLOAT_EQ(At(4, 4)->baseHeight, 0.0f);
    EXPECT_NEAR(At(2, 6)->baseHeight, 10.0f - 2.06f, 0.02f);
    EXPECT_NEAR(At(6, 4)->baseHeight, 10.0f - 4.54f, 0.02f);

    // The square is clamped to the grid; a line changes its row only.
    Grid(4);
    // The new grid is back at height zero, which Moved() relies on. The size is still 2, so the
    // square would span columns -2..2 and rows 6..10; clamped it is 0..2 and 6..8, and the line
    // keeps row 8.
    location.brushCentre = At(0, 8);
    location.brushShape = kLineX;
    location.RaiseLower(5.0f, false);
    EXPECT_EQ(Moved(), (std::set<std::pair<int, int>>{{0, 8}, {1, 8}, {2, 8}}));
}

// A height change must mark the 3 by 3 vertices around it and the cells they touch, since the
// refresh works from these marks. The grid is rebuilt for each pass so that marks of the first do
// not leak into the second.
TEST_F(TerrainEditTest, VertexHeightMarksNeighboursAndCells) {
    for (bool propagate : {false, true}) {
        SCOPED_TRACE(propagate ? "propagate" : "local");
        Grid(4);
        // An inverted region, minimum above maximum, so that the first marked cells set all its
        // bounds; otherwise older bounds could hide what this call added.
        location.changedRegion = {100000, -100000, 100000, -100000};
        // Vertex (3, 2) takes its level from the corner found by rounding both coordinates down to
        // even numbers, here (2, 2). Its height is therefore 12 plus one escarpment step.
        Corner(2, 2)->level = 1;
        location.SetVertexHeight(At(3, 2), 12.0f, propagate);  // on the side of cell (1, 1)
        EXPECT_FLOAT_EQ(At(3, 2)->position.y, 12.0f + escarpmentStep) << "the level of the corner it follows";
        // Propagating adds bit 4 to the vertex marks (2 becomes 6), just as it adds bit 32 to the
        // cell marks (24 becomes 56).
        const uint8_t bits = propagate ? 6 : 2;
        for (int z = 0; z <= 4; ++z)
            for (int x = 1; x <= 5; ++x)
                EXPECT_EQ(At(x, z)->pendingUpdate, (std::abs(x - 3) <= 1 && std::abs(z - 2) <= 1) ? bits : 0)
                    << x << "," << z;
        // Cells x / 2 - 1 .. x / 2 and z / 2 - 1 .. z / 2: columns 0..1, rows 0..1.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(location.RectAt(column, row)->pendingRebuild,
                          column <= 1 && row <= 1 ? (propagate ? 56 : 24) : 0)
                    << column << "," << row;
        // This rectangle counts vertices, 3 - 1 = 2 up to row 2 + 1 = 3, while changedRegion below
        // counts cells.
        EXPECT_EQ(location.dirtyVertexRect.minX, 2);
        EXPECT_EQ(location.dirtyVertexRect.maxZ, 3);
        EXPECT_EQ(location.changedRegion.minX, 0);
        EXPECT_EQ(location.changedRegion.maxX, 1);
        EXPECT_EQ(location.changedRegion.maxZ, 1);
    }
    // At the grid's corner the marks stay inside it.
    location.SetVertexHeight(At(0, 0), 1.0f, false);
    EXPECT_EQ(location.dirtyVertexRect.minX, 0);
    // The last loop pass left 56 on this cell. The local call brings only 24, whose bits are
    // already contained in it, so marks add up and a weaker one does not erase a stronger one.
    EXPECT_EQ(location.RectAt(0, 0)->pendingRebuild, 56);
    // Returns true because there was work, and must leave no vertex marked.
    EXPECT_TRUE(location.RefreshDirtyVertices());
    for (TerrainVertex* v : location.vertexBlocks) ASSERT_EQ(v->pendingUpdate, 0);
}

// The heights cover each case around the target of 20 with a step of 8: far below, far above,
// closer than one step, and already there.
TEST_F(TerrainEditTest, FlattenMovesTowardItsHeightAndLandsOnIt) {
    location.brushCentre = At(4, 4);
    location.brushSize = 1;
    location.brushShape = kRect;
    location.flattenHeight = 20.0f;
    // Set directly and not through SetVertexHeight, so these start values leave no marks behind.
    At(3, 4)->baseHeight = 50.0f;
    At(5, 4)->baseHeight = 19.0f;
    At(4, 3)->baseHeight = 20.0f;
    location.Flatten(-8.0f, false);  // the sign does not matter
    EXPECT_FLOAT_EQ(At(4, 4)->baseHeight, 8.0f);
    EXPECT_FLOAT_EQ(At(3, 4)->baseHeight, 42.0f);
    // Compared exactly: 19 + 8 would overshoot, so the height must become the target itself rather
    // than a sum close to it.
    EXPECT_EQ(At(5, 4)->baseHeight, 20.0f) << "a step larger than the gap lands exactly";
    EXPECT_EQ(At(4, 3)->baseHeight, 20.0f);
    EXPECT_FLOAT_EQ(At(6, 4)->baseHeight, 0.0f) << "outside the brush";
    // The step exceeds each remaining gap, so the nine vertices land on 20 in a single stroke.
    location.Flatten(1000.0f, false);
    for (int z = 3; z <= 5; ++z)
        for (int x = 3; x <= 5; ++x) EXPECT_EQ(At(x, z)->baseHeight, 20.0f);
}

// One raised vertex of 100 must drag its surroundings up until neighbours differ by at most 30
// along an edge, or 30 * sqrt(2) = 42.4 diagonally. Along a row that gives 100, 70, 40, 10, and
// then the ground.
TEST_F(TerrainEditTest, SlopeLimiterPullsNeighboursWithinTheStepInsideItsRadius) {
    const float diagonal = 30.0f * std::sqrt(2.0f);
    // Radius counts vertex spacings of 25 units: 1 reaches 25 and 3 reaches 75. Zero and a
    // negative radius set no bound that the heights checked here would show.
    for (int radius : {0, -50, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        Grid(8);  // vertices 0..16, the centre (8, 8) at the origin
        location.slopeLimitOn = 1;
        location.slopeLimitRadius = static_cast<int16_t>(radius);
        location.brushCentre = At(8, 8);
        location.brushShape = kRect;
        location.RaiseLower(100.0f, false);
        EXPECT_FLOAT_EQ(At(8, 8)->baseHeight, 100.0f);
        EXPECT_FLOAT_EQ(At(9, 8)->baseHeight, 70.0f);
        EXPECT_FLOAT_EQ(At(8, 7)->baseHeight, 70.0f);
        if (radius == 1) {
            // 25 units reach the edge neighbours, not the diagonal ones at 35.
            EXPECT_EQ(At(9, 9)->baseHeight, 0.0f);
            EXPECT_EQ(At(10, 8)->baseHeight, 0.0f);
            // The centre and its four edge neighbours.
            EXPECT_EQ(Moved().size(), 5u);
            continue;
        }
        EXPECT_NEAR(At(7, 9)->baseHeight, 100.0f - diagonal, 1e-3f);
        EXPECT_NEAR(At(10, 8)->baseHeight, 40.0f, 1e-3f);
        EXPECT_NEAR(At(11, 8)->baseHeight, 10.0f, 1e-3f);
        EXPECT_EQ(At(12, 8)->baseHeight, 0.0f) << "10 below its neighbour is within the step";
        // Edge neighbours near the centre keep to the step; the radius bounds the spread.
        for (TerrainVertex* v : location.vertexBlocks) {
            // The centre vertex lies at the world origin, so a vertex's own position is its offset
            // from the centre. The 0.1 keeps vertices at exactly 75 units from failing through
            // rounding.
            const float dx = v->position.x, dz = v->position.z;
            if (radius > 0 && dx * dx + dz * dz > 75.0f * 75.0f + 0.1f) {
                EXPECT_EQ(v->baseHeight, 0.0f);
            }
        }
    }
    // The refresh clears the visited marks, so that the next stroke limits again.
    Refresh();
    for (TerrainVertex* v : location.vertexBlocks) ASSERT_EQ(v->pendingUpdate, 0);
    // With the limiter off the stroke lifts the centre alone, from 100 to 200. The direct call
    // still limits: 200, 170, 140, 110. Radius 3 is left from the last pass, so (12, 8), at 100
    // units, stays at 0 although the step alone would lift it to 80.
    location.slopeLimitOn = 0;
    location.RaiseLower(100.0f, false);
    location.LimitSlopes(30.0f, false);
    EXPECT_FLOAT_EQ(At(9, 8)->baseHeight, 170.0f);
    EXPECT_NEAR(At(11, 8)->baseHeight, 110.0f, 1e-3f);
    EXPECT_EQ(At(12, 8)->baseHeight, 0.0f);
}

// The spread has to cross the whole grid from its middle. A vertex the waves missed would still be
// at 0, far below the bounds checked here.
TEST_F(TerrainEditTest, SlopeLimiterWavesLargerThanAFixedListReachTheWholeGrid) {
    Grid(150);  // the outer waves hold about 4,800 entries
    location.brushCentre = At(150, 150);
    location.SetVertexHeight(location.brushCentre, 100000.0f, false);
    location.LimitSlopes(1.0f, false);
    // Each step down is at least the limit and less than twice it (whole units are compared).
    for (const auto& [x, z] : std::vector<std::pair<int, int>>{{0, 150}, {300, 150}, {150, 0}, {150, 300}}) {
        // A side's middle is 150 steps from the centre, so its height must lie above 99,700 and at
        // or below 99,850.
        EXPECT_LE(At(x, z)->baseHeight, 100000.0f - 150.0f) << x << "," << z;
        EXPECT_GT(At(x, z)->baseHeight, 100000.0f - 2.0f * 150.0f) << x << "," << z;
    }
    // The grid's corners are at most 300 edge steps away, which gives the looser lower bound of
    // 99,400.
    for (const auto& [x, z] : std::vector<std::pair<int, int>>{{0, 0}, {300, 300}, {0, 300}, {300, 0}})
        EXPECT_GT(At(x, z)->baseHeight, 100000.0f - 2.0f * 300.0f) << x << "," << z;
}

// Setting one corner must mark the four cells that share it and, more weakly, the ring of cells
// around those. Six cells a side leave an untouched border outside the ring to check against.
TEST_F(TerrainEditTest, EscarpmentCornerSetsLevelSampleAndMarksRingAndInnerCells) {
    Grid(6);
    location.changedRegion = {100000, -100000, 100000, -100000};
    TerrainCornerVertex* corner = Corner(6, 6);  // shared by cells (2..3, 2..3)
    corner->baseHeight = 5.0f;
    location.SetVertexEscarpment(corner, 2, 7, true);
    EXPECT_EQ(corner->level, 2);
    // The height is rebuilt from the base height plus two steps, so the base of 5 survives the
    // level change.
    EXPECT_FLOAT_EQ(corner->position.y, 5.0f + 2.0f * escarpmentStep);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool inner = column >= 2 && column <= 3 && row >= 2 && row <= 3;
            const bool ring = !inner && column >= 1 && column <= 4 && row >= 1 && row <= 4;
            const TerrainRect* rect = location.RectAt(column, row);
            // Inner cells carry 52, the ring's 48 plus bit 4.
            EXPECT_EQ(rect->pendingRebuild, inner ? 52 : ring ? 48 : 0) << column << "," << row;
            for (int k = 0; k < 4; ++k) {
                // Ring cells share some corners with the inner cells and so hold a mix of kinds;
                // that is why neither branch below tests them.
                const int16_t kind = rect->Corner(k)->escarpmentKind;
                // The border cells share no corner with an inner cell.
                if (inner) {
                    EXPECT_EQ(kind, 7);
                } else if (column == 0 || row == 0 || column == 5 || row == 5) {
                    EXPECT_EQ(kind, 0);
                }
            }
        }
    }
    // Corner (4, 8) belongs to inner cell (2, 3), so it is marked; column 3 lies outside the inner
    // cells' vertices 4..8.
    EXPECT_EQ(At(4, 8)->pendingUpdate, 6);
    EXPECT_EQ(At(3, 6)->pendingUpdate, 0);
    EXPECT_EQ(location.changedRegion.minX, 1);
    EXPECT_EQ(location.changedRegion.maxZ, 4);

    // Levels beyond a byte stop at its ends instead of wrapping.
    location.SetVertexEscarpment(corner, 300, 7, false);
    // The level is a signed byte, whose upper end is 127; wrapping would have turned 300 into 44.
    EXPECT_EQ(corner->level, 127);
}

// The stroke is centred on cursorCornerVertex, and without one it must leave no marks.
TEST_F(TerrainEditTest, EscarpmentStrokeRaisesTheBrushCornersAndTheVerticesBetween) {
    location.EscarpmentStroke(2, 3, false);  // no cursor corner: nothing
    EXPECT_TRUE(location.dirtyVertexRect.IsEmpty());

    location.cursorCornerVertex = Corner(4, 4);
    // The size counts vertices, not cells: 2 around (4, 4) covers columns and rows 2..6, which
    // holds the nine corners at 2, 4 and 6.
    location.brushSize = 2;
    location.brushShape = kRect;
    location.EscarpmentStroke(2, 3, false);
    for (int z = 0; z <= 8; z += 2)
        for (int x = 0; x <= 8; x += 2)
            EXPECT_EQ(Corner(x, z)->level, x >= 2 && x <= 6 && z >= 2 && z <= 6 ? 2 : 0) << x << "," << z;
    // Between the corners, the vertices take the new level at once, also past the square's edge.
    for (const auto& [x, z] : std::vector<std::pair<int, int>>{{3, 4}, {5, 5}, {2, 3}, {6, 5}, {7, 6}, {6, 7}, {7, 7}})
        EXPECT_FLOAT_EQ(At(x, z)->position.y, 2.0f * escarpmentStep) << x << "," << z;
    // Rounded down to even, (1, 2) follows corner (0, 2), which lies outside the square.
    EXPECT_FLOAT_EQ(At(1, 2)->position.y, 0.0f) << "its level comes from an unchanged corner";

    // A single corner carries the three vertices that follow its level.
    location.brushSize = 0;
    location.cursorCornerVertex = Corner(0, 0);
    location.EscarpmentStroke(1, 3, false);
    for (const auto& [x, z] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_FLOAT_EQ(At(x, z)->position.y, escarpmentStep) << x << "," << z;
}

// Below full weight a corner is painted only if a random whole number from 0 to 1 comes out as 0.
// The test predicts those draws by seeding the same generator twice.
TEST_F(TerrainEditTest, PaintChangesSmallerWeightsOnlyOnADrawOfZero) {
    // A smooth circle of size 2 covers the centre (weight 1) and four corners at the rim (0.454),
    // drawn for in row order.
    location.brushShape = kCircle | kSmooth;
    // The diagonal corners such as (6, 6) are 2.83 away, outside the circle, and so must neither
    // change nor use up a draw.
    location.brushSize = 2;
    location.brushCentre = At(4, 4);
    location.cursorCornerVertex = Corner(4, 4);
    const std::pair<int, int> kOrder[] = {{4, 2}, {2, 4}, {4, 4}, {6, 4}, {4, 6}};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Clears the previous seed's paint, which would otherwise pass for this seed's result.
        for (TerrainCornerVertex* c : location.cornerVertices) c->paintedType = 0;
        CrtSeed(seed);
        std::vector<float> draws;
        // Records the five numbers the stroke will draw. The centre uses one too, although its
        // full weight paints it whatever comes out.
        for (size_t i = 0; i < std::size(kOrder); ++i) draws.push_back(RandomWhole(0.0f, 1.0f));
        // The sixth number. After reseeding, the stroke must leave the generator exactly here, so
        // one draw too many or too few shows up below.
        const int after = CrtRand();
        CrtSeed(seed);
        location.PaintTexture(9, false);
        for (size_t i = 0; i < std::size(kOrder); ++i) {
            const auto [x, z] = kOrder[i];
            const bool centre = x == 4 && z == 4;
            EXPECT_EQ(Corner(x, z)->paintedType, centre || draws[i] == 0.0f ? 9 : 0) << x << "," << z;
        }
        EXPECT_EQ(Corner(6, 6)->paintedType, 0);
        EXPECT_EQ(CrtRand(), after) << "one draw per corner the brush covers";
    }
    // The square lies around the cursor corner, the weights around the brush centre.
    for (TerrainCornerVertex* c : location.cornerVertices) c->paintedType = 0;
    location.brushShape = kRect;
    location.brushSize = 1;
    // Size 1 around (2, 2) covers vertices 1..3 and so just one corner, while the weights around
    // (3, 3) reach 2..4 and would accept (4, 4) as well. Without falloff the weight is 1, so no
    // draw decides the outcome.
    location.cursorCornerVertex = Corner(2, 2);
    location.brushCentre = At(3, 3);
    location.PaintTexture(4, false);
    EXPECT_EQ(Corner(2, 2)->paintedType, 4);
    EXPECT_EQ(Corner(4, 4)->paintedType, 0) << "in the weight's reach, not in the square";
}

TEST_F(TerrainEditTest, TextureSampleMarksCellsUnlessUnchangedOrHiddenByATile) {
    // A plain change marks its cells with 1 and a forced one with 2. An inner corner touches four
    // cells, and the grid's own corner just one.
    const struct {
        int x, z;
        int16_t before, imposed;
        int sample;
        bool force;
        uint8_t bits;
        int cells;
    } kCases[] = {
        {4, 4, 0, 0, 3, false, 1, 4},
        {4, 4, 3, 0, 3, false, 0, 0},  // already set
        {4, 4, 3, 0, 3, true, 2, 4},
        {0, 8, 0, 0, 3, true, 2, 1},  // the grid's corner has one cell
        {4, 4, 0, 6, 3, true, 0, 0},  // a tile's texture wins; the sample is kept for later
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " sample " << c.sample << (c.force ? " forced" : ""));
        // A fresh grid per case, so that the count below sees only this call's marks.
        Grid(4);
        TerrainCornerVertex* corner = Corner(c.x, c.z);
        corner->paintedType = c.before;
        corner->imposedType = c.imposed;
        location.SetVertexTexture(corner, c.sample, c.force);
        // Holds in each case, including those that mark no cell.
        EXPECT_EQ(corner->paintedType, c.sample);
        int marked = 0;
        for (const TerrainRect* rect : location.rects) {
            if (rect->pendingRebuild == 0) continue;
            ++marked;
            EXPECT_EQ(rect->pendingRebuild, c.bits);
        }
        EXPECT_EQ(marked, c.cells);
    }
}

// Adds a grid and a small texture library to the library fixture, with type 5 as ground and type 3
// as the paint. The library file must be written before it is loaded, and the location needs both
// library pointers before its cells are textured.
class TerrainEditLibraryTest : public TerrainLibraryTest {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        data.Write("data\\Terrain_Txr\\e.txrs",
                   "(type 5 (txr grass_1-1-1-1_0) (txr grass_1-1-1-0_0) (txr grass_1-1-0-0_0))\n"
                   "(type 3 (txr sand_1-1-1-1_0) (txr sand_1-0-0-0_0) (txrs slabs_0 [2 2]))\n");
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\e.txrs", false));
        ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "edit.trn"));
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        location.SetAllTextures(5, true);
    }
    void TearDown() override {
        // The location points to the texture and model libraries, so it is emptied before the base
        // fixture tears down.
        location.Clear();
        TerrainLibraryTest::TearDown();
    }
    void Refresh() {
        location.RefreshDirtyVertices();
        while (location.RefreshDirtyPatches() || location.RefreshDirtyPatchTiles()) {}
    }

    Location location;
};

// Painting only records the sample and marks cells; the layers are chosen by the refresh.
TEST_F(TerrainEditLibraryTest, PaintedSampleBecomesAnOverlayAfterTheRefresh) {
    location.brushShape = kRect;
    // Size 0 leaves the centre alone, at full weight, so the result does not depend on a random
    // draw.
    location.brushSize = 0;
    location.brushCentre = location.cursorCornerVertex = static_cast<TerrainCornerVertex*>(location.VertexAt(4, 4));
    location.PaintTexture(3, false);
    EXPECT_EQ(location.RectAt(1, 1)->layers[1], nullptr) << "nothing changes before the refresh";
    Refresh();
    // Sand is the lesser type: the base of the four cells round the corner, grass over the others.
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
        const TerrainRect* rect = location.RectAt(column, row);
        ASSERT_NE(rect->layers[1], nullptr) << column << "," << row;
        EXPECT_EQ(rect->layers[0]->Type(), 3);
        EXPECT_EQ(rect->layers[1]->Type(), 5);
        EXPECT_EQ(rect->layers[2], nullptr);
    }
    // Cell (0, 0) has its corners at vertices 0 and 2, so it does not touch the painted corner and
    // keeps its single layer.
    EXPECT_EQ(location.RectAt(0, 0)->layers[0]->Type(), 5);
    EXPECT_EQ(location.RectAt(0, 0)->layers[1], nullptr);
}

// A sheet is placed piece by piece at once, without waiting for the refresh, and must then come
// through that refresh unchanged.
TEST_F(TerrainEditLibraryTest, TextureSheetLaysItsPiecesFromTheRectanglesFirstCell) {
    TileTexture* slabs = nullptr;
    for (auto& entry : textures.FindType(3)->entries)
        if (entry->name == "slabs_0") slabs = entry.get();
    ASSERT_NE(slabs, nullptr);
    location.PlaceTextureSet({0, 1, 0, 1}, nullptr);
    EXPECT_TRUE(location.dirtyPatchRect.IsEmpty());

    location.textureSetRotation = 1;
    // The bounds read first column, last column, first row, last row. Pieces are counted from
    // column -1 even though it is skipped, so column 0 gets the sheet's second column.
    location.PlaceTextureSet({-1, 0, 2, 3}, slabs);  // the column left of the grid is skipped
    for (int row = 2; row <= 3; ++row) {
        SCOPED_TRACE(row);
        const TerrainRect* rect = location.RectAt(0, row);
        const int dz = row - 2;
        EXPECT_EQ(rect->layers[0], slabs);
        EXPECT_EQ(rect->layerRotation[0], 1);
        // The sheet column times 16 plus the sheet row: 16 for row 2 and 17 for row 3.
        EXPECT_EQ(rect->gridCell, 1 * 16 + dz);
        TileUVQuad quad;
        slabs->GridUVQuad(1, dz, 1, quad);
        EXPECT_FLOAT_EQ(rect->baseUVs[0][0], quad[0].u);
        EXPECT_FLOAT_EQ(rect->baseUVs[8][1], quad[2].v);
        // The corners take the sheet's type. Cell (1, 2) shares two of them, which is why it turns
        // into sand under grass after the refresh.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rect->Corner(k)->paintedType, 3);
    }
    EXPECT_EQ(location.RectAt(1, 2)->layers[0]->Type(), 5);
    Refresh();
    // The placed pieces survive the layer rebuild their corners asked for; the cell beside gets sand
    // as its base.
    EXPECT_EQ(location.RectAt(0, 3)->layers[0], slabs);
    EXPECT_EQ(location.RectAt(0, 3)->gridCell, 17);
    EXPECT_EQ(location.RectAt(1, 2)->layers[0]->Type(), 3);
    ASSERT_NE(location.RectAt(1, 2)->layers[1], nullptr);
    EXPECT_EQ(location.RectAt(1, 2)->layers[1]->Type(), 5);
}

// Builds a ramp out of two tile models that fit together: the first climbs from level 0 to 1, the
// second from 1 to 2, so the high corners of one are the low corners of the other.
class TileGroupTest : public TerrainEditLibraryTest {
protected:
    void SetUp() override {
        TerrainEditLibraryTest::SetUp();
        mdl2_fixture::WriteTileLibraries(data);
        group.width = 2;
        group.height = 1;
        // A ramp two cells long, two escarpment levels high.
        AddModel({0, 1, 1, 0});
        AddModel({1, 2, 2, 1});
    }
    // Takes the four corner levels in the order of TerrainRect::Corner. The lowest becomes
    // baseLevel.
    void AddModel(const std::vector<int32_t>& h) {
        auto model = std::make_unique<TileModel>();
        model->id = PackTerrainTileId(4, 1, h[0], h[1], h[2], h[3], 0);
        model->baseLevel = static_cast<uint8_t>(std::min(std::min(h[0], h[1]), std::min(h[2], h[3])));
        // Both pieces use the same model file; they differ in the levels packed into the id and in
        // baseLevel.
        model->path = std::string(mdl2_fixture::kFolder) + "tile_0-0-0-0_0.mdl";
        model->group = &group;
        // The group's models list owns the model, and cells holds a plain pointer to it. That
        // pointer has to be taken before the move, which leaves the local one empty.
        group.cells.push_back(model.get());
        group.models.push_back(std::move(model));
    }
    std::vector<int> Levels(int column, int row) {
        std::vector<int> levels;
        for (int k = 0; k < 4; ++k) levels.push_back(location.RectAt(column, row)->Corner(k)->level);
        return levels;
    }

    // Placed tiles point to this group's models; TearDown clears the location while the group
    // still exists.
    TileModelGroup group;
};

TEST_F(TileGroupTest, GroupStandsOnTheLowestCellAndKeepsFittingAfterTheRefresh) {
    location.PlaceTileModel({1, 2, 1, 1}, nullptr, false);
    EXPECT_TRUE(location.dirtyPatchRect.IsEmpty());

    // Within the rectangle the lowest cell is at 1, so the group stands on 1: corner levels 0, 1,
    // 1, 0 become 1, 2, 2, 1, and the second piece becomes 2, 3, 3, 2.
    location.RectAt(1, 1)->lowLevel = 2;
    location.RectAt(2, 1)->lowLevel = 1;
    location.RectAt(1, 2)->lowLevel = -3;  // outside the rectangle
    location.PlaceTileModel({1, 2, 1, 1}, &group, true);
    EXPECT_EQ(Levels(1, 1), (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(Levels(2, 1), (std::vector<int>{2, 3, 3, 2}));
    EXPECT_EQ(location.RectAt(1, 1)->lowLevel, 1);
    EXPECT_EQ(location.RectAt(1, 1)->highLevel, 2);
    EXPECT_EQ(location.RectAt(2, 1)->lowLevel, 2);
    EXPECT_EQ(location.RectAt(2, 1)->highLevel, 3);
    for (int column : {1, 2}) {
        const TerrainRect* rect = location.RectAt(column, 1);
        ASSERT_NE(rect->tile, nullptr);
        EXPECT_EQ(rect->tile->model, group.cells[static_cast<size_t>(column - 1)]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rect->Corner(k)->escarpmentKind, 4);
    }
    EXPECT_FLOAT_EQ(location.RectAt(2, 1)->Corner(1)->position.y, 3.0f * escarpmentStep);
    Refresh();
    // The refresh has to settle on the same two models for these corners, not drop or swap them.
    for (int column : {1, 2}) {
        const TerrainRect* rect = location.RectAt(column, 1);
        ASSERT_NE(rect->tile, nullptr) << "the placed model still fits its corners";
        EXPECT_EQ(rect->tile->model, group.cells[static_cast<size_t>(column - 1)]);
    }

    // Turned a quarter, the group stands two cells deep and its corners turn back with it.
    location.RectAt(0, 2)->lowLevel = -3;
    location.tileModelRotation = 1;
    location.PlaceTileModel({0, 0, 2, 3}, &group, false);
    EXPECT_EQ(Levels(0, 2), (std::vector<int>{-1, -1, -2, -2}));  // the second model, on level -3
    EXPECT_EQ(Levels(0, 3), (std::vector<int>{-2, -2, -3, -3}));
    ASSERT_NE(location.RectAt(0, 2)->tile, nullptr);
    EXPECT_EQ(location.RectAt(0, 2)->tile->rotation, 1);
    Refresh();
    for (int row : {2, 3}) {
        const TerrainRect* rect = location.RectAt(0, row);
        ASSERT_NE(rect->tile, nullptr) << row;
        // The turn reverses the order along the rows: the second model stands in row 2 and the
        // first in row 3.
        EXPECT_EQ(rect->tile->model, group.cells[static_cast<size_t>(3 - row)]);
    }

    // Cells the group leaves empty, or a rectangle outside the grid, stay as they are.
    group.cells[1] = nullptr;
    location.tileModelRotation = 0;
    location.PlaceTileModel({2, 3, 3, 3}, &group, false);
    EXPECT_NE(location.RectAt(2, 3)->tile, nullptr);
    EXPECT_EQ(location.RectAt(3, 3)->tile, nullptr);
    // The empty cell's own corners stay at 0; the two at level 1 are shared with the ramp piece in
    // column 2.
    EXPECT_EQ(Levels(3, 3), (std::vector<int>{1, 0, 0, 1}));
    // Columns 5 and 6 lie past the last column, 3. Clamping them to the grid would have put a tile
    // on (3, 0).
    location.PlaceTileModel({5, 6, 0, 0}, &group, false);
    EXPECT_EQ(location.RectAt(3, 0)->tile, nullptr);
}

}  // namespace
