// The equipment window base: what leaving its places and stashing do to its actor, its refusal to
// show for a dead actor, and the trade window the item code finds; the shop's random item lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/parcon.h"
#include "item_window_fixture.h"
#include "screens/equipment_window.h"
#include "screens/random_item_def_list.h"

namespace {

// Loads a window with one place of 4 by 3 cells, all of them marked 1, and registers it with
// guiManager. The window is a member of the fixture, so guiManager must let go of it before it is
// cleared and destroyed.
class EquipmentWindowTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        data.Write("data\\gui\\equipment.win",
                   "(name equipment) (screenSize 800 600) (size 800 600)"
                   " (field PLACE (name pMain) (pos 100 400) (size 400 300) (cells 4 3  1 1 1 1  1 1 1 1  1 1 1 1))");
        ASSERT_TRUE(window.LoadFile("data\\gui\\equipment.win"));
        window.SetScreenSize(800, 600, true);
        guiManager.AddWindow(&window, false);
        place = static_cast<GUIPlace*>(window.FindWidget("pMain", kGuiPlaceKind));
        ASSERT_NE(place, nullptr);
    }
    void TearDown() override {
        guiManager.RemoveWindow(&window);
        window.Clear();
        ItemWindowTest::TearDown();
    }
    // An item of the hero's bag whose cell lies in the window's place.
    PlacedItem& Carried(const char* itemName) {
        // The item is put into the hero's inventory first and its cell into the place second; the
        // two are separate records, and the tests watch whether taking the cell out also changes
        // the inventory.
        PlacedItem& item = AddItem(itemName);
        hero.StashItem(&item);
        EXPECT_TRUE(place->PlaceItem(item.guiObject, nullptr, true));
        return item;
    }
    // Contains wants a non-const pointer; the cast only serves the comparison, and the list itself
    // is const here.
    static bool Holds(const DynArray<Item*>& list, const Item* item) { return list.Contains(const_cast<Item*>(item)); }

    EquipmentWindow window;
    GUIPlace* place = nullptr;
};

TEST_F(EquipmentWindowTest, ItemsLeavingThePlacesLeaveTheActor) {
    // Unbound: nobody's inventory changes.
    PlacedItem& loose = Carried("loose");
    place->RemoveItem(loose.guiObject, bag);
    EXPECT_TRUE(Holds(hero.carriedItems, &loose));

    // From here on the window has an actor, so the same RemoveItem call on the place also takes
    // the item off the hero's list and clears its owner.
    window.actor = &hero;
    PlacedItem& sword = Carried("sword");
    ASSERT_TRUE(Holds(hero.carriedItems, &sword));
    place->RemoveItem(sword.guiObject, bag);
    EXPECT_FALSE(Holds(hero.carriedItems, &sword));
    EXPECT_EQ(sword.owner, nullptr);
    // The unbound removal left this item with the hero, so it is taken out by hand.
    hero.RemoveItem(&loose, true);

    // Clear forgets the actor.
    window.Clear();
    // TearDown clears the window again, so Clear has to work on a window already cleared.
    EXPECT_EQ(window.actor, nullptr);
}

TEST_F(EquipmentWindowTest, ADeadActorsWindowRefusesToShowWithoutDeadBlok) {
    EXPECT_TRUE(window.CanShow()) << "no actor";
    window.actor = &hero;
    EXPECT_FALSE(window.deadBlok);
    EXPECT_TRUE(window.CanShow());
    // The state is a set of bits: the dead bit is added here and taken away below without touching
    // the others.
    hero.actionState |= DestructibleObject::kActionDead;
    EXPECT_FALSE(window.CanShow());
    // The refusal holds through guiManager too: ShowWindow returns false and the window stays
    // hidden. Once the bit is gone the same call succeeds.
    EXPECT_FALSE(guiManager.ShowWindow(&window, true, 0, true));
    EXPECT_FALSE(window.visible);
    hero.actionState &= ~DestructibleObject::kActionDead;
    EXPECT_TRUE(guiManager.ShowWindow(&window, true, 0, true));
}

TEST_F(EquipmentWindowTest, ItemsFindTheTradeWindowTheirCellLiesIn) {
    // This item never goes through Carried, so its cell is not in the equipment window, and
    // without a trade window it is not affordable even at price 0.
    PlacedItem& inBag = AddItem("in bag");
    EXPECT_EQ(EquipmentWindow::Of(&inBag), nullptr) << "a plain window is no trade window";
    EXPECT_FALSE(inBag.IsAffordable(0));
    EXPECT_EQ(inBag.TradeInfo(), nullptr);
    PlacedItem& here = Carried("here");
    // The window is found through the cell's position in it; window.actor is still null here and
    // plays no part.
    EXPECT_EQ(EquipmentWindow::Of(&here), &window);
    EXPECT_EQ(EquipmentWindow::Of(nullptr), nullptr);
    // The base pays anything and has no payer: no trade.
    EXPECT_TRUE(here.IsAffordable(1000000));
    EXPECT_EQ(window.GetPayer(), nullptr);
    EXPECT_EQ(here.TradeInfo(), nullptr);
    EXPECT_TRUE(window.kindBits & kEquipmentWindowKind);
    hero.RemoveItem(&here, true);
}

// --- RandomItemDefList ---

class RandomItemDefListTest : public ItemWindowTest {
protected:
    // The parsed nodes are freed before the caller looks at the list, so the definitions must keep
    // their own values and no pointers into the nodes.
    void Parse(RandomItemDefList& list, const char* text) {
        std::string tokens;
        size_t position = 0;
        ParconList* parsed = ParconParseString(true, text, &position, tokens);
        ParconCursor cursor(parsed);
        list.Parse(cursor);
        ParconFreeNodeList(parsed);
    }
};

TEST_F(RandomItemDefListTest, ParseTakesOnlyListChildren) {
    RandomItemDefList list;
    // Bare words and numbers make no definition, so the count stays 0 and the second Parse starts
    // from an empty list.
    Parse(list, "items 50 60 plain");
    EXPECT_EQ(list.Count(), 0);
    // Only the three bracketed children count. In (a 40 2) the chance is 40 and the upper count 2;
    // in b the range [1 3] gives 1 as the lower and 3 as the upper count.
    Parse(list, "items (a 40 2) skipped (b 70 [1 3] (itemProb 60)) 9 (c 100 0)");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.definitions[0]->chance, 40);
    EXPECT_EQ(list.definitions[0]->countHigh, 2);
    EXPECT_EQ(list.definitions[1]->countLow, 1);
    EXPECT_EQ(list.definitions[1]->countHigh, 3);
    EXPECT_EQ(list.definitions[1]->itemProb, 60);
    EXPECT_EQ(list.definitions[2]->countHigh, 0);
}

TEST_F(RandomItemDefListTest, CopiesAreIndependent) {
    RandomItemDefList list;
    Parse(list, "items (a 40 2) (b 70 3) (c 100 4)");
    std::unique_ptr<RandomItemDefList> copy = list.Clone();
    ASSERT_EQ(copy->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Different addresses with equal values: the definitions themselves are copied, not just
        // the pointers to them.
        EXPECT_NE(copy->definitions[i].get(), list.definitions[i].get());
        EXPECT_EQ(copy->definitions[i]->countHigh, list.definitions[i]->countHigh);
    }
    copy->definitions[0]->chance = 1;
    EXPECT_EQ(list.definitions[0]->chance, 40);
    // Destroying the copy and then freeing it must leave the first list whole, which the checks
    // below confirm.
    copy->Destroy();
    copy.reset();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.definitions[2]->countHigh, 4);
}

TEST_F(RandomItemDefListTest, GenerateCountsTheItemsOfEachDefinitionByGroup) {
    RandomItemDefList list;
    Parse(list, "items (a 100 0) (b 100 0)");  // draw nothing: only the counting shows
    std::vector<Item*> items;
    // With two definitions the valid groups are 0 and 1. Group 0 occurs once and group 1 twice,
    // while -1, 2 and 5 name no definition.
    for (int8_t group : {0, 1, 1, -1, 2, 5}) {
        PlacedItem& item = AddItem("stock");
        item.generatorGroup = group;
        items.push_back(&item);
    }
    // The result matches the six items passed in, including the three that no definition counts.
    EXPECT_EQ(list.Generate(items, 1.0f), 6);
    EXPECT_EQ(list.definitions[0]->present, 1);
    EXPECT_EQ(list.definitions[1]->present, 2) << "negative and too large indices count for nobody";
    // Without an owner, or with one that has no type record, the level falls back to 1.
    EXPECT_EQ(RandomItemDefList::OwnerLevel(nullptr), 1.0f);
    EXPECT_EQ(RandomItemDefList::OwnerLevel(&hero), 1.0f) << "no actor-type record";
}

}  // namespace
