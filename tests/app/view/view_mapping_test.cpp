// Background bitmap points against screen points, and the world-screen mappings without a device.

#include <gtest/gtest.h>

#include <cmath>

#include "app/view/background.h"
#include "app/view/view_mapping.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"

namespace {

class ViewMappingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nd.device->driver, nullptr); }
    void TearDown() override {
        bkgViewport = BkgViewportRect();
        background.bottomMargin = 0;
    }

    NullDevice nd;  // 800 x 600
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

TEST_F(ViewMappingTest, BackgroundAndScreenPoints) {
    struct Case {
        BkgViewportRect viewport;
        int bottomBand;
        Vec3 screen;
        Vec3 bkg;  // the bitmap point of the screen point
    } cases[] = {
        {{0, 0, 0, 0}, 0, {123.5f, 45.25f, 0.7f}, {123.5f, 45.25f, 0}},  // unset: the whole screen
        {{0, 0, 800, 600}, 0, {123.5f, 45.25f, 0.7f}, {123.5f, 45.25f, 0}},
        {{100, 50, 500, 350}, 0, {400, 300, 0}, {300, 200, 0}},  // half size: 2 pixels per bitmap pixel
        {{-200, 0, 1400, 300}, 0, {400, 300, 0}, {600, 150, 0}},
        {{0, 0, 800, 250}, 100, {400, 300, 0}, {400, 150, 0}},  // the bottom band is not covered
        {{500, 0, 300, 600}, 0, {200, 10, 0}, {450, 10, 0}},     // a reversed viewport mirrors
        // An empty axis maps one to one instead of dividing by zero.
        {{100, 50, 100, 350}, 0, {400, 300, 0}, {500, 200, 0}},
        {{100, 50, 500, 50}, 0, {400, 300, 0}, {300, 350, 0}},
        {{7, 9, 7, 9}, 0, {400, 300, 0}, {407, 309, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.viewport.x0 << "," << c.viewport.y0 << "," << c.viewport.x1 << ","
                                          << c.viewport.y1 << " band " << c.bottomBand);
        bkgViewport = c.viewport;
        background.bottomMargin = c.bottomBand;
        Vec3 bkg, screen;
        ScreenToBkgPoint(&bkg, c.screen);
        EXPECT_FLOAT_EQ(bkg.x, c.bkg.x);
        EXPECT_FLOAT_EQ(bkg.y, c.bkg.y);
        EXPECT_EQ(bkg.z, 0.0f);
        BkgToScreenPoint(&screen, c.bkg);
        EXPECT_FLOAT_EQ(screen.x, c.screen.x);
        EXPECT_FLOAT_EQ(screen.y, c.screen.y);
        EXPECT_EQ(screen.z, 0.0f);
        // The viewport stays as it was set.
        EXPECT_EQ(bkgViewport.x0, c.viewport.x0);
        EXPECT_EQ(bkgViewport.x1, c.viewport.x1);
    }
}

TEST_F(ViewMappingTest, UnsetViewportReadsAsTheBackgroundArea) {
    background.bottomMargin = 40;
    BkgViewportRect v = ActiveBkgViewport();
    EXPECT_EQ(v.x0, 0);
    EXPECT_EQ(v.y0, 0);
    EXPECT_EQ(v.x1, 800);
    EXPECT_EQ(v.y1, 560);
    bkgViewport = {1, 2, 3, 4};
    v = ActiveBkgViewport();
    EXPECT_EQ(v.x0 + v.y0 + v.x1 + v.y1, 10);
}

TEST_F(ViewMappingTest, ScaleFactorsAreSinglePrecision) {
    // 800 / 3 rounded to a float first, then the division: the result differs from the double one.
    bkgViewport = {0, 0, 3, 600};
    Vec3 bkg;
    ScreenToBkgPoint(&bkg, Vec3{7, 0, 0});
    const float factor = 800.0f / 3.0f;
    EXPECT_EQ(bkg.x, 7.0f / factor);
    EXPECT_NE(bkg.x, static_cast<float>(7.0 / (800.0 / 3.0)));
}

TEST(ViewMappingNoDeviceTest, WorldMappingsLeaveTheOutputAlone) {
    ScopedValue noDevice(renderDevice, nullptr);
    Vec3 out = {1, 2, 3};
    WorldToScreenPoint(&out, Vec3{5, 5, 5});
    ScreenToWorldPoint(&out, Vec3{5, 5, 0.5f});
    BkgToWorldPoint(&out, Vec3{5, 5, 0.5f});
    EXPECT_EQ(out.x + out.y + out.z, 6.0f);
    // Without a screen there is no area to map onto: points stay finite.
    ScreenToBkgPoint(&out, Vec3{5, 6, 0});
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
}

}  // namespace
