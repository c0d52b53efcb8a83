// The box test against the view volume and the frustum planes.

#include <gtest/gtest.h>

#include "platform/render/render_math.h"
#include "platform/render_test_util.h"

namespace {

class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override { ApplyPerspective(*nd.device, {0, 0, 0}, {0, 0, -1}, 90, 0.75f, 5, 12000); }
    NullDevice nd;
};

TEST_F(VisibilityTest, BoxAnswers) {
    struct Case {
        Vec3 min, max;
        int expected;
    } cases[] = {
        {{-1, -1, -101}, {1, 1, -99}, 2},         // in front, inside
        {{-110, -1, -101}, {-90, 1, -99}, 1},     // across the left edge (x = -100 at this depth)
        {{-1, 70, -101}, {1, 80, -99}, 1},        // across the top edge (y = 75)
        {{-130, -1, -101}, {-110, 1, -99}, 0},    // left of the view
        {{-1, -1, 10}, {1, 1, 20}, 0},            // behind the eye
        {{-1, -1, -3}, {1, 1, -1}, 0},            // between the eye and the near plane
        {{-1, -1, -13000}, {1, 1, -12500}, 0},    // beyond the far plane
        {{-1, -1, -12500}, {1, 1, -11000}, 1},    // across the far plane
        {{-1e5f, -1e5f, -1e5f}, {1e5f, 1e5f, 1e5f}, 1},  // round the whole view volume
        {{1, 1, -99}, {-1, -1, -101}, 2},         // corners not sorted
        {{-90, 1, -101}, {-110, -1, -99}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nd.device->IsBoxVisible(c.min, c.max, 0), c.expected)
            << c.min.x << "," << c.min.y << "," << c.min.z << " .. " << c.max.x << "," << c.max.y << "," << c.max.z;
}

TEST_F(VisibilityTest, BoxIsTestedInTheSpaceOfTheWorldMatrix) {
    RenderDevice& d = *nd.device;
    Mat34 world = IdentityMat34();
    world.pos = {0, 0, -100};
    d.SetWorldMatrix(world);
    EXPECT_EQ(d.IsBoxVisible({-1, -1, -1}, {1, 1, 1}, 0), 2);
    EXPECT_EQ(d.IsBoxVisible({-1, -1, 150}, {1, 1, 160}, 0), 0);
    d.SetWorldMatrix(nullptr);  // the identity
    EXPECT_EQ(d.IsBoxVisible({-1, -1, -1}, {1, 1, 1}, 0), 0);
}

TEST_F(VisibilityTest, PlanesHoldThePointsInside) {
    RenderDevice& d = *nd.device;
    d.UpdateFrustumPlanes();
    auto inside = [&](Vec3 p) {
        for (const Plane& pl : d.frustumPlanes)
            if (pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d < 0) return false;
        return true;
    };
    EXPECT_TRUE(inside({0, 0, -100}));
    EXPECT_TRUE(inside({-99, 74, -100}));
    EXPECT_FALSE(inside({0, 0, 1}));
    EXPECT_FALSE(inside({101, 0, -100}));
    EXPECT_FALSE(inside({0, 0, -12001}));
    // Normalised planes measure distances: the near plane lies 5 in front of the eye.
    EXPECT_NEAR(d.frustumPlanes[4].a * 0 + d.frustumPlanes[4].c * -7 + d.frustumPlanes[4].d, 2, 1e-3);
}

TEST(OrthographicVisibilityTest, BoxAgainstTheTwoDimensionalVolume) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    d.SetProjection(1, -400, -300, 400, 300, 0.01f, -1.01f, {0, 0, 1});
    d.SetLookAt({400, 300, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_EQ(d.IsBoxVisible({10, 10, -0.5f}, {20, 20, 0}, 0), 2);
    EXPECT_EQ(d.IsBoxVisible({790, 10, 0}, {810, 20, 0}, 0), 1);
    EXPECT_EQ(d.IsBoxVisible({-20, -20, 0}, {-10, -10, 0}, 0), 0);
    EXPECT_EQ(d.IsBoxVisible({10, 10, 1}, {20, 20, 2}, 0), 0);  // in front of the near plane
}

}  // namespace
