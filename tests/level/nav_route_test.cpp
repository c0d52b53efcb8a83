// Route search on drawn maps: the quad searches and their depth limit, routes through stacked
// quads and round walls, the triangle chain and path they leave, fleeing, and the free-position
// and side-step logic around other moving objects; routes on a model's own surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "level/area_fixture.h"
#include "level/nav_route_fixture.h"

namespace {

using route_test::RouteMap;

// Depth counts the steps between quads, while the steps field counts the listed quads with both
// ends: "a...b" needs depth 4 and lists 5.
struct RouteCase {
    const char* name;
    std::vector<std::string> rows;
    int32_t depth;
    bool diagonal;
    int32_t steps;  // quads in the found list, 0: no route
};

TEST(NavRouteTest, QuadSearchesOverDrawnMaps) {
    // Depth 50 is far more than these small maps need, so in those rows a wall, a block or a
    // missing link refuses the route and not the limit. Round the wall the way goes two down, two
    // across and two up: six steps, seven quads.
    const RouteCase kCases[] = {
        {"straight, depth exactly enough", {"a...b"}, 4, false, 5},
        {"one level short", {"a...b"}, 3, false, 0},
        {"round a wall",
         {"a#b",  //
          ".#.",
          "..."},
         6, false, 7},
        {"wall with no gap", {"a#b", ".#.", ".#."}, 50, false, 0},
        {"blocked quads refuse", {"a.x.b", "..x..", "..x.."}, 50, false, 0},
        {"blocked target", {"a...x"}, 50, false, 0},
        {"diagonal cuts corners", {"a..", "...", "..b"}, 2, true, 3},
        {"diagonal through a corner gap", {"a#", "#b"}, 5, true, 0},  // no side neighbour to pass through
        {"the ground under a bridge", {"a22b"}, 3, false, 4},
        {"bridge not linked to the ground", {"a^^b"}, 50, false, 0},
        {"same quad", {"a.."}, 0, false, 1},
    };
    for (const RouteCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Location location;
        std::vector<std::string> rows = c.rows;
        // The target of "blocked target" is the 'x': name it after building.
        const bool blockedTarget = std::string(c.name) == "blocked target";
        RouteMap m(location, rows);
        NavQuad* from = m['a'];
        // Cell 4 is the fifth of the single row, where the 'x' stands. A map without a 'b'
        // searches from 'a' to itself, which takes no step and so works with depth 0.
        NavQuad* to = blockedTarget ? m.map.cells[4]->quads[0] : (m.named.count('b') ? m['b'] : from);
        DynArray<NavQuad*> list(8);
        const bool found = c.diagonal ? m.map.SearchQuadsDiagonal(from, to, c.depth, &list, 0)
                                      : m.map.SearchQuads(from, to, c.depth, &list, 0);
        EXPECT_EQ(found, c.steps > 0);
        if (!found) continue;
        ASSERT_EQ(list.count, c.steps);
        EXPECT_EQ(list[0], from);
        EXPECT_EQ(list[list.count - 1], to);
        for (int32_t i = 1; i < list.count; ++i) {
            NavQuad* p = list[i - 1];
            NavQuad* q = list[i];
            // Neighbouring quad centres lie 25 apart. A side step changes x or z by 25, a diagonal
            // step both, so the sum is 25 for the first and 50 for the second; the last check
            // below relies on that.
            const float dx = std::fabs(p->centre.x - q->centre.x), dz = std::fabs(p->centre.z - q->centre.z);
            EXPECT_LE(dx, 25.0f) << "step " << i;
            EXPECT_LE(dz, 25.0f) << "step " << i;
            EXPECT_EQ(p->centre.y, q->centre.y) << "levels only meet through links";
            if (!c.diagonal) {
                EXPECT_EQ(dx + dz, 25.0f) << "side steps only";
            }
        }
    }
}

TEST(NavRouteTest, MasksAndDistances) {
    Location location;
    RouteMap m(location, {"a.c.b"});
    // Only triangle A is marked, and that is enough to refuse the whole quad, which is the one way
    // through this single row. The mask must share a bit with the flags: 1 & 2 is 0 and is
    // refused, 3 & 2 is 2 and passes.
    m.map.area.triangles[m['c']->triangleA].passageFlags = 2;
    EXPECT_FALSE(m.map.SearchQuads(m['a'], m['b'], 10, nullptr, 1)) << "mask shares no bit";
    EXPECT_TRUE(m.map.SearchQuads(m['a'], m['b'], 10, nullptr, 3));
    EXPECT_TRUE(m.map.SearchQuads(m['a'], m['b'], 10, nullptr, 0)) << "mask 0 enters everywhere";
    // The result is not a count of quads: the same quad gives 1, and a quad two steps away gives
    // 2. That leaves 0 to mean no route, whether the limit ends the search (four steps to 'b' with
    // limit 3) or a blocked quad does.
    EXPECT_EQ(m.map.QuadDistance(m['a'], m['a'], 5), 1);
    EXPECT_EQ(m.map.QuadDistance(m['a'], m['c'], 5), 2);
    EXPECT_EQ(m.map.QuadDistance(m['a'], m['b'], 3), 0) << "beyond the limit";
    m['c']->SetBlocked(1);
    EXPECT_EQ(m.map.QuadDistance(m['a'], m['b'], 10), 0);
}

// NearestQuad returns whether it found something and leaves the find in lastQuad and lastTriangle,
// which a later find replaces. With a start quad given, the find must also be reachable from there
// within the step limit.
TEST(NavRouteTest, NearestQuadSkipsBlockedAndFarQuads) {
    Location location;
    RouteMap m(location,
               {"a.x..",  //
                ".....",
                "....b"});
    // The point is the centre of the blocked 'x'. Its three open side neighbours are equally near,
    // so the check accepts whichever is chosen, as long as it lies 25 away.
    ASSERT_TRUE(m.map.NearestQuad({62.5f, 0, 12.5f}, 1, nullptr, 0));
    EXPECT_NE(m.map.lastQuad, m.map.cells[2]->quads[0]) << "blocked";
    EXPECT_FLOAT_EQ(std::fabs(m.map.lastQuad->centre.x - 62.5f) + std::fabs(m.map.lastQuad->centre.z - 12.5f), 25.0f);
    EXPECT_NE(m.map.lastTriangle, nullptr);
    EXPECT_FALSE(m.map.NearestQuad({112.5f, 0, 62.5f}, 1, m['a'], 3)) << "b is 6 steps from a";
    EXPECT_TRUE(m.map.NearestQuad({112.5f, 0, 62.5f}, 1, m['a'], 6));
    EXPECT_EQ(m.map.lastQuad, m['b']);
    EXPECT_FALSE(m.map.NearestQuad({400, 0, 400}, 1, nullptr, 0)) << "nothing within reach";
}

// The walls leave one way: down the first column, along the bottom, up the third column, across
// the top and down to 'b', ten quad steps. The search leaves a chain of linked triangles and a
// smoothed path in the buffer, and both are checked. Depth 5 therefore fails further down.
TEST(NavRouteTest, RouteChainsTrianglesAndEndsOnTheTarget) {
    Location location;
    RouteMap m(location,
               {"a#...",  //
                ".#.#.",
                "...#b"});
    AreaPos* pos = m.map.area.CreatePos();
    pos->point = {12.5f, 0, 12.5f};
    pos->triangle = m.A('a');
    PathBuffer* path = PathBuffer::Create(64);
    const Vec3 goal = m.Centre('b');
    ASSERT_TRUE(m.map.FindRoute(pos, goal, m.A('b'), path, 100, 0));
    ASSERT_GE(path->count, 2);
    const PathPoint& last = path->points[path->count - 1];
    EXPECT_FLOAT_EQ(last.x, goal.x);
    EXPECT_FLOAT_EQ(last.z, goal.z);
    // Every stretch of the smoothed path stays on walkable ground: sample it.
    for (int32_t i = 1; i < path->count; ++i)
        for (float t = 0; t <= 1.0f; t += 0.05f) {
            const Vec3 p = {path->points[i - 1].x + t * (path->points[i].x - path->points[i - 1].x), 0,
                            path->points[i - 1].z + t * (path->points[i].z - path->points[i - 1].z)};
            // The remainder by 25 is the offset inside a quad, so x = 50.3 gives 0.3 and is
            // skipped. A smoothed path may touch the corner of a wall, where a point on the border
            // could be taken for part of the blocked quad.
            const float fx = std::fmod(p.x, 25.0f), fz = std::fmod(p.z, 25.0f);
            if (fx < 0.5f || fx > 24.5f || fz < 0.5f || fz > 24.5f) continue;  // on a cell border
            EXPECT_TRUE(m.map.NearestWalkablePoint(p, nullptr, nullptr, nullptr)) << p.x << ", " << p.z;
        }
    // The raw chain from a to b runs over linked triangles only.
    int links = 0;
    // The bound of 100 ends the walk should the links run in a circle, and the count is checked
    // afterwards so that an empty chain does not pass unnoticed.
    for (AreaTriangle* t = m.A('a'); t && t->link && links < 100; t = t->link) {
        EXPECT_TRUE(t->neighbours[0] == t->link || t->neighbours[1] == t->link || t->neighbours[2] == t->link);
        ++links;
    }
    EXPECT_GT(links, 0);

    const int32_t before = path->count;
    EXPECT_FALSE(m.map.FindRoute(pos, goal, m.A('b'), path, 5, 0)) << "too shallow";
    EXPECT_EQ(path->count, before) << "a failed search leaves the path alone";
    m['b']->SetBlocked(1);
    EXPECT_FALSE(m.map.FindRoute(pos, goal, m.A('b'), path, 100, 0)) << "blocked target triangle";
    PathBuffer::Free(path);
}

TEST(NavRouteTest, FleeWalksAwayAndStopsWithoutSideRoom) {
    Location location;
    RouteMap m(location, {"..........", "..........", "....a.....", "..........", ".........."});
    AreaPos* pos = m.map.area.CreatePos();
    pos->point = m.Centre('a');
    pos->triangle = m.A('a');
    DynArray<NavQuad*> list(8);
    const Vec3 threat = {m.Centre('a').x - 30.0f, 0, m.Centre('a').z};
    ASSERT_TRUE(m.map.FleeQuads(m['a'], pos, threat, 100.0f, 0.0f, list, 0));
    // 'a' is in column 4 with its centre at x 112.5, so the flight must end beyond 162.5. Column 6
    // lies exactly there and is not enough; column 7 is.
    EXPECT_GT(list[list.count - 1]->centre.x, m.Centre('a').x + 50.0f) << "runs along +x";
    // Fleeing into a wall: with no side room it stops after the first step that gains nothing.
    Location walled;
    RouteMap w(walled, {".....", ".....", "..a.#", ".....", "....."});
    AreaPos* p2 = w.map.area.CreatePos();
    p2->point = w.Centre('a');
    p2->triangle = w.A('a');
    const Vec3 behind = {w.Centre('a').x - 30.0f, 0, w.Centre('a').z};
    // A flight that falls short still returns true: it ends in column 3, 55 units from the threat
    // instead of 100. The list still holds the longer flight from above, so a count of 2 also
    // shows that each flight starts the list afresh.
    EXPECT_TRUE(w.map.FleeQuads(w['a'], p2, behind, 100.0f, 0.0f, list, 0));
    EXPECT_EQ(list.count, 2) << "one step to the wall, then no step brings it nearer";
    PathBuffer* path = PathBuffer::Create(64);
    EXPECT_TRUE(m.map.FindFleeRoute(pos, threat, path, 100.0f, 0.0f, 0));
    EXPECT_GT(path->points[path->count - 1].x, m.Centre('a').x);
    PathBuffer::Free(path);
}

// A huge or infinite distance has to mean as far as the map allows and still come to an end, while
// a distance that is not a number gives no flight. A side value that is not a number must not
// spoil a usable distance.
TEST(NavRouteTest, FleeDistancesFromDamagedDataStayDefined) {
    // Radii and ranges from data reach the flight as distances: huge, infinite or not a number.
    Location location;
    RouteMap m(location, {"..........", "..........", "....a.....", "..........", ".........."});
    AreaPos* pos = m.map.area.CreatePos();
    pos->point = m.Centre('a');
    pos->triangle = m.A('a');
    const Vec3 threat = {m.Centre('a').x - 30.0f, 0, m.Centre('a').z};
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float distance, side;
        bool runsAway;  // reaches the far side of the map
    } cases[] = {
        {1e30f, 0.0f, true}, {inf, 0.0f, true}, {inf, inf, true}, {1e30f, -1e30f, true},
        {nan, 0.0f, false},  {nan, nan, false}, {100.0f, nan, true},
    };
    PathBuffer* path = PathBuffer::Create(64);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.side);
        DynArray<NavQuad*> list(8);
        const bool walked = m.map.FleeQuads(m['a'], pos, threat, c.distance, c.side, list, 0);
        EXPECT_EQ(walked, c.runsAway);
        if (walked) {
            EXPECT_GT(list[list.count - 1]->centre.x, m.Centre('a').x + 50.0f);
        }
        path->count = 0;
        EXPECT_EQ(m.map.FindFleeRoute(pos, threat, path, c.distance, c.side, 0), c.runsAway);
    }
    PathBuffer::Free(path);
}

class Mover : public DynamicObject {
public:
    float GetRadius() override { return radius; }
    float radius = 10.0f;
};

// The suite set-up runs once before the first test of this fixture and SetUp before each one, so
// the math tables are ready and the object grid has its size before Place adds anything.
class NavRouteObjectsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override { location.dynamicObjects->SetGrid(4, 4); }
    Mover* Place(const Vec3& at, uint32_t kind = 8) {
        auto* m = new Mover;
        m->position = at;
        m->kindMask = kind;
        location.dynamicObjects->Add(m, true);
        return m;
    }
    Location location;
};

// A free point is returned as it is; with an object on it the answer moves to a neighbouring quad.
// The direction is passed as a position to head for, not as a vector: a point 100 units east of
// 'a' picks the quad 25 units east.
TEST_F(NavRouteObjectsTest, FreePositionPrefersTheGivenDirection) {
    RouteMap m(location, {".....", ".....", "..a..", ".....", "....."});
    Vec3 out;
    AreaTriangle* triangle = nullptr;
    const Vec3 at = m.Centre('a');
    ASSERT_TRUE(m.map.FindFreePosition(at, 40.0f, &out, nullptr, &triangle, nullptr));
    EXPECT_NEAR(out.x, at.x, 0.1f) << "free: the point itself";
    EXPECT_NEAR(out.z, at.z, 0.1f);
    Place(at);
    const Vec3 east = {at.x + 100.0f, 0, at.z};
    ASSERT_TRUE(m.map.FindFreePosition(at, 40.0f, &out, &east, &triangle, nullptr));
    EXPECT_NEAR(out.x, at.x + 25.0f, 0.1f) << "the clear ring quad toward the direction";
    EXPECT_NEAR(out.z, at.z, 0.1f);
    const Vec3 south = {at.x, 0, at.z - 100.0f};
    ASSERT_TRUE(m.map.FindFreePosition(at, 40.0f, &out, &south, &triangle, nullptr));
    EXPECT_NEAR(out.z, at.z - 25.0f, 0.1f);
    EXPECT_FALSE(m.map.FindFreePosition({500, 0, 500}, 40.0f, &out, nullptr, &triangle, nullptr));
}

TEST_F(NavRouteObjectsTest, MoveAlongStopsShortOfAnObjectOnTheGoal) {
    RouteMap m(location, {"a.......b"});
    AreaPos* pos = m.map.area.CreatePos();
    pos->point = m.Centre('a');
    pos->triangle = m.A('a');
    pos->radius = 5.0f;
    PathBuffer* path = PathBuffer::Create(64);
    ASSERT_TRUE(m.map.FindRoute(pos, m.Centre('b'), m.A('b'), path, 20, 0));
    // Placed once the route exists, so the path still leads right onto the object and MoveAlong
    // has to notice it on the way.
    Place(m.Centre('b'));
    int steps = 0;
    while (m.map.MoveAlong(pos, 10.0f, 20, nullptr) && steps < 100) ++steps;
    EXPECT_LT(steps, 100);
    EXPECT_LT(pos->point.x, m.Centre('b').x - 10.0f) << "short of the obstacle";
    EXPECT_GT(pos->point.x, m.Centre('b').x - 40.0f);
    PathBuffer::Free(path);
}

TEST(NavRouteHelpers, PointSideAndOverlap) {
    AreaPos pos;
    pos.point = {0, 0, 0};
    const Vec3 ahead = {0, 0, 1};
    EXPECT_EQ(PointSide(pos, ahead, {5, 0, 5}), -PointSide(pos, ahead, {-5, 0, 5}));
    Mover a, b;
    a.position = {8, 0, 0}, b.position = {3, 0, 0};  // reach 0.6 x (5 + 10) = 9
    a.radius = b.radius = 5.0f;
    // Both objects are within the reach of 9, but the first in the list is 8 away and the second
    // 3, so the two modes must give different answers. From x 100 they are 92 and 97 away, and
    // nothing overlaps.
    std::vector<DynamicObject*> objects = {&a, &b};
    EXPECT_EQ(NearestOverlappingObject(objects, {0, 0, 0}, 10.0f, 0.6f, true), &a) << "first overlapping";
    EXPECT_EQ(NearestOverlappingObject(objects, {0, 0, 0}, 10.0f, 0.6f, false), &b) << "deepest";
    EXPECT_EQ(NearestOverlappingObject(objects, {100, 0, 0}, 10.0f, 0.6f, false), nullptr);
}

// On a model's surface the route and the flight come from the surface itself, not the quads.
TEST(NavRouteTest, RoutesOnAModelSurfaceStayOnIt) {
    // The surfaces outlive the location, whose positions still point into them.
    area_test::Grid surface = area_test::MakeGrid(area_test::WallMap());
    area_test::Grid tiny = area_test::MakeGrid({"."});
    Location location;
    RouteMap m(location, {"....", "....", "....", "...."});
    AreaPos* pos = m.map.area.CreatePos();
    const Vec3 start = surface.Spot(4, 4), goal = surface.Spot(28, 4);
    // With attachedTo set the search runs over this model's triangles instead of the map's quads,
    // so the point and the triangle have to come from the same surface.
    pos->attachedTo = surface.area.get();
    pos->point = start;
    pos->triangle = surface.Under(start);
    ASSERT_NE(pos->triangle, nullptr);
    PathBuffer* path = PathBuffer::Create(256);
    ASSERT_TRUE(m.map.FindRoute(pos, goal, surface.Under(goal), path, 20, 0));
    ASSERT_GE(path->count, 2);
    EXPECT_NEAR(path->points[path->count - 1].x, goal.x, 0.5f);
    EXPECT_NEAR(path->points[path->count - 1].z, goal.z, 0.5f);
    float furthest = 0.0f;
    for (int32_t i = 0; i < path->count; ++i) furthest = std::max(furthest, path->points[i].z);
    // The drawn map is 4 x 25 = 100 units deep, so a path point at z 270 cannot come from its
    // quads.
    EXPECT_GE(furthest, 270.0f) << "round the wall's end, which the quads know nothing of";
    const int32_t before = path->count;
    EXPECT_FALSE(m.map.FindRoute(pos, {12, 0, 12}, &m.map.area.triangles[0], path, 20, 0))
        << "a target off the surface";
    EXPECT_EQ(path->count, before);

    const Vec3 threat = {start.x - 20.0f, 0, start.z};
    ASSERT_TRUE(m.map.FindFleeRoute(pos, threat, path, 60.0f, 0.0f, 0));
    EXPECT_GT(path->points[path->count - 1].x, start.x + 30.0f) << "away from the threat";

    pos->attachedTo = tiny.area.get();
    pos->point = tiny.Spot(0, 0);
    pos->triangle = tiny.Under(pos->point);
    // Set by hand so that the null check after the failed flight proves something. The position
    // only lets go of the buffer, which stays with the test and is freed below.
    pos->path = path;
    EXPECT_FALSE(m.map.FindFleeRoute(pos, {pos->point.x - 5.0f, 0, pos->point.z}, path, 60.0f, 0.0f, 0));
    EXPECT_EQ(pos->path, nullptr) << "a failed flight drops the position's path";
    PathBuffer::Free(path);
}

TEST_F(NavRouteObjectsTest, MoveAlongStepsAsideOfAnObjectInTheWay) {
    RouteMap m(location, {"............", "............", "a..........b", "............", "............"});
    AreaPos* pos = m.map.area.CreatePos();
    pos->point = m.Centre('a');
    pos->triangle = m.A('a');
    pos->radius = 5.0f;
    PathBuffer* path = PathBuffer::Create(64);
    ASSERT_TRUE(m.map.FindRoute(pos, m.Centre('b'), m.A('b'), path, 30, 0));
    const Vec3 blocker = {m.Centre('a').x + 5 * route_test::kQuad, 0, m.Centre('a').z};
    Place(blocker);
    float widest = 0.0f;
    int steps = 0;
    while (m.map.MoveAlong(pos, 5.0f, 30, nullptr) && steps < 400) {
        ++steps;
        // Only the stretch before the object counts, because the walker must leave the line in
        // time. The start, the goal and the object share one z, so walking straight on would leave
        // this at 0.
        if (pos->point.x < blocker.x) widest = std::max(widest, std::fabs(pos->point.z - blocker.z));
    }
    EXPECT_GT(widest, 10.0f) << "stepped aside before reaching the object";
    EXPECT_NEAR(pos->point.x, m.Centre('b').x, 1.0f) << "and still arrived";
    EXPECT_NEAR(pos->point.z, m.Centre('b').z, 1.0f);
    PathBuffer::Free(path);
}

// After a side step the new route keeps the walker's own walk mask: a zone across the way, beyond
// the object it steps round, admits the heroes' side and refuses the enemies'.
TEST_F(NavRouteObjectsTest, TheRouteAfterASideStepKeepsTheWalkersSide) {
    struct Case {
        const char* name;
        uint32_t side;
        bool arrives;
    };
    const Case kCases[] = {{"the admitted side", kSideHero, true}, {"the refused side", kSideEnemy0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A location for each row keeps flags and objects from reaching the next one. The fixture
        // sized the grid of its own location, so this one needs it set again.
        Location here;
        here.dynamicObjects->SetGrid(4, 4);
        RouteMap m(here, {"........z...", "........z...", "a.......z..b", "........z...", "........z..."});
        // Column 8 is the one drawn with 'z'. It is marked in all five rows, so no way leads round
        // the zone. Triangles that belong to no quad are passed over.
        for (int32_t i = 0; i < m.map.area.triangles.count; ++i) {
            AreaTriangle& t = m.map.area.triangles[i];
            if (t.quad && t.quad->cell->cellX == 8) t.passageFlags = static_cast<int32_t>(kSideHero);
        }
        Mover walker;
        // The walker is not added to the object manager. It is handed to MoveAlong, where the side
        // in its kind mask decides whether the new route may enter the zone.
        walker.kindMask = DynamicObject::kKindActor | c.side;
        AreaPos* pos = m.map.area.CreatePos();
        pos->point = m.Centre('a');
        pos->triangle = m.A('a');
        pos->radius = 5.0f;
        PathBuffer* path = PathBuffer::Create(64);
        // The way was planned before the zone closed: only the new route meets it.
        ASSERT_TRUE(m.map.FindRoute(pos, m.Centre('b'), m.A('b'), path, 30, 0));
        auto* blocker = new Mover;
        blocker->position = {m.Centre('a').x + 5 * route_test::kQuad, 0, m.Centre('a').z};
        blocker->kindMask = 8;
        here.dynamicObjects->Add(blocker, true);
        int steps = 0;
        while (m.map.MoveAlong(pos, 5.0f, 30, &walker) && steps < 400) ++steps;
        EXPECT_LT(steps, 400);
        if (c.arrives) {
            EXPECT_NEAR(pos->point.x, m.Centre('b').x, 1.0f) << "through the zone";
        } else {
            EXPECT_LT(pos->point.x, m.Centre('z').x - route_test::kQuad) << "stopped before the zone";
        }
        PathBuffer::Free(path);
    }
}

}  // namespace
