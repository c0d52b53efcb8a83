/*
 * Drives the ticker and the frame counter from a fake clock, so that hours pass without waiting.
 * Tests move fakeNow themselves, and times count from the origin fixed during set-up.
 */
#include "foundation/system/clock.h"
#include "support/time_source.h"

#include <gtest/gtest.h>

namespace {
double fakeNow = 0;
double FakeTime() { return fakeNow; }

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 1000.0;
        SetTimeSource(FakeTime);
        ASSERT_EQ(GetTimeSeconds(), 0.0);  // the first call fixes the origin
    }
    // Without this, later tests in the same process would go on reading the fake clock.
    void TearDown() override { SetTimeSource(nullptr); }
};

TEST_F(ClockTest, TickerCatchesUpOneTickPerCall) {
    Ticker ticker;
    EXPECT_FALSE(ticker.Tick());  // never started
    ticker.Start(20);
    fakeNow += 1.0;
    int n = 0;
    while (ticker.Tick()) ++n;
    EXPECT_EQ(n, 20);
}

TEST_F(ClockTest, TickerRestartsAfterLongGap) {
    Ticker ticker;
    ticker.Start(20);
    fakeNow += 60000.0;
    unsigned n = 0;
    while (ticker.Tick()) ++n;
    // 60000 s at 20 ticks per second are handed out one by one before the restart.
    EXPECT_EQ(n, 1200000u);
    EXPECT_EQ(ticker.ticks, 0u);  // restarted at the first false answer
    EXPECT_DOUBLE_EQ(ticker.start, 61000.0 - 1000.0);
}

// The clock stands still here, yet a loop on Tick still gets one tick per round.
TEST_F(ClockTest, ZeroRateAlternates) {
    Ticker ticker;
    ticker.Start(0);
    EXPECT_TRUE(ticker.Tick());
    EXPECT_FALSE(ticker.Tick());
    EXPECT_TRUE(ticker.Tick());
}

TEST_F(ClockTest, FpsCounterWindow) {
    FpsCounter counter;
    for (int i = 1; i <= 100; ++i) {
        fakeNow = 1000.0 + i * 0.01;
        counter.Frame();
    }
    // Exactly 1.00 s does not close the window yet; the 101st frame at 1.01 s does, and 101 / 1.01
    // = 100.
    EXPECT_EQ(counter.fps, 0);
    EXPECT_EQ(counter.frames, 100);
    fakeNow = 1000.0 + 1.01;
    counter.Frame();
    EXPECT_EQ(counter.fps, 100);
    EXPECT_EQ(counter.frames, 0);
}

}  // namespace
