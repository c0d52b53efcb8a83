// The scripts' vector arithmetic, and the screen and mapping functions on a Null-backend device with
// a test camera.

#include <gtest/gtest.h>

#include <string>

#include "app/view/background.h"
#include "app/shell/frame_loop.h"
#include "app/view/view_mapping.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "platform/render_test_util.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/scoped_value.h"

namespace {

class ScriptVectorTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Start();
    }
    std::string E(const std::string& expression) { return Eval(L, expression); }

    ScopedValue<RenderDevice*> noDevice{renderDevice, nullptr};
};

TEST_F(ScriptVectorTest, Arithmetic) {
    ASSERT_EQ(Run("a = {x=1, y=2, z=3} o = {x=0, y=0, z=0} b = {x=2, y=4, z=6}"), 0);
    const EvalCase cases[] = {
        {"Vector(1, 2, 3)", "(1,2,3)"},
        {"Vector({x='1', y=2, z=3})", "(1,2,3)"},  // numeric strings count as numbers
        {"Vector({x=1, y='a', z=3})", "bad argument #1 to \"Vector\""},
        {"Vector(1, 2)", "bad argument #1 to \"Vector\""},
        {"VectorAdd(a, {x=10, y=20, z=30})", "(11,22,33)"},
        {"VectorAdd(a, 1, 2, 3)", "(2,4,6)"},
        {"VectorAdd(1, 2, 3, a)", "bad argument #1 to \"VectorAdd\""},  // the first vector is a table
        {"VectorAdd({x=1, y=2}, a)", "bad argument #1 to \"VectorAdd\""},
        {"VectorAdd(a, 1, 2)", "bad argument #2 to \"VectorAdd\""},
        {"VectorSub(a, 1, 1, 1)", "(0,1,2)"},
        {"VectorScale(a, -2)", "(-2,-4,-6)"},
        {"VectorScale(a, '0.5')", "(0.5,1,1.5)"},
        {"VectorScale(a)", "bad argument #2 to \"VectorScale\""},
        {"VectorScale(a, 'x')", "bad argument #2 to \"VectorScale\""},
        {"VectorMid(o, b)", "(1,2,3)"},
        {"VectorMid(o, b, 0.25)", "(0.5,1,1.5)"},
        {"VectorMid(o, b, 'abc')", "(1,2,3)"},  // t only when argument 3 is a number
        {"VectorMid(o, b, '1')", "(2,4,6)"},
        {"VectorMid(o, 2, 4, 6)", "bad argument #2 to \"VectorMid\""},
        {"VectorMid({x=0.1, y=0, z=0}, {x=0.1, y=0, z=0}, 0)", "(0.100000001,0,0)"},  // single precision
        {"DotProduct(a, 4, 5, 6)", "32"},
        {"DotProduct(4, 5, 6, a)", "bad argument #1 to \"DotProduct\""},
        {"CrossProduct({x=1, y=0, z=0}, 0, 1, 0)", "(0,0,1)"},
        {"CrossProduct(a, b)", "(0,0,0)"},
        {"VectorLength(3, 4, 12)", "13"},
        {"VectorLength({x=3, y=4, z=0})", "5"},
        {"VectorNormalize(0, 3, 4)", "(0,0.6,0.8)"},
        {"VectorNormalize(o)", "nil"},
        {"VectorNegate(1, -2, 3)", "(-1,2,-3)"},
        {"Distance({x=1, y=1, z=1}, 4, 5, 1)", "5"},
        {"Distance(1, 1, 1, a)", "bad argument #1 to \"Distance\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;
    EXPECT_EQ(E("VectorAdd(a, o) ~= a"), "true");  // results are new tables
    EXPECT_EQ(E("a"), "(1,2,3)");
}

TEST_F(ScriptVectorTest, EqualityToleranceFollowsTheSecondVector) {
    ASSERT_EQ(Run("a = {x=1, y=2, z=3} near = {x=1.05, y=2, z=2.95}"), 0);
    const EvalCase cases[] = {
        {"VectorEquals(a, {x=1, y=2, z=3})", "1"},
        {"VectorEquals(a, near)", "nil"},
        {"VectorEquals(a, near, 0.1)", "1"},
        {"VectorEquals(a, near, 0.01)", "nil"},
        {"VectorEquals(a, near, 0, 0, 0.1)", "nil"},  // a table second: the tolerance is argument 3
        {"VectorEquals(a, 1.05, 2, 2.95, 0.1)", "1"},  // three numbers: argument 5
        {"VectorEquals(a, 1.05, 2, 2.95)", "nil"},
        {"VectorEquals(a, 1, 2, 3)", "1"},
        {"VectorEquals(a, near, 'x')", "bad argument #3 to \"VectorEquals\""},
        {"VectorEquals(1, 2, 3, a)", "bad argument #1 to \"VectorEquals\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;
}

TEST_F(ScriptVectorTest, RotationsInDegreesAboutAnOptionalCentre) {
    ASSERT_EQ(Run("ex = {x=1, y=0, z=0} ey = {x=0, y=1, z=0} ez = {x=0, y=0, z=1}"), 0);
    const EvalCase cases[] = {
        {"VectorRotZ(ex, 90)", "(0,1,0)"},
        {"VectorRotZ(ex, 90, ex)", "(1,0,0)"},
        {"VectorRotZ({x=2, y=0, z=0}, 90, 1, 0, 0)", "(1,1,0)"},
        {"VectorRotZ(ex, 180)", "(-1,0,0)"},
        {"VectorRotZ(ex, -90)", "(0,-1,0)"},
        {"VectorRotX(ey, 90)", "(0,0,1)"},
        {"VectorRotX(ez, 90)", "(0,-1,0)"},
        {"VectorRotY(ez, 90)", "(1,0,0)"},
        {"VectorRotY(ex, 90)", "(0,0,-1)"},
        {"VectorRotY({x=1, y=5, z=0}, 90, {x=0, y=-7, z=1})", "(-1,5,0)"},
        {"VectorRotX(ey, 30)", "(0,0.866025404,0.5)"},
        {"VectorRotZ(ex)", "bad argument #2 to \"VectorRotZ\""},
        {"VectorRotZ(ex, 90, 5)", "bad argument #3 to \"VectorRotZ\""},
        {"VectorRotZ(1, 0, 0, 90)", "bad argument #1 to \"VectorRotZ\""},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;
}

TEST_F(ScriptVectorTest, UnifyChangesItsOwnTable) {
    ASSERT_EQ(Run("t = {x=3, y=0, z=4, w=9} u = VectorUnify(t) zero = {x=0, y=0, z=0} n = VectorUnify(zero)"), 0);
    EXPECT_EQ(E("u == t"), "true");
    EXPECT_EQ(E("t"), "(0.6,0,0.8)");
    EXPECT_EQ(E("t.w"), "9");
    EXPECT_EQ(E("n"), "nil");
    EXPECT_EQ(E("zero"), "(0,0,0)");
    EXPECT_EQ(E("VectorUnify(3, 0, 4)"), "bad argument #1 to \"VectorUnify\"");
}

class ScriptViewTest : public ScriptVectorTest {
protected:
    void SetUp() override {
        ScriptVectorTest::SetUp();
        InitMathTables();
        ASSERT_NE(nd.device->driver, nullptr);
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        // The eye 100 above and 100 in front of the origin, looking at it.
        ApplyPerspective(*nd.device, Vec3{0, 100, 100}, Vec3{0, -1, -1}, 90, 0.75f, 10, 1000);
    }
    void TearDown() override {
        bkgViewport = BkgViewportRect();
        background.bottomMargin = 0;
        fpsCounter = FpsCounter();
        ScriptVectorTest::TearDown();
    }
    // The pixel of a world point, computed from the device's matrices by the test's own arithmetic,
    // as the arguments x, y, 0.
    std::string Pixel(Vec3 p) {
        float x, y;
        ToScreen(*nd.device, p, &x, &y);
        return ScriptNumberText(x) + ", " + ScriptNumberText(y) + ", 0";
    }

    NullDevice nd;  // 800 x 600 x 32
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

TEST_F(ScriptViewTest, ScreenValues) {
    fpsCounter.fps = 57;
    const EvalCase cases[] = {
        {"GetFPS()", "57"}, {"ScreenWidth()", "800"}, {"ScreenHeight()", "600"}, {"BitDepth()", "32"},
        {"ReloadAllTextures()", "none"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(E(c.expression), c.expected) << c.expression;
}

TEST_F(ScriptViewTest, WorldAndScreenPoints) {
    const Vec3 points[] = {{0, 0, 0}, {50, 0, 0}, {0, 20, -30}, {-40, 10, 25}};
    for (const Vec3& p : points) {
        const std::string v = std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
        SCOPED_TRACE(v);
        ASSERT_EQ(Run("s = MapWorldToScreen(" + v + ")"), 0);
        EXPECT_EQ(E("VectorEquals({x=s.x, y=s.y, z=0}, " + Pixel(p) + ", 0.01)"), "1") << E("s") << Pixel(p);
        // Back from the pixel and its depth; the depth lies between the planes.
        const double depth = std::stod(E("s.z"));
        EXPECT_GT(depth, 0.0);
        EXPECT_LT(depth, 1.0);
        ASSERT_EQ(Run("w = MapScreenToWorld(s)"), 0);
        EXPECT_EQ(E("VectorEquals(w, " + v + ", 0.01)"), "1") << E("w");
    }
    EXPECT_EQ(E("MapWorldToScreen(0, 0, 0)").substr(0, 9), "(400,300,");  // the point looked at

    // The world matrix in force does not move the result: the mapping sets its own.
    Mat34 shifted = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {500, 0, 0}};
    nd.device->SetWorldMatrix(shifted);
    EXPECT_EQ(E("MapWorldToScreen(0, 0, 0)").substr(0, 9), "(400,300,");
    EXPECT_EQ(E("MapWorldToScreen()"), "bad argument #1 to \"MapWorldToScreen\"");
}

TEST_F(ScriptViewTest, BackgroundPoints) {
    ASSERT_EQ(Run("p = {x=-40, y=10, z=25} s = MapWorldToScreen(p)"), 0);
    // The unset viewport is the whole screen: background pixels are screen pixels.
    EXPECT_EQ(E("VectorEquals(MapWorldToBkg(p), s.x, s.y, 0)"), "1");

    // A viewport of half the screen's size: two screen pixels per bitmap pixel.
    bkgViewport = {100, 50, 500, 350};
    EXPECT_EQ(E("VectorEquals(MapWorldToBkg(p), s.x / 2 + 100, s.y / 2 + 50, 0, 0.001)"), "1");
    ASSERT_EQ(Run("b = MapWorldToBkg(p) back = MapBkgToWorld(b.x, b.y, s.z)"), 0);
    EXPECT_EQ(E("VectorEquals(back, p, 0.01)"), "1") << E("back");

    // The bottom band is no part of the background area.
    background.bottomMargin = 150;
    bkgViewport = {0, 0, 800, 225};
    EXPECT_EQ(E("VectorEquals(MapWorldToBkg(p), s.x, s.y / 2, 0, 0.001)"), "1");
}

TEST_F(ScriptViewTest, PickAndCameraPosition) {
    EXPECT_EQ(E("VectorEquals(Pick(400, 300, 0), 0, 0, 0, 0.01)"), "1") << E("Pick(400, 300, 0)");
    EXPECT_EQ(E("VectorEquals(Pick(400.9, 300.9, 0), Pick(400, 300, 0))"), "1");  // whole pixels
    // On a higher plane the point moves toward the eye.
    EXPECT_EQ(E("VectorEquals(Pick(400, 300, 50), 0, 50, 50, 0.01)"), "1") << E("Pick(400, 300, 50)");
    EXPECT_EQ(E("Pick(400, 300)"), "bad argument #3 to \"Pick\"");
    EXPECT_EQ(E("VectorEquals(GetCamPos(), 0, 100, 100, 0.01)"), "1") << E("GetCamPos()");
}

}  // namespace
