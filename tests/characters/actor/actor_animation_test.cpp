// Actor animation choice: which named action the walk, idle and bore ask for at which speed, the
// random timing of the next bore with and without the recorded table, and the variant order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/math/random.h"

namespace {

// A model stand-in: the names in `has` start, every request is written down as "name@speed".
class AnimatedActor : public Actor {
public:
    // Records the request before answering, so a refused name still shows up in `plays`. The
    // return value stands in for a model that has or lacks the action: false is what makes the
    // actor fall back to another name or give up.
    bool PlayAction(const char* name, float, float, float speed, uint32_t, uint32_t) override {
        char buffer[64];
        // Speed is rounded to two decimals, so the tests can compare whole strings without a float
        // tolerance.
        std::snprintf(buffer, sizeof buffer, "%s@%.2f", name, speed);
        plays.push_back(buffer);
        return has.count(name) != 0;
    }
    // "bore", "bore_walk", "lurk" and "walk-back" are left out on purpose; a test that needs one
    // inserts it first.
    std::set<std::string> has = {"walk", "run", "idle", "walk-start"};
    std::vector<std::string> plays;
};

TEST(ActorAnimation, WalkAnimationsTakeTheirNamesAndSpeeds) {
    struct Case {
        const char* name;
        uint32_t state;
        bool start, backwards;
        float walkFactor, runFactor, backFactor, fixed;
        const char* expected;  // the last request
    };
    // With moveSpeed 70, a walk factor of 0.02 gives 1.40 and a run factor of 0.01 gives 0.70; a
    // factor of 0 means plain speed 1. The fixed speed is divided by the factor instead, 0.5 /
    // 0.02 = 25, so moveSpeed drops out. When walk-back is missing, its factor 0.03 is dropped
    // with it and the forward walk plays at 1.00.
    const Case kCases[] = {
        {"walk factor 0 plays at the speed factor", 2, false, false, 0, 0, 0, 0, "walk@1.00"},
        {"walk factor times move speed", 2, false, false, 0.02f, 0, 0, 0, "walk@1.40"},
        {"running takes the run factor and run speed", 6, false, false, 0.02f, 0.01f, 0, 0, "run@0.70"},
        {"a start animation when the model has it", 2, true, false, 0, 0, 0, 0, "walk-start@1.00"},
        {"no run-start: the run itself", 6, true, false, 0, 0, 0, 0, "run@1.00"},
        {"a fixed speed wins", 2, false, false, 0.02f, 0, 0, 0.5f, "walk@25.00"},
        {"no walk-back: walks forward", 2, false, true, 0, 0, 0.03f, 0, "walk@1.00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new actor for each row keeps requests of earlier rows out of `plays`.
        AnimatedActor a;
        a.actionState = c.state;
        a.moveSpeed = 70.0f;
        a.movingBackwards = c.backwards;
        a.animSpeedFactors[0] = c.walkFactor, a.animSpeedFactors[1] = c.runFactor;
        a.animSpeedFactors[2] = c.backFactor;
        a.fixedAnimationSpeed = c.fixed;
        // A fallback counts as success as well, so the result is true even where "run-start" or
        // "walk-back" was refused.
        EXPECT_TRUE(a.PlayWalkAnimation(c.start));
        EXPECT_EQ(a.plays.back(), c.expected);
    }
    // Backwards speed uses the third factor: 60 x 0.03 = 1.80. The whole list is compared here,
    // which also shows that no forward walk is requested once walk-back has started.
    AnimatedActor back;
    back.has.insert("walk-back");
    back.movingBackwards = 1;
    back.moveSpeed = 60.0f;
    back.animSpeedFactors[2] = 0.03f;
    back.PlayWalkAnimation(false);
    EXPECT_EQ(back.plays, std::vector<std::string>{"walk-back@1.80"});
    // An actor's own name in slot 0 takes the place of "walk" in the request.
    AnimatedActor own;
    own.animationNames[0] = "sneak";
    own.has.insert("sneak");
    own.actionState = 2;
    own.PlayWalkAnimation(false);
    EXPECT_EQ(own.plays.back(), "sneak@1.00");
}

// The kHasBore bit remembers whether a bore is worth asking for. The first refusal clears it, and
// later tries end before they reach PlayAction, which the unchanged request count shows.
TEST(ActorAnimation, AModelWithoutBoreStopsTrying) {
    AnimatedActor a;
    a.animationBits = Actor::kHasBore;
    a.PlayIdle(0.2f, true);
    EXPECT_EQ(a.actionState, Actor::kActionIdle);
    EXPECT_FALSE(a.TryBore(0.2f));
    EXPECT_EQ(a.animationBits & Actor::kHasBore, 0);
    const size_t asked = a.plays.size();
    EXPECT_FALSE(a.TryBore(0.2f));
    EXPECT_EQ(a.plays.size(), asked) << "the second try asks the model nothing";

    // Both the name and the bit have to come back: the refusal above cleared the bit, and without
    // it the model is not asked.
    a.has.insert("bore");
    a.animationBits = Actor::kHasBore;
    EXPECT_TRUE(a.TryBore(0.2f));
    EXPECT_EQ(a.actionState, Actor::kActionBoring);
    // The state is set back to idle by hand, so that the lock and not the boring state is what
    // turns this try down.
    a.idleChangeLock = 1;
    a.actionState = Actor::kActionIdle;
    EXPECT_FALSE(a.TryBore(0.2f)) << "locked";
}

// The bore walk is laid over the walk: the walking bit stays and kActionBoreWalk is added, and the
// speed is still the walk's, 70 x 0.02 = 1.40. The added bit is also what tells a second try that
// one is already running.
TEST(ActorAnimation, BoreWalkPlaysAtTheWalkSpeedAndMarksTheState) {
    AnimatedActor a;
    a.has.insert("bore_walk");
    a.animationBits = Actor::kHasBoreWalk;
    a.actionState = Actor::kActionWalking;
    a.moveSpeed = 70.0f;
    a.animSpeedFactors[0] = 0.02f;
    EXPECT_TRUE(a.TryBore(0.2f));
    EXPECT_EQ(a.plays.back(), "bore_walk@1.40");
    EXPECT_EQ(a.actionState, Actor::kActionWalking | Actor::kActionBoreWalk);
    EXPECT_FALSE(a.TryBore(0.2f)) << "not twice at once";
}

TEST(ActorAnimation, NextBoreTimeFollowsTheFrequency) {
    struct Range {
        uint32_t state;
        uint8_t bits;
        float low, high;  // with the table: low <= t < high
        int wholeLow, wholeHigh;  // without it: whole seconds
    };
    // Whole seconds from 4 to 8 give five possible values for the idle bore, and 1 to 3 give three
    // for the bore walk.
    const Range kRanges[] = {
        {Actor::kActionIdle, Actor::kHasBore, 4.2f, 9.3f, 4, 8},
        {Actor::kActionWalking, Actor::kHasBoreWalk, 1.5f, 3.75f, 1, 3},
    };
    for (const Range& r : kRanges) {
        SCOPED_TRACE(r.state);
        Actor a;
        a.actionState = r.state;
        a.animationBits = r.bits;
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            a.ChooseNextBoreTime();
            // Checked before the cast to int below, which would hide a fraction.
            EXPECT_EQ(a.nextBoreTime, std::floor(a.nextBoreTime));
            EXPECT_GE(a.nextBoreTime, r.wholeLow);
            EXPECT_LE(a.nextBoreTime, r.wholeHigh);
            seen.insert(static_cast<int>(a.nextBoreTime));
        }
        EXPECT_EQ(static_cast<int>(seen.size()), r.wholeHigh - r.wholeLow + 1) << "every whole value comes up";

        // The values hold 0 and 0.9999, both ends of what a draw can give, so three calls are
        // enough to touch the low bound and come close to the high one.
        randomTable.values = {0.0f, 0.0f, 0.9999f, 0.9999f, 0.5f, 0.25f};
        randomTable.count = static_cast<int32_t>(randomTable.values.size());
        randomTable.cursor = -1;
        float lowest = 100.0f, highest = 0.0f;
        for (int i = 0; i < 3; ++i) {
            a.ChooseNextBoreTime();
            lowest = std::min(lowest, a.nextBoreTime), highest = std::max(highest, a.nextBoreTime);
        }
        // Clearing the table returns to the whole-second timing, which the 400 draws of the next
        // range rely on.
        randomTable.Clear();
        EXPECT_NEAR(lowest, r.low, 0.01f);
        EXPECT_LT(highest, r.high);
        // The margin of 0.05 allows for the table stopping at 0.9999, just short of the excluded
        // upper bound.
        EXPECT_GT(highest, r.high - 0.05f);
    }
    Actor other;
    other.actionState = Actor::kActionWalking;
    other.nextBoreTime = 7.0f;
    other.ChooseNextBoreTime();
    EXPECT_EQ(other.nextBoreTime, 7.0f) << "no bore_walk: unchanged";
}

// Each source outranks the one set before it: the mood tag over the first variant 5, and that over
// the aim variant 3. Switching the mood off brings 5 back, so the lower choices are kept and not
// overwritten.
TEST(ActorAnimation, VariantsComeSecondFirstAim) {
    Actor a;
    a.aimVariant = 3;
    EXPECT_EQ(a.OwnVariant(), 3u);
    a.SetFirstVariant(5, 0.1f);
    EXPECT_EQ(a.OwnVariant(), 5u);
    a.SetMoodSecond(true, 0.1f);
    EXPECT_EQ(a.OwnVariant(), Actor::kMoodTag);
    // Reads the tag's bytes in memory order, so the first letter sits in the lowest byte on a
    // little-endian machine.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Actor::kMoodTag), 3), "vil");
    a.SetMoodSecond(false, 0.1f);
    EXPECT_EQ(a.OwnVariant(), 5u);
}

// Lurk is guarded by its bit in the same way as bore: no bit means no try, and a refusal clears
// the bit, so it must be set again once the model has the action.
TEST(ActorAnimation, LurkIsIdleWithItsOwnState) {
    AnimatedActor a;
    EXPECT_FALSE(a.TryLurk(0.2f)) << "not available";
    a.animationBits = Actor::kHasLurk;
    EXPECT_FALSE(a.TryLurk(0.2f));
    EXPECT_EQ(a.animationBits & Actor::kHasLurk, 0) << "a failed lurk is not tried again";
    a.has.insert("lurk");
    a.animationBits = Actor::kHasLurk;
    EXPECT_TRUE(a.TryLurk(0.2f));
    EXPECT_EQ(a.actionState, Actor::kActionLurking);
    EXPECT_EQ(a.plays.back(), "lurk@1.00") << "no idle animation after it";
}

// A definition read again starts the lurk the actor already knew; a first one finds nothing to try.
TEST(ActorAnimation, ALoadedDefinitionTriesTheLurkItAlreadyKnew) {
    // The model has "lurk" in both rounds; only the remembered bit differs, so the bit alone
    // decides whether loading starts it.
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "known" : "first load");
        AnimatedActor a;
        a.has.insert("lurk");
        a.animationBits = known ? Actor::kHasLurk : 0;
        a.OnDefinitionLoaded();
        EXPECT_EQ(a.actionState == Actor::kActionLurking, known);
    }
}

}  // namespace
