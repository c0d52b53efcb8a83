// The blade streak: its ring of samples, its ageing and finishing, its copy and the strip it draws
// on the Null backend.

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/frame_loop.h"
#include "magic/missiles/streak_effect.h"
#include "platform/render/render_types.h"
#include "support/draw_test_util.h"
#include "support/scoped_value.h"

namespace {

// Gives the tests a streak fed with numbered samples and a fixed frame time, so ages and positions
// come out the same on each run. A sample's x is its number, which lets a test tell from x alone
// which sample sits in a slot or a vertex. The streak takes samples only between Start and Stop,
// ages them in Update and draws them in Render.
class StreakEffectTest : public DrawTest {
protected:
    // A started streak with n samples, sample i from (i, 0, 0) to (i, 10, 0).
    void Feed(StreakEffect& streak, int n, int from = 0) {
        for (int i = from; i < from + n; ++i) {
            streak.SetPosition({static_cast<float>(i), 0, 0});
            streak.SetEndPosition({static_cast<float>(i), 10, 0});
        }
    }

    ScopedValue<double> step{frameTime, 0.05};
};

TEST_F(StreakEffectTest, TheRingKeepsTheLast300Samples) {
    StreakEffect streak;
    Feed(streak, 5);
    EXPECT_EQ(streak.count, 0) << "not started";
    streak.Start();
    // Samples 0 to 299 fill the ring exactly, so the oldest still sits in slot 0 and nothing is
    // overwritten yet.
    Feed(streak, 300);
    EXPECT_EQ(streak.count, 300);
    EXPECT_EQ(streak.first, 0);
    Feed(streak, 2, 300);
    EXPECT_EQ(streak.count, 300);
    EXPECT_EQ(streak.first, 2) << "the 301st and 302nd overwrote the two oldest";
    // SampleAt counts from the oldest sample, not from slot 0: with first at 2, index 0 gives x 2
    // and index 299 gives x 301.
    EXPECT_EQ(streak.SampleAt(0).base.x, 2.0f);
    EXPECT_EQ(streak.SampleAt(299).tip.x, 301.0f);
    EXPECT_EQ(streak.SampleAt(299).life, 0.22f);

    streak.Stop();
    Feed(streak, 3, 400);
    EXPECT_EQ(streak.SampleAt(299).base.x, 301.0f) << "stopped: ignored";
    streak.Start();
    EXPECT_EQ(streak.count, 0) << "a start empties the ring";
}

TEST_F(StreakEffectTest, AStoppedStreakFadesThenFinishes) {
    StreakEffect streak;
    streak.Start();
    EXPECT_TRUE(streak.Update()) << "no sample yet: lives on";
    EXPECT_TRUE(streak.Update());
    EXPECT_FALSE(streak.IsFading());
    Feed(streak, 2);
    EXPECT_TRUE(streak.Update()) << "began with samples: now finishing";
    EXPECT_TRUE(streak.IsFading());
    streak.Stop();
    EXPECT_TRUE(streak.IsRunning()) << "samples left";
    // 0.22 s of life at 0.05 s a frame: the samples are gone at the fifth update (0.25 s), and the
    // update after that finds none.
    int updates = 1;
    while (streak.Update()) ++updates;
    // The count starts at 1 for the update made before Stop; four more return true and the sixth
    // returns false.
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(streak.count, 0);
    EXPECT_FALSE(streak.IsRunning());
    EXPECT_FALSE(streak.IsFading());

    StreakEffect never;
    never.Start();
    never.Stop();
    EXPECT_FALSE(never.Update()) << "stopped without samples: finished at once";
}

TEST_F(StreakEffectTest, AClonePicksTheLooksButNoSamples) {
    StreakEffect streak;
    // The values differ from one another, so a field copied into the wrong place shows up below.
    streak.baseColour = 0x102030;
    streak.tipColour = 0x405060;
    streak.baseOpacity = 0.5f;
    streak.tipOpacity = 0.6f;
    streak.sampleLife = 1.0f;
    streak.Start();
    Feed(streak, 4);
    auto copy = streak.Clone();
    auto* clone = dynamic_cast<StreakEffect*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->count, 0);
    EXPECT_EQ(clone->renderGroups, 8);
    EXPECT_EQ(clone->baseColour, 0x102030u);
    EXPECT_EQ(clone->tipColour, 0x405060u);
    EXPECT_EQ(clone->baseOpacity, 0.5f);
    EXPECT_EQ(clone->tipOpacity, 0.6f);
    EXPECT_EQ(clone->sampleLife, 1.0f);
}

TEST_F(StreakEffectTest, TheRibbonIsOneStripOldestFirst) {
    StreakEffect streak;
    streak.baseColour = 0xFF112233;
    streak.tipColour = 0x445566;
    streak.Start();
    Feed(streak, 1);
    streak.Render(8, 0);
    EXPECT_TRUE(Draws().empty()) << "one sample draws nothing";

    Feed(streak, 1, 1);
    streak.Render(8, 0);
    // Two samples make four vertices, base then tip for each, so v[0] and v[1] belong to sample 0
    // and v[3] is the tip of sample 1.
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLESTRIP, 4, 0)});
    const auto v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x19112233u) << "alpha 25 at a fresh base, the colour's own alpha dropped";
    EXPECT_EQ(v[1].colour, 0x4C445566u) << "alpha 76 at a fresh tip";
    EXPECT_VEC3_NEAR((Vec3{v[0].x, v[0].y, v[0].z}), 0, 0, 0, 0);
    EXPECT_VEC3_NEAR((Vec3{v[1].x, v[1].y, v[1].z}), 0, 10, 0, 0);
    EXPECT_VEC3_NEAR((Vec3{v[3].x, v[3].y, v[3].z}), 1, 10, 0, 0);

    // Half its life gone: half the alpha. A ring that wrapped still draws oldest first.
    streak.Update();
    streak.sampleLife = 0.1f;
    // The lives are set after Update so that its ageing cannot disturb the ratio: 0.05 of 0.1 is
    // one half, and alpha 25 falls to 12, 76 to 38.
    streak.samples[0].life = streak.samples[1].life = 0.05f;
    streak.Render(8, 0);
    EXPECT_EQ(Last()[0].colour >> 24, 12u);
    EXPECT_EQ(Last()[1].colour >> 24, 38u);

    streak.Start();
    streak.sampleLife = 0.22f;
    Feed(streak, 302);
    streak.Render(8, 0);
    const auto wrapped = Last();
    // The 300 kept samples give 600 vertices. Vertex 597 belongs to sample 298, at x 2 + 298 =
    // 300, and 599 to the newest.
    ASSERT_EQ(wrapped.size(), 600u);
    EXPECT_EQ(wrapped[0].x, 2.0f);
    EXPECT_EQ(wrapped[597].x, 300.0f);
    EXPECT_EQ(wrapped[599].x, 301.0f);
}

}  // namespace
