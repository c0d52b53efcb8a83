/*
 * Checks the three ways an object can fly: a ballistic throw, a straight flight and a jump. Start
 * works out the speed or duration and refuses input that gives no flight; after that Advance adds
 * time and reports whether the path took no step, is still flying or has arrived. The expected
 * numbers are worked out by hand from the formulas of motion. Paths are also saved in mid flight
 * and read back, and must then go on like ones that were never interrupted.
 */
#include "characters/objects/flight_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/formats/chunk.h"
#include "foundation/math/fast_math.h"
#include "support/chunk_tree.h"

namespace {

class FlightPathTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }

    // Advances in steps of dt until the path arrives; the time of arrival (or -1 after limit).
    static float FlyUntilArrival(FlightPath& path, float dt, int limit = 100000) {
        // The time returned is the path's total, including steps made before this call. The limit
        // ends the loop for a path that does not arrive.
        for (int i = 0; i < limit; ++i)
            if (path.Advance(dt) == FlightPath::kArrived) return path.time;
        return -1.0f;
    }

    // The path written into a "thrw" list and read back.
    static std::unique_ptr<FlightPath> SavedAndLoaded(FlightPath& path) {
        TestChunkWriter writer;
        writer.BeginList("thrw", 0);
        path.WriteSave(writer);
        writer.EndList();
        ChunkTree tree = writer.Take();
        // LoadFlightPath hands over a new path, or null for an unknown type; the chunk tree only
        // has to live until it returns.
        return std::unique_ptr<FlightPath>(LoadFlightPath(tree.get()));
    }
};

TEST_F(FlightPathTest, ABallisticThrowFollowsTheHandComputedArc) {
    BallisticFlight path;
    ASSERT_TRUE(path.Start({0, 0, 0}, {60, 0, 80}, 45.0f, 500.0f));  // 100 units away on level ground
    // v0^2 = g h^2 / ((h tan a - dy) 2 cos^2 a) = 500 x 10000 / 100.
    EXPECT_NEAR(path.launchSpeed, 223.6f, 0.1f);
    EXPECT_NEAR(path.distance, 100.0f, 1e-3f);
    // At t = 0.2: y = v0 t sin a - g t^2 / 2; along the ground v0 t cos a, split 0.6 / 0.8.
    path.Advance(0.2f - 0.000001f);
    // 223.607 x 0.2 x 0.70711 is 31.6 units over the ground, so x is about 19.0 and z 25.3. The
    // height is the same 31.6 less a fall of 10, or 21.6, as sine and cosine are equal at 45
    // degrees.
    const float along = 223.607f * 0.2f * 0.70711f;
    EXPECT_NEAR(path.position.y, 223.607f * 0.2f * 0.70711f - 250.0f * 0.04f, 0.05f);
    EXPECT_NEAR(path.position.x, along * 0.6f, 0.05f);
    EXPECT_NEAR(path.position.z, along * 0.8f, 0.05f);
    EXPECT_GT(path.step.y, 0.0f) << "still rising";
    // Landing at 2 v0 sin a / g = 0.632 s, on the target.
    const float landed = FlyUntilArrival(path, 0.001f);
    EXPECT_NEAR(landed, 0.632f, 0.002f);
    // One step covers about 0.16 units over the ground, so landing up to a step late stays within
    // this tolerance.
    EXPECT_NEAR(path.position.x, 60.0f, 0.5f);
    EXPECT_NEAR(path.position.z, 80.0f, 0.5f);
}

TEST_F(FlightPathTest, StartsThatCannotFlyAnswerFalse) {
    BallisticFlight high, vertical;
    // At 45 degrees the launch line is only 100 high above a target 100 away. With dy = 150 the
    // divisor of the speed formula is negative, so no speed reaches it.
    EXPECT_FALSE(high.Start({0, 0, 0}, {100, 150, 0}, 45.0f, 500.0f)) << "above the 45 degree launch line";
    EXPECT_FALSE(vertical.Start({0, 0, 0}, {0, 50, 0}, 45.0f, 500.0f)) << "no horizontal distance";
    StraightFlight still, backwards;
    EXPECT_FALSE(still.Start({0, 0, 0}, {10, 0, 0}, 0.0f, 500.0f));
    EXPECT_FALSE(backwards.Start({0, 0, 0}, {10, 0, 0}, -5.0f, 500.0f));
    JumpFlight weightless, negative;
    EXPECT_FALSE(weightless.Start({0, 0, 0}, 40.0f, 0.0f, 0.0f));
    EXPECT_FALSE(negative.Start({0, 0, 0}, -10.0f, 0.0f, 500.0f));
}

TEST_F(FlightPathTest, AdvancingByNoTimeChangesNothing) {
    StraightFlight path;
    ASSERT_TRUE(path.Start({1, 2, 3}, {11, 2, 3}, 5.0f, 500.0f));
    EXPECT_EQ(path.Advance(0.0f), FlightPath::kNoStep);
    EXPECT_EQ(path.Advance(-1.0f), FlightPath::kNoStep);
    EXPECT_EQ(path.time, 0.0f);
    EXPECT_EQ(path.position.x, 1.0f);
}

TEST_F(FlightPathTest, AStraightFlightArrivesWhenItsTimeIsUpEvenPastTheEnd) {
    StraightFlight path;
    ASSERT_TRUE(path.Start({0, 0, 0}, {30, 0, 40}, 10.0f, 500.0f));  // 50 units: 5 s
    EXPECT_NEAR(path.maxTime, 5.0f, 1e-5f);
    // The step is a velocity: the speed of 10 split by 30/50 and 40/50.
    EXPECT_NEAR(path.step.x, 6.0f, 1e-5f);
    EXPECT_NEAR(path.step.z, 8.0f, 1e-5f);
    EXPECT_EQ(path.Advance(3.0f), FlightPath::kFlying);
    EXPECT_NEAR(path.position.x, 18.0f, 1e-4f);
    EXPECT_EQ(path.Advance(3.0f), FlightPath::kArrived);
    // The position is not pulled back to the end point: 6 s at 6 units a second give 36, where the
    // path ends at 30.
    EXPECT_NEAR(path.position.x, 36.0f, 1e-4f) << "the last step overshoots";

    // A skipped frame only adds its time; the next step still lands where both frames lead.
    StraightFlight skipped;
    ASSERT_TRUE(skipped.Start({0, 0, 0}, {30, 0, 40}, 10.0f, 500.0f));
    // The position is computed from the total time and not summed up step by step, so after 1 s
    // skipped and 1 s advanced it is the one for 2 s.
    skipped.time += 1.0f;
    EXPECT_EQ(skipped.Advance(1.0f), FlightPath::kFlying);
    EXPECT_NEAR(skipped.position.x, 12.0f, 1e-4f);
    EXPECT_NEAR(skipped.position.z, 16.0f, 1e-4f);
}

TEST_F(FlightPathTest, AJumpRisesToItsHeightAndLandsOnTheFirstFallingStep) {
    JumpFlight path;
    // The launch speed is 2 x sqrt(500 x 40), or 282.8, and the height follows v0 t - g t^2, which
    // peaks at 40 after 0.283 s.
    ASSERT_TRUE(path.Start({5, 10, 5}, 40.0f, 0.0f, 500.0f));
    EXPECT_EQ(path.turnToStep, 0);
    float highest = 0.0f;
    int result = FlightPath::kFlying;
    while (result == FlightPath::kFlying) {
        result = path.Advance(0.01f);
        highest = std::fmax(highest, path.position.y - 10.0f);
    }
    EXPECT_NEAR(highest, 40.0f, 0.2f) << "the apex is the height";
    EXPECT_LE(path.position.y, 10.0f) << "the first step at or below the ground";
    EXPECT_GT(path.position.y, 10.0f - 3.0f) << "one step of at most 2.83 units";
    EXPECT_EQ(path.position.x, 5.0f);

    // A land height above the height ends the jump on the first step down, with the end point
    // still land height above the start.
    JumpFlight high;
    ASSERT_TRUE(high.Start({0, 0, 0}, 40.0f, 60.0f, 500.0f));
    // The land height is cut down to the jump height, since the jump could not come down on 60
    // from above.
    EXPECT_EQ(high.landHeight, 40.0f);
    EXPECT_EQ(high.end.y, 60.0f);
    int steps = 0;
    while (high.Advance(0.01f) == FlightPath::kFlying) ++steps;
    EXPECT_LT(high.step.y, 0.0f);
    // After 28 steps the height is 39.996; the 29th leads to 39.974, which is falling and below
    // 40, so it lands and is not counted.
    EXPECT_EQ(steps, 28) << "the apex is at v0 / 2g = 0.283 s; the step after it falls";
}

TEST_F(FlightPathTest, APathSavedMidFlightContinuesTheSameWay) {
    BallisticFlight arc, reference;
    ASSERT_TRUE(arc.Start({10, 5, -20}, {110, 5, -20}, 30.0f, 400.0f));
    // An equal path that is never saved serves as the measure for the loaded one.
    ASSERT_TRUE(reference.Start({10, 5, -20}, {110, 5, -20}, 30.0f, 400.0f));
    for (int i = 0; i < 10; ++i) {
        arc.Advance(0.02f);
        reference.Advance(0.02f);
    }
    std::unique_ptr<FlightPath> loaded = SavedAndLoaded(arc);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->kind, FlightPath::kBallistic);
    // Ten steps before the save and ten after make 0.4 s, about 74 of the 100 units, so both are
    // still in the air at the end.
    for (int i = 0; i < 10; ++i) {
        loaded->Advance(0.02f);
        reference.Advance(0.02f);
        EXPECT_NEAR(loaded->position.x, reference.position.x, 1e-4f) << i;
        EXPECT_NEAR(loaded->position.y, reference.position.y, 1e-4f) << i;
    }

    JumpFlight jump;
    ASSERT_TRUE(jump.Start({0, 0, 0}, 30.0f, 0.0f, 500.0f));
    while (!jump.descending) jump.Advance(0.05f);
    std::unique_ptr<FlightPath> jumpLoaded = SavedAndLoaded(jump);
    ASSERT_NE(jumpLoaded, nullptr);
    auto* restored = static_cast<JumpFlight*>(jumpLoaded.get());
    // Without this flag a loaded jump would not know that it is already on its way down.
    EXPECT_EQ(restored->descending, 1);
    EXPECT_EQ(restored->launchSpeed, jump.launchSpeed);
    EXPECT_EQ(restored->turnToStep, 0);

    StraightFlight straight;
    ASSERT_TRUE(straight.Start({0, 0, 0}, {0, 0, 50}, 10.0f, 500.0f));
    // The factor scales the time that Advance adds but not maxTime, which stays at 50 / 10 = 5 s.
    // One second flies 2, and 1.5 seconds after loading fly the remaining 3.
    straight.speedFactor = 2.0f;
    straight.Advance(1.0f);
    std::unique_ptr<FlightPath> straightLoaded = SavedAndLoaded(straight);
    ASSERT_NE(straightLoaded, nullptr);
    EXPECT_EQ(straightLoaded->speedFactor, 2.0f);
    EXPECT_EQ(static_cast<StraightFlight*>(straightLoaded.get())->maxTime, 5.0f);
    EXPECT_EQ(straightLoaded->Advance(1.5f), FlightPath::kArrived) << "2 + 3 seconds of flight";
}

TEST_F(FlightPathTest, OnlyTheThreeKindsAreMade) {
    for (int kind : {0, 4, -1}) EXPECT_EQ(CreateFlightPath(kind), nullptr) << kind;
    TestChunkWriter writer;
    writer.BeginList("thrw", 0);
    // The list is well formed apart from its type, so the null answer comes from the type alone.
    writer.AddInt("type", 7);
    writer.AddFloat("time", 1.0f);
    writer.EndList();
    ChunkTree tree = writer.Take();
    EXPECT_EQ(LoadFlightPath(tree.get()), nullptr);
}

}  // namespace
