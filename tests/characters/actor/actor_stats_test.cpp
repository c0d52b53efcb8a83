// The actor's attribute sums: equipment, rings, requirements, armour, attribute points and the
// maxima setters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "characters/actor/actor.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_types.h"
#include "sound/manual_sound.h"
#include "sound/wav_test_util.h"
#include "support/data_folder.h"
#include "world/location/location.h"

namespace {

// An item with one attribute value.
std::unique_ptr<Item> MakeItem(int attribute, int16_t value) {
    auto item = std::make_unique<Item>();
    item->properties[attribute] = value;
    return item;
}

// Items placed here are owned by the test, not by the actor.
class StatsActor : public Actor {
public:
    // Locals die in reverse order, so the items are already freed when the actor goes. This body
    // runs before the base destructor, which would otherwise find dangling pointers in the slots.
    ~StatsActor() override {
        headItem = trunkItem = nullptr;
        for (Item*& ring : rings) ring = nullptr;
        for (auto& set : handSets) set[0] = set[1] = nullptr;
    }
    // The tests write straight into the equipment slots, which sets no flag. RecomputeStats does
    // nothing while statsChanged is 0, so the flag is raised by hand first.
    void Recompute() {
        statsChanged = 1;
        RecomputeStats();
    }
};

TEST(ActorStatsTest, RingsRaiseMainAttributesWornItemsOnlyTheSums) {
    StatsActor actor;
    auto helmet = MakeItem(kAttrStrength, 5);
    auto ring = MakeItem(kAttrStrength, 3);
    ring->properties[kAttrAllAttributes] = 1;
    actor.headItem = helmet.get();
    actor.rings[2] = ring.get();
    actor.Recompute();
    // 5 from the helmet and 3 from the ring make 8. The ring's point for all attributes is not in
    // this sum; it shows only in the main attributes below.
    EXPECT_EQ(actor.attributeSums[kAttrStrength], 8);
    EXPECT_EQ(actor.attributes[kStrength], 10 + 3 + 1) << "the helmet's bonus does not count for requirements";
    // Dexterity gets nothing but the ring's point for all attributes: 10 + 1.
    EXPECT_EQ(actor.attributes[kDexterity], 11);
    EXPECT_FLOAT_EQ(actor.Attribute(kAttrStrength, 99.0f), 8.0f);
    EXPECT_FLOAT_EQ(actor.Attribute(kAttrStun, 99.0f), 99.0f) << "a zero sum gives the default";
}

TEST(ActorStatsTest, BrokenUnusableAndDoubledItemsCountAsTheyShould) {
    // armourLow and life are the expected results. The three flags choose how the same item is
    // spoiled or placed.
    struct Case {
        const char* what;
        bool broken, unmetRequirement, twoHanded;
        int32_t armourLow, life;
    };
    const Case cases[] = {
        {"whole", false, false, false, 10, 7},
        {"broken: nothing, not even armour", true, false, false, 0, 0},
        {"requirement not met", false, true, false, 0, 0},
        {"two-handed: counted once", false, false, true, 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatsActor actor;
        auto item = MakeItem(kAttrLife, 7);
        item->typeMask = kItemTypeArmour;
        // Fractional bounds show that the armour value is cut, not rounded: 10.9 must come out as
        // 10, where rounding would give 11.
        item->valueRange = {10.9f, 20.2f};
        if (c.broken) item->durability = {0.0f, 30.0f};
        // One more than the 10 points a new actor has in each attribute, so the requirement fails
        // by the smallest step.
        if (c.unmetRequirement) item->requirements[kKnowledge] = 11;
        actor.handSets[0][0] = item.get();
        // The same pointer sits in both hands. A sum taken slot by slot would give 14 life instead
        // of 7.
        if (c.twoHanded) actor.handSets[0][1] = item.get();
        actor.Recompute();
        EXPECT_EQ(actor.ArmourLow(), c.armourLow);
        EXPECT_EQ(actor.attributeSums[kAttrLife], c.life);
        // The life sum is added to the default maximum of 100, so this is 107 for an item that
        // counts and 100 for one that does not.
        EXPECT_FLOAT_EQ(actor.maxHitPoints, 100.0f + c.life);
    }
}

TEST(ActorStatsTest, ArmourPercentScalesTheRangeAndSetsTheFactors) {
    StatsActor actor;
    // The armour attribute is a percentage on top of the item's own range: 10 * 1.5 = 15 and 20 *
    // 1.5 = 30.
    auto armour = MakeItem(kAttrArmour, 50);
    armour->typeMask = kItemTypeArmour;
    armour->valueRange = {10.0f, 20.0f};
    actor.trunkItem = armour.get();
    actor.Recompute();
    EXPECT_EQ(actor.ArmourLow(), 15);
    EXPECT_EQ(actor.ArmourHigh(), 30);
    // The first factor falls by 0.9 percent for each point of the low armour value: 0.991 to the
    // power of 15 is about 0.873.
    EXPECT_NEAR(actor.armourFactors[0], std::pow(0.991, 15), 1e-5);

    StatsActor bare;
    bare.Recompute();
    // Zero armour is a power of zero, so the factors are exactly 1 and can be compared without a
    // tolerance.
    EXPECT_EQ(bare.armourFactors[0], 1.0f);
    EXPECT_EQ(bare.armourFactors[1], 1.0f);
}

TEST(ActorStatsTest, RecomputationIsLazy) {
    StatsActor actor;
    auto ring = MakeItem(kAttrDexterity, 4);
    actor.rings[0] = ring.get();
    // The ring was placed without raising statsChanged, so this call leaves the attributes as they
    // were.
    actor.RecomputeStats();
    EXPECT_EQ(actor.attributes[kDexterity], 10) << "nothing changed was announced";
    actor.statsChanged = 1;
    // Attribute itself runs the pending recomputation before it reads the sum, and that run clears
    // the flag. Callers need no RecomputeStats of their own.
    EXPECT_FLOAT_EQ(actor.Attribute(kAttrDexterity, 0.0f), 4.0f);
    EXPECT_EQ(actor.statsChanged, 0);
}

TEST(ActorStatsTest, RequirementsAndAttributePoints) {
    StatsActor actor;
    auto item = std::make_unique<Item>();
    item->requirements[kStrength] = 10;
    // Strength 10 is just met by the starting value while dexterity 11 is not, so a single unmet
    // attribute must refuse the whole item.
    item->requirements[kDexterity] = 11;
    EXPECT_FALSE(actor.MeetsRequirements(item.get()));
    EXPECT_FALSE(actor.SpendAttributePoint(kDexterity)) << "no free point";
    actor.freePoints = 1;
    // Spending takes the free point and raises the base value. The requirement check below sees
    // the raise with no recomputation asked for by the test.
    EXPECT_TRUE(actor.SpendAttributePoint(kDexterity));
    EXPECT_EQ(actor.freePoints, 0);
    EXPECT_EQ(actor.baseAttributes[kDexterity], 11);
    EXPECT_TRUE(actor.MeetsRequirements(item.get()));
    EXPECT_TRUE(actor.AttributeAtLeast(kDexterity, 11));
    EXPECT_FALSE(actor.AttributeAtLeast(kDexterity, 12));
    actor.actionState = DestructibleObject::kStateDead;
    EXPECT_FALSE(actor.MeetsRequirements(item.get())) << "the dead meet nothing";
    // Dexterity is 11 here, so even a limit of 1 fails on the dead state alone.
    EXPECT_FALSE(actor.AttributeAtLeast(kDexterity, 1));
}

TEST(ActorStatsTest, AFullReserveFollowsItsMaximum) {
    struct Case {
        float mana, newMaximum, expected;
    };
    // The old maximum is 100. A reserve at 99.6 still counts as full and rises with the maximum,
    // one at 50 keeps its amount, and a lower maximum cuts either down to itself.
    const Case cases[] = {{100.0f, 150.0f, 150.0f}, {99.6f, 150.0f, 150.0f}, {50.0f, 150.0f, 50.0f},
                          {50.0f, 40.0f, 40.0f}, {100.0f, 40.0f, 40.0f}};
    for (const Case& c : cases) {
        // A new actor for each case, because the setters judge fullness against the maximum in
        // force before the call.
        Actor actor;
        actor.mana = c.mana;
        actor.SetMaxMana(c.newMaximum);
        EXPECT_FLOAT_EQ(actor.mana, c.expected) << c.mana << " -> " << c.newMaximum;
        EXPECT_FLOAT_EQ(actor.maxMana, c.newMaximum);
        actor.stamina = c.mana;
        actor.SetMaxStamina(c.newMaximum);
        EXPECT_FLOAT_EQ(actor.stamina, c.expected);
    }
    Actor actor;
    actor.attributeSums[kAttrMana] = 20;
    // The base is not the final maximum: the mana sum of the equipment is added to it, 50 + 20 =
    // 70, and SetMana below clamps to that total.
    actor.SetBaseMaxMana(50.0f);
    EXPECT_FLOAT_EQ(actor.maxMana, 70.0f);
    actor.SetMana(-3.0f);
    EXPECT_FLOAT_EQ(actor.mana, 0.0f);
    actor.SetMana(500.0f);
    EXPECT_FLOAT_EQ(actor.mana, 70.0f);
    actor.maxBelief = 20.0f;
    actor.belief = 0.0f;
    // The argument is a share of maxBelief, not an amount: 0.25 * 20 = 5. A share of 10 would be
    // 200 and stops at the maximum.
    actor.AddBelief(0.25f);
    EXPECT_FLOAT_EQ(actor.belief, 5.0f);
    actor.AddBelief(10.0f);
    EXPECT_FLOAT_EQ(actor.belief, 20.0f);
}

TEST(ActorStatsTest, TheHerosManaAlertSoundsOnlyUnderAShield) {
    struct Case {
        bool hero;
        float shield, from, to;
        bool alertBefore, alertAfter;
    };
    // The maximum is the default 100, so the limit of a fifth lies at 20.
    const Case cases[] = {
        {true, 0.5f, 100.0f, 10.0f, false, true},   // a drop below a fifth while shielded
        {true, 0.0f, 100.0f, 10.0f, false, false},  // no shield: no alert
        {true, 0.5f, 10.0f, 0.0f, true, false},     // empty: stopped
        {true, 0.5f, 10.0f, 30.0f, true, false},    // a fifth or more: stopped
        {true, 0.5f, 5.0f, 15.0f, true, true},      // a rise below a fifth changes nothing
        {false, 0.5f, 100.0f, 10.0f, false, false}, // not the hero
    };
    InitMathTables();
    DataFolder data;
    data.Write("data\\sounds\\mana.wav", MakeWav(WavFields().Data(Ramp16(20000, 0, 1))));
    ManualSound sound;
    ASSERT_TRUE(sound.Create(8));
    gameSession.manaAlert = "mana.wav";
    // An id of 0 means that no alert was started. A nonzero id may belong to a sound that has
    // ended, so the sound manager is asked as well.
    auto alertPlays = [] {
        const int32_t id = gameSession.alertSoundIds[1];
        return id != 0 && soundManager->IsPlaying(id);
    };
    for (const Case& c : cases) {
        Location location;
        Actor actor;
        actor.location = &location;
        // Being the hero is decided by the location's pointer, so the last case differs from the
        // first in this line only.
        if (c.hero) location.hero = &actor;
        actor.manaShieldRatio = c.shield;
        // Written to the field directly so that the starting amount triggers nothing; the only
        // change the alert can react to is the SetMana below.
        actor.mana = c.from;
        if (c.alertBefore) gameSession.PlayManaAlert();
        ASSERT_EQ(alertPlays(), c.alertBefore);
        actor.SetMana(c.to);
        EXPECT_EQ(alertPlays(), c.alertAfter) << c.from << " -> " << c.to;
        EXPECT_FLOAT_EQ(actor.mana, c.to);
        actor.location = nullptr;
        // The alert belongs to the shared session and would outlast the actor. The next case
        // asserts its own starting state and needs silence here.
        gameSession.StopManaAlert();
    }
    // The session is shared by the whole process, so the alert name must not reach later tests.
    gameSession.manaAlert.clear();
}

TEST(ActorStatsTest, TheSumAddsEveryValue) {
    int16_t sum[kAttributeRecordSize] = {}, record[kAttributeRecordSize];
    // Values run from -5 upwards, so negative ones are summed too. Adding the record twice tells
    // adding from assigning: index 0 must hold -10, not -5.
    for (int i = 0; i < kAttributeRecordSize; ++i) record[i] = static_cast<int16_t>(i - 5);
    AddAttributeRecord(sum, record);
    AddAttributeRecord(sum, record);
    for (int i = 0; i < kAttributeRecordSize; ++i) EXPECT_EQ(sum[i], 2 * (i - 5)) << i;
}

}  // namespace
