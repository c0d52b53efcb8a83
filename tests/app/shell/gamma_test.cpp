// Gamma channels: setting, fading in real time onto the exact target, and when the ramp reaches the
// display.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/view/background.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/frame_loop.h"
#include "platform/render/direct_draw.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"

namespace {

TEST(GammaRampTest, SetChannel) {
    GammaRamp g;
    g.SetChannel(5, 1.0f, 0.0f);
    g.SetChannel(-1, 1.0f, 0.0f);
    EXPECT_EQ(g.changed, 0);

    g.SetChannel(2, 0.5f, 0.0f);  // at once
    EXPECT_FLOAT_EQ(g.current[2], 0.5f);
    EXPECT_FLOAT_EQ(g.target[2], 0.5f);
    EXPECT_EQ(g.changed, 1);

    g.changed = 0;
    g.SetChannel(1, -1.0f, 2.0f);  // a fade: nothing changes until the next step
    EXPECT_FLOAT_EQ(g.current[1], 0.0f);
    EXPECT_FLOAT_EQ(g.target[1], -1.0f);
    EXPECT_FLOAT_EQ(g.speed[1], -0.5f);
    EXPECT_EQ(g.changed, 0);

    // The current value again while the fade runs: the fade goes on.
    g.SetChannel(1, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(g.speed[1], -0.5f);
    EXPECT_FLOAT_EQ(g.target[1], -1.0f);
}

TEST(GammaRampTest, FadeLandsExactlyOnItsTargetAndStops) {
    struct Case {
        float from, to, seconds;
        double frame;
        int frames;  // steps until the fade has stopped
    } cases[] = {
        {0.0f, 0.7f, 0.25f, 0.1, 3},
        {-1.0f, 0.37f, 0.2f, 0.016, 13},
        {0.9f, -0.33f, 1.0f, 0.3, 4},
        {0.0f, 1.0f, 0.5f, 10.0, 1},  // one long frame: straight onto the target
    };
    ScopedValue keepFrameTime{realFrameTime};
    for (const Case& c : cases) {
        GammaRamp g;
        g.SetChannel(3, c.from, 0.0f);
        g.SetChannel(3, c.to, c.seconds);
        realFrameTime = c.frame;
        int frames = 0;
        float last = c.from;
        while (g.speed[3] != 0.0f && frames < 1000) {
            g.changed = 0;
            g.Update();
            ++frames;
            EXPECT_EQ(g.changed, 1);
            EXPECT_LE(std::min(c.from, c.to), g.current[3]);
            EXPECT_GE(std::max(c.from, c.to), g.current[3]);
            EXPECT_NE(g.current[3], last);  // every step moves
            last = g.current[3];
        }
        EXPECT_EQ(frames, c.frames) << c.to;
        EXPECT_EQ(g.current[3], c.to);  // exactly
        g.changed = 0;
        g.Update();
        EXPECT_EQ(g.changed, 0);  // stopped
    }
}

class BackgroundGammaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nd.device->driver, nullptr);
        AttachDirectDraw(*renderDevice);  // ramps reach the display through the front surface
        background.gamma = GammaRamp();
        nd.backend->trace.clear();
    }
    void TearDown() override {
        background.gamma = GammaRamp();
        DetachDirectDraw(*renderDevice);
    }
    int RampsSent() const {
        return static_cast<int>(std::count_if(nd.backend->trace.begin(), nd.backend->trace.end(),
                                              [](const std::string& l) { return l.rfind("gamma ", 0) == 0; }));
    }
    bool DisplayHas(const uint16_t* ramp) const { return std::equal(ramp, ramp + 768, nd.backend->GammaRamp()); }

    NullDevice nd;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
};

TEST_F(BackgroundGammaTest, UpdateSendsARampBuiltFromTheChannels) {
    background.UpdateGamma();
    EXPECT_EQ(RampsSent(), 0);  // nothing changed

    background.SetGammaLevels(0.2f, -0.5f);
    background.SetGammaChannel(4, 0.1f, 0.0f);
    background.UpdateGamma();
    EXPECT_EQ(RampsSent(), 1);
    EXPECT_EQ(background.gamma.changed, 0);
    uint16_t expected[768];
    BuildGammaRamp(expected, 0.2f, -0.5f, 0.0f, 0.0f, 0.1f);
    EXPECT_TRUE(DisplayHas(expected));
    background.UpdateGamma();
    EXPECT_EQ(RampsSent(), 1);
}

TEST_F(BackgroundGammaTest, ApplyGammaSendsTheLastRampAndDropsAPendingRebuild) {
    uint16_t identity[768];
    BuildGammaRamp(identity, 0, 0, 0, 0, 0);
    background.SetGammaLevels(0.0f, 0.5f);
    background.ApplyGamma();  // before any build: the display is left as it is, not blacked out
    EXPECT_EQ(RampsSent(), 1);
    EXPECT_TRUE(DisplayHas(identity));
    background.UpdateGamma();
    EXPECT_EQ(RampsSent(), 1);  // the pending rebuild was dropped until the next change

    background.SetGammaChannel(1, 0.25f, 0.0f);
    background.UpdateGamma();
    uint16_t expected[768];
    BuildGammaRamp(expected, 0.0f, 0.25f, 0, 0, 0);
    EXPECT_TRUE(DisplayHas(expected));
    background.ApplyGamma();  // after a mode change: the same ramp again
    EXPECT_EQ(RampsSent(), 3);
    EXPECT_TRUE(DisplayHas(expected));
}

}  // namespace
