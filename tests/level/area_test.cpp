// The walkable area: the segment test, building, positions and their listeners, the geometric
// queries and walking along a path.

#include "level/area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/logging/exception.h"
#include "level/area_fixture.h"
#include "level/intersect_segment_triangle.h"

namespace {

using area_test::Grid;
using area_test::MakeGrid;
using area_test::Path;

#define EXPECT_POINT(p, ex, ey, ez)       \
    do {                                  \
        EXPECT_NEAR((p).x, (ex), 1e-3);   \
        EXPECT_NEAR((p).y, (ey), 1e-3);   \
        EXPECT_NEAR((p).z, (ez), 1e-3);   \
    } while (0)

TEST(IntersectSegmentTriangle, HitsOnlyWhenTheEndsLieOnDifferentSidesAndThePointInside) {
    // Faces up; covers 0 <= z <= x <= 10.
    const Vec3 a{0, 0, 0}, b{10, 0, 10}, c{10, 0, 0};
    struct Case {
        const char* name;
        Vec3 p0, p1;
        float tolerance;
        bool hit;
        bool crossesPlane;  // the crossing point is written, even when it lies outside
    } cases[] = {
        {"down through the middle", {7, 5, 3}, {7, -5, 3}, 0, true, true},
        {"up through the middle", {7, -5, 3}, {7, 5, 3}, 0, true, true},
        {"ending on the plane from above", {7, 5, 3}, {7, 0, 3}, 0, false, false},
        {"ending on the plane from below", {7, -5, 3}, {7, 0, 3}, 0, true, true},
        {"lying in the plane", {1, 0, 0.5f}, {9, 0, 0.5f}, 0, false, false},
        {"through an edge", {5, 5, 5}, {5, -5, 5}, 0, false, true},
        {"through an edge with a tolerance", {5, 5, 5}, {5, -5, 5}, 1, true, true},
        {"beside the triangle", {3, 5, 7}, {3, -5, 7}, 0, false, true},
    };
    for (const Case& k : cases) {
        Vec3 hit{-1, -1, -1};
        EXPECT_EQ(IntersectSegmentTriangle(&hit, a, b, c, k.p0, k.p1, k.tolerance), k.hit) << k.name;
        if (k.crossesPlane) EXPECT_POINT(hit, k.p0.x, 0, k.p0.z);
        else EXPECT_POINT(hit, -1, -1, -1);
    }
}

TEST(AreaBuild, LinksEdgesByPositionWithCostsThroughTheEdgeMiddle) {
    // Two squares, each with vertices of its own: triangles 0, 1 (left) and 2, 3 (right).
    Grid g = MakeGrid({".."});
    const Area& a = *g.area;
    ASSERT_EQ(a.triangles.count, 4);
    const AreaTriangle* t = a.triangles.data;
    EXPECT_POINT(t[0].centre, 20 / 3.0f, 0, 10 / 3.0f);
    // Left A: diagonal to left B, its high-x side to right B, its low-z side a border.
    EXPECT_EQ(t[0].neighbours[0], &t[1]);
    EXPECT_EQ(t[0].neighbours[1], &t[3]);
    EXPECT_EQ(t[0].neighbours[2], nullptr);
    EXPECT_EQ(t[1].neighbours[2], &t[0]);
    EXPECT_EQ(t[3].neighbours[0], &t[0]);
    EXPECT_EQ(t[1].neighbours[0], nullptr);
    EXPECT_NEAR(t[0].edgeCosts[0], 2 * 2.3570f, 2e-3);  // centre to (5, 5) to centre
    EXPECT_NEAR(t[0].edgeCosts[1], 2 * 3.7268f, 2e-3);  // centre to (10, 5) to centre
    EXPECT_EQ(t[3].edgeCosts[0], t[0].edgeCosts[1]);
    EXPECT_NE(a.heap, nullptr);
    EXPECT_POINT(a.boundsMin, 0, 0, 0);
    EXPECT_POINT(a.boundsMax, 20, 0, 10);

    // An overlapping triangle along the same edge in the same direction is no neighbour.
    Area same(0, 0, 0);
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{10, 0, 10}, Vec3{10, 0, 0}, Vec3{8, 0, 1}}) same.vertices.Append(p);
    AreaTriangle x, y;
    x.Init(0, 1, 2, 0, 0, &same);
    y.Init(0, 1, 3, 0, 0, &same);
    same.triangles.Append(x);
    same.triangles.Append(y);
    same.Build();
    for (const AreaTriangle& tri : same.triangles)
        for (const AreaTriangle* n : tri.neighbours) EXPECT_EQ(n, nullptr);
}

TEST(AreaBuild, ABadFirstTriangleStopsTheProgramAndALaterOneBecomesACopyOfIt) {
    struct Case {
        const char* name;
        Vec3 corners[3];
        int line;
    } cases[] = {
        {"two equal corners", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}, 1154},
        {"facing down", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 1160},
        {"standing upright", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1160},
    };
    const Vec3 good[3] = {{0, 0, 0}, {10, 0, 10}, {10, 0, 0}};
    for (const Case& k : cases) {
        for (bool first : {true, false}) {
            Area area(0, 0, 0);
            const Vec3* order[2] = {first ? k.corners : good, first ? good : k.corners};
            for (const Vec3* tri : order) {
                AreaTriangle t;
                const int32_t v = area.vertices.count;
                t.Init(v, v + 1, v + 2, 0, 0, &area);
                for (int c = 0; c < 3; ++c) area.vertices.Append(tri[c]);
                area.triangles.Append(t);
            }
            if (first) {
                try {
                    area.Build();
                    ADD_FAILURE() << k.name << ": no assertion";
                } catch (const Exception& e) {
                    EXPECT_EQ(e.code, Exception::Assertion) << k.name;
                    EXPECT_NE(std::string(e.text).find("Area(" + std::to_string(k.line) + ") : i != 0"),
                              std::string::npos)
                        << k.name << ": " << e.text;
                }
            } else {
                area.Build();
                ASSERT_EQ(area.triangles.count, 2) << k.name;
                EXPECT_EQ(area.triangles[1].corners[0], 0) << k.name;
                EXPECT_EQ(area.triangles[1].corners[2], 2) << k.name;
                EXPECT_POINT(area.triangles[1].centre, 20 / 3.0f, 0, 10 / 3.0f);
            }
        }
    }
}

struct Recorder : AreaPosListener {
    void MoveBy(const Vec3& d) override { calls.push_back("move " + Text(d)); }
    void RotateAbout(const Vec3& c, float angle) override {
        calls.push_back("turn " + Text(c) + " " + std::to_string(angle).substr(0, 4));
    }
    static std::string Text(const Vec3& v) {
        return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + "," +
               std::to_string(static_cast<int>(v.z));
    }
    std::vector<std::string> calls;
};

TEST(AreaPositions, AttachingElsewhereDetachesAndDetachingKeepsAForeignTriangle) {
    Grid g = MakeGrid({"."});
    Grid h = MakeGrid({"."});
    Area& a = *g.area;
    Area& b = *h.area;
    AreaPos* p = a.CreatePos();
    AreaPos* q = a.CreatePos();
    EXPECT_EQ(a.positions, q);  // newest first
    EXPECT_EQ(q->next, p);
    EXPECT_POINT(p->direction, 0, 0, 1);

    p->triangle = &a.triangles[0];
    a.AttachPos(p);
    a.AttachPos(p);
    a.AttachPos(q);
    EXPECT_EQ(a.attached.count, 2);
    b.AttachPos(p);  // leaves a, and with it a's triangle
    EXPECT_EQ(a.attached.count, 1);
    EXPECT_EQ(p->attachedTo, &b);
    EXPECT_EQ(p->triangle, nullptr);

    p->triangle = &a.triangles[1];  // moved on to a's ground meanwhile
    EXPECT_TRUE(b.DetachPos(p));
    EXPECT_EQ(p->triangle, &a.triangles[1]);
    EXPECT_EQ(p->attachedTo, nullptr);
    EXPECT_FALSE(b.DetachPos(p));

    // Destroying the creating area takes its positions out of the areas they stand on.
    q->triangle = &b.triangles[0];
    b.AttachPos(q);
    g.area.reset();
    EXPECT_EQ(b.attached.count, 0);
}

TEST(AreaPositions, TranslateMovesAttachedPositionsAndTellsEachListenerOnceRotateOnlyTells) {
    Grid g = MakeGrid({"."});
    Area& a = *g.area;
    Recorder first, second, unattached;
    AreaPos* p = a.CreatePos();
    AreaPos* q = a.CreatePos();
    AreaPos* silent = a.CreatePos();
    AreaPos* away = a.CreatePos();
    p->listener = &first;
    q->listener = &second;
    away->listener = &unattached;
    p->point.Set(1, 2, 3);
    for (AreaPos* pos : {p, q, silent}) a.AttachPos(pos);

    a.Translate(Vec3{5, 1, -2});
    EXPECT_POINT(a.vertices[2], 15, 1, 8);
    EXPECT_POINT(a.triangles[0].centre, 20 / 3.0f + 5, 1, 10 / 3.0f - 2);
    EXPECT_POINT(p->point, 6, 3, 1);
    EXPECT_POINT(silent->point, 5, 1, -2);
    EXPECT_EQ(first.calls, std::vector<std::string>{"move 5,1,-2"});
    EXPECT_EQ(second.calls, std::vector<std::string>{"move 5,1,-2"});
    EXPECT_TRUE(unattached.calls.empty());

    // A quarter turn about (15, 0, 0): +x turns toward +z.
    a.Rotate(Vec3{15, 0, 0}, kTwoPi / 4);
    EXPECT_POINT(a.vertices[0], 17, 1, -10);
    EXPECT_POINT(p->point, 6, 3, 1);
    EXPECT_EQ(first.calls.back(), "turn 15,0,0 1.57");
    EXPECT_EQ(second.calls.size(), 2u);
}

// Two squares over one another, 5 units apart; the upper one first in the array or not.
Grid Stacked(bool upperFirst) {
    Grid g = MakeGrid({".", "."}, 10, false);
    Area& a = *g.area;
    // The second row's square moves onto the first's.
    for (int32_t v = 0; v < 8; ++v) {
        const bool second = v >= 4;
        a.vertices[v].y = second == upperFirst ? 0.0f : 5.0f;
        if (second) a.vertices[v].z -= 10;
    }
    a.Build();
    return g;
}

TEST(AreaQueries, TheTriangleBelowIsTheHighestOrTheFirstTestedFromTheLast) {
    struct Case {
        bool upperFirst, firstHit;
        float height;
    } cases[] = {{true, false, 5}, {true, true, 0}, {false, false, 5}, {false, true, 5}};
    for (const Case& k : cases) {
        Grid g = Stacked(k.upperFirst);
        Vec3 hit;
        AreaTriangle* t = nullptr;
        ASSERT_TRUE(g.area->FindTriangleBelow(Vec3{7, 1, 3}, &hit, &t, k.firstHit));
        EXPECT_POINT(hit, 7, k.height, 3);
        EXPECT_EQ(g.area->Corner(*t, 0).y, k.height);
    }
    // Measured from below, the nearest is the lower square.
    Grid g = Stacked(false);
    float best = 1e9f;
    Vec3 hit;
    ASSERT_NE(g.area->TraceSegment(Vec3{7, -50, 3}, Vec3{7, 50, 3}, &hit, &best), nullptr);
    EXPECT_POINT(hit, 7, 0, 3);
    EXPECT_FLOAT_EQ(best, 2500);
    EXPECT_FALSE(g.area->FindTriangleBelow(Vec3{30, 0, 3}, &hit, nullptr, false));
}

TEST(AreaQueries, NearestValidPosIsJustInsideTheNearestBorderInReach) {
    Grid g = MakeGrid({"..."});
    const AreaTriangle* middle = &g.area->triangles[2];  // centre (50/3, 0, 10/3)
    auto inward = [](float x) { return x + (50 / 3.0f - x) * 0.05f; };
    struct Case {
        Vec3 point;
        float radius;
        Vec3 expected;
        const AreaTriangle* triangle;
    } cases[] = {
        // The low-z border of the middle square, clipped to the square round the point, its middle
        // moved 5% toward the triangle's centre.
        {{15, 0, 2}, 5, {inward(15), 0, 10 / 60.0f}, middle},
        {{12, 0, 2}, 5, {inward(13.5f), 0, 10 / 60.0f}, middle},
        {{18, 0, 2}, 5, {inward(16.5f), 0, 10 / 60.0f}, middle},
        // No border within the square of half-side 2: the point itself, on no triangle.
        {{15, 0, 5}, 2, {15, 0, 5}, nullptr},
    };
    for (const Case& k : cases) {
        PathPoint r;
        g.area->GetNearestValidPos(&r, k.point, k.radius);
        EXPECT_POINT(r.Point(), k.expected.x, k.expected.y, k.expected.z);
        EXPECT_EQ(r.triangle, k.triangle) << k.point.x;
    }
}

// A path through the given points along z = 3, each tagged with the triangle under it.
void FillPath(const Grid& g, PathBuffer* path, std::initializer_list<float> xs) {
    path->count = 0;
    for (float x : xs) path->Append(g.Point(Vec3{x, 0, 3}));
}

TEST(AreaPosWalk, AdvanceCrossesShortSegmentsInOneCallAndArrivesExactlyOnTheLastPoint) {
    Grid g = MakeGrid({"..."});
    Path path;
    FillPath(g, path.buffer, {4, 5, 6, 7, 24});
    AreaPos pos;
    pos.StartPath(path[0], path.buffer);
    EXPECT_POINT(pos.direction, 1, 0, 0);
    EXPECT_FLOAT_EQ(pos.segmentLength, 1);

    EXPECT_TRUE(pos.Advance(4.5f));
    EXPECT_EQ(pos.segment, 3);
    EXPECT_FLOAT_EQ(pos.travelled, 1.5f);
    EXPECT_FLOAT_EQ(pos.segmentLength, 17);
    EXPECT_POINT(pos.point, 8.5f, 0, 3);
    EXPECT_EQ(pos.triangle, path[4].triangle);

    EXPECT_FALSE(pos.Advance(100));
    EXPECT_POINT(pos.point, 24, 0, 3);
    EXPECT_EQ(pos.triangle, path[4].triangle);
    EXPECT_FALSE(pos.Advance(1));

    pos.Reset();
    EXPECT_FALSE(pos.Advance(1));
    EXPECT_POINT(pos.point, 24, 0, 3);
}

TEST(AreaPosWalk, AMaskStopsBeforeARefusedTriangleUnlessItsFlagsEqualTheCurrentOnes) {
    // The third and fourth squares admit movers with bit 2 only.
    Grid g = MakeGrid({"..pp."});
    struct Case {
        float from, to;
        int32_t mask;
        float endX;
        bool arrives;
    } cases[] = {
        {7, 47, 1, 16, false},  // stops at the last step before the stretch into the third square
        {7, 47, 2, 47, true},
        {7, 47, 0, 47, true},
        {17, 27, 1, 26, false},  // the last point's triangle is refused too
        {27, 37, 1, 37, true},   // already inside: the fourth square's flags equal the current ones
        // Walking on past a refused stretch, the triangle just left is still tested against the
        // current one: a mover leaving ground it may not enter stops at its border.
        {27, 47, 1, 37, false},
    };
    for (const Case& k : cases) {
        Path path;
        path->count = 0;
        for (float x = k.from; x <= k.to; x += 10) path->Append(g.Point(Vec3{x, 0, 3}));
        AreaPos pos;
        pos.mask = k.mask;
        pos.StartPath(path[0], path.buffer);
        int steps = 0;
        while (pos.Advance(1) && ++steps < 100) {
        }
        EXPECT_NEAR(pos.point.x, k.endX, 1e-3) << k.from << " mask " << k.mask;
        Vec3 end;
        ASSERT_TRUE(pos.GetPathEnd(&end));
        EXPECT_EQ(end.x == pos.point.x, k.arrives);
    }
}

TEST(AreaPosWalk, PeekAndJumpAhead) {
    Grid g = MakeGrid({"..p"});
    Path path;
    FillPath(g, path.buffer, {4, 14, 24, 28});
    AreaPos pos;
    pos.StartPath(path[0], path.buffer);
    EXPECT_EQ(pos.PeekPoint(1), &path[1]);
    EXPECT_EQ(pos.PeekPoint(4), nullptr);
    pos.mask = 1;
    EXPECT_EQ(pos.PeekPoint(2), nullptr);  // refused by the mask

    EXPECT_FALSE(pos.JumpAhead(2));
    EXPECT_EQ(pos.segment, 2);
    EXPECT_POINT(pos.point, 24, 0, 3);
    EXPECT_EQ(pos.triangle, path[2].triangle);
    EXPECT_FLOAT_EQ(pos.segmentLength, 4);
    EXPECT_EQ(pos.travelled, 0);
    EXPECT_EQ(pos.PeekPoint(1), &path[3]);  // the flags of the current triangle
    pos.JumpAhead(5);
    EXPECT_EQ(pos.segment, 2);

    pos.StartPath(path[0], nullptr);
    Vec3 end;
    EXPECT_FALSE(pos.GetPathEnd(&end));
    EXPECT_EQ(pos.PeekPoint(0), nullptr);
}

// A bridge (a placed model's walkable area) goes while a walker made by the ground crosses it: the
// walker keeps neither the bridge's triangle nor its path over the bridge, which the next steps
// (the walk, the look ahead, the hidden corners skipped) would read. A walker on the ground keeps
// its path there.
TEST(AreaPosWalk, AnAreaThatGoesTakesItselfOutOfTheWalkersPaths) {
    Path over, along;  // the walkers' buffers outlive the areas, as an actor's outlives its walker
    Grid ground = MakeGrid({"..."});
    Grid bridge = MakeGrid({"..."});
    FillPath(bridge, over.buffer, {4, 14, 24});
    FillPath(ground, along.buffer, {4, 14, 24});
    AreaPos* crossing = ground.area->CreatePos();
    AreaPos* walking = ground.area->CreatePos();
    crossing->StartPath(over[0], over.buffer);
    bridge.area->AttachPos(crossing);
    walking->StartPath(along[0], along.buffer);
    ground.area->AttachPos(walking);
    bridge.area.reset();
    EXPECT_EQ(crossing->path, nullptr);
    EXPECT_EQ(crossing->triangle, nullptr);
    EXPECT_EQ(crossing->PeekPoint(1), nullptr);
    EXPECT_FALSE(crossing->Advance(5.0f));
    EXPECT_EQ(walking->path, along.buffer);
    EXPECT_TRUE(walking->Advance(5.0f));
}

TEST(PathBuffer, CapacityIsAtLeastTwo) {
    for (int32_t asked : {-5, 0, 1, 2, 7}) {
        PathBuffer* b = PathBuffer::Create(asked);
        EXPECT_EQ(b->capacity, asked < 2 ? 2 : asked);
        EXPECT_EQ(b->count, 0);
        for (int32_t i = 0; i < b->capacity; ++i) EXPECT_TRUE(b->Append(PathPoint{1, 2, 3, nullptr}));
        EXPECT_FALSE(b->Append(PathPoint{1, 2, 3, nullptr}));
        PathBuffer::Free(b);
    }
    PathBuffer::Free(nullptr);
}

}  // namespace
