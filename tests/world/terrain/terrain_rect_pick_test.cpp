// Segment picks and shadow tests through the terrain quadtree: which rect, quarter, corner and
// vertex a hit reports, the nearest hit among several, and the seam tolerance of the shadow test.

#include <gtest/gtest.h>

#include "world/location/location.h"

namespace {

// Casts segments into the terrain quadtree and compares what comes back: the rect, quarter,
// nearest corner and nearest vertex, the hit point and the distance. Most picks go straight down
// through flat ground, so the expected answer follows from x and z alone. Raised peaks serve to
// tell the first hit found from the nearest one. Visibility and the more tolerant shadow test are
// checked on flat grids too.
struct Pick {
    bool found = false;
    Vec3 hit = {0, 0, 0};
    TerrainRect* rect = nullptr;
    TerrainCornerVertex* corner = nullptr;
    TerrainVertex* vertex = nullptr;
    int quarter = -1;
};

// Every output is requested, and the visibility filter is off. A best distance, if given, is both
// the limit going in and the result coming out.
Pick Down(TerrainNode& root, float x, float z, float* best = nullptr, bool coarse = false, bool tilesOnly = false) {
    Pick p;
    p.found = root.SegmentPick({x, 100, z}, {x, -100, z}, &p.hit, best, &p.rect, &p.corner, &p.vertex, &p.quarter,
                               false, coarse, tilesOnly);
    return p;
}

// Vertices lie 25 apart and corners 50 apart, both numbered in vertex steps. The point (-10, -30)
// falls in quarter 1 of rect 0; its nearest corner is (0, -50), index (2, 0), and its nearest
// vertex (0, -25), index (2, 1).
TEST(TerrainRectPick, ReportsRectQuarterNearestCornerAndVertex) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "pick.trn"));  // x and z from -50 to 50
    const struct {
        float x, z;
        int rect, quarter;
        int cornerColumn, cornerRow, vertexColumn, vertexRow;
    } kCases[] = {
        {-40, -45, 0, 0, 0, 0, 0, 0},
        {-10, -30, 0, 1, 2, 0, 2, 1},
        {-40, -10, 0, 2, 0, 2, 0, 2},
        {30, 20, 3, 1, 4, 2, 3, 3},
        {10, 40, 3, 2, 2, 4, 2, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        // Each point is picked without a distance and with a limit too large to matter, and both
        // must agree. Deleting the null one does nothing.
        for (float* best : {static_cast<float*>(nullptr), new float(1e10f)}) {
            const Pick p = Down(location.terrainRoot, c.x, c.z, best);
            delete best;
            ASSERT_TRUE(p.found);
            EXPECT_EQ(p.rect, location.rects[static_cast<size_t>(c.rect)]);
            EXPECT_EQ(p.quarter, c.quarter);
            EXPECT_EQ(p.corner, location.VertexAt(c.cornerColumn, c.cornerRow));
            EXPECT_EQ(p.vertex, location.VertexAt(c.vertexColumn, c.vertexRow));
            EXPECT_FLOAT_EQ(p.hit.x, c.x);
            EXPECT_FLOAT_EQ(p.hit.y, 0.0f);
        }
        // Two triangles per rect answer for the whole rect.
        const Pick coarse = Down(location.terrainRoot, c.x, c.z, nullptr, true);
        ASSERT_TRUE(coarse.found);
        EXPECT_EQ(coarse.rect, location.rects[static_cast<size_t>(c.rect)]);
        // Two triangles cannot tell the quarters apart, so 0 is reported even where the fine pick
        // gives 1 or 2.
        EXPECT_EQ(coarse.quarter, 0);
        EXPECT_FALSE(Down(location.terrainRoot, c.x, c.z, nullptr, false, true).found) << "no tiles here";
    }
    EXPECT_FALSE(Down(location.terrainRoot, 60, 0).found) << "off the grid";
}

TEST(TerrainRectPick, BestDistanceKeepsTheNearerOfTwoHits) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 1, "peaks.trn"));
    // A peak in the middle of each rect; a level segment from +x crosses the right peak first.
    for (TerrainRect* rect : location.rects) rect->vertices[8]->position.y = 100.0f;
    // The vertices were moved directly, so the boxes must be brought up to date before a segment
    // at height 50 can find the peaks.
    location.terrainRoot.UpdateBounds();
    const Vec3 from = {60, 50, 5}, to = {-60, 50, 5};
    Vec3 hit;
    TerrainRect* rect = nullptr;
    ASSERT_TRUE(location.terrainRoot.SegmentPick(from, to, &hit, nullptr, &rect, nullptr, nullptr, nullptr, false,
                                                 false, false));
    EXPECT_EQ(rect, location.rects[0]) << "without a distance the first child in slot order answers";
    // The left peak stands at x = -25. In the triangle hit, height falls along x and z together,
    // so 50 is reached where the two offsets add up to 12.5: z takes 5 and x the other 7.5.
    EXPECT_NEAR(hit.x, -32.5f, 1e-3f) << "and in it the first triangle in list order (quarter 2 before 3)";

    float best = 1e10f;
    ASSERT_TRUE(location.terrainRoot.SegmentPick(from, to, &hit, &best, &rect, nullptr, nullptr, nullptr, false,
                                                 false, false));
    EXPECT_EQ(rect, location.rects[1]);
    EXPECT_NEAR(hit.x, 37.5f, 1e-3f);
    // The distance is squared: the hit at 37.5 lies 22.5 from the start at 60.
    EXPECT_NEAR(best, 22.5f * 22.5f, 1e-2f);

    // A limit of 100 means 10 units, and the nearest hit is 22.5 away, so nothing counts.
    float tooNear = 100.0f;
    EXPECT_FALSE(location.terrainRoot.SegmentPick(from, to, &hit, &tooNear, &rect, nullptr, nullptr, nullptr, false,
                                                  false, false));
}

TEST(TerrainRectPick, VisibleOnlySkipsNodesOutOfView) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "view.trn"));
    TerrainNode& root = location.terrainRoot;
    auto pick = [&](float x, float z) {
        return root.SegmentPick({x, 100, z}, {x, -100, z}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true,
                                false, false);
    };
    root.SetVisibility(2);
    EXPECT_TRUE(pick(-88, -93));
    // Hiding one rect leaves the others pickable, while a root out of view ends the search for the
    // whole tree.
    location.rects[0]->SetVisibility(0);
    EXPECT_FALSE(pick(-88, -93));
    EXPECT_TRUE(pick(88, 93));
    root.SetVisibility(0);
    EXPECT_FALSE(pick(88, 93));
}

TEST(TerrainRectPick, ShadowTestClosesSeamsAndAsksOnlyTheFootprint) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "shadow.trn"));
    TerrainNode& root = location.terrainRoot;
    // A ray along the edge between two triangles slips through the exact pick but not the shadow test.
    const Vec3 from = {-25, 100, -40}, to = {-25, -100, -40};
    EXPECT_FALSE(root.SegmentPick(from, to, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false));
    EXPECT_TRUE(root.ShadowTest(from, to, {-25, 0, -40}));
    EXPECT_TRUE(root.ShadowTest({-10, 100, -30}, {-10, -100, -30}, {-10, 0, -30}));
    // The third argument chooses which rects are asked. At x = 80 it is off the grid, which ends
    // at 50, so the same segment that was just blocked now passes.
    EXPECT_FALSE(root.ShadowTest({-10, 100, -30}, {-10, -100, -30}, {80, 0, 0})) << "point outside every footprint";
    EXPECT_FALSE(root.ShadowTest({-10, 100, -30}, {-10, 50, -30}, {-10, 0, -30})) << "segment ends above ground";
}

}  // namespace
