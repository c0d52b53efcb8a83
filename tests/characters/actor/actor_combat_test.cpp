// Fights between actors: a duel to the death frame by frame, the reach and damage rules of the
// attack and its hit, the whirl, and the behaviour step's choices between frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/shell_state.h"
#include "characters/ai/balance.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/chunk.h"
#include "characters/duel_fixture.h"
#include "items/item.h"
#include "items/item_types.h"
#include "support/scoped_value.h"

namespace {

using duel_test::DuelTest;
using duel_test::Fighter;
using duel_test::MakeWeapon;

// The hero clicks on the goblin every frame; each click during an attack only marks it as the pending
// target, which the end of the attack takes up. The table alternates 10 and 14 of the 8 .. 16 range.
std::vector<std::string> RunDuel(DuelTest& test, Fighter*& goblin, int& deathFrame) {
    // The goblin stands 50 away; less the two radii of 12 that is a gap of 26, inside the attack
    // distance of 40, so the hero never has to walk. Damage 8 .. 16 with 0.25 gives 8 + 2 = 10,
    // and with 0.75 gives 14.
    Fighter* hero = test.Add("hero", {0.0f, 0.0f, 0.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 8, 16), kSideHero);
    goblin = test.Add("goblin", {0.0f, 0.0f, 50.0f}, nullptr, kSideEnemy0);
    // Loading the table also rewinds it, so each duel starts with the 0.25 and its first hit is a
    // 10.
    DuelTest::UseTable({0.25f, 0.75f});
    deathFrame = -1;
    // The limit of 80 frames ends the loop even if the goblin never dies; deathFrame then stays -1
    // and the caller's check fails.
    for (int i = 0; i < 80 && deathFrame < 0; ++i) {
        hero->Attack(goblin, false, false);
        test.Step();
        if (goblin->hitPoints <= 0.0f) deathFrame = i;
    }
    // The last hit falls on the fourth of the clip's eight frames, so four more steps play the
    // clip out and let the hero's next choice appear in the trace.
    for (int i = 0; i < 4; ++i) test.Step();
    return test.trace;
}

// Fighters start with 60 hit points. Five hits add up to 58 and leave the goblin alive; the sixth
// makes 72. That hit comes at frame 3 + 5 x 8 = 43.
TEST_F(DuelTest, TheGoblinDiesAtTheSixthHitAndTheHeroStopsThere) {
    Fighter* goblin = nullptr;
    int deathFrame = -1;
    const std::vector<std::string> trace = RunDuel(*this, goblin, deathFrame);
    // Hits at frames 3, 11, 19, ... (8 frames a clip, the hit at its fourth): 10 14 10 14 10 14.
    EXPECT_EQ(deathFrame, 43);
    EXPECT_TRUE(goblin->IsDead());
    std::vector<std::string> hurts;
    // Keeps only the damage lines, so the order of the play lines between them does not matter
    // here.
    for (const std::string& line : trace)
        if (line.find(" hurt ") != std::string::npos) hurts.push_back(line);
    EXPECT_EQ(hurts, (std::vector<std::string>{"3 goblin hurt 10.00", "11 goblin hurt 14.00", "19 goblin hurt 10.00",
                                               "27 goblin hurt 14.00", "35 goblin hurt 10.00", "43 goblin hurt 14.00"}));
    // A dead target is not attacked again: the hero ends idle.
    EXPECT_EQ(trace.back().substr(trace.back().find(' ') + 1), "hero play idle");
}

TEST_F(DuelTest, TheSameTableGivesTheSameDuel) {
    Fighter* goblin = nullptr;
    int deathFrame = -1;
    const std::vector<std::string> first = RunDuel(*this, goblin, deathFrame);
    // Trace lines begin with the frame number, so the counter has to restart along with the trace
    // and the fighters, or equal duels would read differently. The random table needs nothing here
    // because RunDuel loads it itself.
    trace.clear();
    frame = 0;
    location.dynamicObjects->Clear();
    const std::vector<std::string> second = RunDuel(*this, goblin, deathFrame);
    EXPECT_EQ(first, second);
    // Guards against two traces that are equal only because hardly anything happened.
    EXPECT_GT(first.size(), 12u);
}

// Attack's reach: distance against the attack distance, the melee height test, the far weapon kept at
// distance; then the damage of the hit.
TEST_F(DuelTest, ReachAndDamageCases) {
    struct Case {
        const char* what;
        uint32_t flags;
        float targetZ, targetY, attackerHeight;
        bool keepDistance;
        bool attacks, outOfReach;
        uint8_t attackFlags;
    };
    // Both fighters' radii (12 each) come off the distance: 64 is a gap of 40.
    const Case kCases[] = {
        {"in reach", Weapon::kMelee, 64, 0, 50, false, true, false, 0},
        {"beyond the attack distance", Weapon::kMelee, 64.5f, 0, 50, false, false, true, 0},
        {"melee under a high target", Weapon::kMelee, 0, 17, 1, false, false, true, 0},
        {"melee just reaching up", Weapon::kMelee, 0, 16, 1, false, true, false, 0},
        {"ranged ignores height", Weapon::kRanged, 0, 17, 1, false, true, false, 0},
        {"far at 1.5 x, walking", Weapon::kRanged | Weapon::kFar, 84, 0, 50, false, false, true, 0},
        {"far at 1.5 x, keeping distance", Weapon::kRanged | Weapon::kFar, 84, 0, 50, true, true, false,
         Actor::kAttackExtended},
        {"far at 2 x", Weapon::kRanged | Weapon::kFar, 104, 0, 50, true, false, false, 0},
        {"not far, keeping distance", Weapon::kRanged, 84, 0, 50, true, false, false, 0},
    };
    // A gap equal to the attack distance still counts as in reach: 64 - 24 = 40 attacks, 40.5 does
    // not. The far rows have gaps of 60 and 80, which is 1.5 and 2 times 40. Only the first is
    // taken as an extended attack, and only with keepDistance; without it the actor has to come
    // closer.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Removes the pair of the row before, so that only these two fighters are on the location.
        location.dynamicObjects->Clear();
        Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(c.flags, 30, 40, 45, 5, 5), kSideHero);
        // The attacker's height decides the two melee rows: with height 1 a target 16 higher can
        // be reached and one 17 higher cannot.
        attacker->height = c.attackerHeight;
        Fighter* target = Add("t", {0.0f, c.targetY, c.targetZ}, nullptr, kSideEnemy0);
        bool outOfReach = false;
        // Attack returns true even when no blow starts, so the outcome has to be read from
        // actionState and outOfReach. A far attacker told to keep its distance gets neither: it
        // does not attack and is not reported out of reach.
        EXPECT_TRUE(attacker->Attack(target, c.keepDistance, false, &outOfReach));
        EXPECT_EQ(attacker->actionState == Actor::kActionAttacking, c.attacks);
        EXPECT_EQ(outOfReach, c.outOfReach);
        // The flags are compared only for a started attack; in the other rows no attack has set
        // them.
        if (c.attacks) {
            EXPECT_EQ(attacker->attackFlags, c.attackFlags);
        }
    }
}

TEST_F(DuelTest, HitDamageAndReachAtTheHit) {
    struct Case {
        const char* what;
        uint8_t attackFlags;
        uint32_t flags;
        float targetZAtHit;
        float damage;  // -1: no hit
    };
    // Reach 45 plus both radii (24); damage 6 .. 10 with the table's 0.5: 8; the extra hit 4 x 10.
    const Case kCases[] = {
        {"within reach", 0, Weapon::kMelee, 69, 8},
        {"out of reach", 0, Weapon::kMelee, 70, -1},
        {"extra hit out of reach", Actor::kAttackExtraHit, Weapon::kMelee, 70, 40},
        {"extended reach doubles", Actor::kAttackExtended, Weapon::kRanged | Weapon::kFar, 114, 8},
        {"beyond the doubled reach", Actor::kAttackExtended, Weapon::kRanged | Weapon::kFar, 115, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        location.dynamicObjects->Clear();
        trace.clear();
        Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(c.flags, 30, 40, 45, 6, 10), kSideHero);
        // The target starts close by, so that Attack accepts it; it is moved to the tested
        // distance only afterwards, as if it had stepped away during the swing.
        Fighter* target = Add("t", {0.0f, 0.0f, 10.0f}, nullptr, kSideEnemy0);
        UseTable({0.5f});
        ASSERT_TRUE(attacker->Attack(target, c.flags & Weapon::kFar, false));
        target->position.z = c.targetZAtHit;
        // Set after Attack, which chooses flags of its own and would replace these.
        attacker->attackFlags = c.attackFlags;
        const float before = target->hitPoints;
        // Called directly instead of stepping to the hit frame, so nothing else can change
        // positions or hit points in between.
        attacker->StrikeHit(0, 0.0f, 0);
        EXPECT_FLOAT_EQ(before - target->hitPoints, c.damage < 0 ? 0.0f : c.damage);
    }
}

TEST_F(DuelTest, ZeroChancesNeverRollAndSpeedStaysOne) {
    Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 5, 5), kSideHero);
    Fighter* target = Add("t", {0.0f, 0.0f, 20.0f}, nullptr, kSideEnemy0);
    // A drawn 0 would be the luckiest roll there is, so a chance of zero must be turned down
    // before drawing. The cursor left at -1 proves that no number was taken.
    UseTable({0.0f});
    EXPECT_FLOAT_EQ(attacker->AttackSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(attacker->SpellSpeedFactor(), 1.0f);
    ASSERT_TRUE(attacker->Attack(target, false, false));
    EXPECT_EQ(attacker->attackFlags & Actor::kAttackExtraHit, 0);
    EXPECT_EQ(randomTable.cursor, -1) << "EXTRA_HIT 0 drew a number";
    attacker->StrikeHit(0, 0.0f, 0);
    // Damage 5 .. 5 draws nothing either; STUN 0 draws nothing.
    EXPECT_EQ(randomTable.cursor, -1);
    EXPECT_FALSE(target->StatusRunning());

    // Speed sums are percentages added to 1: 50 gives 1.5 and -20 gives 0.8.
    attacker->attributeSums[kAttrAttackSpeed] = 50;
    attacker->attributeSums[kAttrSpellSpeed] = -20;
    EXPECT_FLOAT_EQ(attacker->AttackSpeedFactor(), 1.5f);
    EXPECT_FLOAT_EQ(attacker->SpellSpeedFactor(), 0.8f);
}

TEST_F(DuelTest, AWhirlHitsEveryEnemySideInTheCircleAndNoOther) {
    UseTable({0.0f});
    // The attacker stands on the enemy side, so both the hero and the helper are its opponents,
    // while the friend shares its side. The friend is just as near as the helper, so only the side
    // can spare it.
    Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 5, 5), kSideEnemy0);
    Fighter* target = Add("hero", {0.0f, 0.0f, 30.0f}, nullptr, kSideHero);
    Fighter* helper = Add("helper", {30.0f, 0.0f, 0.0f}, nullptr, kSideHelper);
    Fighter* friendly = Add("friend", {-30.0f, 0.0f, 0.0f}, nullptr, kSideEnemy0);
    // At 70 it is one unit outside the 45 + 12 + 12 = 69 that a hit can cover.
    Fighter* far = Add("far", {0.0f, 0.0f, -70.0f}, nullptr, kSideHero);  // 70 - 12 beyond 45 + 12
    ASSERT_TRUE(attacker->Attack(target, false, false));
    // Turns the started attack into a whirl after the fact, since the flags belong to the running
    // attack.
    attacker->attackFlags = Actor::kAttackWhirl;
    EXPECT_TRUE(attacker->StrikeHit(0, 0.0f, 0));
    EXPECT_FLOAT_EQ(target->hitPoints, 55.0f);
    EXPECT_FLOAT_EQ(helper->hitPoints, 55.0f);  // not targeted, still hit
    EXPECT_FLOAT_EQ(friendly->hitPoints, 60.0f);
    EXPECT_FLOAT_EQ(far->hitPoints, 60.0f);
}

// Only the location's hero wears its gear in a fight: its sword on the blow it strikes, its armour
// on the blow it takes. A creature's stay whole, and a creature, whose main attributes are 0, keeps
// on an armour whose requirements it does not meet instead of taking it off.
TEST_F(DuelTest, OnlyTheLocationsHeroWearsItsSwordAndArmour) {
    // The wear amounts are checked at one set difficulty; the old value returns at the end of the
    // test.
    ScopedValue<uint8_t> difficulty{gameDifficulty, 2};
    struct Case {
        const char* what;
        bool hero;
        float swordLoss, armourLoss;
    };
    // The sword: WEAPON 0.05 + level 1 x WEAPON_PLUS_LEVEL 0.003; the armour: ARMOR 0.006 x 10.
    const Case cases[] = {{"the hero", true, 0.053f, 0.06f}, {"a creature", false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        location.dynamicObjects->Clear();
        // The check for a removed armour searches the trace, so lines from the round before must
        // not be in it.
        trace.clear();
        Fighter* fighter = Add("fighter", {0.0f, 0.0f, 0.0f}, nullptr, c.hero ? kSideHero : kSideEnemy0);
        Fighter* foe = Add("foe", {0.0f, 0.0f, 40.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 10, 10),
                           c.hero ? kSideEnemy0 : kSideHero);
        // This pointer and not the side marks the actor whose gear wears.
        location.hero = c.hero ? fighter : nullptr;
        // 20 just meets the armour's requirement set below; the creature's 0 does not, which tests
        // that the armour stays on all the same.
        const int16_t strength = c.hero ? 20 : 0;
        fighter->baseAttributes[kStrength] = fighter->attributes[kStrength] = strength;
        Weapon* sword = MakeWeapon(Weapon::kMelee, 30, 40, 45, 10, 10);
        sword->ownName = "sword";
        sword->typeMask = kItemWeapon | kItemMelee;
        sword->hand = 2;
        sword->durability = {10.0f, 10.0f};
        auto* armour = new Item;
        armour->ownName = "armour";
        armour->typeMask = kItemArmour | kItemBodyArmour;
        armour->durability = {10.0f, 10.0f};
        armour->requirements[kStrength] = 20;
        ASSERT_NE(fighter->AddItem(sword, true, 0, nullptr, -1), 0);
        ASSERT_NE(fighter->AddItem(armour, true, 0, nullptr, -1), 0);
        // If another weapon were in hand, the sword would keep its durability and the creature's
        // row would pass for the wrong reason.
        ASSERT_EQ(fighter->wieldedWeapon, sword);

        // One blow in each direction: the fighter's own strike is the one that can wear its sword,
        // and the foe's strike, with damage 10, the one that can wear its armour by 0.006 x 10 =
        // 0.06.
        ASSERT_TRUE(fighter->Attack(foe, false, false));
        ASSERT_TRUE(fighter->StrikeHit(0, 0.0f, 0));
        ASSERT_TRUE(foe->Attack(fighter, false, false));
        ASSERT_TRUE(foe->StrikeHit(0, 0.0f, 0));
        EXPECT_NEAR(10.0f - sword->durability.low, c.swordLoss, 1e-5f);
        EXPECT_NEAR(10.0f - armour->durability.low, c.armourLoss, 1e-5f);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "0 fighter take armour"), 0) << "the armour stays on";
        // The next round removes this fighter from the location, so the hero pointer must not keep
        // referring to it.
        location.hero = nullptr;
    }
}

TEST_F(DuelTest, MeanLowAndHighDamageAddTheBonusAndTheDamagePercent) {
    Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 6, 10), kSideHero);
    attacker->RecomputeStats();
    // The flat bonus is added before the percentage is applied: (6 + 2) x 1.5 = 12, (8 + 2) x 1.5
    // = 15 and (10 + 2) x 1.5 = 18. Adding it afterwards would give 11 for the lowest.
    attacker->damageBonus = 2.0f;
    attacker->attributeSums[kAttrDamage] = 50;
    attacker->HasWeapon();
    EXPECT_FLOAT_EQ(attacker->MinAttackDamage(), 12.0f);
    EXPECT_FLOAT_EQ(attacker->MeanAttackDamage(), 15.0f);
    EXPECT_FLOAT_EQ(attacker->MaxAttackDamage(), 18.0f);
}

TEST_F(DuelTest, AimAngleRoundsToTwentyFiveDegreeTags) {
    struct Case {
        float degrees;
        const char* tag;  // null: none
    };
    // Halves round away from zero on both sides, so 12.5 already gives +25 and -12.5 gives -25.
    // The result is capped at 50: 80 would round to 75 but keeps the +50 tag. Angles that round to
    // 0 have no tag, and the returned value is 0.
    const Case kCases[] = {{0, nullptr},   {12.4f, nullptr}, {12.5f, "+25"}, {37.4f, "+25"}, {37.5f, "+50"},
                           {80, "+50"},    {-12.5f, "-25"},  {-37.5f, "-50"}, {-90, "-50"}};
    Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, nullptr, kSideHero);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(attacker->SetAimAngle(c.degrees, false), c.tag ? MakeTag(c.tag) : 0u);
    }
}

TEST_F(DuelTest, AnEmptyWeaponReloadsFirstAndTheReloadEventFillsIt) {
    Weapon* bow = MakeWeapon(Weapon::kRanged, 200, 250, 300, 3, 6);
    bow->bullets = 2;
    bow->bulletsLeft = 0;
    Fighter* archer = Add("archer", {0.0f, 0.0f, 0.0f}, bow, kSideHero);
    Fighter* target = Add("t", {0.0f, 0.0f, 100.0f}, nullptr, kSideEnemy0);
    // Drops what adding the two fighters wrote, so the list below holds the reload alone.
    trace.clear();
    // Attack reports success although no shot is fired: with no bullets left it starts the reload
    // instead.
    EXPECT_TRUE(archer->Attack(target, false, false));
    EXPECT_EQ(archer->actionState, Actor::kActionReloading);
    EXPECT_EQ(trace, std::vector<std::string>{"0 archer play reload"});
    AnimationEventData reload;
    // Starting the animation does not fill the weapon; the bullets arrive with this event. A
    // reload broken off before it therefore leaves the weapon empty.
    archer->OnModelEvent(kEventReload, &reload, nullptr, 0);
    EXPECT_EQ(bow->bulletsLeft, 2);
    EXPECT_FALSE(archer->Reload(true));  // full
    // One shot leaves 1 of 2 bullets. Reload(false) acts only on an empty weapon, while
    // Reload(true) also tops up a partly filled one; a full weapon is turned down even with true.
    bow->UseShot();
    EXPECT_FALSE(archer->Reload(false));  // not empty
    EXPECT_TRUE(archer->Reload(true));
}

// --- The behaviour step between frames ---

TEST_F(DuelTest, AnIdleActorTakesUpItsPendingTargetOnlyWhenTheCountdownRunsOut) {
    Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 5, 5), kSideHero);
    Fighter* target = Add("t", {0.0f, 0.0f, 20.0f}, nullptr, kSideEnemy0);
    attacker->pendingTargetId = target->id;
    // A countdown of zero means that none is running, not that it has just run out, so the pending
    // target stays where it is.
    attacker->behaviourCountdown = 0.0f;
    attacker->UpdateBehaviour();
    EXPECT_EQ(attacker->actionState, Actor::kActionIdle);
    EXPECT_EQ(attacker->pendingTargetId, target->id);

    // Each step takes 1/16 second. The fifth brings 0.3 down to -0.0125, and crossing zero is what
    // starts the attack. The target moves out of the pending slot and the countdown is set to
    // exactly 0, so it cannot fire again.
    attacker->behaviourCountdown = 0.3f;
    for (int i = 0; i < 4; ++i) attacker->UpdateBehaviour();  // 0.3 - 4/16 = 0.05 left
    EXPECT_EQ(attacker->actionState, Actor::kActionIdle);
    attacker->UpdateBehaviour();
    EXPECT_EQ(attacker->actionState, Actor::kActionAttacking);
    EXPECT_EQ(attacker->pendingTargetId, 0);
    EXPECT_FLOAT_EQ(attacker->behaviourCountdown, 0.0f);
}

TEST_F(DuelTest, AnApproachIsRenewedOnlyWhenTheTargetMovedFar) {
    struct Case {
        float moved;
        bool stillApproaching;
    };
    // The target stands on no walkable area, so a renewed walk fails and the actor goes idle.
    for (const Case c : {Case{10.0f, true}, Case{15.0f, false}}) {
        SCOPED_TRACE(c.moved);
        location.dynamicObjects->Clear();
        Fighter* attacker = Add("a", {0.0f, 0.0f, 0.0f}, MakeWeapon(Weapon::kMelee, 30, 40, 45, 5, 5), kSideHero);
        Fighter* target = Add("t", {0.0f, 0.0f, 200.0f}, nullptr, kSideEnemy0);
        // The approach is put together by hand, because a real walk order would fail here for lack
        // of a walkable area.
        attacker->SetActionState(Actor::kActionApproaching);
        attacker->order.kind = Actor::kOrderAttack;
        attacker->order.targetId = target->id;
        ::ActorTargetPoint(target, attacker->order.point);
        // Moved only after order.point was stored, since the step compares the target's present
        // place with that remembered point.
        target->position.x += c.moved;
        attacker->UpdateBehaviour();
        EXPECT_EQ(attacker->actionState == Actor::kActionApproaching, c.stillApproaching);
    }
}

TEST_F(DuelTest, AnItemIsPickedUpWithinTwentyUnits) {
    // The limit itself is excluded: 19.9 picks the ring up and 20.0 does not.
    for (const float distance : {19.9f, 20.0f}) {
        SCOPED_TRACE(distance);
        location.dynamicObjects->Clear();
        Fighter* actor = Add("a", {0.0f, 0.0f, 0.0f}, nullptr, kSideHero);
        auto* item = new Item;
        item->ownName = "ring";
        location.dynamicObjects->Add(item, true);
        // Both radii are added, so that `distance` is the gap between the edges and not between
        // the centres.
        item->position = {0.0f, 0.0f, distance + actor->GetRadius() + item->GetRadius()};
        actor->SetActionState(Actor::kActionApproaching);
        actor->order.kind = Actor::kOrderPickUp;
        actor->order.targetId = item->id;
        actor->UpdateBehaviour();
        // The pickup ends the order, so the actor turns idle in the same step; at 20.0 it is still
        // busy with it.
        EXPECT_EQ(actor->actionState == Actor::kActionIdle, distance < 20.0f);
        const bool taken = std::find(trace.begin(), trace.end(), "0 a take ring") != trace.end();
        EXPECT_EQ(taken, distance < 20.0f);
        // Cleared at the end of the round, or the ring taken at 19.9 would be found again in the
        // round at 20.0.
        trace.clear();
    }
}

TEST_F(DuelTest, AWaitingActorsTimerStandsStillInEditMode) {
    Fighter* actor = Add("a", {0.0f, 0.0f, 0.0f}, nullptr, kSideHero);
    actor->Wait(1.0f);
    // Edit mode holds the order timer, so the step leaves the full second untouched.
    location.editMode = 1;
    actor->UpdateBehaviour();
    EXPECT_FLOAT_EQ(actor->orderTimer, 1.0f);
    location.editMode = 0;
    actor->UpdateBehaviour();
    // One step takes 1/16: 1 - 0.0625 = 0.9375.
    EXPECT_FLOAT_EQ(actor->orderTimer, 0.9375f);
    EXPECT_EQ(actor->actionState, Actor::kActionWaiting);
    // Fifteen more steps make sixteen in all and bring the timer to exactly 0, as sixteenths have
    // no rounding error in a float. Reaching 0 is enough to end the wait.
    for (int i = 0; i < 15; ++i) actor->UpdateBehaviour();
    EXPECT_EQ(actor->actionState, Actor::kActionIdle);
}

}  // namespace
