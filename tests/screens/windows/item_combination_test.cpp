// The item combination window: which items its places take, where a drop lands, the preview's price
// and apply button, applying, and the items going back to the hero when it closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/widgets/gui_memo.h"
#include "screens/item_window_fixture.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "support/item_magic_text.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/item_combination.h"
#include "world/location/location.h"

namespace {

// The main place holds one 100-unit item, the modifier place four by three.
const char* const kCombWindow =
    "(name itemComb) (screenSize 800 600) (size 800 600)"
    " (pMainItem (pos 100 200) (size 100 100) (cells 1 1 1))"
    " (pModItems (pos 300 400) (size 400 300) (cells 4 3  1 1 1 1  1 1 1 1  1 1 1 1))"
    " (eItemName (pos 100 250) (size 200 20))"
    " (mDescr (pos 100 500) (size 180 200))"
    " (lCostText (pos 100 550) (size 80 20))"
    " (lCostVal (pos 200 550) (size 80 20))"
    " (bApply (pos 100 580) (size 80 20))"
    " (bCancel (pos 200 580) (size 80 20))"
    " (combTypes WEAPON ARMOUR)";

class ItemCombTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        localStrings.Set("gui.itemComb.msg.unidentified", "unidentified");
        localStrings.Set("gui.itemComb.msg.unique", "unique");
        localStrings.Set("gui.itemComb.msg.notProperType", "wrongType");
        localStrings.Set("gui.itemComb.msg.noMainItem", "put an item here");
        data.Write("data\\gui\\itemComb.win", kCombWindow);
        auto made = std::make_unique<GUIItemComb>();
        ASSERT_TRUE(made->LoadFile("data\\gui\\itemComb.win"));
        made->SetScreenSize(800, 600, true);
        comb = made.get();
        guiManager.AddWindow(made.get(), false);
        windows.push_back(std::move(made));
        info.name = "info";
        guiManager.defaultMemo = &info;
    }
    void TearDown() override {
        guiManager.defaultMemo = nullptr;
        ItemWindowTest::TearDown();
    }

    void Show() {
        comb->hero = &hero;
        guiManager.ShowWindow(comb, true, 0, true);
    }
    // Carried to the window's place, as the manager drops a held cell.
    int32_t Drop(Item& item, GUIPlace* place) {
        const int32_t answer = comb->CanAcceptItem(place, item.guiObject);
        if (answer != 2) comb->DropItem(place, item.guiObject, nullptr);
        return answer;
    }
    // Gives up the fixture's hold on an item that the window deletes.
    void Release(PlacedItem& item) {
        for (auto& held : items)
            if (held.get() == &item) static_cast<void>(held.release());
    }

    GUIItemComb* comb = nullptr;
    GUIMemo info;
    ItemBaseRecord record;
};

TEST_F(ItemCombTest, LoadsItsWidgetsByKeyword) {
    EXPECT_NE(comb->pMainItem, nullptr);
    EXPECT_NE(comb->pModItems, nullptr);
    EXPECT_NE(comb->eItemName, nullptr);
    EXPECT_NE(comb->mDescr, nullptr);
    EXPECT_NE(comb->bApply, nullptr);
    EXPECT_NE(comb->bCancel, nullptr);
    ASSERT_NE(comb->lCostVal, nullptr);
    EXPECT_EQ(comb->lCostVal->text.ShownText(), "0");
    EXPECT_EQ(comb->combTypes, kItemWeapon | kItemArmour);
    EXPECT_EQ(comb->msgUnique, "unique");
    EXPECT_TRUE(comb->kindBits & kGuiItemCombKind);
}

TEST_F(ItemCombTest, RefusesUnidentifiedUniqueAndForeignItems) {
    Show();
    ItemBaseRecord uniqueRecord;
    uniqueRecord.unique = true;
    const struct {
        const char* name;
        bool unidentified, unique, foreignClass;
        int32_t answer;
        const char* message;
    } cases[] = {
        {"a plain item is taken", false, false, false, 0, ""},
        {"unidentified", true, false, false, 2, "unidentified"},
        {"unique base record", false, true, false, 2, "unique"},
        {"a class the place does not take", false, false, true, 2, "wrongType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        info.ClearText();
        PlacedItem& item = AddItem("sword");
        item.unidentified = c.unidentified;
        item.baseRecord = c.unique ? &uniqueRecord : &record;
        if (c.foreignClass) item.guiObject->itemClass = 4;
        EXPECT_EQ(comb->CanAcceptItem(comb->pModItems, item.guiObject), c.answer);
        if (c.answer == 2) {
            ASSERT_EQ(info.lines.size(), 1u);
            EXPECT_EQ(info.lines[0].text, c.message);
            EXPECT_EQ(info.lines[0].colour, GUIItemComb::kRefusedColour);
        } else {
            EXPECT_TRUE(info.lines.empty());
        }
    }
}

TEST_F(ItemCombTest, TheFirstDropFillsTheMainPlaceAndThePreviewFollows) {
    Show();
    ASSERT_FALSE(comb->mDescr->lines.empty());
    EXPECT_EQ(comb->mDescr->lines[0].text, "put an item here");
    EXPECT_FALSE(comb->bApply->enabled);

    PlacedItem& sword = AddItem("sword");
    sword.baseRecord = &record;
    sword.typeMask = kItemWeapon;
    EXPECT_EQ(Drop(sword, comb->pModItems), 0);
    EXPECT_EQ(comb->MainItem(), &sword);
    EXPECT_EQ(comb->pModItems->placedWidgets.count, 0);
    EXPECT_EQ(comb->mainTypeMask, kItemWeapon);
    EXPECT_EQ(comb->eItemName->GetText(), "sword");
    EXPECT_TRUE(comb->bApply->enabled);
    EXPECT_EQ(comb->lCostVal->text.fontColour, GUIItemComb::kCostColour);

    PlacedItem& ring = AddItem("ring");
    EXPECT_EQ(Drop(ring, comb->pModItems), 0);
    EXPECT_EQ(comb->pModItems->GetItem(0), &ring);
    // The name typed so far stays while modifier items come and go.
    EXPECT_EQ(comb->eItemName->GetText(), "sword");
}

// A weapon whose cell starts in the manager's holder window, as PlacedItem's does.
class PlacedWeapon : public Weapon {
public:
    explicit PlacedWeapon(const char* itemName) {
        SetName(itemName);
        guiObject = new GUIDynamic;
        guiObject->item = this;
        guiObject->width = guiObject->height = 100;
        guiManager.holderWindow.AddWidget(guiObject);
    }
};

// The preview heads the item with its own bonus lines (a weapon's spell bonuses, in the colour the
// item gives them), lists its properties and then, faintly, those of its generator base record; an
// item without bonuses or a record has neither.
TEST_F(ItemCombTest, ThePreviewHeadsTheItemWithItsBonusesAndListsItsBaseRecordsPropertiesFaintly) {
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nfire\tfb\t2\t1\n"));
    ItemMagicTable::Find("fire")->magicBonusText = "Fire +*";
    localStrings.Set("attr.LIFE", "Life *");
    Show();
    record.attrWeights[0] = 7;
    PlacedWeapon sword("sword");
    sword.bonuses[0] = (25u << 24) | MakeTag4("fb");
    sword.baseRecord = &record;
    ASSERT_TRUE(bagPlace->PlaceItem(sword.guiObject, nullptr, true));
    PlacedItem& stone = AddItem("stone");
    struct Case {
        Item* item;
        std::vector<std::pair<std::string, uint32_t>> lines;
    } cases[] = {
        {&sword,
         {{"Fire +25%%", GUIItemComb::kBonusColour},
          {"Life 5", GUIItemComb::kPropertyColour},
          {"Life 7", GUIItemComb::kBaseRecordColour}}},
        {&stone, {{"Life 5", GUIItemComb::kPropertyColour}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->GetName());
        c.item->properties[0] = 5;
        Drop(*c.item, comb->pMainItem);
        ASSERT_EQ(comb->MainItem(), c.item);
        std::vector<std::pair<std::string, uint32_t>> shown;
        for (const MemoLine& line : comb->mDescr->lines) shown.emplace_back(line.text, line.colour);
        EXPECT_EQ(shown, c.lines);
        comb->pMainItem->RemoveAllItems(&guiManager.holderWindow, false);
    }
    comb->hero = nullptr;  // the sword is the test's: closing gives nothing back
    ItemMagicTable::Clear();
}

// The requirement line of the preview compares the requirements with the hero's current attributes,
// as every item description does: a ring that lifts his strength to the requirement meets it. A
// window without the modifier place previews no change, and so no requirements.
TEST_F(ItemCombTest, ThePreviewComparesTheRequirementsWithTheHerosCurrentAttributes) {
    localStrings.Set("itemProp.requirements", "Needs");
    localStrings.Set("actorAttrib.STRENGTH", "strength");
    const ScopedValue<int16_t> minimum(itemRequirementMinimum[0], 10);
    hero.baseAttributes[0] = 20;
    hero.attributes[0] = 30;  // a ring's ten points
    struct Case {
        const char* name;
        int16_t requirement;
        bool withModifierPlace;
        std::vector<std::pair<std::string, uint32_t>> lines;
    } cases[] = {
        {"met by the current strength", 30, true, {{"Needs: strength 30", Item::kColourMet}}},
        {"above the current strength", 31, true, {{"Needs: strength 31", Item::kColourBad}}},
        {"no modifier place", 30, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GUIPlace* modifiers = comb->pModItems;
        if (!c.withModifierPlace) comb->pModItems = nullptr;
        Show();
        PlacedItem& sword = AddItem("sword");
        sword.requirements[0] = c.requirement;
        sword.requirementValues[0] = c.requirement;
        Drop(sword, comb->pMainItem);
        std::vector<std::pair<std::string, uint32_t>> shown;
        for (const MemoLine& line : comb->mDescr->lines)
            if (line.text.rfind("Needs", 0) == 0) shown.emplace_back(line.text, line.colour);
        EXPECT_EQ(shown, c.lines);
        comb->OnButtonClick(comb->bCancel);
        comb->pModItems = modifiers;
    }
}

TEST_F(ItemCombTest, WithoutAHeroToPayThePriceIsRefused) {
    guiManager.ShowWindow(comb, true, 0, true);
    PlacedItem& sword = AddItem("sword");
    sword.baseRecord = &record;
    Drop(sword, comb->pMainItem);
    EXPECT_EQ(comb->lCostVal->text.fontColour, GUIItemComb::kCannotPayColour);
    EXPECT_FALSE(comb->bApply->enabled);
    EXPECT_EQ(comb->lCostText->text.fontColour, GUIItemComb::kCostColour);
}

TEST_F(ItemCombTest, ApplyingRenamesDestroysTheModifiersAndReturnsTheMainItem) {
    Show();
    PlacedItem& sword = AddItem("sword");
    sword.baseRecord = &record;
    sword.durability = {4, 10};
    PlacedItem& ring = AddItem("ring");
    PlacedItem& gem = AddItem("gem");
    Drop(sword, comb->pMainItem);
    Drop(ring, comb->pModItems);
    Drop(gem, comb->pModItems);
    comb->eItemName->SetText("Blade");
    Release(ring);
    Release(gem);
    comb->OnButtonClick(comb->bApply);
    EXPECT_FALSE(comb->visible);
    EXPECT_STREQ(sword.GetName(), "Blade");
    EXPECT_FLOAT_EQ(sword.durability.low, 4);
    EXPECT_FLOAT_EQ(sword.durability.high, 10);
    EXPECT_EQ(hero.gold, 1000);
    ASSERT_EQ(hero.taken.size(), 1u);
    EXPECT_EQ(hero.taken[0], &sword);
    EXPECT_EQ(comb->hero, nullptr);
}

TEST_F(ItemCombTest, ApplyWithoutABaseRecordKeepsTheWindowOpen) {
    Show();
    PlacedItem& stone = AddItem("stone");
    Drop(stone, comb->pMainItem);
    comb->eItemName->SetText("Rock");
    comb->OnButtonClick(comb->bApply);
    EXPECT_TRUE(comb->visible);
    EXPECT_STREQ(stone.GetName(), "stone");
}

TEST_F(ItemCombTest, ClosingGivesEveryItemBackToTheHero) {
    Show();
    PlacedItem& sword = AddItem("sword");
    PlacedItem& ring = AddItem("ring");
    Drop(sword, comb->pMainItem);
    Drop(ring, comb->pModItems);
    comb->OnButtonClick(comb->bCancel);
    EXPECT_FALSE(comb->visible);
    ASSERT_EQ(hero.taken.size(), 2u);
    EXPECT_EQ(hero.taken[0], &sword);
    EXPECT_EQ(hero.taken[1], &ring);
    EXPECT_EQ(comb->pMainItem->placedWidgets.count, 0);
    EXPECT_EQ(comb->pModItems->placedWidgets.count, 0);
}

// A hero who takes nothing back: he notes each offer and whether it let the item fall.
class RefusingHero : public Actor {
public:
    bool TakeItem(Item* item, bool allowDrop) override {
        offers.emplace_back(item, allowDrop);
        return false;
    }
    std::vector<std::pair<Item*, bool>> offers;
};

// Closing with items the hero does not take: one that still belongs to its location goes back into
// the grid cell where it lies; one that left its location when the hero took it belongs to none, so
// it is offered to him again to fall at his feet rather than be lost.
TEST_F(ItemCombTest, AnItemTheHeroDoesNotTakeReturnsToTheWorld) {
    Location location;
    location.dynamicObjects->SetGrid(4, 4);
    PlacedItem& lying = AddItem("stone");
    PlacedItem& carried = AddItem("ring");
    lying.position = {50, 0, 50};
    location.dynamicObjects->Add(&lying, false);  // in the location, out of its grid
    ASSERT_EQ(lying.gridCellLink, nullptr);
    Drop(lying, comb->pMainItem);
    Drop(carried, comb->pModItems);
    RefusingHero refusing;
    comb->hero = &refusing;
    ASSERT_TRUE(guiManager.ShowWindow(comb, true, 0, true));
    comb->OnButtonClick(comb->bCancel);
    EXPECT_EQ(refusing.offers, (std::vector<std::pair<Item*, bool>>{{&lying, false}, {&carried, false}, {&carried, true}}));
    EXPECT_NE(lying.gridCellLink, nullptr) << "back in its cell";
    EXPECT_EQ(lying.location, &location);
    EXPECT_FLOAT_EQ(lying.position.x, 50);
    EXPECT_FLOAT_EQ(lying.position.z, 50);
    location.dynamicObjects->Remove(&lying, false);  // the test keeps it
}

// The hero goes while the window shows (a script frees the locations): closing it gives nothing to
// anyone, and the items stay in its places.
TEST_F(ItemCombTest, ClosingAfterTheHeroWentGivesNothingBack) {
    auto owner = std::make_unique<ItemHero>();
    comb->hero = owner.get();
    guiManager.ShowWindow(comb, true, 0, true);
    PlacedItem& sword = AddItem("sword");
    Drop(sword, comb->pMainItem);
    owner.reset();
    comb->OnButtonClick(comb->bCancel);
    EXPECT_FALSE(comb->visible);
    EXPECT_EQ(comb->pMainItem->placedWidgets.count, 1);
    EXPECT_EQ(comb->hero, nullptr);
}

}  // namespace
