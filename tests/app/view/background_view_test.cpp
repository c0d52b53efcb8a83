// The background's view margins, viewport, field-of-view fitting, point mapping and margin bars on
// an 800 x 600 Null device.

#include <gtest/gtest.h>

#include <cstring>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

// Runs the global background against an 800 x 600 Null device and checks the numbers it derives
// from its four margins. The fixture puts its own device into the global renderDevice, and because
// background, mouse and gameSession are globals too, it resets what the tests change before and
// after each test. A margin setter takes a size and a flag: with false it updates the stored
// sizes, mask and cursor, while true also carries the change to the device viewport and the
// current location.
class BackgroundViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs on a device
        // without a driver.
        ASSERT_NE(nd.device->driver, nullptr);
        CreateSharedVertexBuffers();  // the margin bars draw through the shared buffer
        ResetMargins();
        background.view = CameraView();
        // Placed after ResetMargins, because a margin setter can itself move the cursor.
        mouse.x = mouse.liveX = 400;
        mouse.y = mouse.liveY = 300;
    }
    void TearDown() override {
        ResetMargins();
        gameSession.currentLocation = nullptr;
    }
    static void ResetMargins() {
        background.SetLeftMargin(0, false);
        background.SetRightMargin(0, false);
        background.SetTopMargin(0, false);
        background.SetBottomMargin(0, false);
    }

    NullDevice nd;
    // Must stay declared after nd: members are built in order, so the device already exists here,
    // and they are destroyed in reverse, so this one ends while the device is still alive.
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

// With no margins the fit gives 800 * 45 / 600 = 60 degrees, and the aspect is height over width,
// 600 / 800 = 0.75.
TEST_F(BackgroundViewTest, FullScreenFitsSixtyDegrees) {
    background.ApplyViewport();
    background.FitViewToViewport();
    EXPECT_FLOAT_EQ(background.view.fov, 60.0f);
    EXPECT_FLOAT_EQ(background.view.aspect, 0.75f);
}

TEST_F(BackgroundViewTest, MarginsSetTheViewportInsideThem) {
    struct Case {
        int left, top, right, bottom;
        uint32_t x, y, width, height;
        // One bit for each margin above 0: 1 left, 2 top, 4 right, 8 bottom, so all four give 15.
        uint8_t mask;
    } cases[] = {
        {100, 0, 0, 0, 100, 0, 700, 600, 1},
        {0, 50, 0, 0, 0, 50, 800, 550, 2},
        {0, 0, 200, 0, 0, 0, 600, 600, 4},
        {0, 0, 0, 60, 0, 0, 800, 540, 8},
        {10, 20, 30, 40, 10, 20, 760, 540, 15},
    };
    for (const Case& c : cases) {
        ResetMargins();
        background.SetLeftMargin(c.left, false);
        background.SetTopMargin(c.top, false);
        background.SetRightMargin(c.right, false);
        // Only the last setter applies, yet the viewport must reflect all four margins.
        background.SetBottomMargin(c.bottom, true);
        const Viewport& vp = nd.device->GetViewport();
        EXPECT_EQ(vp.x, c.x);
        EXPECT_EQ(vp.y, c.y);
        EXPECT_EQ(vp.width, c.width);
        EXPECT_EQ(vp.height, c.height);
        EXPECT_EQ(background.marginMask, c.mask);
        EXPECT_EQ(background.horizontalMargins, c.left + c.right);
        EXPECT_EQ(background.verticalMargins, c.top + c.bottom);
        // Projected coordinates keep mapping onto the whole screen: the margins clip, not shrink.
        const ViewportTransform& t = nd.device->viewportTransform;
        // Projected x from -1 to 1 spans 0 to 800 as 400 + 400x; the y scale is negative because
        // screen rows grow downwards.
        EXPECT_FLOAT_EQ(t.scaleX, 400.0f);
        EXPECT_FLOAT_EQ(t.offsetX, 400.0f);
        EXPECT_FLOAT_EQ(t.scaleY, -300.0f);
        EXPECT_FLOAT_EQ(t.offsetY, 300.0f);
        background.FitViewToViewport();
        // The angle follows the width alone: 700 columns give 52.5 degrees and 760 give 57.
        EXPECT_FLOAT_EQ(background.view.fov, static_cast<float>(c.width) * 45.0f / 600.0f);
        EXPECT_FLOAT_EQ(background.view.aspect, static_cast<float>(c.height) / static_cast<float>(c.width));
    }
    // A negative band is stored as 0 and clears its bit.
    background.SetLeftMargin(-5, false);
    EXPECT_EQ(background.leftMargin, 0);
    // The last case left the mask at 15; without the left bit, 14 remains.
    EXPECT_EQ(background.marginMask, 14);
}

// With 100 columns taken on the left, a right margin of 700 leaves exactly nothing and 750 would
// leave -50; both must count as no room. The viewport and field of view then keep their last
// usable values, which avoids a picture of zero width.
TEST_F(BackgroundViewTest, MarginsFillingTheScreenHideTheView) {
    background.SetLeftMargin(100, true);
    background.FitViewToViewport();
    const float fov = background.view.fov;
    mouse.x = mouse.liveX = 250;
    for (int right : {700, 750}) {  // exactly the width, and beyond it
        background.SetRightMargin(right, true);
        EXPECT_EQ(background.widthLeft, 0) << right;
        EXPECT_EQ(background.viewVisible, 0) << right;
        EXPECT_EQ(mouse.liveX, 250) << right;  // the cursor stays
        background.ApplyViewport();
        background.FitViewToViewport();
        EXPECT_EQ(nd.device->GetViewport().width, 700u) << right;  // the last viewport stays
        EXPECT_FLOAT_EQ(background.view.fov, fov) << right;
    }
    background.SetRightMargin(0, false);
    EXPECT_EQ(background.viewVisible, 1);
    background.SetTopMargin(300, false);
    background.SetBottomMargin(300, false);
    EXPECT_EQ(background.heightLeft, 0);
    EXPECT_EQ(background.viewVisible, 0);
    // widthLeft and heightLeft are flags, not pixel counts: 700 columns are free here, yet the
    // value is 1. The view is visible only while both are set.
    EXPECT_EQ(background.widthLeft, 1);
}

TEST_F(BackgroundViewTest, CursorKeepsItsPlaceBesideTheView) {
    background.SetLeftMargin(100, false);
    EXPECT_EQ(mouse.liveX, 450);  // half the change
    // Only x changes, while liveX is still 450. The expected 540 is 600 - 120 / 2, so the new live
    // position is worked out from x.
    mouse.x = 600;
    background.SetRightMargin(120, false);
    EXPECT_EQ(mouse.liveX, 540);
    // Below the bottom band's edge the mouse is not beside the view.
    background.SetBottomMargin(50, false);
    mouse.x = mouse.liveX = 300;
    // The bottom margin of 50 puts the view's lower edge at 600 - 50 = 550, so 580 lies in the
    // band and the left margin must not shift the cursor.
    mouse.y = 580;
    background.SetLeftMargin(300, false);
    EXPECT_EQ(mouse.liveX, 300);
}

TEST_F(BackgroundViewTest, CurrentLocationIsToldWhenApplied) {
    Location location;
    gameSession.currentLocation = &location;
    location.viewChanged = 0;
    background.SetTopMargin(20, false);
    EXPECT_EQ(location.viewChanged, 0);
    // A top margin of the full height hides the view, so the location must hear of the change and
    // also find itself inactive.
    background.SetTopMargin(600, true);
    EXPECT_EQ(location.viewChanged, 1);
    EXPECT_EQ(location.viewActive, 0);
}

TEST_F(BackgroundViewTest, PointsMapBetweenViewportAndScreen) {
    background.SetLeftMargin(100, false);
    background.SetTopMargin(60, false);
    background.SetRightMargin(100, false);
    background.SetBottomMargin(60, true);  // viewport 100, 60, 600 x 480
    struct Case {
        int x, y, sx, sy;
    } cases[] = {
        {100, 60, 0, 0}, {400, 300, 400, 300}, {700, 540, 800, 600}, {250, 180, 200, 150},
        {50, 30, 0, 0},  {790, 590, 800, 600},  // outside the viewport: clamped to the screen
    };
    // Each axis subtracts the viewport's origin and stretches to the screen: x = 250 gives (250 -
    // 100) * 800 / 600 = 200, and y = 180 gives (180 - 60) * 600 / 480 = 150.
    for (const Case& c : cases) {
        int x = -1, y = -1;
        background.ViewportToScreen(c.x, c.y, &x, &y);
        EXPECT_EQ(x, c.sx) << c.x;
        EXPECT_EQ(y, c.sy) << c.y;
    }
    int x = 0, y = 0;
    background.ScreenToViewport(200, 150, &x, &y);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 180);
    // The inverse is plain arithmetic: -80 * 600 / 800 + 100 = 40 and 900 * 480 / 600 + 60 = 780.
    background.ScreenToViewport(-80, 900, &x, &y);  // not clamped
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 780);
}

TEST_F(BackgroundViewTest, MarginBarsAreBlackQuadsFromTheBottomLeft) {
    struct Case {
        int left, top, right, bottom;
        float x, y, width, height;
    } cases[] = {
        {0, 0, 0, 40, 0, 0, 800, 40},
        {0, 30, 0, 40, 0, 570, 800, 30},
        {50, 30, 0, 40, 0, 40, 50, 530},
        {50, 30, 70, 40, 730, 40, 70, 530},
    };
    // Each case adds one margin to the previous ones and expects its bar last, which fixes the
    // drawing order as bottom, top, left, right. The side bars fill only the height between the
    // other two: 600 - 30 - 40 = 530, starting at 40.
    for (const Case& c : cases) {
        background.SetLeftMargin(c.left, false);
        background.SetTopMargin(c.top, false);
        background.SetRightMargin(c.right, false);
        background.SetBottomMargin(c.bottom, false);
        // Binds a texture first, so that texture0=0 in the trace proves the bars are drawn with
        // none bound.
        nd.device->SetTexture(0, 5);
        nd.backend->trace.clear();
        background.DrawMarginBars();
        int draws = 0;
        for (const std::string& line : nd.backend->trace)
            if (line.rfind("draw ", 0) == 0) {
                ++draws;
                EXPECT_EQ(line, "draw type=6 fvf=0x152 vertices=4 indices=0 texture0=0");
            }
        EXPECT_EQ(draws, (c.left > 0) + (c.top > 0) + (c.right > 0) + (c.bottom > 0));
        // The last bar drawn is the case's rectangle; corners in the quad's vertex order.
        const std::vector<uint8_t>& v = nd.backend->lastVertices;
        // A vertex of 36 bytes holds a position (12), a normal (12), a colour (4) and one texture
        // coordinate pair (8), which puts the colour at offset 24.
        ASSERT_EQ(v.size(), 4u * 36u);
        // y counts upwards from the bottom here, so the fan starts at the bar's top left corner
        // and goes by the bottom left and bottom right to the top right.
        const float expected[4][2] = {{c.x, c.y + c.height}, {c.x, c.y}, {c.x + c.width, c.y}, {c.x + c.width, c.y + c.height}};
        for (int i = 0; i < 4; ++i) {
            float xy[2];
            uint32_t colour;
            std::memcpy(xy, v.data() + i * 36, 8);
            std::memcpy(&colour, v.data() + i * 36 + 24, 4);
            EXPECT_FLOAT_EQ(xy[0], expected[i][0]) << c.left << " " << i;
            EXPECT_FLOAT_EQ(xy[1], expected[i][1]) << c.left << " " << i;
            EXPECT_EQ(colour, 0u);
        }
    }
}

TEST_F(BackgroundViewTest, ResetViewCoversTheScreenAndIdentityMatrixFollowsTheView) {
    background.cameraOnly = 0;
    background.ResetView(2.5f);
    EXPECT_EQ(background.cameraOnly, 1);
    EXPECT_EQ(background.view.right, 800);
    EXPECT_EQ(background.view.bottom, 600);
    EXPECT_EQ(background.view.sx, 800);
    EXPECT_EQ(background.view.sy, 600);
    EXPECT_FLOAT_EQ(background.view.scale, 2.5f);
    EXPECT_FLOAT_EQ(background.view.farClip, 12000.0f);
    float x, y;
    ToScreen(*nd.device, {0, 0, -100}, &x, &y);  // applied: the default view looks along -z
    EXPECT_NEAR(x, 400.0f, 0.05);
    EXPECT_NEAR(y, 300.0f, 0.05);

    // identityMatrix is the view's own world matrix under another name, so it stops being an
    // identity once a tilted parallel view is applied: the cosine of 60 degrees leaves 0.5 below.
    EXPECT_EQ(&identityMatrix, &background.view.worldMatrix);
    background.view.parallel = 1;
    background.view.rx = 60.0f;
    background.view.cf = 100.0f;
    background.view.cb = -100.0f;
    background.view.Apply(*nd.device);
    EXPECT_NEAR(identityMatrix.rot.m[4], 0.5f, 1e-3);
}

}  // namespace
