// The demon on a walkable map: its appearance and flight to the landing point, the life countdown
// with its fade and release, no damage while summoned, freeing, and its save chunk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/demon.h"
#include "characters/destructible_fixture.h"
#include "characters/objects/flight_path.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "world/location/location.h"

namespace {

using route_test::RouteMap;

// The tests drive a real Demon step by step on a drawn map: Summon sends it into flight,
// FlyUntilLanded steps that flight until the demon is down, and AnimateOffScreen then runs one
// frame of its life countdown. Ownership changes on the way. The demon starts free, belongs to the
// location once added, and is free again after ReleaseSummoned, so TearDown has to ask which state
// holds at the end. Times follow the global frameTime, 0.1 s unless a test sets another.
class DemonTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        frameTime = 0.1;
        location.dynamicObjects->SetGrid(4, 4);
        master = new Actor;
        master->definitionName = "hero";
        location.dynamicObjects->Add(master, true);
        master->EnsureWalker();
        master->PlaceAt(nullptr, map.A('m'), map.Centre('m'));
        demon = new Demon;
        demon->definitionName = "imp";
        demon->hitPoints = demon->maxHitPoints = 40.0f;
        // Both pointers name one AI controller, which lets the tests tell a detached AI
        // (aiController null in flight) from the demon's own one put back after landing.
        demon->aiController = demon->ownAiController = new AiController;
    }
    void TearDown() override {
        // A free demon belongs to its summoner; a placed one to its location.
        const bool free = demon->IsFree();
        // Clear destroys a demon that is still placed, so IsFree has to be read before it.
        location.dynamicObjects->Clear();
        if (free) delete demon;
        // frameTime is global; a value left here would carry over into later tests.
        frameTime = 0.0;
    }

    // What the summoning magic does: appear, join the location, follow the caster.
    bool Summon(const Vec3& from, const Vec3& to, float lifeFactor) {
        // Appear has to come before Add, because it refuses a demon that is already in a location.
        // On refusal nothing has been added or adopted yet.
        if (!demon->Appear(from, to, nullptr, lifeFactor)) return false;
        location.dynamicObjects->Add(demon, true);
        master->AdoptSummoned(demon, nullptr);
        demon->visibleInPass[0] = 1;  // flies every frame
        return true;
    }
    // Frames of flight until it lands; -1 when it is still flying after the limit.
    int FlyUntilLanded(int limit) {
        // Landing shows as the flight pointer going null. It is checked after the step, so the
        // landing frame counts too: a demon that lands on its first step gives 1, and 0 is never
        // returned.
        for (int frame = 1; frame <= limit; ++frame) {
            demon->StepFlight();
            if (!demon->flight) return frame;
        }
        return -1;
    }
    static float Distance(const Vec3& a, const Vec3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    Location location;
    // The map is built from the location, so location must stay declared above it. a and b are
    // opposite corners, which gives a long diagonal flight.
    RouteMap map{location, {"a.........", "..........", "....m.....", "..........", ".........b"}};
    Actor* master = nullptr;
    Demon* demon = nullptr;
};

TEST_F(DemonTest, ItFliesToItsPointUnhurtAndLandsUnderItsOwnAi) {
    const Vec3 from = map.Centre('a'), to = map.Centre('b');
    ASSERT_TRUE(Summon(from, to, 1.0f));
    ASSERT_NE(demon->flight, nullptr);
    EXPECT_EQ(demon->flight->kind, FlightPath::kStraight);
    EXPECT_FLOAT_EQ(demon->flight->maxDistance, Distance(from, to));
    EXPECT_EQ(demon->actionState, Demon::kActionDemonFlight);
    EXPECT_EQ(demon->aiController, nullptr) << "no AI while flying";
    EXPECT_EQ(demon->demonMode, 1);
    EXPECT_FALSE(demon->IsLabelShown());
    EXPECT_EQ(demon->GetSide(), static_cast<uint32_t>(kSidePrivateHelper | kSideDemon));

    // 10 is below the maximum of 40 and the refused call swaps the two points, so an Appear that
    // still moved or healed the demon would show in the checks below.
    demon->hitPoints = 10.0f;
    EXPECT_FALSE(demon->Appear(to, from, nullptr, 1.0f)) << "refused while in a location";
    EXPECT_EQ(demon->position.x, from.x);
    EXPECT_FLOAT_EQ(demon->hitPoints, 10.0f) << "and changes nothing";

    // 100 units a second, 0.1 s a frame. The flight ends by its time, in the frame it would reach
    // its point: the demon lands where the step before left it.
    const int frames = FlyUntilLanded(1000);
    ASSERT_GT(frames, 0);
    const float length = Distance(from, to);
    // A step covers 10 units. A length of 246, for example, needs 24.6 steps and so 25 frames,
    // with a tolerance of one frame.
    EXPECT_NEAR(static_cast<float>(frames), std::ceil(length / 10.0f), 1.0f);
    // The landing frame adds no movement, hence frames - 1. In the same example 24 steps cover 240
    // of 246 units, a share of about 0.976, and the demon lands some 6 units short.
    const float covered = static_cast<float>(frames - 1) * 10.0f / length;
    const Vec3 left{from.x + (to.x - from.x) * covered, from.y, from.z + (to.z - from.z) * covered};
    EXPECT_LT(std::hypot(demon->position.x - left.x, demon->position.z - left.z), 0.1f)
        << "it lands where its flight left it, " << Distance(demon->position, to) << " before its point";
    EXPECT_EQ(demon->aiController, demon->ownAiController);
    EXPECT_EQ(demon->actionState, Actor::kActionIdle);
    EXPECT_EQ(demon->demonMode, 1) << "summoned until it leaves the location";
}

TEST_F(DemonTest, WithNoWayToFlyItLandsAtOnce) {
    struct Case {
        const char* what;
        float flySpeed;
        int frames;  // flight steps until it has landed
    } const cases[] = {
        {"from the same point it lands on the first step", 100.0f, 1},
        {"a speed of 0 has no flight time: it lands at its point at once", 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        demon->flySpeed = c.flySpeed;
        // Only the first case starts on its goal. The case with speed 0 starts at a, so ending at
        // b proves that the demon was put there without a flight.
        const Vec3 from = c.flySpeed > 0.0f ? map.Centre('b') : map.Centre('a');
        ASSERT_TRUE(Summon(from, map.Centre('b'), 1.0f));
        EXPECT_EQ(demon->flight != nullptr, c.frames > 0);
        if (c.frames > 0) {
            EXPECT_EQ(FlyUntilLanded(5), c.frames);
        }
        EXPECT_NEAR(Distance(demon->position, map.Centre('b')), 0.0f, 0.1f);
        EXPECT_EQ(demon->aiController, demon->ownAiController);
        // The same demon serves the next case, and Appear accepts it only outside a location; the
        // release makes it free again.
        master->ReleaseSummoned(demon, false);
        ASSERT_TRUE(demon->IsFree());
        EXPECT_EQ(demon->demonMode, 0);
    }
}

TEST_F(DemonTest, ItsTimeRunsOutAfterLandingThenItFadesAndIsReleased) {
    demon->demonLifeTime = 10.0f;
    demon->demonHideTime = 0.5f;
    // The life is demonLifeTime times the factor: 10 x 1.5 = 15 s.
    ASSERT_TRUE(Summon(map.Centre('m'), map.Centre('m'), 1.5f));
    ASSERT_EQ(FlyUntilLanded(5), 1);
    // 0.25 is exact in binary, so the frame counts are exact too: 60 frames use up the 15 s, frame
    // 61 starts the fade, and the 0.5 s fade takes that frame and the next.
    frameTime = 0.25;
    int fadeFrame = 0, releaseFrame = 0;
    for (int frame = 1; frame <= 80 && !releaseFrame; ++frame) {
        demon->AnimateOffScreen();
        if (!fadeFrame && demon->targetAlpha < 255) fadeFrame = frame;
        if (demon->IsFree()) releaseFrame = frame;
    }
    EXPECT_EQ(fadeFrame, 61) << "the first frame after 15 s";
    EXPECT_EQ(demon->aiController, demon->ownAiController) << "its own AI is back for the next summoning";
    EXPECT_EQ(releaseFrame, 62) << "released once the 0.5 s fade is over";
    EXPECT_EQ(demon->master, nullptr);
    // A release has to cut the link on both sides, the demon's master pointer and the entry in the
    // master's summoned list.
    EXPECT_EQ(std::count(master->summoned.begin(), master->summoned.end(), demon), 0);
    EXPECT_EQ(demon->demonMode, 0);
}

TEST_F(DemonTest, WithoutAMasterOrWhileServingItsTimeStands) {
    // Appear without AdoptSummoned leaves the demon summoned but without a master, the state in
    // which its time must stand.
    ASSERT_TRUE(demon->Appear(map.Centre('m'), map.Centre('m'), nullptr, 1.0f));
    location.dynamicObjects->Add(demon, true);
    demon->visibleInPass[0] = 1;
    ASSERT_EQ(FlyUntilLanded(5), 1);
    // 200 frames of 0.1 s are 20 s, twice the life time, so a running countdown could not go
    // unnoticed.
    for (int frame = 0; frame < 200; ++frame) demon->AnimateOffScreen();
    EXPECT_FLOAT_EQ(demon->remainingLife, 10.0f) << "nobody's demon never counts down";

    master->AdoptSummoned(demon, nullptr);
    // 2 s is well below a full life, so the 10 s found afterwards must come from UpdateSummoned.
    demon->remainingLife = 2.0f;
    master->UpdateSummoned(false);
    EXPECT_FLOAT_EQ(demon->remainingLife, 10.0f) << "its master keeps a whole life time left";
}

TEST_F(DemonTest, ASummonedDemonLosesNoHitPoints) {
    ASSERT_TRUE(Summon(map.Centre('m'), map.Centre('m'), 1.0f));
    ASSERT_EQ(FlyUntilLanded(5), 1);
    const Vec3 at = map.Centre('a');
    // Both TakeDamage overloads are tried, since a hit can come in through either one and demon
    // mode has to hold for both.
    demon->TakeDamage(25.0f, at, master, 0, 0, 0);
    demon->TakeDamage(DamageHit{.amount = 25.0f, .from = &at, .attackerLevel = 3, .attackValue = 80.0f});
    EXPECT_FLOAT_EQ(demon->hitPoints, 40.0f);

    master->ReleaseSummoned(demon, false);
    demon->TakeDamage(DamageHit{.amount = 25.0f, .from = &at});
    EXPECT_LT(demon->hitPoints, 40.0f) << "out of demon mode it is hurt like any actor";
}

TEST_F(DemonTest, AFreedDemonServesNobodyAndStays) {
    ASSERT_TRUE(Summon(map.Centre('m'), map.Centre('m'), 1.0f));
    ASSERT_EQ(FlyUntilLanded(5), 1);
    // The alpha, the sides and the wander chance are set away from the values expected below, so
    // those values must come from Free.
    demon->SetAlpha(0.3f);
    demon->ownAiController->enemySides = kSideHero;
    demon->ownAiController->commanderSides = kSideHero;
    demon->ownAiController->wanderChance = 0.5f;
    // Free and IsFree speak of different things: Free cuts the demon off from its master, while
    // IsFree tells that it is in no location. A freed demon therefore still belongs to the
    // location, which TearDown relies on.
    demon->Free();
    EXPECT_EQ(demon->master, nullptr);
    EXPECT_EQ(std::count(master->summoned.begin(), master->summoned.end(), demon), 0);
    EXPECT_EQ(demon->targetAlpha, 255);
    EXPECT_EQ(demon->ownAiController->enemySides, 0u);
    EXPECT_EQ(demon->ownAiController->commanderSides, 0u);
    EXPECT_EQ(demon->ownAiController->commanderId, 0);
    EXPECT_FLOAT_EQ(demon->ownAiController->wanderChance, 0.0f);
    const float left = demon->remainingLife;
    for (int frame = 0; frame < 20; ++frame) demon->AnimateOffScreen();
    EXPECT_FLOAT_EQ(demon->remainingLife, left);
    EXPECT_FALSE(demon->IsFree()) << "it stays in the location";
}

TEST_F(DemonTest, DemonModeAndItsTimeAreSavedWhileSummoned) {
    demon->SetDefinitionPath("data\\actors\\imp.demon");
    const auto hasModeChunk = [](Demon& object) {
        const std::vector<std::string> tags = destructible_test::Tags(destructible_test::Save(object).get());
        return std::find(tags.begin(), tags.end(), "dMod") != tags.end();
    };
    // The demon has not appeared yet, so it is outside demon mode and its save must not carry the
    // chunk.
    EXPECT_FALSE(hasModeChunk(*demon));

    // The factor makes the remaining life 10 x 1.25 = 12.5 s, which differs from the plain life
    // time, so the loaded demon must have it from the save.
    ASSERT_TRUE(demon->Appear(map.Centre('m'), map.Centre('a'), nullptr, 1.25f));
    ChunkTree saved = destructible_test::Save(*demon);
    Demon loaded;
    ChunkReader reader(saved.get());
    reader.Next();
    loaded.LoadState(reader);
    EXPECT_EQ(loaded.demonMode, 1);
    EXPECT_FLOAT_EQ(loaded.remainingLife, 12.5f);
    // This demon never joined the location, so TearDown deletes it as a free one; its flight has
    // not been stepped to an end and is cancelled first.
    demon->CancelFlight();
}

}  // namespace
