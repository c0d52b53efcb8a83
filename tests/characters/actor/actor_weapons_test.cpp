// The actor's natural weapons and their choice by distance, wielding, and the wear of weapons and
// armour.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "characters/destructible_fixture.h"
#include "items/item.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "items/weapon.h"

namespace {

// Each test builds its actors by hand, arms them through AddNaturalWeapon or AddItem, and then
// checks which weapon is wielded or how far durability fell. The pointers made here are handed
// over to the actors, and no test deletes them itself. Tests of wear call MakeHero before anything
// is put on, and TearDown undoes that link afterwards.
class WeaponsTest : public destructible_test::Fixture {
protected:
    // A natural weapon whose preferred range runs from rangeMin to its reach.
    static Weapon* NaturalWeapon(const char* tag, float rangeMin, float reach, float hitRange) {
        auto* item = new Weapon;
        item->typeMask = kItemWeapon | kItemMelee;
        // The tag length is fixed at 4, which is why the tests squeeze their names into four
        // letters, such as "lclw" or "swrd".
        item->animCode = MakeTag(tag, 4);
        item->rangeMin = rangeMin;
        item->reach = reach;
        item->hitRange = hitRange;
        return item;
    }
    // Only the location's hero wears its gear.
    void MakeHero(Actor& actor) {
        // Both directions are set: the actor has to find its location, and the location has to
        // name this very actor as its hero.
        actor.location = &location;
        location.hero = &actor;
    }
    void TearDown() override {
        // The hero is a local of the test body and is already destroyed when TearDown runs, so the
        // pointer is cleared before the base fixture takes its own things down.
        location.hero = nullptr;
        destructible_test::Fixture::TearDown();
    }
};

TEST_F(WeaponsTest, TheFirstNaturalWeaponIsWieldedAndCopiesCloneTheSelectedOne) {
    Actor actor;
    EXPECT_FALSE(actor.HasWeapon());
    Item* claw = NaturalWeapon("claw", 0, 50, 60);
    Item* spit = NaturalWeapon("spit", 100, 300, 300);
    actor.AddNaturalWeapon(claw);
    actor.AddNaturalWeapon(spit);
    // Adding the second weapon must not move the selection; the first one added stays both
    // selected and wielded.
    EXPECT_EQ(actor.selectedNaturalWeapon, claw);
    EXPECT_EQ(actor.wieldedWeapon, claw);
    EXPECT_EQ(actor.weaponTag, MakeTag("claw", 4));
    EXPECT_EQ(actor.NaturalWeapon(7), claw) << "out of range gives the first";
    EXPECT_EQ(actor.NaturalWeaponIndex(spit), 1);
    Item plain;
    EXPECT_EQ(actor.NaturalWeaponIndex(&plain), -1);

    Actor copy;
    // The copy gets clones that name it as their owner, and its wielded weapon must be its own
    // first clone. A pointer left at claw would tie the copy to the life of the other actor's
    // weapon.
    copy.CopyFrom(actor);
    ASSERT_EQ(copy.naturalWeapons.count, 2);
    EXPECT_NE(copy.naturalWeapons[0], claw);
    EXPECT_EQ(copy.wieldedWeapon, copy.naturalWeapons[0]);
    EXPECT_EQ(copy.naturalWeapons[1]->owner, &copy);

    // The wielded weapon is a natural one here, so clearing the list has to reset that pointer
    // too. With an empty list even index 0 gives null, whereas index 7 of two weapons gave the
    // first.
    actor.ClearNaturalWeapons();
    EXPECT_EQ(actor.wieldedWeapon, nullptr);
    EXPECT_EQ(actor.selectedNaturalWeapon, nullptr);
    EXPECT_EQ(actor.NaturalWeapon(0), nullptr);
}

TEST_F(WeaponsTest, TheNaturalWeaponForADistanceGoesByCategoryThenCloseness) {
    struct Case {
        const char* what;
        float distance;
        const char* expected;  // null: no choice
    };
    // The bite covers 0 to 50 with its middle at 25, the spit 100 to 300 with its middle at 200.
    // Distance 80 is 30 past the bite but only 20 short of the spit, so the nearer edge would
    // wrongly give the spit. At 900 both are out of reach, and 700 from the spit's middle beats
    // 875 from the bite's.
    const Case cases[] = {
        {"inside the bite's range", 20, "bite"},
        {"inside the spit's range", 200, "spit"},
        {"a negative distance counts as 0", -40, "bite"},
        {"beyond the bite's reach ranks above short of the spit's range", 80, "bite"},
        {"beyond both reaches: the closer middle", 900, "spit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new actor for each case keeps the selection made for one distance from influencing the
        // next.
        Actor actor;
        actor.AddNaturalWeapon(NaturalWeapon("bite", 0, 50, 60));
        actor.AddNaturalWeapon(NaturalWeapon("spit", 100, 300, 300));
        Item* chosen = actor.ChooseNaturalWeapon(c.distance);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(AsWeapon(chosen)->animCode, MakeTag(c.expected, 4));
    }

    Actor single;
    single.AddNaturalWeapon(NaturalWeapon("bite", 0, 50, 60));
    EXPECT_EQ(single.ChooseNaturalWeapon(500), nullptr) << "one weapon never switches";
    EXPECT_FALSE(single.PickWeaponForDistance(500));

    // Equal categories and middles: either may come.
    std::set<Item*> seen;
    Actor twins;
    Item* left = NaturalWeapon("lclw", 0, 100, 100);
    Item* right = NaturalWeapon("rclw", 0, 100, 100);
    twins.AddNaturalWeapon(left);
    twins.AddNaturalWeapon(right);
    // Repeated draws collect in a set, so both weapons must turn up at least once. If each is
    // equally likely, 64 draws miss one of them with a chance of only 2 to the power of -63.
    for (int i = 0; i < 64; ++i) seen.insert(twins.ChooseNaturalWeapon(50));
    EXPECT_EQ(seen, (std::set<Item*>{left, right}));
}

TEST_F(WeaponsTest, PickingByDistanceSwitchesNaturalWeaponsAndHonoursAPreferredTag) {
    Actor actor;
    Item* bite = NaturalWeapon("bite", 0, 50, 60);
    Item* spit = NaturalWeapon("spit", 100, 300, 300);
    actor.AddNaturalWeapon(bite);
    actor.AddNaturalWeapon(spit);
    // The result tells whether the weapon changed, not whether one fits: 200 moves from bite to
    // spit and gives true, while 250 is still in the spit's range and gives false.
    EXPECT_TRUE(actor.PickWeaponForDistance(200));
    EXPECT_EQ(actor.wieldedWeapon, spit);
    EXPECT_EQ(actor.selectedNaturalWeapon, spit);
    EXPECT_FALSE(actor.PickWeaponForDistance(250)) << "already the one";

    EXPECT_TRUE(actor.SetPreferredWeaponName("bite"));
    EXPECT_EQ(actor.wieldedWeapon, bite);
    EXPECT_FALSE(actor.PickWeaponForDistance(200)) << "the preferred weapon stays";

    // Writing the field directly leaves a tag that neither weapon carries. The choice then falls
    // back to distance, where 200 gives the spit.
    actor.preferredWeaponTag = MakeTag("horn", 4);
    EXPECT_EQ(actor.ChooseNaturalWeapon(200), spit);
    EXPECT_EQ(actor.preferredWeaponTag, 0u) << "a tag no weapon has is cleared";

    // The tag is already 0 at this point, so this checks that the marker text is not itself stored
    // as a tag.
    actor.SetPreferredWeaponName("<DEFAULT>");
    EXPECT_EQ(actor.preferredWeaponTag, 0u);
}

TEST_F(WeaponsTest, WeaponWearFollowsTheSettingsAndSparesNaturalAndEverlastingWeapons) {
    struct Case {
        const char* what;
        bool natural;
        float maximum;
        uint32_t typeMask;
        bool ranged, withTarget;
        int16_t durabilityPercent;
        float hitEvents, multiDamage;
        float loss;
    };
    // Level 10, NORMAL: 10 x 0.003 + 0.05 = 0.08.
    const Case cases[] = {
        {"melee on a level-10 NORMAL target", false, 50, kItemWeapon | kItemMelee, false, true, 0, 1, 0, 0.08f},
        {"no target: the base wear", false, 50, kItemWeapon | kItemMelee, false, false, 0, 1, 0, 0.05f},
        {"a shooting weapon wears by WEAPON_SHOT", false, 50, kItemWeapon | kItemShooting, true, true, 0, 1, 0, 0.048f},
        {"a ranged weapon without a target does not wear", false, 50, kItemWeapon | kItemShooting, true, false, 0, 1, 0, 0},
        {"hit events and multiDamage share the wear", false, 50, kItemWeapon | kItemMelee, false, true, 0, 2, 4, 0.01f},
        {"the DURABILITY percent reduces it", false, 50, kItemWeapon | kItemMelee, false, true, 50, 1, 0, 0.04f},
        {"maximum durability 0 never wears", false, 0, kItemWeapon | kItemMelee, false, true, 0, 1, 0, 0},
        {"the selected natural weapon never wears", true, 50, kItemWeapon | kItemMelee, false, true, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Actor hero;
        MakeHero(hero);
        Actor target;
        target.level = 10;
        target.dropClass = 4;  // NORMAL
        Weapon* weapon = NaturalWeapon("swrd", 0, 60, 60);
        weapon->typeMask = c.typeMask;
        weapon->attackFlags = c.ranged ? Weapon::kRanged : 0;
        // The current value starts at 10 in every case, even where the maximum is 0, so a loss of
        // 0 there comes from the rule and not from an already worn-out weapon.
        weapon->durability = {10.0f, c.maximum};
        weapon->properties[kPropertyDurability] = c.durabilityPercent;
        weapon->multiDamage = c.multiDamage;
        weapon->hand = 2;
        // As the first natural weapon it becomes the selected one at once, which is the condition
        // that spares it; otherwise the same weapon is worn as an ordinary item.
        if (c.natural) {
            hero.AddNaturalWeapon(weapon);
        } else {
            ASSERT_NE(hero.AddItem(weapon, true, 0, nullptr, -1), 0);
        }
        hero.hitEventCount = c.hitEvents;
        hero.WearWeapon(c.withTarget ? &target : nullptr);
        EXPECT_NEAR(10.0f - weapon->durability.low, c.loss, 1e-5f);
    }
}

TEST_F(WeaponsTest, ArmourWearsTrunkHeadAndTheShieldByTheirFactorsNeverBelowZero) {
    Actor hero;
    MakeHero(hero);
    auto make = [](uint32_t typeMask, uint8_t hand, float current) {
        auto* item = new Item;
        item->typeMask = typeMask;
        item->hand = hand;
        item->durability = {current, 20.0f};
        return item;
    };
    Item* armour = make(kItemArmour | kItemBodyArmour, 0, 10.0f);
    Item* helmet = make(kItemArmour | kItemHelmet, 0, 10.0f);
    Item* shield = make(kItemArmour | kItemShield, 1, 0.1f);
    for (Item* item : {armour, helmet, shield}) ASSERT_NE(hero.AddItem(item, true, 0, nullptr, -1), 0);
    // The body armour takes the full 0.6, the helmet half of it, 0.3, and the shield 0.7 of it,
    // 0.42. The shield starts at just 0.1 to reach the lower limit, which is compared exactly
    // because clamping leaves no rounding.
    hero.WearArmour(nullptr, 100.0f);  // wear 0.6
    EXPECT_NEAR(armour->durability.low, 10.0f - 0.6f, 1e-5f);
    EXPECT_NEAR(helmet->durability.low, 10.0f - 0.3f, 1e-5f);
    EXPECT_EQ(shield->durability.low, 0.0f) << "0.42 from 0.1 stops at 0";
}

TEST_F(WeaponsTest, DroppingTheWieldedWeaponSparesTheNaturalOne) {
    Actor actor;
    Item* claw = NaturalWeapon("claw", 0, 50, 60);
    actor.AddNaturalWeapon(claw);
    // With only the claw in use there is nothing to drop, so the call must leave it wielded.
    actor.DropWielded();
    EXPECT_EQ(actor.wieldedWeapon, claw);
    Item* sword = NaturalWeapon("swrd", 0, 60, 60);
    sword->hand = 2;
    ASSERT_EQ(actor.AddItem(sword, true, 0, nullptr, -1), 2);
    // Now an equipped item is in the hand: it leaves the equipped list and the claw takes over
    // again, so the actor does not end up unarmed.
    actor.DropWielded();
    EXPECT_EQ(actor.wieldedWeapon, claw);
    EXPECT_EQ(actor.equippedItems.count, 0);
}

}  // namespace
