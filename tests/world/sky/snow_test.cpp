// The scripts' snowfall: spawning by game time, falling, landing and fading once per call, and the
// strip of camera-facing squares on the Null backend's trace.

#include "world/sky/snow.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

namespace {

// Each test gets a fresh Snow and fixed clocks. Spawning depends on gameTime, which the tests move
// by hand; falling and fading depend on the number of Update calls, so the two can be driven
// apart.
class SnowTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random numbers repeat from run to run.
        CrtSeed(7);
        gameTime = 100.0;
        tickCount = 1;  // slot 0 drifts at ticks 8, 16, ...
        snow = std::make_unique<Snow>();
        snow->Init();
    }
    void TearDown() override {
        // Released while the object still exists; the unique_ptr destroys it later, with the
        // fixture.
        snow->Release();
        gameTime = 0.0;
        tickCount = 0;
    }
    std::unique_ptr<Snow> snow;
};

TEST_F(SnowTest, SpawnsByGameTimeAndMovesOncePerCall) {
    snow->Start(10.0f, 200.0f, 0.0f, 2.0f, 2.0f, 0.5f);
    snow->Update();
    EXPECT_EQ(snow->alive, 0) << "nothing is due at the start";
    gameTime += 1.0;
    snow->Update();
    EXPECT_EQ(snow->alive, 10) << "one second at ten a second";
    const float y = snow->flakes[0].position.y;
    // A new flake is not moved by the call that spawns it, so it still has its starting height of
    // 200.
    EXPECT_FLOAT_EQ(y, 200.0f);
    snow->Update();
    snow->Update();
    EXPECT_EQ(snow->alive, 10) << "more calls in the same frame spawn nothing";
    EXPECT_FLOAT_EQ(snow->flakes[0].position.y, y - 4.0f) << "but move the flakes each time";
}

TEST_F(SnowTest, LandedFlakesFadeOverThirtyTwoCallsThenDie) {
    snow->Start(1.0f, 3.0f, 0.0f, 2.0f, 2.0f, 0.5f);
    // Half a second at one flake a second already gives one: the first does not wait for a full
    // interval.
    gameTime += 0.5;
    snow->Update();
    ASSERT_EQ(snow->alive, 1);
    snow->Update();  // 3 -> 1
    snow->Update();  // below the ground: lands
    const Snow::Flake& flake = snow->flakes[0];
    EXPECT_FLOAT_EQ(flake.position.y, 0.0f);
    EXPECT_FLOAT_EQ(flake.velocity.y, 0.0f);
    // A landed flake no longer moves, and velocity.z holds its remaining opacity, starting at 255.
    EXPECT_FLOAT_EQ(flake.velocity.z, 255.0f);
    // Each call takes 8: after 31 calls 255 - 248 = 7 is left, and the 32nd uses it up.
    for (int i = 0; i < 31; ++i) snow->Update();
    EXPECT_EQ(snow->alive, 1) << "255 - 31 x 8 is still visible";
    snow->Update();
    EXPECT_EQ(snow->alive, 0);
    EXPECT_EQ(flake.alive, 0);
}

TEST_F(SnowTest, RatesOfZeroAndBelow) {
    snow->Start(0.0f, 10.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    gameTime += 5.0;
    snow->Update();
    EXPECT_EQ(snow->alive, 1) << "a rate of 0 spawns one flake and never catches up";
    // Start also drops the flakes of the previous snowfall: the one spawned above had most of its
    // fall left, yet none is alive below.
    snow->Start(-1.0f, 10.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    gameTime += 5.0;
    snow->Update();  // would never return
    EXPECT_EQ(snow->alive, 0) << "a negative rate spawns nothing";
    snow->Start(2000.0f, 10.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    gameTime += 1.0;
    snow->Update();
    EXPECT_EQ(snow->alive, Snow::kMaxFlakes) << "a long gap overwrites the ring";
}

TEST_F(SnowTest, DrawsOneStripOfSixVerticesAFlakeFacingTheView) {
    snow->Start(2.0f, 50.0f, 0.0f, 10.0f, 10.0f, 2.0f);
    gameTime += 1.0;
    snow->Update();                  // two flakes at (0, 50, 0)
    snow->flakes[0].position.y = 1;  // the older one lands on the next call and fades on the one after
    snow->Update();
    snow->Update();
    ASSERT_EQ(snow->alive, 2);

    NullDevice dev;
    // Declared after dev, so the global device pointer is restored before the device it points to
    // is destroyed.
    ScopedValue device(renderDevice, dev.device.get());
    SharedVertexBuffers buffers(*dev.device);
    dev.device->viewMatrix.rot = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    dev.backend->trace.clear();
    Snow none;
    none.Render();
    EXPECT_TRUE(dev.backend->trace.empty()) << "no flakes: no device calls";

    // The cache starts out claiming that culling is off, so the last check can see that Render
    // clears the bit.
    cachedStateKey = kStateKeyTwoSided;
    snow->Render();
    // Two flakes of six vertices. A square has four corners; repeated ones make triangles without
    // area, which join the squares into one strip.
    ASSERT_EQ(dev.backend->lastVertices.size(), 12u * sizeof(SharedVertex));
    const auto* v = reinterpret_cast<const SharedVertex*>(dev.backend->lastVertices.data());
    // Newest first: slot 1, still falling (opaque); the identity view puts right on x and up on y.
    const Vec3 p = snow->flakes[1].position;
    // The size of 2 is the distance from the centre to each side, so the square is 4 wide.
    EXPECT_FLOAT_EQ(v[0].x, p.x - 2.0f);
    EXPECT_FLOAT_EQ(v[0].y, p.y + 2.0f);
    EXPECT_FLOAT_EQ(v[1].x, v[0].x) << "the first corner twice";
    EXPECT_FLOAT_EQ(v[2].y, p.y - 2.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    EXPECT_FLOAT_EQ(v[4].x, p.x + 2.0f);
    EXPECT_FLOAT_EQ(v[5].u, 1.0f);
    EXPECT_FLOAT_EQ(v[5].nz, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // Landing set the opacity to 255 and one further call took 8, so the alpha byte is 247 over
    // white.
    EXPECT_EQ(v[6].colour, 0xFFFFFFu | (255u - 8u) << 24) << "the landed flake at its fade";
    // lastRenderStates holds the states at the time of the draw, lastState those the device was
    // left with.
    EXPECT_EQ(dev.backend->lastRenderStates[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
    EXPECT_EQ(dev.backend->lastState.renderStates[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_CW))
        << "both faces drawn, then culling back on";
    EXPECT_EQ(cachedStateKey & kStateKeyTwoSided, 0u) << "the culling cache matches the device again";

    cachedStateKey = 0;
}

}  // namespace
