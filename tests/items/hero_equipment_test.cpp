// The hero's equipment window on the Null device: the keywords and the copy's widgets, equipping by
// place (slot masks, a displaced ring), the refusal of unusable items, the hand-set tabs, the gold
// label, identify and repair for gold, the description flags, the combination button and the save
// of the places' arrangement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/objects/object_side.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "items/hero_equipment.h"
#include "items/hero_equipment_widgets.h"
#include "items/item_types.h"
#include "screens/item_window_fixture.h"
#include "screens/windows/item_combination.h"
#include "screens/windows/trade_dialogs.h"

namespace {

// A hero whose requirements test the test decides.
class EquipHero : public ItemHero {
public:
    bool MeetsRequirements(const Item* /*item*/) override { return usable; }
    bool usable = true;
};

// A single-cell place of 100 x 100 at x, below the carried items.
std::string Slot(const std::string& keyword, const std::string& widgetName, int x, const std::string& extra = "") {
    return "(" + keyword + " (name " + widgetName + ") (pos " + std::to_string(x) + " 500) (size 100 100) (cells 1 1 1)" +
           extra + ")\n";
}

const std::string kInventory =
    "(name inventory) (screenSize 800 600) (size 800 600)\n"
    "(pMain (name pMain) (pos 10 310) (size 400 300) (cells 4 3  1 1 1 1  1 1 1 1  1 1 1 1))\n" +
    Slot("pHead", "pHead", 420) + Slot("pTrunk", "pTrunk", 520) + Slot("pHand L 0", "pHandL_0", 10) +
    Slot("pHand R 0", "pHandR_0", 110, " (mirror pHandL_0)") + Slot("pHand L 1", "pHandL_1", 210) +
    Slot("pHand R 1", "pHandR_1", 310, " (mirror pHandL_1)") + Slot("pRing 0", "pRing0", 620) +
    Slot("pRing 2", "pRing2", 700) +
    // Refused values: consumed, nothing made, the loading goes on.
    Slot("pHand X 0", "badSide", 0) + Slot("pHand L 2", "badSet", 0) + Slot("pRing 4", "badRing", 0) +
    "(tcHands (name tcHands) (tab (name set0) (pos 420 40) (size 60 20)) (tab (name set1) (pos 490 40) (size 60 20)))\n"
    "(lGold (name lGold) (pos 600 40) (size 100 20))\n"
    "(bComb (name bComb) (pos 700 40) (size 60 20) (switch 1) (controlGUI comb))\n";

class HeroEquipmentTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        data.Write("data\\gui\\inventory.gui", kInventory);
        ASSERT_TRUE(window.LoadFile("data\\gui\\inventory.gui"));
        window.SetScreenSize(800, 600, true);
        guiManager.AddWindow(&window, false);
        window.actor = &hero;
    }
    void TearDown() override {
        for (const auto& item : items) hero.RemoveItem(item.get(), true);
        guiManager.RemoveWindow(&window);
        window.Clear();
        ItemWindowTest::TearDown();
    }
    // An item of the type with its cell in the bag window.
    PlacedItem& Gear(const char* itemName, uint32_t typeMask, uint8_t hand = 0) {
        PlacedItem& item = AddItem(itemName);
        item.typeMask = typeMask;
        item.hand = hand;
        if (typeMask & kItemWeapon) item.kindMask |= kKindWeaponBit;
        return item;
    }
    bool Put(GUIPlace* place, Item& item) { return place && place->PlaceItem(item.guiObject, nullptr, true); }

    EquipHero hero;  // shadows the fixture's: this one owns the items put into the window
    HeroEquipment window;
};

TEST_F(HeroEquipmentTest, KeywordsMakeTheWidgetsAndACopyFindsThemByName) {
    EXPECT_TRUE(window.kindBits & kHeroEquipmentKind);
    EXPECT_TRUE(window.kindBits & kEquipmentWindowKind);
    ASSERT_NE(window.pMain, nullptr);
    EXPECT_EQ(window.pHand[1][HeroEquipment::kRight]->name, "pHandR_1");
    EXPECT_EQ(window.pRing[1], nullptr);
    EXPECT_EQ(window.pRing[2]->name, "pRing2");
    for (const char* refused : {"badSide", "badSet", "badRing"})
        EXPECT_EQ(window.FindWidget(refused, kGuiPlaceKind), nullptr) << refused;
    ASSERT_NE(window.tcHands, nullptr);
    EXPECT_EQ(window.tcHands->tabs.count, 2);
    EXPECT_EQ(window.lGold->text.ShownText(), "0");
    ASSERT_NE(window.bComb, nullptr);
    EXPECT_EQ(window.FindPlace("pHandL_1"), window.pHand[1][HeroEquipment::kLeft]);
    EXPECT_EQ(window.FindPlace("pRing3"), nullptr);

    std::unique_ptr<HeroEquipment> copy(window.Clone(&hero));
    EXPECT_EQ(copy->actor, &hero);
    const auto ownWidget = [&copy](const GUIObject* widget) { return widget && widget->ownerWindow == copy.get(); };
    EXPECT_TRUE(ownWidget(copy->pMain));
    EXPECT_TRUE(ownWidget(copy->pHead));
    EXPECT_TRUE(ownWidget(copy->pTrunk));
    for (auto& set : copy->pHand)
        for (GUIPlace* hand : set) EXPECT_TRUE(ownWidget(hand));
    EXPECT_TRUE(ownWidget(copy->pRing[0]));
    EXPECT_TRUE(ownWidget(copy->pRing[2]));
    EXPECT_TRUE(ownWidget(copy->tcHands));
    EXPECT_TRUE(ownWidget(copy->lGold));
    EXPECT_TRUE(ownWidget(copy->bComb));
    EXPECT_NE(dynamic_cast<HandSetTabControl*>(copy->tcHands), nullptr);
}

TEST_F(HeroEquipmentTest, PlacesEquipByTheirSlotMasks) {
    // The partner named by the mirror asks for the left hand, the mirror's owner for the right: each
    // item goes to the hand it would not take by itself.
    PlacedItem& dagger = Gear("dagger", kItemWeapon | kItemMelee, Actor::kCodeRight);
    PlacedItem& shield = Gear("shield", kItemArmour | kItemShield, Actor::kCodeLeft);
    ASSERT_TRUE(Put(window.pHand[0][HeroEquipment::kLeft], dagger));
    EXPECT_EQ(hero.handSets[0][0], &dagger);
    ASSERT_TRUE(Put(window.pHand[0][HeroEquipment::kRight], shield));
    EXPECT_EQ(hero.handSets[0][1], &shield);

    // Ring 2 asks for 64; a ring already there is given back onto the cursor.
    PlacedItem& old = Gear("old ring", kItemRing);
    ASSERT_EQ(hero.AddItem(&old, true, 64, nullptr, -1), 64);
    PlacedItem& ring = Gear("ring", kItemRing);
    ASSERT_TRUE(Put(window.pRing[2], ring));
    EXPECT_EQ(hero.rings[2], &ring);
    EXPECT_EQ(static_cast<uint16_t>(ring.placeSlot), 64);
    EXPECT_EQ(old.owner, nullptr);
    EXPECT_EQ(old.guiObject->ownerWindow, &guiManager.dragWindow);

    // The carried items' place stashes.
    PlacedItem& potion = Gear("potion", 0);
    ASSERT_TRUE(Put(window.pMain, potion));
    EXPECT_TRUE(hero.carriedItems.Contains(static_cast<Item*>(&potion)));
    // Taking an item out of a place takes it off.
    window.pHand[0][HeroEquipment::kRight]->RemoveItem(shield.guiObject, bag);
    EXPECT_EQ(hero.handSets[0][1], nullptr);
    EXPECT_FALSE(hero.equippedItems.Contains(static_cast<Item*>(&shield)));
}

TEST_F(HeroEquipmentTest, UnusableItemsAreRefusedOutsideTheCarriedItems) {
    PlacedItem& helmet = Gear("helmet", kItemArmour | kItemHelmet);
    struct Case {
        GUIPlace* place;
        bool usable;
        bool withActor;
        int32_t verdict;
    } cases[] = {
        {window.pHead, false, true, 2},  {window.pHead, true, true, 0},   {window.pMain, false, true, 0},
        {window.pHead, false, false, 0}, {nullptr, false, true, 0},
    };
    for (const Case& c : cases) {
        hero.usable = c.usable;
        window.actor = c.withActor ? &hero : nullptr;
        EXPECT_EQ(window.CanAcceptItem(c.place, helmet.guiObject), c.verdict)
            << (c.place ? c.place->name : "none") << " usable " << c.usable << " actor " << c.withActor;
    }
}

TEST_F(HeroEquipmentTest, TabsFollowTheActiveHandSetAndPressesSwitchIt) {
    hero.activeHandSet = 1;
    ASSERT_TRUE(guiManager.ShowWindow(&window, true, 0, true));
    EXPECT_EQ(window.tcHands->activeTab, 1) << "set 1 selects the second tab";
    guiManager.ShowWindow(&window, false, 0, true);
    window.tcHands->SetActiveTab(0);
    hero.activeHandSet = -1;
    guiManager.ShowWindow(&window, true, 0, true);
    EXPECT_EQ(window.tcHands->activeTab, 0) << "no active set: the tab stays";

    hero.activeHandSet = 0;
    EXPECT_EQ(window.tcHands->SelectTab(window.tcHands->tabs[1]), 1);
    EXPECT_EQ(hero.ActiveHandSet(), 1);
    window.ShowActiveHandSet(0);
    EXPECT_EQ(window.tcHands->activeTab, 0);
}

TEST_F(HeroEquipmentTest, TheGoldLabelFollowsTheActor) {
    hero.gold = 321;
    window.Render();
    EXPECT_EQ(window.lGold->text.ShownText(), "321");
    window.actor = nullptr;
    window.Render();
    EXPECT_EQ(window.lGold->text.ShownText(), "0");
    // Without a label the window renders as any other.
    window.RemoveWidget(window.lGold);
    delete window.lGold;
    window.lGold = nullptr;
    window.Render();
}

TEST_F(HeroEquipmentTest, IdentifyCostsTwoHundredFiftyGold) {
    PlacedItem& ring = Gear("ring", kItemRing);
    ring.unidentified = 1;
    hero.gold = 249;
    EXPECT_FALSE(window.IdentifyItem(ring.guiObject, true, false));
    EXPECT_TRUE(ring.unidentified);
    hero.gold = 250;
    EXPECT_TRUE(window.IdentifyItem(ring.guiObject, true, false));
    EXPECT_FALSE(ring.unidentified);
    EXPECT_EQ(hero.gold, 0);
    EXPECT_FALSE(window.IdentifyItem(ring.guiObject, true, false)) << "already identified";
}

TEST_F(HeroEquipmentTest, RepairAtOnceForGoldOrFreeOrThroughTheDialog) {
    PlacedItem& sword = Gear("sword", kItemWeapon | kItemMelee, Actor::kCodeRight);
    sword.basePrice = 1000;
    sword.durability = {10.0f, 100.0f};
    ASSERT_GT(sword.FullRepairPrice(), 0);
    const int32_t full = sword.FullRepairPrice();

    hero.gold = full + 5;  // a right click repairs as far as the gold reaches: all of it
    EXPECT_TRUE(window.RepairItem(sword.guiObject, true, false));
    EXPECT_EQ(sword.durability.low, 100.0f);
    EXPECT_EQ(hero.gold, 5);

    // The option mode repairs for nothing, as far as the gold would pay for and only when it could.
    const int32_t perPoint = sword.RepairPrice(100.0f, 100.0f, 1.0f) / 100;
    ASSERT_GT(perPoint, 0);
    struct FreeCase {
        const char* what;
        int32_t gold;
        float reached;
    };
    const FreeCase freeCases[] = {
        {"no gold", 0, 10.0f},
        {"gold short of one point", perPoint - 1, 10.0f},
        {"gold for the whole repair", full, 100.0f},
    };
    for (const FreeCase& c : freeCases) {
        SCOPED_TRACE(c.what);
        sword.durability.low = 10.0f;
        hero.gold = c.gold;
        EXPECT_TRUE(window.RepairItem(sword.guiObject, false, true));
        EXPECT_EQ(sword.durability.low, c.reached);
        EXPECT_EQ(hero.gold, c.gold);
    }

    // A left click opens the repair dialog over the pointer, its lower edge 40 below the pointer (the
    // screen is as large as the reference screen) and centred on it, and ends the cursor modes.
    sword.durability.low = 10.0f;
    guiManager.cursorMode = GUIManager::kCursorRepair;
    const ScopedValue<int32_t> pointerX(guiManager.mouseX, 400), pointerY(guiManager.mouseY, 150);  // from the top
    EXPECT_TRUE(window.RepairItem(sword.guiObject, false, false));
    EXPECT_EQ(guiManager.cursorMode & GUIManager::kCursorAllModes, 0);
    const GUIWindow* dialog = nullptr;
    for (const GUIWindow* shown : guiManager.windows)
        if ((shown->kindBits & kItemRepairDialogKind) && shown->visible) dialog = shown;
    ASSERT_NE(dialog, nullptr);
    const float dialogTop = 600.0f - (dialog->scaledY + dialog->scaledHeight);  // from the top
    EXPECT_FLOAT_EQ(dialogTop + dialog->scaledHeight, 190.0f);
    EXPECT_LT(dialogTop, 150.0f);
    EXPECT_NEAR(dialog->scaledX + dialog->scaledWidth / 2, 400.0f, 0.5f);
    EXPECT_EQ(sword.durability.low, 10.0f);

    sword.durability = {100.0f, 100.0f};  // nothing to repair
    EXPECT_FALSE(window.RepairItem(sword.guiObject, true, false));
    window.actor = nullptr;
    sword.durability.low = 10.0f;
    EXPECT_FALSE(window.RepairItem(sword.guiObject, true, false));
}

TEST_F(HeroEquipmentTest, DescriptionsAddTheTradeAndCombinationFlags) {
    EquipmentWindow shop;
    GUIItemComb combination;
    struct Case {
        bool trading;
        int32_t mode;
        uint32_t mainTypeMask;  // 0: no combination window
        int32_t added;
    } cases[] = {
        {false, GUIManager::kCursorRepair, 0, 0},
        {true, 0, 0, HeroEquipment::kDescribeSellValue},
        {true, GUIManager::kCursorRepair, 0, HeroEquipment::kDescribeRepair},
        {true, GUIManager::kCursorIdentify, 0, HeroEquipment::kDescribeIdentify},
        {false, 0, kItemWeapon | kItemArmour, HeroEquipment::kDescribeWeaponBonus},
        {false, 0, kItemArmour, HeroEquipment::kDescribeArmourBonus},
        {false, 0, kItemRing, 0},
    };
    for (const Case& c : cases) {
        window.tradeShop = c.trading ? &shop : nullptr;
        combination.mainTypeMask = c.mainTypeMask;
        window.combineWindow = c.mainTypeMask ? &combination : nullptr;
        guiManager.cursorMode = c.mode;
        EXPECT_EQ(window.DescribeFlags(1), 1 | c.added) << c.trading << " " << c.mode << " " << c.mainTypeMask;
    }
    window.tradeShop = nullptr;
    window.combineWindow = nullptr;
    guiManager.cursorMode = 0;
}

TEST_F(HeroEquipmentTest, TheCombineButtonLinksTheCombinationWindow) {
    auto* combination = new GUIItemComb;
    combination->SetName("comb");
    guiManager.AddWindow(combination, false);
    window.bComb->SetToggle(true);
    ASSERT_TRUE(combination->visible);
    EXPECT_EQ(combination->hero, &hero);
    EXPECT_EQ(window.combineWindow, combination);
    EXPECT_TRUE(window.visible) << "the equipment window shows beside it";
    EXPECT_TRUE(window.linkedWindows.Contains(static_cast<GUIWindow*>(combination)));
    window.bComb->SetToggle(false);
    EXPECT_FALSE(combination->visible);
    EXPECT_EQ(window.combineWindow, nullptr);
    guiManager.RemoveWindow(combination);
    delete combination;
}

// A script's GUI clear deletes the open combination window; the equipment window, which its actor
// keeps, lives on and describes its items without the combination's flags.
TEST_F(HeroEquipmentTest, AGuiClearTakesTheCombinationWindowOutOfTheDescriptions) {
    // The equipment window as its actor registers it; the fixture's own windows, which it deletes.
    for (GUIWindow* kept : {static_cast<GUIWindow*>(&window), bag, static_cast<GUIWindow*>(sizeable)})
        kept->ownerKeeps = true;
    auto* combination = new GUIItemComb;
    combination->SetName("comb");
    guiManager.AddWindow(combination, false);
    window.bComb->SetToggle(true);
    ASSERT_EQ(window.combineWindow, combination);
    combination->mainTypeMask = kItemWeapon;  // a weapon put on its main place
    ASSERT_EQ(window.DescribeFlags(1), 1 | HeroEquipment::kDescribeWeaponBonus);
    guiManager.Clear();
    EXPECT_EQ(window.DescribeFlags(1), 1);
    EXPECT_EQ(window.combineWindow, nullptr);
}

// A hero's items share the id 0 outside a location. Loading a save puts them in their places by the
// slots they were worn in first; the arrangement read after that moves none of them into another
// place of the window (a ring's pair took the sword out of the hand, and the sword was lost).
TEST_F(HeroEquipmentTest, ReadingTheArrangementLeavesEachItemInTheSlotItIsWornIn) {
    PlacedItem& sword = Gear("sword", kItemWeapon | kItemMelee, Actor::kCodeRight);
    PlacedItem& ring = Gear("ring", kItemRing);
    sword.id = ring.id = 0;
    ASSERT_TRUE(Put(window.pHand[0][HeroEquipment::kRight], sword));
    ASSERT_TRUE(Put(window.pRing[2], ring));
    ChunkWriter writer;
    writer.BeginList("inv", 0);
    window.WriteSave(writer);
    writer.EndList(false);

    // As a load has it when the arrangement comes: the ring is worn again (by its slot) but not yet
    // in its place of the window; the sword is in the hand's.
    window.pRing[2]->RemoveItem(ring.guiObject, bag);
    ASSERT_EQ(hero.AddItem(&ring, true, 64, nullptr, -1), 64);
    ASSERT_NE(ring.guiObject->place, window.pRing[2]);
    ASSERT_LT(sword.uniqueId, ring.uniqueId) << "the sword comes first among the worn items";

    window.ReadSave(writer.openLists[0]);
    EXPECT_EQ(sword.guiObject->place, window.pHand[0][HeroEquipment::kRight]);
    EXPECT_EQ(ring.guiObject->place, window.pRing[2]);
    EXPECT_EQ(hero.handSets[0][1], &sword);
    EXPECT_EQ(hero.rings[2], &ring);
    EXPECT_TRUE(hero.equippedItems.Contains(static_cast<Item*>(&sword)));
    writer.Destroy();
}

TEST_F(HeroEquipmentTest, TheSaveRoundTripPutsTheActorsItemsBackOnTheirAreas) {
    PlacedItem& sword = Gear("sword", kItemWeapon | kItemMelee, Actor::kCodeRight);
    PlacedItem& helmet = Gear("helmet", kItemArmour | kItemHelmet);
    PlacedItem& armour = Gear("armour", kItemArmour | kItemBodyArmour);
    PlacedItem& potion = Gear("potion", 0);
    sword.id = 11;
    helmet.id = 12;
    armour.id = 13;
    potion.id = 14;
    ASSERT_TRUE(Put(window.pHand[0][HeroEquipment::kRight], sword));
    ASSERT_TRUE(Put(window.pHead, helmet));
    ASSERT_TRUE(Put(window.pTrunk, armour));
    const GUIPlaceArea corner{3, 0, 3, 0};
    ASSERT_TRUE(window.pMain->PlaceItem(potion.guiObject, &corner, true));

    ChunkWriter writer;
    writer.BeginList("inv", 0);
    window.WriteSave(writer);
    writer.EndList(false);
    std::vector<std::string> tags;
    for (ChunkReader reader(writer.openLists[0]); !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        tags.push_back(std::string(reinterpret_cast<const char*>(&tag), 4));
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"main", "head", "trun", "hn0R"}));

    // A copy of the window without the trunk place: its chunk is skipped. The first window lets go
    // of the cells without taking anything off the hero.
    window.actor = nullptr;
    std::unique_ptr<HeroEquipment> loaded(window.Clone(&hero));
    loaded->RemoveWidget(loaded->pTrunk);
    delete loaded->pTrunk;
    loaded->pTrunk = nullptr;
    loaded->ReadSave(writer.openLists[0]);
    EXPECT_EQ(sword.guiObject->place, loaded->pHand[0][HeroEquipment::kRight]);
    EXPECT_EQ(helmet.guiObject->place, loaded->pHead);
    EXPECT_EQ(armour.guiObject->place, window.pTrunk);
    ASSERT_EQ(potion.guiObject->place, loaded->pMain);
    GUIPlaceArea area;
    ASSERT_TRUE(loaded->pMain->GetItemBounds(potion.guiObject, area));
    EXPECT_EQ(area.x0, 3);
    EXPECT_EQ(area.y0, 0);
    EXPECT_TRUE(hero.equippedItems.Contains(static_cast<Item*>(&sword))) << "loading equips nothing anew";
    // Without an actor nothing is read.
    loaded->pHead->RemoveItem(helmet.guiObject, bag);
    loaded->actor = nullptr;
    loaded->ReadSave(writer.openLists[0]);
    EXPECT_EQ(helmet.guiObject->place, nullptr);
    loaded->actor = &hero;
    window.actor = &hero;
    writer.Destroy();
}

// The actor's "guiInv" key makes its window, bound to it; a file that cannot be opened leaves none.
TEST_F(HeroEquipmentTest, TheActorsGuiInvKeyLoadsItsWindow) {
    const auto read = [](Actor& actor, const char* text) {
        std::string tokens;
        size_t position = 0;
        ParconList* list = ParconParseString(true, text, &position, tokens);
        ParconCursor cursor(list);
        actor.ReadDefinition(cursor);
        ParconFreeNodeList(list);
    };
    Actor actor;
    read(actor, "guiInv data\\gui\\inventory.gui");
    ASSERT_NE(actor.equipment, nullptr);
    EXPECT_EQ(actor.equipment->actor, &actor);
    EXPECT_NE(actor.equipment->FindPlace("pHandR_1"), nullptr);
    read(actor, "guiInv data\\gui\\missing.gui");
    EXPECT_EQ(actor.equipment, nullptr);
}

}  // namespace
