// The actor's equipment places, hand sets, bag and takes: codes and clashes, rings with a replaced
// item, switching hand sets, the takes with and without an inventory window, and the catch sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "characters/destructible_fixture.h"
#include "fx/core/fx_attachment.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/item_types.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_dynamic.h"

namespace {

// An item of the test kind; a weapon carries the weapon class bit.
class GearItem : public Item {
public:
    // Clones as a GearItem, not a plain Item, so the copy keeps its dynamic type. The class adds
    // no fields, so CopyFrom alone carries the data over; a field added here would have to be
    // copied too.
    GameObject* Clone() override {
        auto* copy = new GearItem;
        copy->CopyFrom(*this);
        return copy;
    }
};

struct Gear {
    const char* what;
    uint32_t typeMask;
    // Bit mask of the hands the item fills: 1 left, 2 right, 3 both, 0 for items worn elsewhere.
    // With no clash these are also the place codes AddItem answers, so the sword's 2 comes back as
    // 2 and the axe's 3 as 3.
    uint8_t hand;
    // Kept apart from typeMask because Make turns it into a bit of kindMask, a separate mask that
    // the weapon lookups in these tests go by.
    bool weapon;
};
constexpr Gear kSword = {"sword", kItemWeapon | kItemMelee, 2, true};
constexpr Gear kAxe = {"two-handed axe", kItemWeapon | kItemMelee, 3, true};
constexpr Gear kShield = {"shield", kItemArmour | kItemShield, 1, false};
constexpr Gear kRing = {"ring", kItemRing, 0, false};
constexpr Gear kHelmet = {"helmet", kItemArmour | kItemHelmet, 0, false};
constexpr Gear kArmour = {"armour", kItemArmour | kItemBodyArmour, 0, false};

class InventoryTest : public destructible_test::Fixture {
protected:
    // This static hides the base fixture's function of the same name, and gtest calls just the
    // hiding one, so the base setup has to be called by hand. It runs once for the whole suite,
    // before the first test.
    static void SetUpTestSuite() {
        destructible_test::Fixture::SetUpTestSuite();
        DynamicObjectManager::RegisterKind("GEARITEM", [] { return static_cast<DynamicObject*>(new GearItem); });
    }
    // A new item the actor will own once it takes it.
    static Item* Make(const Gear& gear) {
        auto* item = new GearItem;
        item->typeMask = gear.typeMask;
        item->hand = gear.hand;
        if (gear.weapon) item->kindMask |= kKindWeaponBit;
        return item;
    }
    // A widget for the item, waiting in the holder window; deleted with the item.
    static GUIDynamic* GiveWidget(Item* item) {
        auto* widget = new GUIDynamic;
        widget->item = item;
        // The class is derived from the item's type. The places in the window test are given
        // acceptedClasses masks, and these decide whether a widget may go in.
        widget->itemClass = ItemTypeGroup(item->typeMask);
        // Ten by ten is the size of one cell in the window test's grids, so a widget needs a
        // single cell there.
        widget->width = widget->height = widget->screenWidth = widget->screenHeight = 10.0f;
        guiManager.holderWindow.AddWidget(widget);
        // The link runs both ways: the widget names its item and the item its widget. TakeItem
        // behaves differently for an item without guiObject, so a test that skips GiveWidget
        // checks another path.
        item->guiObject = widget;
        return widget;
    }
    // Compares pointers one by one and does not rely on the list being sorted by id, so it also
    // serves as an independent check on the sorted lists.
    static bool Holds(const DynArray<Item*>& list, const Item* item) {
        for (const Item* held : list)
            if (held == item) return true;
        return false;
    }
};

// Each step gives one item; the table checks the place code it gets and, for a ring that names a
// taken place, the old ring coming back.
TEST_F(InventoryTest, HandSetAndRingPlacesFollowCodesAndClashes) {
    struct Step {
        Gear gear;
        // The place asked for; 0 lets the actor choose a free one. Any other value is a request
        // that may still end elsewhere: a sword asking for 1 with the shield there gets 2.
        int32_t code;
        // Decides whether AddItem receives a pointer for the old item. With it a taken ring place
        // is exchanged, without it the same request is refused.
        bool takeReplaced;
        // The place code gained, or 0 for a refusal. Codes are single bits, 1 and 2 for the hands,
        // 4 head, 8 trunk, 16 to 128 the four rings; a two-handed item combines 1 and 2 into 3.
        int32_t result;
        int replacedStep;  // the step whose item comes back; -1 none
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // In the replacing case the rings of steps 0 and 1 take 16 and 32. Step 2 asks for 32 with a
    // taker, so it gets 32 and the ring of step 1 comes back. Code 48 is 16 and 32 together, which
    // names no single ring place, so it is refused even with every place free.
    const Case cases[] = {
        {"a two-handed item refuses a set with the right hand taken", {{kSword, 0, false, 2, -1}, {kAxe, 0, false, 0, -1}}},
        {"a two-handed item refuses a set with the left hand taken", {{kShield, 0, false, 1, -1}, {kAxe, 0, false, 0, -1}}},
        {"a two-handed item fills both hands", {{kAxe, 0, false, 3, -1}, {kShield, 0, false, 0, -1}}},
        {"a sword and a shield fit together", {{kSword, 0, false, 2, -1}, {kShield, 0, false, 1, -1}}},
        {"two swords do not", {{kSword, 0, false, 2, -1}, {kSword, 0, false, 0, -1}}},
        {"a sword asked for the left hand takes the right one when the left is taken",
         {{kShield, 0, false, 1, -1}, {kSword, 1, false, 2, -1}}},
        {"one head, one trunk", {{kHelmet, 0, false, 4, -1}, {kHelmet, 0, false, 0, -1}, {kArmour, 0, false, 8, -1}}},
        {"rings fill the free places; a fifth without a code is refused",
         {{kRing, 0, false, 16, -1}, {kRing, 0, false, 32, -1}, {kRing, 0, false, 64, -1}, {kRing, 0, false, 128, -1},
          {kRing, 0, false, 0, -1}}},
        {"code 32 replaces ring 1 when the caller takes the old ring back",
         {{kRing, 0, false, 16, -1}, {kRing, 0, false, 32, -1}, {kRing, 32, true, 32, 1}}},
        {"code 32 over a taken place without a taker is refused",
         {{kRing, 0, false, 16, -1}, {kRing, 0, false, 32, -1}, {kRing, 32, false, 0, -1}}},
        {"a code between ring places is refused", {{kRing, 48, true, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new actor for each case, so its places start empty and no case depends on the one
        // before it.
        Actor actor;
        std::vector<Item*> items;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            Item* item = Make(step.gear);
            // Kept in step order, refused items included, so that replacedStep can be used as an
            // index here.
            items.push_back(item);
            Item* replaced = nullptr;
            const int32_t result = actor.AddItem(item, true, step.code, step.takeReplaced ? &replaced : nullptr, -1);
            EXPECT_EQ(result, step.result) << "step " << i << " (" << step.gear.what << ")";
            // A replaced item must be fully let go: its flags cleared and the item gone from
            // equippedItems. Otherwise the cleanup below would take it for an item the actor still
            // holds.
            if (step.replacedStep >= 0) {
                EXPECT_EQ(replaced, items[step.replacedStep]);
                EXPECT_EQ(replaced->placeFlags, 0);
                EXPECT_FALSE(Holds(actor.equippedItems, replaced));
            }
            if (result != 0) {
                // The whole result can be compared with placeSlot because hand set 0 is active
                // here and its index adds nothing to the code.
                EXPECT_EQ(item->placeSlot, result);
                EXPECT_EQ(item->placeFlags, Actor::kPlaceEquipped);
                EXPECT_EQ(item->owner, &actor);
                EXPECT_TRUE(Holds(actor.equippedItems, item));
            } else {
                EXPECT_FALSE(Holds(actor.equippedItems, item));
            }
            // An accepted weapon is wielded at once, without a separate call.
            if (step.gear.weapon && result != 0) {
                EXPECT_EQ(actor.wieldedWeapon, item);
            }
        }
        // Items still equipped belong to the actor and go with it, so the test deletes the refused
        // and the replaced ones. The actor is still alive at this point, which the lookup in its
        // list needs.
        for (Item* item : items)
            if (!Holds(actor.equippedItems, item)) delete item;
    }
}

// Set 0 gets a sword and a shield, set 1 an axe. Each switch marks the items of the set being left
// with kPlaceInactiveSet, clears that mark on the set being entered and wields the entered set's
// weapon, or nothing if the set is empty.
TEST_F(InventoryTest, SwitchingHandSetsRestoresEachSetsWeapon) {
    Actor actor;
    Item* sword = Make(kSword);
    Item* shield = Make(kShield);
    ASSERT_EQ(actor.AddItem(sword, true, 0, nullptr, -1), 2);
    ASSERT_EQ(actor.AddItem(shield, true, 0, nullptr, -1), 1);

    actor.SelectHandSet(1);
    EXPECT_EQ(actor.ActiveHandSet(), 1);
    EXPECT_EQ(actor.wieldedWeapon, nullptr);
    EXPECT_EQ(sword->placeFlags, Actor::kPlaceEquipped | Actor::kPlaceInactiveSet) << "the place stays taken";
    // The first index is the set, the second the hand: 0 left, 1 right. The sword's code 2
    // therefore lands at index 1.
    EXPECT_EQ(actor.handSets[0][1], sword);
    Item* axe = Make(kAxe);
    // The axe is accepted although set 0 has both hands full, because clashes are checked within
    // the active set. The result is 0x103: low byte 3 for both hands, second byte 1 for the set.
    ASSERT_EQ(actor.AddItem(axe, true, 0, nullptr, -1), 3 | 0x100) << "the set index rides in the second byte";
    EXPECT_EQ(actor.wieldedWeapon, axe);
    EXPECT_EQ(actor.HandSetWeapon(1), axe);

    actor.SelectHandSet(0);
    EXPECT_EQ(actor.wieldedWeapon, sword);
    EXPECT_EQ(sword->placeFlags, Actor::kPlaceEquipped);
    EXPECT_EQ(axe->placeFlags, Actor::kPlaceEquipped | Actor::kPlaceInactiveSet);
    // A two-handed item stands in both hand entries of its set, so one pointer appears twice; code
    // walking the entries must not count it as two items.
    EXPECT_EQ(actor.handSets[1][0], axe);
    EXPECT_EQ(actor.handSets[1][1], axe);
    EXPECT_EQ(actor.HandSetWeapon(0), sword);

    actor.SelectHandSet(2);
    EXPECT_EQ(actor.ActiveHandSet(), 0) << "only sets 0 and 1 exist";
}

TEST_F(InventoryTest, RemovingTheWieldedItemWieldsTheNaturalWeaponAndFreesItsPlace) {
    Actor actor;
    Item* fist = Make(kSword);
    actor.AddNaturalWeapon(fist);
    EXPECT_EQ(actor.wieldedWeapon, fist);
    Item* sword = Make(kSword);
    // The natural weapon has the same gear as the sword, yet the sword still gets the right hand:
    // a natural weapon takes up no place.
    ASSERT_EQ(actor.AddItem(sword, true, 0, nullptr, -1), 2);
    EXPECT_EQ(actor.wieldedWeapon, sword);
    EXPECT_TRUE(actor.HasWeapon());

    actor.RemoveItem(sword, true);
    EXPECT_EQ(actor.wieldedWeapon, fist);
    EXPECT_EQ(actor.handSets[0][1], nullptr);
    EXPECT_EQ(sword->owner, nullptr);
    EXPECT_EQ(sword->ownerId, actor.id) << "the previous owner's id stays";
    EXPECT_EQ(sword->placeFlags, 0);
    // Removal cleared the owner, so the test has to delete the sword itself.
    delete sword;
}

// The actor has no equipment windows here. The first helmet goes on the head, the second finds the
// head taken and is stashed because it has a widget, and the third has neither choice and ends on
// the ground.
TEST_F(InventoryTest, TakesWithoutAWindowPlaceStashOrKeepTheItemNeverBothWornAndOnTheGround) {
    Actor actor;
    Item* helmet = Make(kHelmet);
    location.dynamicObjects->Add(helmet, true);
    EXPECT_TRUE(actor.TakeItem(helmet, true)) << "a placed item without a widget is taken";
    EXPECT_EQ(actor.headItem, helmet);
    EXPECT_EQ(ItemsOnGround(), 0) << "it left the location and was not dropped";

    Item* second = Make(kHelmet);
    GiveWidget(second);
    location.dynamicObjects->Add(second, true);
    EXPECT_TRUE(actor.TakeItem(second, true)) << "without a window an item with a widget goes to the bag";
    EXPECT_TRUE(Holds(actor.carriedItems, second));
    EXPECT_EQ(second->placeFlags, Actor::kPlaceInBag);

    Item* third = Make(kHelmet);
    location.dynamicObjects->Add(third, true);
    EXPECT_FALSE(actor.TakeItem(third, true)) << "no place and no widget: dropped";
    EXPECT_EQ(third->owner, nullptr);
    EXPECT_EQ(ItemsOnGround(), 1);
    EXPECT_FALSE(Holds(actor.carriedItems, third));
}

TEST_F(InventoryTest, TakesWithAWindowGoToThePlaceWidgetOrTheMainPlaceThatAcceptsThem) {
    GUIWindow window;  // outlives the actor: the items leave its places first
    // Both places are allocated with new and handed to the window; the references below only spare
    // the pointer syntax.
    auto* headPlace = new GUIPlace;
    auto* mainPlace = new GUIPlace;
    window.AddWidget(headPlace);
    window.AddWidget(mainPlace);
    GUIPlace& head = *headPlace;
    GUIPlace& main = *mainPlace;
    Actor actor;
    actor.equipment = new HeroEquipment;
    for (GUIPlace* place : {&head, &main}) {
        ASSERT_TRUE(place->SetGrid(4, 4));
        // Each of the 16 cells is marked usable by hand after SetGrid has created them.
        for (GUIPlaceCell& cell : place->cells) cell.usable = 1;
        place->cellWidth = place->cellHeight = 10.0f;
        place->acceptedClasses = kItemArmour | kItemHelmet;
    }
    // Only the head place is linked at first. pMain stays unset until later, so the second helmet
    // has nowhere to go once the head is taken.
    actor.equipment->pHead = &head;

    Item* helmet = Make(kHelmet);
    GiveWidget(helmet);
    EXPECT_TRUE(actor.TakeItem(helmet, true));
    EXPECT_EQ(actor.headItem, helmet);
    EXPECT_EQ(helmet->guiObject->place, &head);

    Item* second = Make(kHelmet);
    GiveWidget(second);
    location.dynamicObjects->Add(second, true);
    EXPECT_FALSE(actor.TakeItem(second, true)) << "no main place: dropped";
    EXPECT_EQ(ItemsOnGround(), 1);
    EXPECT_FALSE(Holds(actor.carriedItems, second));

    actor.equipment->pMain = &main;
    // The same helmet is taken again, this time from the ground, so the count there falls from 1
    // to 0 while its widget moves into the main place.
    EXPECT_TRUE(actor.TakeItem(second, true));
    EXPECT_TRUE(Holds(actor.carriedItems, second));
    EXPECT_EQ(second->guiObject->place, &main);
    EXPECT_EQ(ItemsOnGround(), 0);

    main.acceptedClasses = kItemWeapon;
    Item* third = Make(kHelmet);
    GiveWidget(third);
    EXPECT_FALSE(actor.TakeItem(third, false)) << "a main place of other classes does not take it";
    EXPECT_EQ(third->owner, nullptr);
    // This helmet was not put into the location and the refused take left it without an owner, so
    // the test deletes it.
    delete third;
}

TEST_F(InventoryTest, DroppingEquipmentKeepsOnlyTheWieldedWeapon) {
    Actor actor;
    actor.position = {10.0f, 0.0f, 10.0f};
    Item* sword = Make(kSword);
    Item* helmet = Make(kHelmet);
    Item* ring = Make(kRing);
    for (Item* item : {sword, helmet, ring}) ASSERT_NE(actor.AddItem(item, true, 0, nullptr, -1), 0);
    actor.DropEquipment();
    EXPECT_EQ(actor.equippedItems.count, 1);
    EXPECT_EQ(actor.wieldedWeapon, sword);
    EXPECT_EQ(actor.headItem, nullptr);
    EXPECT_EQ(actor.rings[0], nullptr);
    EXPECT_EQ(helmet->owner, nullptr);
    // The helmet and the ring; the sword stays in the hand as the one equipped item.
    EXPECT_EQ(ItemsOnGround(), 2);
}

TEST_F(InventoryTest, StashAndTheSortedListsKeepEachItemOnce) {
    Actor actor;
    Item* a = Make(kRing);
    Item* b = Make(kRing);
    actor.StashItem(b);
    actor.StashItem(a);
    // The repeated stash must change nothing, hence a count of 2 after three calls.
    actor.StashItem(a);
    ASSERT_EQ(actor.carriedItems.count, 2);
    EXPECT_LT(actor.carriedItems[0]->uniqueId, actor.carriedItems[1]->uniqueId);
    // The list is sorted by uniqueId, so the expected index is worked out from the ids and the
    // test need not assume which ring got the larger one.
    EXPECT_EQ(Actor::ItemListFind(actor.carriedItems, b->uniqueId, false), b->uniqueId > a->uniqueId ? 1 : 0);
    EXPECT_EQ(Actor::ItemListFind(actor.carriedItems, -5, false), -1);
    // The id alone is not enough: the ring is in the list but lacks the weapon bit, so the search
    // answers null until the bit is set below.
    EXPECT_EQ(Actor::ItemListFindKind(actor.carriedItems, a->uniqueId, kKindWeaponBit, false), nullptr);
    a->kindMask |= kKindWeaponBit;
    EXPECT_EQ(Actor::ItemListFindKind(actor.carriedItems, a->uniqueId, kKindWeaponBit, false), a);

    Actor other;
    // Stashing with another actor moves the item: it leaves the first bag, whose count falls from
    // 2 to 1, so no item sits in two bags.
    other.StashItem(a);
    EXPECT_EQ(actor.carriedItems.count, 1) << "the previous owner lets it go";
    EXPECT_EQ(a->owner, &other);
}

TEST_F(InventoryTest, CatchSetsReadInTypeOrderAndReplaceByTypeAndEntryName) {
    Actor actor;
    // After the type and the hand, each entry gives a name, a bone and any number of tags. The
    // last two entries differ only in letter case, so the later one replaces the earlier and
    // brings bone b2.
    ParconList* list = Parse("(itemCatch SHIELD LEFT (e missile hand_l FIRE) (e Blade b1) (e blade b2 ICE WATR))\n");
    ASSERT_NE(list, nullptr);
    ParconCursor cursor(list);
    ASSERT_TRUE(actor.ReadDefinition(cursor));
    list = Parse("(itemCatch WEAPON RIGHT)\n");
    ParconCursor second(list);
    ASSERT_TRUE(actor.ReadDefinition(second));

    ASSERT_EQ(actor.catchSets.count, 2);
    EXPECT_LT(actor.catchSets[0]->typeMask, actor.catchSets[1]->typeMask);
    const CatchSet* shield = actor.CatchSetFor(ItemTypeMaskFromName("SHIELD", false));
    ASSERT_NE(shield, nullptr);
    // LEFT reads as 1 and, further down, BOTH as 3: the same hand bits the items use.
    EXPECT_EQ(shield->hands, 1u);
    ASSERT_EQ(shield->entries.size(), 2u) << "Blade and blade are one entry";
    EXPECT_EQ(shield->Find("BLADE")->boneName, "b2");
    EXPECT_EQ(shield->Find("blade")->tagMask, MakeTag("ICE", 4) | MakeTag("WATR", 4));
    EXPECT_EQ(shield->Find("missile")->tagMask, MakeTag("FIRE", 4));

    // A second definition for a known type replaces the whole set instead of merging: the count
    // stays at 2, the hands become 3 and the old entries are gone.
    list = Parse("(itemCatch SHIELD BOTH)\n");
    ParconCursor again(list);
    ASSERT_TRUE(actor.ReadDefinition(again));
    EXPECT_EQ(actor.catchSets.count, 2);
    EXPECT_EQ(actor.CatchSetFor(ItemTypeMaskFromName("SHIELD", false))->hands, 3u);
    EXPECT_TRUE(actor.CatchSetFor(ItemTypeMaskFromName("SHIELD", false))->entries.empty());

    Actor copy;
    copy.CopyFrom(actor);
    EXPECT_EQ(copy.catchSets.count, 2);
    // The copy gets catch sets of its own, unlike the default item names, which are shared.
    EXPECT_NE(copy.catchSets[0], actor.catchSets[0]);
}

// The definition's default items are named once, in a list that the actor and every copy share, each
// holding one use of it.
TEST_F(InventoryTest, DefaultItemsComeWithEveryCopyThroughOneSharedList) {
    Actor actor;
    ParconList* list = Parse("(itemDefault \"data\\\\items\\\\sword.item\")\n");
    ASSERT_NE(list, nullptr);
    ParconCursor cursor(list);
    ASSERT_TRUE(actor.ReadDefinition(cursor));
    ASSERT_NE(actor.defaultItemNames, nullptr);
    ASSERT_EQ(actor.defaultItemNames->names.size(), 1u);
    {
        // The inner scope destroys the copy before the last check, so uses goes from 1 to 2 and
        // back to 1.
        Actor copy;
        copy.CopyFrom(actor);
        EXPECT_EQ(copy.defaultItemNames, actor.defaultItemNames);
        EXPECT_EQ(actor.defaultItemNames->uses, 2);
    }
    EXPECT_EQ(actor.defaultItemNames->uses, 1) << "the copy gave its use back";
}

}  // namespace
