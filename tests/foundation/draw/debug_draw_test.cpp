// The debug shapes, screen rectangles and sweep fills, checked on the Null backend's trace and on
// the vertices they wrote.

#include "foundation/draw/debug_draw.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "support/draw_test_util.h"

namespace {

class DebugDrawTest : public DrawTest {
protected:
    void TearDown() override {
        // The eye hook is a global that some tests point at their own lambda; left set, it would
        // give the next test an eye it did not ask for.
        cameraEyeSource = nullptr;
        DrawTest::TearDown();
    }
};

TEST_F(DebugDrawTest, CylinderIsOneStripAroundTheAxisAndOptionalRings) {
    const Vec3 centre{10, 20, 30}, axis{0, 50, 0};
    // The centre is the middle of the bottom end, so the cylinder runs from y 20 to 20 + 50 = 70.
    // Sixteen segments take 17 pairs of vertices, 34 in all, because the first pair is repeated to
    // close the strip.
    DrawCylinder(centre, axis, 5.0f, 16, 0xFF112233, 0, 0);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLESTRIP, 34, 0)});
    const std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 34u);
    EXPECT_VEC3_NEAR(v[0], 10, 20, 35, 1e-4);  // centre + (0, 0, radius), not turned
    for (int i = 0; i < 16; ++i) {
        const SharedVertex& bottom = v[2 * i];
        const SharedVertex& top = v[2 * i + 1];
        EXPECT_NEAR(std::hypot(bottom.x - 10, bottom.z - 30), 5.0f, 1e-3) << i;
        EXPECT_FLOAT_EQ(bottom.y, 20);
        EXPECT_VEC3_NEAR(top, bottom.x, 70, bottom.z, 1e-4);  // moved by the whole axis
        EXPECT_NEAR(std::hypot(bottom.nx, bottom.nz), 1.0f, 1e-3);  // unit, outward
        EXPECT_NEAR(bottom.ny, 0.0f, 1e-6);
        EXPECT_EQ(bottom.colour, 0xFF112233u);
    }
    EXPECT_VEC3_NEAR(v[32], v[0].x, v[0].y, v[0].z, 0);  // the strip closes
    EXPECT_VEC3_NEAR(v[33], v[1].x, v[1].y, v[1].z, 0);

    nd.backend->trace.clear();
    // A non-zero colour switches its ring on. The bottom ring is drawn before the top one, each
    // with 16 + 1 points to close the loop.
    DrawCylinder(centre, axis, 5.0f, 16, 0xFF112233, 0xFF0000FF, 0xFF00FF00);
    ASSERT_EQ(Draws(), (std::vector<std::string>{Draw(D3DPT_TRIANGLESTRIP, 34, 0), Draw(D3DPT_LINESTRIP, 17, 0),
                                                 Draw(D3DPT_LINESTRIP, 17, 0)}));
    const std::vector<SharedVertex> ring = Last();  // the top ring
    EXPECT_EQ(ring[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(ring[0].y, 70);
    EXPECT_VEC3_NEAR(ring[16], ring[0].x, ring[0].y, ring[0].z, 0);

    nd.backend->trace.clear();
    // Zero segments draw nothing, not even the ring whose colour is set.
    DrawCylinder(centre, axis, 5.0f, 0, 0xFF112233, 0xFF0000FF, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DebugDrawTest, AxesAreTheMatrixColumnsScaledToTheirHalfLengths) {
    // A quarter turn about z, scaled by 2: the columns are (0, 2, 0), (-2, 0, 0), (0, 0, 2).
    const Mat3 m{{0, -2, 0, 2, 0, 0, 0, 0, 2}};
    // The last three arguments are full lengths, with half laid to either side of the centre. The
    // first axis reaches 3 / 2 x 2 = 3 along y, from 4 to -2; the second reaches 4 / 2 x 2 = 4
    // along x, starting on the negative side because its column is (-2, 0, 0).
    DrawAxes(Vec3{1, 1, 1}, m, 0xFFFFFFFF, 3, 4, 5);
    EXPECT_EQ(Draws().size(), 3u);
    const std::vector<SharedVertex> v = Written();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_VEC3_NEAR(v[0], 1, 4, 1, 1e-4);
    EXPECT_VEC3_NEAR(v[1], 1, -2, 1, 1e-4);
    EXPECT_VEC3_NEAR(v[2], -3, 1, 1, 1e-4);
    EXPECT_VEC3_NEAR(v[3], 5, 1, 1, 1e-4);
    EXPECT_VEC3_NEAR(v[4], 1, 1, 6, 1e-4);
    EXPECT_VEC3_NEAR(v[5], 1, 1, -4, 1e-4);
}

// One sweep angle in radians with the number of fan vertices it must give.
struct SweepCase {
    const char* name;
    float angle;
    int vertices;
};

TEST_F(DebugDrawTest, SweepFillAddsOneCornerPerOctantPassed) {
    // The same tolerance is passed to the draw call and used to build the angles, so the cases
    // fall just inside its limits.
    const float tol = 0.01f;
    // A fan has the centre, the middle of the top edge and the end point, plus one vertex per
    // eighth passed: a quarter passes two, giving 3 + 2 = 5. A whole turn adds only seven, since
    // its last eighth finishes at the end point. An angle of -1 wraps to about 5.28, which is 6.7
    // eighths, so 3 + 6 = 9.
    const SweepCase cases[] = {
        {"zero: a sliver", 0.0f, 3},
        {"just below zero counts as zero", -tol / 2, 3},
        {"an eighth exactly counts as past it", 0.7853982f, 4},
        {"a quarter", 1.5707964f, 5},
        {"half", 3.1415927f, 7},
        {"whole turn", kTwoPi, 10},
        {"whole turn plus less than the tolerance", kTwoPi + tol / 2, 10},
        {"past a whole turn wraps", kTwoPi + 1.0f, 4},
        {"below minus the tolerance wraps", -1.0f, 9},
    };
    for (const SweepCase& c : cases) {
        nd.backend->trace.clear();
        DrawSweepRect(100, 200, 40, 60, c.angle, 0xFFFFFFFF, nullptr, tol);
        EXPECT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLEFAN, c.vertices, 0)}) << c.name;
    }
}

TEST_F(DebugDrawTest, SweepFillGeometryAndTexturePairs) {
    DrawSweepRect(100, 200, 40, 60, kTwoPi, 0xFF00FF00, nullptr, 0.01f);
    std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 10u);
    // Columns are x, y, u, v. The fan starts at the centre, goes to the top middle and then moves
    // to the right around the border. With y up, u is (x - 80) / 40 and v is (230 - y) / 60, so
    // the corner (120, 170) gets (1, 1).
    const float expected[10][4] = {{100, 200, 0.5f, 0.5f}, {100, 230, 0.5f, 0}, {120, 230, 1, 0},
                                   {120, 200, 1, 0.5f},    {120, 170, 1, 1},    {100, 170, 0.5f, 1},
                                   {80, 170, 0, 1},        {80, 200, 0, 0.5f},  {80, 230, 0, 0},
                                   {100, 230, 0.5f, 0}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_VEC3_NEAR(v[i], expected[i][0], expected[i][1], 0, 1e-4);
        EXPECT_NEAR(v[i].u, expected[i][2], 1e-6) << i;
        EXPECT_NEAR(v[i].v, expected[i][3], 1e-6) << i;
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }

    // An eighth of the first octant: the end lies truncate(sqrt2 sin(pi/8) 40) / 2 = 21 / 2 right of
    // the middle of the top edge. Pairs map the unit square onto the first and third pair.
    const float pairs[8] = {0.2f, 0.4f, 9, 9, 0.6f, 0.8f, 9, 9};
    // The 9s sit in the second and fourth pairs, which must not be read. The centre maps to 0.2 +
    // 0.5 x 0.4 = 0.4 and 0.4 + 0.5 x 0.4 = 0.6.
    DrawSweepRect(100, 200, 40, 60, 0.39269908f, 0xFFFFFFFF, pairs, 0.01f);
    v = Last();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_VEC3_NEAR(v[2], 110.5f, 230, 0, 1e-4);
    EXPECT_NEAR(v[0].u, 0.4f, 1e-6);
    EXPECT_NEAR(v[0].v, 0.6f, 1e-6);
    EXPECT_NEAR(v[2].u, 0.2f + (0.5f + 21.0f / 80.0f) * 0.4f, 1e-6);
    EXPECT_NEAR(v[2].v, 0.4f, 1e-6);
}

TEST_F(DebugDrawTest, QuadsWindTheirTrianglesAsAskedWithDefaultPairs) {
    const Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 1, 0}, p3{0, 1, 0};
    struct Case {
        std::function<void()> draw;
        std::vector<uint16_t> indices;
    };
    // Both forms write the same four corners; only the index order differs, which turns the
    // triangles to face the other way.
    const Case cases[] = {
        {[&] { DrawQuad3DColour(p0, p1, p2, p3, 0xFF123456); }, {0, 1, 2, 0, 2, 3}},
        {[&] { DrawQuad3DColourReversed(p0, p1, p2, p3, 0xFF123456); }, {2, 1, 0, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        c.draw();
        EXPECT_EQ(nd.backend->lastIndices, c.indices);
        const std::vector<SharedVertex> v = Last();
        ASSERT_EQ(v.size(), 4u);
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].u, uv[2 * i]);
            EXPECT_EQ(v[i].v, uv[2 * i + 1]);
            EXPECT_EQ(v[i].colour, 0xFF123456u);
            EXPECT_EQ(v[i].nz, 1.0f);
        }
    }
    // Distinct values show that each corner takes its own entry: corner 3 gets colour 4 and the
    // pair at 6 and 7.
    const uint32_t colours[4] = {1, 2, 3, 4};
    const float pairs[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    DrawQuad3D(p0, p1, p2, p3, colours, pairs);
    const std::vector<SharedVertex> v = Last();
    EXPECT_EQ(v[3].colour, 4u);
    EXPECT_FLOAT_EQ(v[3].u, 0.7f);
    EXPECT_FLOAT_EQ(v[3].v, 0.8f);
}

TEST_F(DebugDrawTest, BoxCornersAreMovedByTheMatrix) {
    Mat34 m = Identity();
    // The matrix only shifts x by 100, so corner 6, the far one at (1, 2, 3), must be written at
    // (101, 2, 3). The 36 indices are two triangles for each of six faces, sharing eight corners.
    m.pos = {100, 0, 0};
    DrawBox(Vec3{0, 0, 0}, Vec3{1, 2, 3}, 0xFFFFFFFF, &m);
    EXPECT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLELIST, 8, 36)});
    const std::vector<SharedVertex> v = Last();
    EXPECT_VEC3_NEAR(v[0], 100, 0, 0, 0);
    EXPECT_VEC3_NEAR(v[6], 101, 2, 3, 0);
    EXPECT_EQ(nd.backend->lastIndices.front(), 5);
    EXPECT_EQ(nd.backend->lastIndices.back(), 2);
}

TEST_F(DebugDrawTest, ScreenRectanglesAndOutlines) {
    // The far sides are not the rectangle's own values: x runs to 30 + 1 = 31 and y to 40 - 1 =
    // 39.
    DrawScreenRect(ScreenRect{10, 20, 30, 40}, 0xFFFFFFFF, nullptr, 0.5f);
    std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_VEC3_NEAR(v[0], 10, 20, 0.5f, 0);
    EXPECT_VEC3_NEAR(v[1], 10, 39, 0.5f, 0);
    EXPECT_VEC3_NEAR(v[2], 31, 39, 0.5f, 0);
    EXPECT_VEC3_NEAR(v[3], 31, 20, 0.5f, 0);
    EXPECT_EQ(v[1].v, 1.0f);

    nd.backend->trace.clear();
    // Written returns the buffer from its start, so this count is the offset of the outline's
    // first vertex behind the rectangle drawn above.
    const int before = d.GetVertexBuffer(sharedVertexBuffer)->Used();
    // The flag flips y against the screen height: 600 - 20 = 580 and 600 - 40 = 560. The outline
    // is four separate lines, and the eighth vertex returns to the first point.
    DrawRectOutline(ScreenRect{10, 20, 30, 40}, 0xFFFFFFFF, true);  // 600 pixels high
    EXPECT_EQ(Draws(), std::vector<std::string>(4, Draw(D3DPT_LINELIST, 2, 0)));
    v = Written();
    EXPECT_VEC3_NEAR(v[before + 0], 10, 580, 0, 0);
    EXPECT_VEC3_NEAR(v[before + 1], 30, 580, 0, 0);
    EXPECT_VEC3_NEAR(v[before + 3], 30, 560, 0, 0);
    EXPECT_VEC3_NEAR(v[before + 7], 10, 580, 0, 0);
}

TEST_F(DebugDrawTest, RotatedRectangleTurnsAboutItsCentreThenMoves) {
    // A width of 11 reaches x + w - 1, so the corners lie at 100 and 110. The vector is added
    // after the turn and here only supplies z 7.
    DrawRotatedRect(Vec3{0, 0, 7}, 100, 50, 11, 11, 0, 0xFFFFFFFF, nullptr);
    std::vector<SharedVertex> v = Last();
    EXPECT_VEC3_NEAR(v[0], 100, 60, 7, 1e-4);
    EXPECT_VEC3_NEAR(v[2], 110, 50, 7, 1e-4);
    // A half turn swaps opposite corners about the centre (5, 5).
    DrawRotatedRect(Vec3{0, 0, 7}, 0, 0, 11, 11, 180, 0xFFFFFFFF, nullptr);
    // The first vertex starts at (0, 10), so turning it about (5, 5) gives (10, 0), and the second
    // goes from (0, 0) to (10, 10).
    v = Last();
    EXPECT_VEC3_NEAR(v[0], 10, 0, 7, 1e-3);
    EXPECT_VEC3_NEAR(v[1], 10, 10, 7, 1e-3);
    // The Ex form reaches x + w and turns about the given pivot.
    DrawRotatedRectEx(Vec3{0, 0, 0}, 0, 0, 10, 10, 0, 0, 180, 0xFFFFFFFF, nullptr);
    // With the pivot at the origin, the corner (10, 0) turns to (-10, 0).
    v = Last();
    EXPECT_VEC3_NEAR(v[2], -10, 0, 0, 1e-3);
}

TEST_F(DebugDrawTest, FacingQuadUsesTheViewAxesAndLeavesIdentityMatrix) {
    d.SetLookAt(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0});  // looking along -x
    // Marks the shared matrix so that the comparison below can tell it from a freshly made
    // identity.
    identityMatrix.rot.m[4] = 2.0f;                           // as a parallel view leaves it
    DrawFacingQuad(Vec3{-50, 0, 0}, 10, 20, 0, 0xFFFFFFFF, nullptr);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLEFAN, 4, 0)});
    // The quad's x axis is the screen's right (world -z here), so its corner (w/2, 0) lands at z -5.
    const float* w = nd.backend->lastState.world;  // rotation rows, then translation
    const Vec3 corner{5, 0, 0};
    // The quad lies across the view, so moving along its width leaves world x at -50 and changes
    // only z.
    EXPECT_NEAR(w[0] * corner.x + w[9], -50, 1e-5);
    EXPECT_NEAR(w[6] * corner.x + w[11], -5, 1e-5);
    // The draw sets its own world matrix and must put identityMatrix back as it currently stands,
    // or later shapes would be drawn with the quad's placement.
    EXPECT_EQ(std::memcmp(&d.worldMatrix, &identityMatrix, sizeof(Mat34)), 0);
    const std::vector<SharedVertex> v = Last();
    // The position is the middle of the bottom edge: x runs from -5 to 5 for the width of 10, y
    // from 0 to 20.
    EXPECT_VEC3_NEAR(v[1], -5, 0, 0, 0);
    EXPECT_VEC3_NEAR(v[3], 5, 20, 0, 0);
}

TEST_F(DebugDrawTest, UprightFacingQuadTurnsTowardTheEyeAndNeedsOne) {
    const Vec3 p{10, 3, 10};
    DrawUprightFacingQuad(p, 20, 30, nullptr, nullptr);
    EXPECT_TRUE(Draws().empty());  // no current location

    // The eye is 100 away along both x and z, and higher than p. Its height must not tilt the
    // quad, so the feet stay at y 3 and the top at 3 + 30 = 33.
    cameraEyeSource = [](Vec3* eye) {
        *eye = {-90, 50, -90};
        return true;
    };
    DrawUprightFacingQuad(p, 20, 30, nullptr, nullptr);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLELIST, 4, 6)});
    const std::vector<SharedVertex> v = Last();
    // The vertices come as two top corners followed by two bottom ones, with b before a, so a
    // stands below p0 and b below p1.
    const SharedVertex &p0 = v[0], &p1 = v[1], &b = v[2], &a = v[3];
    EXPECT_FLOAT_EQ(a.y, 3);
    EXPECT_FLOAT_EQ(b.y, 3);
    EXPECT_FLOAT_EQ(p0.y, 33);
    EXPECT_FLOAT_EQ(p1.y, 33);
    EXPECT_NEAR((a.x + b.x) / 2, 10, 1e-3);  // standing on p
    EXPECT_NEAR((a.z + b.z) / 2, 10, 1e-3);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), 20, 1e-2);
    // Across the line of sight, which runs along (1, 0, 1) here.
    EXPECT_NEAR((a.x - b.x) + (a.z - b.z), 0, 1e-2);
    // The two null arguments fall back to white and to the full texture range.
    EXPECT_EQ(a.colour, 0xFFFFFFFFu);
    EXPECT_EQ(p1.u, 1.0f);
}

TEST_F(DebugDrawTest, NothingIsDrawnWithoutRoomInTheBuffer) {
    // Without a shared buffer no shape can get vertices, so each call must give up before it
    // issues a draw.
    sharedVertexBuffer = 0;
    // An eye is supplied so that the upright quad does not stop early for want of one and gets as
    // far as the buffer.
    cameraEyeSource = [](Vec3* eye) {
        *eye = {0, 0, 0};
        return true;
    };
    const Vec3 a{0, 0, 0}, b{1, 1, 1};
    DrawCylinder(a, b, 1, 16, 1, 1, 1);
    DrawAxes(a, Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 1, 1, 1, 1);
    DrawSweepRect(0, 0, 10, 10, 1, 1, nullptr, 0.01f);
    DrawBox(a, b, 1, nullptr);
    DrawQuad3DColour(a, b, a, b, 1);
    DrawScreenRect(ScreenRect{0, 0, 5, 5}, 1, nullptr, 0);
    DrawRectOutline(ScreenRect{0, 0, 5, 5}, 1, false);
    DrawRotatedRect(a, 0, 0, 5, 5, 30, 1, nullptr);
    DrawFacingQuad(b, 1, 1, 0.5f, 1, nullptr);
    DrawUprightFacingQuad(b, 1, 1, nullptr, nullptr);
    EXPECT_TRUE(Draws().empty());
    // With no device at all, the calls must return before using it; getting through them is the
    // whole check.
    renderDevice = nullptr;
    DrawCylinder(a, b, 1, 16, 1, 1, 1);
    DrawFacingQuad(b, 1, 1, 0.5f, 1, nullptr);
}

}  // namespace
