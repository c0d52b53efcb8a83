// Box corners, transformed bounds, the screen rectangle of a box and polygon index lists.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/math/view_tests.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "support/scoped_value.h"

namespace {

Mat34 Matrix(const float r[9], Vec3 t) {
    Mat34 m;
    for (int i = 0; i < 9; ++i) m.rot.m[i] = r[i];
    m.pos = t;
    return m;
}

const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float kQuarterTurnAboutZ[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // x -> y

void ExpectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(BoxCornersTest, CornerOrderBottomFaceThenTopFace) {
    Vec3 c[8];
    TransformBoxCorners({1, 2, 3}, {4, 5, 6}, Matrix(kIdentity, {0, 0, 0}), c, false);
    ExpectVec(c[0], 1, 2, 3);
    ExpectVec(c[1], 1, 2, 6);
    ExpectVec(c[2], 4, 2, 6);
    ExpectVec(c[3], 4, 2, 3);
    for (int i = 0; i < 4; ++i) ExpectVec(c[i + 4], c[i].x, 5, c[i].z);
    TransformBoxCorners({1, 2, 3}, {4, 5, 6}, Matrix(kQuarterTurnAboutZ, {10, 0, 0}), c, true);
    ExpectVec(c[2], 8, 4, 6);  // (4, 2, 6) turned to (-2, 4, 6), moved by 10 along x
}

TEST(BoundsTest, TransformedBounds) {
    Vec3 lo{-1, -2, -3}, hi{1, 2, 3};
    TransformBounds(lo, hi, Matrix(kIdentity, {0, 0, 0}));
    ExpectVec(lo, -1, -2, -3);
    ExpectVec(hi, 1, 2, 3);
    TransformBounds(lo, hi, Matrix(kIdentity, {10, 20, 30}));
    ExpectVec(lo, 9, 18, 27);
    ExpectVec(hi, 11, 22, 33);
    lo = {0, 0, 0}, hi = {4, 1, 1};
    TransformBounds(lo, hi, Matrix(kQuarterTurnAboutZ, {0, 0, 0}));
    ExpectVec(lo, -1, 0, 0);
    ExpectVec(hi, 0, 4, 1);

    // Two boxes merged: the first starts the bounds, the second widens them.
    Vec3 outLo, outHi;
    TransformBoundsTo({0, 0, 0}, {1, 1, 1}, Matrix(kIdentity, {0, 0, 0}), outLo, outHi, true);
    TransformBoundsTo({0, 0, 0}, {1, 1, 1}, Matrix(kIdentity, {5, -5, 2}), outLo, outHi, false);
    ExpectVec(outLo, 0, -5, 0);
    ExpectVec(outHi, 6, 1, 3);

    float low, high;
    TransformedHeightRange({0, 0, 0}, {4, 1, 1}, Matrix(kQuarterTurnAboutZ, {0, 10, 0}), &low, &high);
    EXPECT_FLOAT_EQ(low, 10);
    EXPECT_FLOAT_EQ(high, 14);
}

TEST(BoundsTest, ExpandBoundsTakesTheMinimumFirst) {
    Vec3 lo{0, 0, 0}, hi{1, 1, 1};
    ExpandBounds({-1, 2, 0.5f}, lo, hi);
    ExpectVec(lo, -1, 0, 0);
    ExpectVec(hi, 1, 2, 1);
    // Bounds not yet ordered: a point below min only lowers min, even when it is also above max.
    lo = {5, 5, 5}, hi = {0, 0, 0};
    ExpandBounds({3, 3, 3}, lo, hi);
    ExpectVec(lo, 3, 3, 3);
    ExpectVec(hi, 0, 0, 0);
}

class ProjectBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullBackend>();
        device = std::make_unique<RenderDevice>(std::move(backend));
        ASSERT_TRUE(device->Init());
        RenderDriver* tl = device->drivers->next;
        ASSERT_EQ(device->SetVideoMode(nullptr, tl, 3, 1), 0);  // 800 x 600
        // Eye at the origin looking along -z, 90 degrees across, square window, near 4, far 4096
        // (powers of two keep the arithmetic exact).
        device->SetProjection(0, -4, -4, 4, 4, 0, 4 - 4096, {0, 0, 4});
        device->SetLookAt({0, 0, -4}, {0, 0, 1}, {0, 1, 0});
        renderDevice = device.get();
    }
    std::unique_ptr<RenderDevice> device;
    ScopedValue<RenderDevice*> keepDevice{renderDevice};  // put back before the device goes
};

TEST_F(ProjectBoxTest, RectangleCoversTheProjectedCorners) {
    ScreenRect r;
    ProjectBoxToScreen({-1, -1, -12}, {1, 1, -8}, &r);
    // Nearest corners at distance 8: x = 400 -+ 50, y = 300 -+ 37.5 (truncated).
    EXPECT_EQ(r.left, 350);
    EXPECT_EQ(r.right, 450);
    EXPECT_EQ(r.top, 262);
    EXPECT_EQ(r.bottom, 337);
    // Projected corners without division.
    Vec3 c[8];
    BoxCorners({-1, -1, -12}, {1, 1, -8}, c, true);
    EXPECT_FLOAT_EQ(c[1].z, -8.0f / 4096.0f);
    EXPECT_FLOAT_EQ(c[1].x, -1.0f / 4096.0f);
}

TEST_F(ProjectBoxTest, CornerAtDepthZeroCoversTheWholeScreen) {
    ScreenRect r;
    // The corners at z = 0 lie in the eye's plane.
    ProjectBoxToScreen({-1, -1, -10}, {1, 1, 0}, &r);
    EXPECT_LE(r.left, 0);
    EXPECT_LE(r.top, 0);
    EXPECT_GE(r.right, 800);
    EXPECT_GE(r.bottom, 600);
    // Each corner at depth 0 sets the whole screen again; a corner after the last of them still
    // widens it (c7 to the right), while the widening by c4 before them is dropped.
    ProjectBoxToScreen({-1000, -1, -10}, {1000, 1, 0}, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_EQ(r.right, 40400);
}

TEST_F(ProjectBoxTest, CornersBehindTheEyeAreNotMirrored) {
    ScreenRect r;
    // Behind the eye on the right: divided by the absolute depth, it stays on the right.
    ProjectBoxToScreen({1, -1, 8}, {2, 1, 12}, &r);
    EXPECT_GT(r.left, 400);
}

TEST(ProjectBoxNoDeviceTest, WithoutADeviceTheRectangleIsEmpty) {
    ScopedValue noDevice(renderDevice, nullptr);
    ScreenRect r{1, 2, 3, 4};
    EXPECT_EQ(ProjectBoxToScreen({0, 0, 0}, {1, 1, 1}, &r), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 0);
}

}  // namespace
