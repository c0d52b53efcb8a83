// Paths across an area: the triangle search, the straight walk, the probing walk away from a point
// and the smoothing, ending with a walker following a smoothed path round a wall.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "level/area.h"
#include "level/area_fixture.h"

namespace {

using area_test::Grid;
using area_test::MakeGrid;
using area_test::Path;

// Least costs from start by a textbook search over the same links; a triangle the search may not
// use is reached (it has a cost) but not left, as the area's own search does.
std::vector<float> ReferenceCosts(const Area& area, const AreaTriangle* start) {
    // Subtracting this base turns a triangle pointer into its index, so the start and its linked
    // neighbours must all lie in this one array.
    const AreaTriangle* base = area.triangles.data;
    // One cost per triangle, in the array's order; 1e30 stands for not reached yet.
    std::vector<float> cost(static_cast<size_t>(area.triangles.count), 1e30f);
    using Entry = std::pair<float, int>;
    // std::greater puts the cheapest entry on top. An improved triangle is pushed again rather
    // than updated, so older, dearer entries for it stay in the queue.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<size_t>(start - base)] = 0;
    open.push({0.0f, static_cast<int>(start - base)});
    while (!open.empty()) {
        auto [c, i] = open.top();
        open.pop();
        const AreaTriangle& t = base[i];
        // An entry dearer than the recorded cost is a leftover from before an improvement. The
        // start is exempt from the exclusion test, so a search can leave an excluded triangle it
        // begins on.
        if (c > cost[static_cast<size_t>(i)] || (&t != start && area.IsExcluded(t))) continue;
        for (int e = 0; e < 3; ++e) {
            const AreaTriangle* n = t.neighbours[e];
            // Only links from the start give an excluded neighbour a cost; from other triangles it
            // is passed over. Together with the test above, no route leads through an excluded
            // triangle.
            if (!n || (&t != start && area.IsExcluded(*n))) continue;
            const float x = c + t.edgeCosts[e];
            if (x < cost[static_cast<size_t>(n - base)]) {
                cost[static_cast<size_t>(n - base)] = x;
                open.push({x, static_cast<int>(n - base)});
            }
        }
    }
    return cost;
}

// Measures in the xz plane and ignores height. A path of no points or one point has length 0.
float Length(const PathBuffer& p) {
    float total = 0;
    for (int32_t k = 1; k < p.count; ++k)
        total += std::hypot(p.points[k].x - p.points[k - 1].x, p.points[k].z - p.points[k - 1].z);
    return total;
}

// Shares a triangle or an edge: the stretch between two path points lies on walkable ground.
bool Adjacent(const AreaTriangle* a, const AreaTriangle* b) {
    // Looks only at the links of a, which must not be null unless b is null too. A null b would
    // match an edge of a that has no neighbour.
    return a == b || a->neighbours[0] == b || a->neighbours[1] == b || a->neighbours[2] == b;
}

// The wall fills rows 0 to 27 of column 16 and both ends of the route lie in row 4, so the path
// has to go down past z = 280 and come back up.
TEST(AreaSearch, FindsTheLeastCostChainRoundAWallThroughEdgeMiddles) {
    Grid g = MakeGrid(area_test::WallMap());
    Area& a = *g.area;
    const PathPoint from = g.Square(4, 4), to = g.Square(28, 4);
    Path path;
    ASSERT_TRUE(a.FindPath(from, to, path.buffer));

    const std::vector<float> reference = ReferenceCosts(a, from.triangle);
    // The search leaves the accumulated cost on the goal triangle. Comparing costs rather than
    // triangles accepts whichever of several equally cheap chains was chosen.
    EXPECT_NEAR(to.triangle->cost, reference[static_cast<size_t>(to.triangle - a.triangles.data)], 1e-2);
    EXPECT_EQ(to.triangle->link, nullptr);

    ASSERT_GE(path->count, 3);
    EXPECT_EQ(path[0].Point().x, from.x);
    EXPECT_EQ(path[0].triangle, from.triangle);
    EXPECT_EQ(path[path->count - 1].Point().x, to.x);
    EXPECT_EQ(path[path->count - 1].triangle, to.triangle);
    // An edge middle is stored with the triangle the path is leaving, so the start triangle
    // appears twice: at the start point and at the first crossing.
    EXPECT_EQ(path[1].triangle, from.triangle);
    bool roundTheEnd = false;
    // Skips both ends, which are the given positions and not edge middles.
    for (int32_t k = 1; k + 1 < path->count; ++k) {
        const AreaTriangle* t = path[k].triangle;
        EXPECT_FALSE(t->blocked);
        // Point k is the middle of the edge from its triangle to the next point's.
        int edge = 0;
        while (edge < 3 && t->neighbours[edge] != path[k + 1].triangle) ++edge;
        // Edge 3 means no link leads to the next point's triangle. The assertion must stop the
        // test here, because EdgeMiddle needs a real edge.
        ASSERT_LT(edge, 3) << k;
        const Vec3 m = a.EdgeMiddle(*t, edge);
        EXPECT_EQ(path[k].x, m.x);
        EXPECT_EQ(path[k].z, m.z);
        // Rows 0 to 27 end at z = 280, so a middle beyond that shows the path passing below the
        // wall.
        roundTheEnd |= path[k].z > 28 * g.cell;
    }
    EXPECT_TRUE(roundTheEnd);
}

TEST(AreaSearch, OutcomesOnASmallMap) {
    const std::vector<std::string> map = {
        "....x",
        ".#.g.",
        "...#.",
        "..#.#",
        "...#.",
    };
    // The excluded flags act as a bit mask: square (4, 0) carries 4, so 4 | 1 shuts it out while 1
    // alone does not. A ground type of -1 excludes none of the types on this map.
    struct Case {
        const char* name;
        int fromColumn, fromRow, toColumn, toRow;
        int32_t excludedGroundType, excludedFlags;
        bool found;
    } cases[] = {
        {"start is goal", 2, 2, 2, 2, -1, 0, true},
        {"blocked goal", 0, 0, 1, 1, -1, 0, false},
        {"excluded ground type", 0, 0, 3, 1, 7, 0, false},
        {"same goal, nothing excluded", 0, 0, 3, 1, -1, 0, true},
        {"excluded flags", 0, 0, 4, 0, -1, 4 | 1, false},
        {"same goal, other flags excluded", 0, 0, 4, 0, -1, 1, true},
        {"round a blocked neighbour of the start", 0, 1, 2, 1, -1, 0, true},
        {"goal walled in", 0, 0, 3, 3, -1, 0, false},
    };
    for (const Case& k : cases) {
        // A grid of its own keeps one case's exclusions and search marks from reaching the next.
        Grid g = MakeGrid(map);
        g.area->excludedGroundType = k.excludedGroundType;
        g.area->excludedFlags = k.excludedFlags;
        const PathPoint from = g.Square(k.fromColumn, k.fromRow), to = g.Square(k.toColumn, k.toRow);
        Path path;
        EXPECT_EQ(g.area->FindPath(from, to, path.buffer), k.found) << k.name;
        if (!k.found) {
            EXPECT_EQ(path->count, 0) << k.name;
            continue;
        }
        if (from.triangle == to.triangle) {
            // With start and goal in one triangle there is no edge to cross, so the path is just
            // the two given positions.
            ASSERT_EQ(path->count, 2) << k.name;
            EXPECT_EQ(path[1].triangle, from.triangle);
        }
        for (int32_t i = 0; i < path->count; ++i) EXPECT_FALSE(path[i].triangle->blocked) << k.name;
    }
}

// Searches leave their marks on the triangles; the next search on the same area, after a found
// path, a failed search or a change of what is excluded, finds what it finds on a fresh area.
TEST(AreaSearch, SearchesInTurnOnOneAreaFindWhatAFreshAreaFinds) {
    // The ring of blocked squares closes off a room in columns 2 to 5, rows 2 to 4: routes within
    // it succeed, routes between inside and outside fail. The two ground type squares at column 9
    // can be walked round when type 7 is excluded.
    const std::vector<std::string> map = {
        "............",
        ".######.....",
        ".#....#..g..",
        ".#.##.#..g..",
        ".#....#.....",
        ".######.....",
        "............",
    };
    struct Case {
        int fromColumn, fromRow, toColumn, toRow;
        int32_t excludedGroundType;
        bool found;
    } cases[] = {
        {0, 0, 11, 6, -1, true},  {11, 6, 0, 0, -1, true},  {0, 0, 3, 2, -1, false}, {2, 2, 5, 4, -1, true},
        {2, 2, 0, 6, -1, false},  {8, 2, 10, 3, 7, true},   {8, 2, 10, 3, -1, true}, {0, 6, 1, 6, -1, true},
        {11, 0, 9, 3, 7, false},  {11, 0, 0, 6, 7, true},
    };
    // Built once outside the loop, so it carries the marks of all earlier cases, while the fresh
    // grid of each case has none.
    Grid shared = MakeGrid(map);
    for (const Case& k : cases) {
        const std::string name = std::to_string(k.fromColumn) + "," + std::to_string(k.fromRow) + " to " +
                                 std::to_string(k.toColumn) + "," + std::to_string(k.toRow);
        Grid fresh = MakeGrid(map);
        Path expected, got;
        for (Grid* g : {&fresh, &shared}) {
            g->area->excludedGroundType = k.excludedGroundType;
            // The end points are looked up on the grid being searched, since a path point holds a
            // pointer into that grid's own triangles.
            const bool found = g->area->FindPath(g->Square(k.fromColumn, k.fromRow), g->Square(k.toColumn, k.toRow),
                                                 (g == &fresh ? expected : got).buffer);
            EXPECT_EQ(found, k.found) << name;
        }
        // Must hold before the loop, which indexes both paths by the count of one.
        ASSERT_EQ(got->count, expected->count) << name;
        for (int32_t i = 0; i < got->count; ++i) {
            EXPECT_EQ(got[i].x, expected[i].x) << name << " point " << i;
            EXPECT_EQ(got[i].z, expected[i].z) << name << " point " << i;
            // The grids own separate triangle arrays, so the pointers differ even for equal paths;
            // the indexes can be compared.
            EXPECT_EQ(got[i].triangle - shared.area->triangles.data, expected[i].triangle - fresh.area->triangles.data)
                << name << " point " << i;
        }
        // The reference reads the exclusion still set on the shared area and the cost left by the
        // search just made, so this has to run before the next case.
        if (k.found) {
            const AreaTriangle* goal = shared.Square(k.toColumn, k.toRow).triangle;
            const AreaTriangle* start = shared.Square(k.fromColumn, k.fromRow).triangle;
            EXPECT_NEAR(goal->cost, ReferenceCosts(*shared.area, start)[static_cast<size_t>(goal - shared.area->triangles.data)],
                        1e-3)
                << name;
        }
    }
}

// The full path would have 16 points: the start, 14 middles (7 square borders and 7 diagonals) and
// the goal. Four places hold the start and the middles at x = 10, 15 and 20, and the search still
// reports success.
TEST(AreaSearch, APathLongerThanTheBufferEndsAtTheLastMiddleThatFits) {
    Grid g = MakeGrid({"........"});
    Path path(4);
    const PathPoint from = g.Square(0, 0), to = g.Square(7, 0);
    ASSERT_TRUE(g.area->FindPath(from, to, path.buffer));
    ASSERT_EQ(path->count, 4);
    EXPECT_NE(path[3].x, to.x);
    EXPECT_TRUE(Adjacent(path[2].triangle, path[3].triangle));
}

// The walk along z = 3 over a strip of five squares: it leaves each square's first triangle across
// the diagonal at x + 3 and the square at its far side.
TEST(AreaTracePath, WalksStraightAcrossTheEdgesUntilTheGoalOrABorderOrARefusal) {
    // A maximum distance of 0 sets no limit. Otherwise the value is also an output, the length
    // walked: from x = 2 a limit of 25 ends at 27 and reports 25, while a limit of 100 meets the
    // border at 50 and reports 48. A refused walk keeps the crossings made so far, up to the edge
    // it could not pass.
    struct Case {
        const char* name;
        const char* strip;
        float fromX, toX;
        bool toOnArea;
        float maxDistance;
        int32_t mask;
        bool result;
        std::vector<float> xs;  // of the appended points
        float distanceAfter;
    } cases[] = {
        {"to the goal", ".....", 2, 47, true, 0, 0, true, {3, 10, 13, 20, 23, 30, 33, 40, 43, 47}, 0},
        {"within one triangle", ".....", 2, 2.5f, true, 0, 0, true, {2.5f}, 0},
        {"a distance", ".....", 2, 1000, false, 25, 0, true, {3, 10, 13, 20, 23, 27}, 25},
        {"a distance beyond the border", ".....", 2, 1000, false, 100, 0, false,
         {3, 10, 13, 20, 23, 30, 33, 40, 43, 50}, 48},
        {"a blocked square", "..#..", 2, 47, true, 0, 0, false, {3, 10, 13, 20}, 0},
        {"a mask refused", "..p..", 2, 47, true, 0, 1, false, {3, 10, 13, 20}, 0},
        {"a mask admitted", "..p..", 2, 47, true, 0, 2, true, {3, 10, 13, 20, 23, 30, 33, 40, 43, 47}, 0},
    };
    for (const Case& k : cases) {
        Grid g = MakeGrid({k.strip});
        const PathPoint from = g.Point(Vec3{k.fromX, 0, 3});
        PathPoint to = g.Point(Vec3{k.toX, 0, 3});
        // Without a triangle the goal gives only a direction, and the walk ends by its distance or
        // at the border.
        if (!k.toOnArea) to.triangle = nullptr;
        Path path;
        // TracePath adds to what the buffer already holds and does not add the start, so the count
        // has to be cleared first.
        path->count = 0;
        float distance = k.maxDistance;
        EXPECT_EQ(g.area->TracePath(from, to, &distance, path.buffer, k.mask), k.result) << k.name;
        std::vector<float> xs;
        for (int32_t i = 0; i < path->count; ++i) {
            // Rounding to thousandths removes the float error of the crossings, so the lists can
            // be compared exactly.
            xs.push_back(std::round(path[i].x * 1000) / 1000);
            EXPECT_FLOAT_EQ(path[i].z, 3) << k.name;
        }
        EXPECT_EQ(xs, k.xs) << k.name;
        EXPECT_NEAR(distance, k.distanceAfter, 1e-3) << k.name;
    }
}

TEST(AreaTracePath, FromACornerTheLineMustCrossTheTriangle) {
    Grid g = MakeGrid({"..", ".."});
    AreaTriangle* first = &g.area->triangles[0];  // corners (0, 0), (10, 10), (10, 0)
    const PathPoint corner{0, 0, 0, first};
    // The start triangle covers the directions between +x and the diagonal. The line to (18, 6)
    // enters it and leaves through x = 10 at z = 3.33; the other three point away from it.
    struct Case {
        Vec3 to;
        bool result;
    } cases[] = {
        {{-10, 0, 3}, false},
        {{3, 0, -10}, false},
        // Outward, though both edges at the corner show a crossing there (S is +0 at the corner).
        {{-3, 0, -9}, false},
        {{18, 0, 6}, true},
    };
    for (const Case& k : cases) {
        Path path;
        path->count = 0;
        float distance = 7;
        const PathPoint to = g.Point(k.to);
        EXPECT_EQ(g.area->TracePath(corner, to, &distance, path.buffer, 0), k.result) << k.to.x;
        if (!k.result) {
            EXPECT_EQ(path->count, 0);
            EXPECT_EQ(distance, 7);  // a refusal in the start triangle reports nothing
        }
    }
}

TEST(AreaProbeWalk, StepsAsideAtMostTheSideStepsAndNeverBackAfterThePositiveSide) {
    // Start in row 2 at (7, 23) walking toward +x in steps of 10; the positive side is +z (the next
    // row). Every probe then falls inside a first triangle, off the diagonals.
    struct Case {
        // Forward squares that are missing force the side steps. With column 1 missing in rows 2
        // and 3, a side limit of 20 allows two steps, z = 23 to 43, and then four forward to x =
        // 47; a limit of 10 stops at (7, 33), which still counts as found because the point moved.
        const char* name;
        std::vector<std::string> rows;
        float side;
        bool found;
        float x, z;
    } cases[] = {
        {"round by the positive side", {"......", "......", ". ....", "......", "......"}, 20, true, 47, 33},
        {"round by the negative side", {"......", "......", ". ....", " .....", "......"}, 20, true, 47, 13},
        {"not back once on the positive side", {"......", "......", ". ....", ". ....", " ....."}, 20, true, 7,
         33},
        {"one side step allowed", {"......", "......", ". ....", ". ....", "......"}, 10, true, 7, 33},
        {"two side steps allowed", {"......", "......", ". ....", ". ....", "......"}, 20, true, 47, 43},
        {"no side steps", {"......", "......", ". ....", "......", "......"}, 0, false, 7, 23},
    };
    for (const Case& k : cases) {
        Grid g = MakeGrid(k.rows);
        Vec3 point{7, 0, 23};
        // Walks away from (-100, 23) with step 10, distance 40 and the side limit. Side steps do
        // not use up the forward distance: the cases that get round still end at 7 + 40 = 47. The
        // point is both start and result, and stays as it was when null comes back.
        AreaTriangle* t = g.area->ProbeWalk(nullptr, &point, Vec3{-100, 0, 23}, 10, 40, k.side);
        EXPECT_EQ(t != nullptr, k.found) << k.name;
        EXPECT_NEAR(point.x, k.x, 1e-3) << k.name;
        EXPECT_NEAR(point.z, k.z, 1e-3) << k.name;
        EXPECT_EQ(point.y, 0) << k.name;
        if (t) {
            EXPECT_EQ(t, g.Under(point)) << k.name;
        }
    }
}

TEST(AreaProbeWalk, APathAwayEndsFartherFromThePoint) {
    Grid g = MakeGrid({"........"});
    const PathPoint from = g.Point(Vec3{24, 0, 3});
    Path path;
    ASSERT_TRUE(g.area->FindPathAway(from, path.buffer, Vec3{0, 0, 3}, 25, 30, 0));
    EXPECT_EQ(path[0].x, 24);
    EXPECT_NEAR(path[path->count - 1].x, 54, 1e-3);  // two steps of 15
    // A distance of 0 leaves no step to make, so no path is reported.
    EXPECT_FALSE(g.area->FindPathAway(from, path.buffer, Vec3{-100, 0, 3}, 25, 0, 0));
}

// Owns the route scratch buffer for one test.
class SmoothPathTest : public ::testing::Test {
protected:
    // SmoothPath is not handed the raw path; it takes it from this global, so a test must run
    // FindPath into scratch before smoothing.
    void SetUp() override { routeScratchPath = scratch.buffer; }
    // Runs before the fixture's members are destroyed, so the global does not outlive the buffer
    // it points to.
    void TearDown() override { routeScratchPath = nullptr; }
    Path scratch;
};

TEST_F(SmoothPathTest, AStraightWalkablePathBecomesTheStraightWalk) {
    Grid g = MakeGrid({"....."});
    const PathPoint from = g.Point(Vec3{2, 0, 3}), to = g.Point(Vec3{47, 0, 3});
    ASSERT_TRUE(g.area->FindPath(from, to, scratch.buffer));
    AreaPos* pos = g.area->CreatePos();
    pos->point = from.Point();
    pos->triangle = from.triangle;
    // An arbitrary mark, to show below that smoothing leaves the step state alone.
    pos->stepState = 7;
    Path path;
    SmoothPath(g.area.get(), pos, path.buffer, 0);

    Path straight;
    straight->count = 0;
    // The smoothed path begins with the start point, which TracePath leaves out, so it is added by
    // hand: 11 points in all, the start and the ten the walk appends.
    straight->Append(from);
    ASSERT_TRUE(g.area->TracePath(from, to, nullptr, straight.buffer, 0));
    ASSERT_EQ(path->count, straight->count);
    for (int32_t i = 0; i < path->count; ++i) {
        EXPECT_NEAR(path[i].x, straight[i].x, 1e-3) << i;
        EXPECT_EQ(path[i].triangle, straight[i].triangle) << i;
    }
    // Smoothing also hands the result to the position and sets it to the first segment, ready for
    // Advance. The buffer must therefore outlive the walk.
    EXPECT_EQ(pos->path, path.buffer);
    EXPECT_EQ(pos->segment, 0);
    EXPECT_EQ(pos->stepState, 7);
}

TEST_F(SmoothPathTest, AWalkerFollowsTheSmoothedPathRoundTheWallToItsGoal) {
    Grid g = MakeGrid(area_test::WallMap());
    Area& a = *g.area;
    const PathPoint from = g.Square(4, 4), to = g.Square(28, 4);
    ASSERT_TRUE(a.FindPath(from, to, scratch.buffer));
    const float rawLength = Length(*scratch.buffer);

    AreaPos* pos = a.CreatePos();
    pos->point = from.Point();
    pos->triangle = from.triangle;
    pos->mask = 1;
    Path path;
    SmoothPath(&a, pos, path.buffer, pos->mask);
    // Asks for a gain of at least 3 percent, so returning the raw chain of edge middles unchanged
    // would fail.
    EXPECT_LT(Length(*path.buffer), rawLength * 0.97f);
    // Points in the same or linked triangles keep the stretch between them from cutting across the
    // wall.
    for (int32_t k = 1; k < path->count; ++k) EXPECT_TRUE(Adjacent(path[k - 1].triangle, path[k].triangle)) << k;

    int steps = 0;
    // Advance returns false once the walk is over, and the checks after the loop show that it
    // ended at the goal. The shortest way round is about 537 units, some 270 steps of 2, so the
    // cap of 1000 is reached only by a walker that fails to arrive.
    while (pos->Advance(2.0f)) {
        ASSERT_LT(++steps, 1000);
        ASSERT_NE(pos->triangle, nullptr);
        EXPECT_FALSE(pos->triangle->blocked);
        // The lookup can give null when the walker stands exactly on an edge or diagonal, so only
        // a triangle that was found is checked.
        const AreaTriangle* under = g.Under(pos->point);
        if (under) {
            EXPECT_FALSE(under->blocked) << pos->point.x << ", " << pos->point.z;
        }
    }
    EXPECT_FLOAT_EQ(pos->point.x, to.x);
    EXPECT_FLOAT_EQ(pos->point.z, to.z);
    EXPECT_EQ(pos->triangle, to.triangle);
}

}  // namespace
