// The AI's answers on a walkable map: the hit-back table (wounds, attacks, a companion's death),
// chasing and giving up, the stay point, the commander, raising the dead and possession.

#include <gtest/gtest.h>

#include <cmath>

#include "characters/behaviour_fixture.h"
#include "foundation/formats/chunk_reader.h"
#include "magic/kinds/single_target_magic.h"
#include "magic/spells/spell.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"

namespace {

using behaviour_test::BehaviourTest;
using behaviour_test::MakeList;
using behaviour_test::ScriptedActor;
using route_test::RouteMap;

enum class Event { kWound, kAttackEnd, kDeath };
enum class Outcome { kNothing, kStepBack, kStepBackBackwards, kWalkBack, kEngage };

struct ReactionCase {
    const char* what;
    Event event;
    uint8_t backEvents;
    float damage;           // wounds: of 100 hit points
    bool attackerIsHero = false;
    uint32_t enemySides = kSideHero;
    uint8_t off = 0, backDisabled = 0, ignoreNoEnemy = 0;
    Outcome outcome;
};

// The table gives 0.5 for every random value: ranges and delays are the middles of their bounds.
TEST_F(BehaviourTest, HitBackReactions) {
    const ReactionCase kCases[] = {
        {"a heavy wound steps back and strikes again", Event::kWound, 2, 50, false, kSideHero, 0, 0, 0,
         Outcome::kStepBack},
        {"with 0x10 it steps back walking backwards", Event::kWound, 0x12, 50, false, kSideHero, 0, 0, 0,
         Outcome::kStepBackBackwards},
        {"a light wound is answered by an attack", Event::kWound, 2, 10, false, kSideHero, 0, 0, 0, Outcome::kEngage},
        {"without the wound bit the attacker is attacked", Event::kWound, 0, 50, false, kSideHero, 0, 0, 0,
         Outcome::kEngage},
        {"back disabled: attacked", Event::kWound, 2, 50, false, kSideHero, 0, 1, 0, Outcome::kEngage},
        {"the hero is no enemy: no answer", Event::kWound, 2, 50, true, kSideEnemy1, 0, 0, 0, Outcome::kNothing},
        {"another non-enemy is fought", Event::kWound, 0, 10, false, kSideEnemy1, 0, 0, 0, Outcome::kEngage},
        {"unless non-enemies are ignored", Event::kWound, 0, 10, false, kSideEnemy1, 0, 0, 1, Outcome::kNothing},
        {"off: no answer", Event::kWound, 2, 50, false, kSideHero, 1, 0, 0, Outcome::kNothing},
        {"an attack ends: it steps away from its target", Event::kAttackEnd, 1, 0, false, kSideHero, 0, 0, 0,
         Outcome::kWalkBack},
        {"an attack ends without the bit: nothing", Event::kAttackEnd, 0, 0, false, kSideHero, 0, 0, 0,
         Outcome::kNothing},
        {"a companion's death: it steps back from its killer", Event::kDeath, 4, 0, false, kSideHero, 0, 0, 0,
         Outcome::kStepBack},
        {"a death with 0x20 steps back walking backwards", Event::kDeath, 0x24, 0, false, kSideHero, 0, 0, 0,
         Outcome::kStepBackBackwards},
        {"a death without the bit: nothing", Event::kDeath, 0, 0, false, kSideHero, 0, 0, 0, Outcome::kNothing},
    };
    RouteMap m(location, {".....", ".....", "..n..", "..ad.", "....."});
    for (const ReactionCase& c : kCases) {
        SCOPED_TRACE(c.what);
        location.dynamicObjects->Clear();
        location.hero = nullptr;
        ScriptedActor* npc = Add(m, 'n');
        ScriptedActor* attacker = Add(m, 'a', kSideHero);
        if (c.attackerIsHero) location.hero = attacker;
        AiController* ai = npc->aiController;
        ai->enemySides = c.enemySides;
        ai->backEvents = c.backEvents;
        ai->off = c.off;
        ai->backDisabled = c.backDisabled;
        ai->ignoreNoEnemy = c.ignoreNoEnemy;
        const float hear = ai->hearRadius;  // 180: the attacker 25 away is within a tenth of it and more
        switch (c.event) {
            case Event::kWound:
                npc->hitPoints -= c.damage;
                ai->OnDamaged(attacker, c.damage);
                break;
            case Event::kAttackEnd:
                ai->targetId = attacker->id;
                npc->PlayIdle(0.0f, false);
                if (ai->OnAttackFinished()) {
                    EXPECT_EQ(c.outcome, Outcome::kWalkBack);
                }
                break;
            case Event::kDeath: {
                ScriptedActor* dead = Add(m, 'd');
                dead->lastAttackerId = attacker->id;
                ai->targetId = attacker->id;
                ai->OnActorDied(dead);
                break;
            }
        }
        const Actor::Order& order = npc->order;
        switch (c.outcome) {
            case Outcome::kNothing:
                EXPECT_EQ(npc->actionState, Actor::kActionIdle);
                if (c.event == Event::kWound) {
                    EXPECT_EQ(ai->targetId, 0);
                }
                break;
            case Outcome::kStepBack:
            case Outcome::kStepBackBackwards: {
                EXPECT_EQ(npc->actionState, Actor::kActionWaiting);
                const int32_t backwards = c.outcome == Outcome::kStepBackBackwards ? Actor::kOrderBackwards : 0;
                EXPECT_EQ(order.kind, Actor::kOrderKeepDistance | backwards);
                EXPECT_EQ(order.targetId, attacker->id);
                if (c.event == Event::kWound) {
                    EXPECT_FLOAT_EQ(order.distance, 0.175f * hear);  // 0.1 .. 0.25 of it
                    EXPECT_FLOAT_EQ(npc->orderTimer, 0.15f);          // 0.05 .. 0.25 s
                } else {
                    EXPECT_FLOAT_EQ(order.distance, 0.375f * hear);
                    EXPECT_FLOAT_EQ(npc->orderTimer, 0.6f);
                }
                // After the delay it walks to the range and keeps facing its enemy.
                Step(static_cast<int>(npc->orderTimer / 0.0625f) + 2);
                EXPECT_TRUE(npc->actionState & Actor::kActionApproaching);
                EXPECT_EQ(npc->movingBackwards, backwards ? 1 : 0);
                break;
            }
            case Outcome::kWalkBack:
                EXPECT_TRUE(npc->actionState & Actor::kActionApproaching);
                EXPECT_EQ(order.kind, Actor::kOrderKeepDistance);
                break;
            case Outcome::kEngage:
                EXPECT_EQ(ai->targetId, attacker->id);
                EXPECT_NE(order.kind & ~Actor::kOrderBackwards, Actor::kOrderKeepDistance);
                break;
        }
    }
}

// A follower hit by the one it follows keeps following while its walk is young (1.5 s); later it
// turns on it. A follow with its caller's bits beside its own (the chase to engage) is a follow too.
TEST_F(BehaviourTest, AFollowerHitByItsLeaderFightsBackOnlyOnceItHasWalkedAWhile) {
    RouteMap m(location, {"n...................a"});
    for (const int32_t bits : {0, AiController::kApproachToEngage}) {
        for (const int frames : {16, 32}) {  // 1 s and 2 s of walking
            SCOPED_TRACE(testing::Message() << "follow bits " << std::hex << bits << std::dec << ", " << frames);
            location.dynamicObjects->Clear();
            ScriptedActor* follower = Add(m, 'n');
            ScriptedActor* leader = Add(m, 'a', kSideHero);
            AiController* ai = follower->aiController;
            ai->enemySides = kSideHero;
            ASSERT_TRUE(follower->Follow(leader, 30.0f, bits, 35));
            Step(frames);
            ai->OnDamaged(leader, 10.0f);
            if (frames == 16) {
                EXPECT_EQ(ai->targetId, 0);
                EXPECT_EQ(follower->order.kind, Actor::kOrderFollow | bits) << "it keeps following";
            } else {
                EXPECT_EQ(ai->targetId, leader->id) << "it engages the one who hit it";
            }
        }
    }
}

// A save whose follow order holds a time far below 0, as a damaged save may, does not keep the
// follower's walk young for ever: read back, it still turns on its leader once it has walked a while.
TEST_F(BehaviourTest, AFollowerLoadedWithADamagedOrderTimeStillFightsBack) {
    RouteMap m(location, {"n...................a"});
    ScriptedActor* follower = Add(m, 'n');
    ScriptedActor* leader = Add(m, 'a', kSideHero);
    AiController* ai = follower->aiController;
    ai->enemySides = kSideHero;
    ASSERT_TRUE(follower->Follow(leader, 30.0f, 0, 35));
    Step(2);
    follower->order.elapsed = -1e30f;
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    follower->SaveState(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    {
        LogCapture log;
        ChunkReader reader(saved.get());
        follower->LoadState(reader);
        follower->AfterLoad();
    }
    ASSERT_EQ(follower->aiController, ai);
    ASSERT_EQ(follower->order.kind, Actor::kOrderFollow);
    ASSERT_TRUE(follower->IsOnlyApproaching()) << "it walks on after the load";

    Step(32);  // 2 s of walking
    ai->OnDamaged(leader, 10.0f);
    EXPECT_EQ(ai->targetId, leader->id) << "it engages the one who hit it";
}

// VISIBLE makes the actor invisible: the frame does not draw it, and an actor it hurts does not fight
// it; VISIBLE 1 shows it again.
TEST_F(BehaviourTest, AnInvisibleAttackerIsNeitherDrawnNorFought) {
    RouteMap m(location, {".....", "..n..", "..a.."});
    ScriptedActor* npc = Add(m, 'n');
    ScriptedActor* ghost = Add(m, 'a', kSideHero);
    AiController* ai = npc->aiController;
    ai->enemySides = kSideHero;
    Give(ghost, MakeList({{kCmdVisible, 0}}));
    EXPECT_FALSE(ghost->CheckVisible());
    ai->OnDamaged(ghost, 10.0f);
    EXPECT_EQ(ai->targetId, 0);
    EXPECT_EQ(npc->actionState, Actor::kActionIdle);

    Give(ghost, MakeList({{kCmdVisible, 1}}));
    EXPECT_TRUE(ghost->CheckVisible());
    ai->OnDamaged(ghost, 10.0f);
    EXPECT_EQ(ai->targetId, ghost->id);
}

// The chase time runs at 0.3 of the frame time within the leave distance: a close pursuit lasts
// about three times longer before the actor gives up.
TEST_F(BehaviourTest, AClosePursuitLastsLonger) {
    RouteMap m(location, {"a...."});
    ScriptedActor* actor = Add(m, 'a');
    AiController* ai = actor->aiController;
    const auto framesToGiveUp = [&](float distance) {
        ai->chaseTime = 0.0f;
        ai->chaseLimit = 1.0f;
        int frames = 0;
        while (frames < 200) {
            ++frames;
            ai->OnChaseStep(distance);
            if (ai->chaseTime == 0.0f) break;  // given up: the wait starts again
        }
        return frames;
    };
    const int far = framesToGiveUp(ai->leaveDistance + 10.0f);
    const int close = framesToGiveUp(ai->leaveDistance);
    EXPECT_EQ(far, 17);
    EXPECT_EQ(close, 54);
    EXPECT_EQ(framesToGiveUp(0.2f * ai->leaveDistance), 200) << "next to the target it never gives up";
}

TEST_F(BehaviourTest, APossessedActorTurnsOnItsOwnSideUntilTheTimeRunsOut) {
    RouteMap m(location, {"ab..."});
    ScriptedActor* possessed = Add(m, 'a');
    ScriptedActor* ally = Add(m, 'b');
    AiController* ai = possessed->aiController;
    ai->enemySides = kSideHero;
    ai->waitTime = 0.0f;
    ai->BeginPossession(1.0f, 0);
    EXPECT_EQ(ai->enemySides, static_cast<uint32_t>(kSideEnemy0));
    ai->Think(0.25f);
    EXPECT_EQ(ai->targetId, ally->id);
    ai->Think(0.5f);
    ASSERT_TRUE(ai->possession);
    ai->Think(0.5f);
    EXPECT_FALSE(ai->possession);
    EXPECT_EQ(ai->enemySides, static_cast<uint32_t>(kSideHero));
    // A possessed actor does not answer a wound from a non-enemy.
    ai->BeginPossession(1.0f, kSideEnemy1);
    ai->targetId = 0;
    ai->OnDamaged(ally, 10.0f);
    EXPECT_EQ(ai->aggressorId, 0);
    ai->OnOwnerDeath();
    EXPECT_FALSE(ai->possession);
}

TEST_F(BehaviourTest, TheStayPointIsRolledAndWalkedBackTo) {
    RouteMap m(location, {"a...b"});
    ScriptedActor* actor = Add(m, 'a');
    AiController* ai = actor->aiController;
    Give(actor, MakeList({{kCmdStay, 0, behaviour_test::Bits(40.0f)}}));
    EXPECT_FALSE(ai->stayPoint) << "probability 0 with a stay chance of 0";
    Give(actor, MakeList({{kCmdStay, 100, behaviour_test::Bits(40.0f)}}));
    ASSERT_TRUE(ai->stayPoint);
    EXPECT_FLOAT_EQ(ai->stayDistance, 40.0f);
    const Vec3 home = *ai->stayPoint;
    EXPECT_FLOAT_EQ(home.x, actor->position.x);

    // Carried away: placing re-rolls the point where it stands, so the old one is given back.
    actor->PlaceAt(nullptr, m.A('b'), m.Centre('b'));
    *ai->stayPoint = home;
    ai->waitTime = 1000.0f;
    int frames = 0;
    while (frames < 200 && std::fabs(actor->position.x - home.x) > 40.0f) Step(), ++frames;
    EXPECT_LT(frames, 40) << "100 units at 70 per second";
    Step(40);
    EXPECT_EQ(actor->actionState, Actor::kActionIdle);
    EXPECT_LT(std::fabs(actor->position.x - home.x), 0.65f * 40.0f) << "it stops within its walk order";
    EXPECT_GT(std::fabs(actor->position.x - home.x), 0.35f * 40.0f)
        << "as soon as it stands within the order's distance (the table's middle: 0.35 of 40), not at the point";

    // A known commander drops the stay point.
    ScriptedActor* chief = Add(m, 'b');
    ai->SetCommander(chief, 50.0f);
    actor->PlaceAt(nullptr, m.A('b'), m.Centre('b'));
    EXPECT_FALSE(ai->ReturnToStay());
    EXPECT_FALSE(ai->stayPoint);
}

// A raiser of a kind (a profile code) of an enemy side, bosses included, looks for its dead among
// the three enemy factions and their commanders; any other raiser among its own sides.
TEST_F(BehaviourTest, ARaiserLooksForItsDeadAmongTheSidesItBelongsTo) {
    struct Case {
        const char* what;
        uint32_t raiserSide, deadSide;
        uint32_t code;
        bool raised;
    };
    const Case cases[] = {
        {"an enemy raises another enemy faction", kSideEnemy0, kSideEnemy2Commander, 7, true},
        {"a boss raises an enemy", kSideBoss, kSideEnemy1, 7, true},
        {"a super boss raises an enemy", kSideSuperBoss, kSideEnemy0, 7, true},
        {"a boss does not raise a boss", kSideBoss, kSideBoss, 7, false},
        {"without a code only its own sides", kSideBoss, kSideEnemy1, 0, false},
        {"without a code its own side", kSideBoss, kSideBoss, 0, true},
        {"a townsman raises a townsman", kSideNpc, kSideNpc, 7, true},
    };
    RouteMap m(location, {"r...d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        location.dynamicObjects->Clear();
        ScriptedActor* raiser = Add(m, 'r', c.raiserSide);
        ScriptedActor* dead = Add(m, 'd', c.deadSide);
        raiser->profileCode = dead->profileCode = c.code;
        dead->actionState = Actor::kActionDead;
        auto spell = std::make_unique<Spell>();
        auto magic = std::make_unique<ResurrectOtherMagic>();  // always tries, and searches 170 around
        magic->resRange[0] = magic->resRange[1] = 1.0f;        // walks up to the dead first
        spell->effect = std::move(magic);
        raiser->aiController->resurrectSpell = std::move(spell);
        EXPECT_EQ(raiser->aiController->TryResurrect(), c.raised);
        EXPECT_EQ(raiser->order.targetId, c.raised ? dead->id : 0);
    }
}

TEST_F(BehaviourTest, CommandersAreFoundAndForgottenWhenGone) {
    RouteMap m(location, {"a.c.."});
    ScriptedActor* soldier = Add(m, 'a');
    ScriptedActor* chief = Add(m, 'c', kSideEnemy1);
    AiController* ai = soldier->aiController;
    Give(soldier, MakeList({{kCmdSetCommander, static_cast<int32_t>(kSideEnemy1), behaviour_test::Bits(30.0f), 0}}));
    EXPECT_EQ(ai->commanderSides, static_cast<uint32_t>(kSideEnemy1));
    EXPECT_TRUE(ai->FollowCommander()) << "found among its sides";
    EXPECT_EQ(ai->commanderId, chief->id);
    EXPECT_EQ(ai->Commander(), chief);
    location.dynamicObjects->Remove(chief, true);
    EXPECT_TRUE(ai->FollowCommander()) << "gone: the id is cleared";
    EXPECT_EQ(ai->commanderId, 0);
    EXPECT_EQ(ai->Commander(), nullptr);
}

}  // namespace
