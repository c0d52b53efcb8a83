// The shop window on the Null device: its places and stock definitions (and a copy's), which items
// it takes, the gold of selling, buying and reserving, the restock over a fixed random sequence, the
// customer's release when it hides, the saved stock and page, and the demo shop from the factory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_window_factory.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "screens/item_window_fixture.h"
#include "screens/widgets/gui_tab_control.h"
#include "screens/windows/trade_dialogs.h"
#include "support/random_table_aside.h"
#include "support/scoped_value.h"

namespace {
namespace gui_shop_tests {

// Items the shop may delete: each knows whether it is still alive, and the test deletes the rest.
class ShopItem : public PlacedItem {
public:
    explicit ShopItem(const char* itemName) : PlacedItem(itemName) { Alive().insert(this); }
    ~ShopItem() override { Alive().erase(this); }
    static std::set<Item*>& Alive() {
        static std::set<Item*> alive;
        return alive;
    }
};

// Two tab pages: weapons and armour on the first (two cells), anything else but gold on the second
// (four cells). Cells are 100
// pixels, as the test items are.
const char* const kShop =
    "(name shop) (screenSize 800 600) (size 800 600)\n"
    "(field TAB_CONTROL (name tabs) (tab (name page0) (pos 420 40) (size 60 20))"
    " (tab (name page1) (pos 490 40) (size 60 20)))\n"
    "(field PLACE (name arms) (parent page0) (pos 420 400) (size 200 100) (cells 2 1  1 1)"
    " (acceptClass ALL) (exceptClass GOLD RING MEDKIT MANAKIT MAGIC))\n"
    "(field PLACE (name goods) (parent page1) (pos 420 400) (size 200 200) (cells 2 2  1 1  1 1)"
    " (acceptClass ALL) (exceptClass GOLD WEAPON))\n"
    "(items (weapons 100 3 (itemType WEAPON)) (rings 50 [1 3] (itemType RING)))\n";

class GuiShopTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        RegisterItemKinds();
        data.Write("data\\gui\\shop.GUIShop", kShop);
        ASSERT_TRUE(shop.LoadFile("data\\gui\\shop.GUIShop"));
        shop.SetScreenSize(800, 600, true);
        guiManager.AddWindow(&shop, false);
        shop.actor = &trader;
        shop.customer = &hero;
        ASSERT_EQ(shop.places.count, 2);
        arms = shop.places[0];
        goods = shop.places[1];
    }
    void TearDown() override {
        guiManager.RemoveWindow(&shop);
        shop.Clear();
        for (Item* item : std::set<Item*>(ShopItem::Alive())) delete item;
        hero.equipment = nullptr;
        ItemWindowTest::TearDown();
    }
    // A new item of the class with its cell in the bag.
    ShopItem* Goods(const char* itemName, uint32_t typeMask, int32_t basePrice) {
        auto* item = new ShopItem(itemName);
        item->typeMask = typeMask;
        item->guiObject->itemClass = ItemTypeGroup(typeMask);
        item->basePrice = basePrice;
        EXPECT_TRUE(bagPlace->PlaceItem(item->guiObject, nullptr, true));
        return item;
    }
    // The item as the customer carries it off the bag on the cursor.
    GUIDynamic* Held(Item* item) {
        bag->PickUp(item->guiObject, false);
        return item->guiObject;
    }
    static bool Alive(Item* item) { return ShopItem::Alive().count(item) != 0; }
    // The page in front: the active tab of the shop's tab control.
    static int32_t ShownTab(const GUIShop& window) {
        auto* tabs = static_cast<GUITabControl*>(window.FindWidget("tabs", kGuiTabControlKind));
        return tabs ? tabs->activeTab : -2;
    }
    int32_t ShownTab() const { return ShownTab(shop); }
    template <class Dialog>
    int32_t OpenDialogs(uint32_t kind) const {
        int32_t count = 0;
        for (GUIWindow* window : guiManager.windows)
            if ((window->kindBits & kind) && dynamic_cast<Dialog*>(window) && window->visible) ++count;
        return count;
    }

    Actor trader;
    GUIShop shop;
    GUIPlace* arms = nullptr;
    GUIPlace* goods = nullptr;
};

TEST_F(GuiShopTest, PlacesAndStockComeFromTheDefinitionAndACopyKeepsTheirOrder) {
    EXPECT_TRUE(shop.kindBits & kGuiShopKind);
    EXPECT_TRUE(shop.kindBits & kEquipmentWindowKind);
    EXPECT_EQ(arms->name, "arms");
    EXPECT_EQ(goods->name, "goods");
    ASSERT_NE(shop.stockList, nullptr);
    ASSERT_EQ(shop.stockList->Count(), 2);
    EXPECT_EQ(shop.stockList->definitions[1]->countHigh, 3);
    EXPECT_EQ(ShownTab(), 0) << "the first tab starts in front";
    EXPECT_EQ(shop.VisiblePlace(), arms);
    EXPECT_EQ(shop.GetPayer(), &hero);

    // The widget list sorts by name ("arms" < "goods"); a shop whose places were added the other way
    // round keeps that order in its copy.
    data.Write("data\\gui\\reversed.GUIShop",
               "(screenSize 800 600) (field PLACE (name zed) (pos 0 100) (size 100 100) (cells 1 1 1))"
               " (field PLACE (name alpha) (pos 0 300) (size 100 100) (cells 1 1 1)) (items (a 10 1))");
    const std::unique_ptr<GUIWindow> made = CreateGuiWindow(WindowClassOfPath("data\\gui\\reversed.GUIShop").c_str());
    auto* reversed = dynamic_cast<GUIShop*>(made.get());
    ASSERT_NE(reversed, nullptr) << "the factory's row makes shops";
    ASSERT_TRUE(reversed->LoadFile("data\\gui\\reversed.GUIShop"));
    std::unique_ptr<GUIShop> copy(reversed->Clone(&trader));
    EXPECT_EQ(copy->actor, &trader);
    ASSERT_EQ(copy->places.count, 2);
    EXPECT_EQ(copy->places[0]->name, "zed");
    EXPECT_EQ(copy->places[1]->name, "alpha");
    EXPECT_EQ(copy->places[0]->ownerWindow, copy.get());
    ASSERT_NE(copy->stockList, nullptr);
    EXPECT_NE(copy->stockList.get(), reversed->stockList.get());
    EXPECT_EQ(copy->stockList->Count(), 1);
}

TEST_F(GuiShopTest, TheShopTakesWhatAPlaceAcceptsButNothingWithoutPrice) {
    ShopItem* sword = Goods("sword", kItemWeapon | kItemMelee, 100);
    ShopItem* free = Goods("free", kItemWeapon, 0);
    ShopItem* coins = Goods("coins", kItemGold, 10);
    const struct {
        const char* what;
        GUIPlace* place;
        Item* item;
        int32_t verdict;
    } cases[] = {
        {"another window's place: no opinion", bagPlace, sword, 0},
        {"one of the places", goods, sword, 1},
        {"no place given", nullptr, sword, 1},
        {"base price 0", arms, free, 2},
        {"no place takes gold", goods, coins, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(shop.CanAcceptItem(c.place, c.item->guiObject), c.verdict) << c.what;
}

TEST_F(GuiShopTest, SellingPaysTheSellPriceRepairsAndIdentifies) {
    const struct {
        const char* what;
        int32_t basePrice, propertyValue;
        float durability, maximum;
        bool unidentified;
        int32_t paid;
        int32_t gold = 1000;  // the customer's before the sale
    } cases[] = {
        {"a quarter of the base price", 100, 0, 0, 0, false, 25},
        {"the properties' quarter, both by wear", 100, 40, 5, 10, false, 21},  // 6.25 + 9.375 + 2.5 + 3.75
        {"an unidentified item's properties count nothing", 100, 40, 0, 0, true, 25},
        {"a negative price pays nothing", -40, 0, 0, 0, false, 0},
        {"a purse near its top is filled, no more", 100, 0, 0, 0, false, 10, INT32_MAX - 10},
        {"the largest price a save may hold", INT32_MAX, INT32_MAX, 0, 0, false, 10, INT32_MAX - 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopItem* item = Goods(c.what, kItemRing, c.basePrice);
        item->propertyValue = c.propertyValue;
        item->durability = {c.durability, c.maximum};
        item->unidentified = c.unidentified ? 1 : 0;
        hero.gold = c.gold;
        // Dropped on the weapons' page, the ring goes to the goods page, which comes to the front.
        ASSERT_TRUE(shop.DropItem(arms, Held(item), nullptr));
        EXPECT_EQ(hero.gold, c.gold + c.paid);
        EXPECT_EQ(item->guiObject->place, goods);
        EXPECT_EQ(item->durability.low, c.maximum);
        EXPECT_EQ(item->unidentified, 0);
        EXPECT_EQ(ShownTab(), 1) << "the goods page did not come to the front";
        // The arms page behind it keeps its place's visible flags: the first visible place stays.
        EXPECT_EQ(shop.VisiblePlace(), arms);
        goods->RemoveAllItems(nullptr, true);
    }
}

TEST_F(GuiShopTest, SellingWithoutRoomPaysAndRemovesTheItem) {
    ShopItem* first = Goods("first", kItemWeapon, 100);
    ShopItem* second = Goods("second", kItemWeapon, 200);
    ShopItem* third = Goods("third", kItemWeapon, 300);
    ASSERT_TRUE(shop.DropItem(arms, Held(first), nullptr));
    ASSERT_TRUE(shop.DropItem(nullptr, Held(second), nullptr));
    EXPECT_EQ(first->guiObject->place, arms);
    EXPECT_EQ(second->guiObject->place, arms);
    EXPECT_EQ(hero.gold, 1075);
    ASSERT_TRUE(shop.DropItem(arms, Held(third), nullptr));
    EXPECT_EQ(hero.gold, 1150);
    EXPECT_FALSE(Alive(third)) << "sold into a full shop, the item leaves the game";
    EXPECT_EQ(guiManager.dragWindow.dynamicWidgets.widgets.count, 0);

    // Refused: nothing is paid and the item stays on the cursor; another window's place puts it down.
    ShopItem* coins = Goods("coins", kItemGold, 10);
    EXPECT_FALSE(shop.DropItem(nullptr, Held(coins), nullptr));
    EXPECT_EQ(hero.gold, 1150);
    EXPECT_EQ(coins->guiObject->ownerWindow, &guiManager.dragWindow);
    EXPECT_TRUE(shop.DropItem(bagPlace, coins->guiObject, nullptr));
    EXPECT_EQ(coins->guiObject->place, bagPlace);
    EXPECT_EQ(hero.gold, 1150);
}

TEST_F(GuiShopTest, BuyingTakesThePriceWhenTheGoldReachesIt) {
    const struct {
        const char* what;
        bool reserved;
        int32_t gold;
        bool bought;
        int32_t left;
    } cases[] = {
        {"one gold short", false, 199, false, 199},
        {"exactly the price", false, 200, true, 0},
        {"a reserved item costs a tenth less", true, 180, true, 0},
        {"reserved, one gold short", true, 179, false, 179},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopItem* item = Goods(c.what, kItemRing, 200);
        ASSERT_TRUE(goods->PlaceItem(item->guiObject, nullptr, true));
        item->reserved = c.reserved ? 1 : 0;
        hero.gold = c.gold;
        hero.taken.clear();
        EXPECT_TRUE(shop.PickUp(item->guiObject, true));
        EXPECT_EQ(hero.gold, c.left);
        EXPECT_EQ(hero.taken.size(), c.bought ? 1u : 0u);
        EXPECT_EQ(item->guiObject->place, c.bought ? nullptr : goods);
        if (c.bought) {
            EXPECT_EQ(item->reserved, 0);
            EXPECT_EQ(item->guiObject->ownerWindow, &guiManager.dragWindow);
        }
        delete item;
    }
}

TEST_F(GuiShopTest, APlainClickOpensTheBuyDialogAndNoCustomerBuysNothing) {
    ShopItem* item = Goods("ring", kItemRing, 200);
    ASSERT_TRUE(goods->PlaceItem(item->guiObject, nullptr, true));
    const ScopedValue<int32_t> pointerX(guiManager.mouseX, 500), pointerY(guiManager.mouseY, 420);  // from the top
    EXPECT_TRUE(shop.PickUp(item->guiObject, false));
    EXPECT_EQ(OpenDialogs<ItemBuyDialog>(kItemBuyDialogKind), 1);
    // Over the pointer: its lower edge 40 below it (the screen is the reference screen), centred on it.
    for (const GUIWindow* dialog : guiManager.windows) {
        if (!(dialog->kindBits & kItemBuyDialogKind) || !dialog->visible) continue;
        EXPECT_FLOAT_EQ(600.0f - dialog->scaledY, 460.0f);
        EXPECT_NEAR(dialog->scaledX + dialog->scaledWidth / 2, 500.0f, 0.5f);
    }
    EXPECT_EQ(item->guiObject->place, goods);
    EXPECT_EQ(hero.gold, 1000);

    shop.customer = nullptr;
    EXPECT_TRUE(shop.PickUp(item->guiObject, true));
    EXPECT_EQ(item->guiObject->place, goods);
    EXPECT_TRUE(shop.CanAfford(1000000)) << "without a customer";
    EXPECT_EQ(shop.GetPayer(), nullptr);
}

// A shop item's trade is the customer's: the tooltip's repair line reaches as far as the customer's
// gold, and is red when not even one point can be paid; without a customer there is no trade and
// no gold, yet the shop pays anything.
TEST_F(GuiShopTest, TheRepairLineReachesAsFarAsTheCustomersGold) {
    localStrings.Set("itemRepair.value", "Repair");
    localStrings.Set("itemRepair.valueTo", "Repair to %d");
    ShopItem* item = Goods("sword", 0x000C0004u, 200);
    ASSERT_TRUE(arms->PlaceItem(item->guiObject, nullptr, true));
    item->durability = {5.0f, 20.0f};  // 15 points missing at 5 gold a point
    const struct {
        const char* what;
        bool customer;
        int32_t gold;
        uint32_t colour;
        const char* line;
    } cases[] = {
        {"gold for the whole repair", true, 1000, Item::kColourPrice, "Repair 75"},
        {"gold for six points", true, 30, Item::kColourPrice, "Repair to 11 30"},
        {"no gold: one point, unpaid", true, 0, Item::kColourCannotPay, "Repair to 6 5"},
        {"no customer", false, 1000, Item::kColourPrice, "Repair to 6 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shop.customer = c.customer ? &hero : nullptr;
        hero.gold = c.gold;
        EXPECT_EQ(item->TradeInfo(), c.customer ? &hero : nullptr);
        GUIMemo memo;
        item->DescribeAllProperties(&memo, 128);
        ASSERT_EQ(memo.keptTexts.size(), 1u);
        EXPECT_EQ(memo.keptTexts[0].text, c.line);
        EXPECT_EQ(memo.keptTexts[0].colour, c.colour);
    }
}

TEST_F(GuiShopTest, ReservingPaysATenthAndUnreservingRefundsNothing) {
    ShopItem* item = Goods("ring", kItemRing, 205);  // reserve price 20
    ASSERT_TRUE(goods->PlaceItem(item->guiObject, nullptr, true));
    const struct {
        const char* what;
        int32_t gold;
        bool direct, free;
        bool reserved;
        int32_t left;
    } steps[] = {
        {"one gold short", 19, true, false, false, 19},
        {"reserved for the price", 25, true, false, true, 5},
        {"unreserved, nothing back", 5, true, false, false, 5},
        {"free", 0, false, true, true, 0},
        {"free unreserve", 0, false, true, false, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        hero.gold = s.gold;
        EXPECT_FALSE(shop.ReserveItem(item->guiObject, s.direct, s.free));
        EXPECT_EQ(item->reserved != 0, s.reserved);
        EXPECT_EQ(hero.gold, s.left);
    }

    // Otherwise the dialog opens and the cursor modes end.
    guiManager.cursorMode = GUIManager::kCursorReserve | GUIManager::kCursorOption;
    EXPECT_FALSE(shop.ReserveItem(item->guiObject, false, false));
    EXPECT_EQ(OpenDialogs<ItemReserveDialog>(kItemReserveDialogKind), 1);
    EXPECT_EQ(guiManager.cursorMode & GUIManager::kCursorAllModes, 0);
    EXPECT_EQ(item->reserved, 0);

    shop.customer = nullptr;
    hero.gold = 100;
    EXPECT_FALSE(shop.ReserveItem(item->guiObject, true, false));
    EXPECT_EQ(item->reserved, 0) << "no customer, no reservation";
}

TEST_F(GuiShopTest, HidingLetsTheCustomerGoAndHidesHisWindowOnlyWhenItTradesHere) {
    auto* equipment = new HeroEquipment;
    data.Write("data\\gui\\inv.gui", "(name inv) (screenSize 800 600) (size 300 300)");
    ASSERT_TRUE(equipment->LoadFile("data\\gui\\inv.gui"));
    guiManager.AddWindow(equipment, false);
    hero.equipment = equipment;
    GUIShop other;

    for (bool tradesHere : {false, true}) {
        SCOPED_TRACE(tradesHere ? "trades here" : "trades elsewhere");
        guiManager.AddWindow(&shop, false);
        ASSERT_TRUE(guiManager.ShowWindow(&shop, true, 0, true));
        // Left shown by a shop it did not trade with.
        if (!equipment->visible) {
            ASSERT_TRUE(guiManager.ShowWindow(equipment, true, 0, true));
        }
        shop.customer = &hero;
        equipment->tradeShop = tradesHere ? static_cast<EquipmentWindow*>(&shop) : &other;
        guiManager.cursorMode = GUIManager::kCursorRepair;
        ASSERT_TRUE(guiManager.ShowWindow(&shop, false, 0, true));
        EXPECT_EQ(shop.customer, nullptr);
        EXPECT_EQ(guiManager.cursorMode & GUIManager::kCursorRepair, 0);
        EXPECT_EQ(equipment->visible, !tradesHere);
        EXPECT_EQ(equipment->tradeShop, tradesHere ? nullptr : &other);
        EXPECT_EQ(shop.manager, nullptr) << "hidden, the shop leaves the manager";
    }
    guiManager.RemoveWindow(equipment);
    hero.equipment = nullptr;
    delete equipment;
}

TEST_F(GuiShopTest, TheStockAndThePageInFrontAreSavedWithTheOwner) {
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    data.Write("data\\items\\ring.item", "(itemType RING) (guiObject (size 100 100))");
    data.Write("data\\items\\axe.item", "(itemType WEAPON_HIT_AXE1) (guiObject (size 100 100))");
    const auto make = [](const char* file, int32_t id) {
        auto* item = static_cast<Item*>(DynamicObjectManager::CreateByName(file, 1, nullptr));
        EXPECT_NE(item, nullptr);
        if (item) item->id = id;
        return item;
    };
    Item* axe = make("data\\items\\axe.item", 7);
    Item* ring = make("data\\items\\ring.item", 8);
    ASSERT_TRUE(axe && ring && axe->guiObject && ring->guiObject);
    ring->reserved = 1;
    ASSERT_TRUE(arms->PlaceItem(axe->guiObject, nullptr, true));
    ASSERT_TRUE(goods->PlaceItem(ring->guiObject, nullptr, true));

    const auto save = [this](ChunkWriter& writer) {
        writer.BeginList("shop", 0);
        shop.WriteSave(writer);
        writer.EndList(false);
        return writer.openLists[0];
    };
    // A fresh shop of the same definition with the page in front before it reads the save.
    const auto load = [](Chunk* saved, int32_t pageBefore, Actor* owner) {
        auto loaded = std::make_unique<GUIShop>();
        EXPECT_TRUE(loaded->LoadFile("data\\gui\\shop.GUIShop"));
        loaded->actor = owner;
        GUIShop::ShowPlace(loaded->places[pageBefore]);
        loaded->ReadSave(saved);
        return loaded;
    };

    // The page in front is not the saved place: a tab page behind another keeps its place's visible
    // flags, so the first visible place is the arms place whichever page shows. With the arms place
    // hidden the goods place is saved, and it comes to the front when the save is read.
    GUIShop::ShowPlace(goods);
    ASSERT_EQ(ShownTab(), 1);
    EXPECT_EQ(shop.VisiblePlaceIndex(), 0);
    arms->visible = false;
    EXPECT_EQ(shop.VisiblePlaceIndex(), 1);
    ChunkWriter writer;
    Chunk* saved = save(writer);
    arms->visible = true;
    EXPECT_EQ(ChunkReader(saved).tag, MakeTag("plc0"));
    EXPECT_EQ(load(saved, 0, nullptr)->places[0]->placedWidgets.count, 0) << "no owner, nothing read";
    std::unique_ptr<GUIShop> loaded = load(saved, 0, &trader);
    EXPECT_EQ(ShownTab(*loaded), 1) << "the saved place's page is not in front";
    ASSERT_EQ(loaded->places[0]->placedWidgets.count, 1);
    ASSERT_EQ(loaded->places[1]->placedWidgets.count, 1);
    EXPECT_EQ(loaded->places[0]->GetItem(0)->id, 7);
    EXPECT_EQ(loaded->places[1]->GetItem(0)->id, 8);
    EXPECT_TRUE(loaded->places[1]->GetItem(0)->reserved);
    writer.Destroy();

    // With every place hidden no page is written, and the first page comes to the front.
    arms->visible = goods->visible = false;
    ChunkWriter bare;
    Chunk* pageless = save(bare);
    arms->visible = goods->visible = true;
    for (ChunkReader reader(pageless); !reader.AtEnd(); reader.Next()) EXPECT_NE(reader.tag, MakeTag("aPlc"));
    EXPECT_EQ(ShownTab(*load(pageless, 1, &trader)), 0);
    bare.Destroy();
}

// A trader's stock lies in no location, so its items share the id 0: every one of them comes back.
TEST_F(GuiShopTest, StockItemsWithoutAnIdAllComeBackFromTheSave) {
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    data.Write("data\\items\\ring.item", "(itemType RING) (guiObject (size 100 100))");
    data.Write("data\\items\\amulet.item", "(itemType RING) (guiObject (size 100 100))");
    for (const char* file : {"data\\items\\ring.item", "data\\items\\amulet.item", "data\\items\\ring.item"}) {
        auto* item = static_cast<Item*>(DynamicObjectManager::CreateByName(file, 1, nullptr));
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->id, 0);
        ASSERT_TRUE(goods->PlaceItem(item->guiObject, nullptr, true));
    }
    ChunkWriter writer;
    writer.BeginList("shop", 0);
    shop.WriteSave(writer);
    writer.EndList(false);
    GUIShop loaded;
    ASSERT_TRUE(loaded.LoadFile("data\\gui\\shop.GUIShop"));
    loaded.actor = &trader;
    loaded.ReadSave(writer.openLists[0]);
    std::multiset<std::string> names;
    for (GUIDynamic* cell : loaded.places[1]->placedWidgets) names.insert(cell->item->definitionName);
    EXPECT_EQ(names, (std::multiset<std::string>{"amulet", "ring", "ring"}));
    // Each in the cell it had.
    for (int32_t i = 0; i < goods->placedWidgets.count; ++i) {
        GUIPlaceArea before, after;
        ASSERT_TRUE(goods->GetItemBounds(goods->placedWidgets[i], before));
        ASSERT_TRUE(loaded.places[1]->GetItemBounds(loaded.places[1]->placedWidgets[i], after));
        EXPECT_EQ(before.x0, after.x0);
        EXPECT_EQ(before.y0, after.y0);
    }
    loaded.Clear();
    writer.Destroy();
}

// A base table of rings and axes whose items have cells of one test cell.
class ShopRestockTest : public GuiShopTest {
protected:
    void SetUp() override {
        GuiShopTest::SetUp();
        InitMathTables();
        gameSession.useDynTemplates = 0;
        data.Write("data\\items\\ring.item", "(itemType RING) (guiObject (size 100 100))");
        data.Write("data\\items\\axe.item", "(itemType WEAPON_HIT_AXE1) (guiObject (size 100 100))");
        // type, file, prob, then the price in the 11th of the 17 columns.
        const auto row = [](const char* type, const char* file, const char* price = "") {
            return std::string(type) + "\t" + file + "\t1\t\t\t\t\t\t\t\t" + price + "\t\t\t\t\t\t\n";
        };
        data.Write("data\\items\\t.txt",
                   "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\tattrConst\twhen\t"
                   "fine\tdistFact\tspellBonus\n" +
                       row("RING", "") + row("", "ring.item") + row("WEAPON", "") + row("", "axe.item", "80"));
        data.Write("data\\config\\c.txt", "(items (dirName data\\items) (properties data\\items\\t.txt))\n");
        Parcon parcon;
        ASSERT_TRUE(parcon.Load("data\\config\\c.txt", true));
        ParconCursor cursor(parcon.root->items[1].AsList());
        ItemGenerator::ReadConfig(cursor);
    }
    void TearDown() override {
        GuiShopTest::TearDown();
        ItemGenerator::Clear();
        PrototypeCache::ClearAll();
        gameSession.useDynTemplates = 1;
    }
    // The random sequence replays these draws of RandomInt(1, 100), over and over.
    static void Rolls(std::initializer_list<int> rolls) {
        randomTable.values.clear();
        for (int roll : rolls) randomTable.values.push_back(static_cast<float>(roll - 1) / 99.0f);
        randomTable.count = static_cast<int32_t>(randomTable.values.size());
        randomTable.cursor = 0;
    }
    int32_t Stock(uint32_t typeBit) const {
        int32_t count = 0;
        for (GUIPlace* place : shop.places)
            for (GUIDynamic* cell : place->placedWidgets)
                if (cell->item && (cell->item->typeMask & typeBit)) ++count;
        return count;
    }

    RandomTableAside aside;
};

TEST_F(ShopRestockTest, ARestockKeepsTheReservedItemsAndReplacesTheRest) {
    // Three weapons always, one to three rings half the time: a roll of 40 passes the chance. The
    // arms page holds two weapons; the third is taken but finds no room, and restocking pays nobody.
    Rolls({40});
    shop.Restock();
    EXPECT_EQ(Stock(kItemWeapon), 2);
    EXPECT_EQ(hero.gold, 1000);
    const int32_t rings = Stock(kItemRing);
    EXPECT_GE(rings, 1);
    EXPECT_LE(rings, 3);
    EXPECT_EQ(ShownTab(), 0) << "the first page in front";

    // The weapon of the arms place is reserved; every other item is replaced.
    Item* kept = arms->GetItem(0);
    ASSERT_NE(kept, nullptr);
    kept->reserved = 1;
    Rolls({90});  // the rings' chance fails: only weapons are topped up
    shop.Restock();
    EXPECT_EQ(Stock(kItemWeapon), 2) << "one kept, one new, one without room";
    EXPECT_EQ(hero.gold, 1000);
    EXPECT_EQ(Stock(kItemRing), 0);
    bool keptShows = false;
    for (GUIPlace* place : shop.places)
        for (GUIDynamic* cell : place->placedWidgets) keptShows |= cell->item == kept;
    EXPECT_TRUE(keptShows);
    EXPECT_TRUE(kept->reserved);

    // Without definitions everything goes, reserved or not.
    shop.stockList.reset();
    shop.Restock();
    EXPECT_EQ(Stock(0xFFFFFFFFu), 0);
}

// The demo shop the trader names, made by the window factory from its file name.
TEST_F(GuiShopTest, TheDemoShopLoadsThroughTheWindowFactory) {
    const std::filesystem::path file =
        std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "gui" / "shop.GUIShop";
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << file;
    data.Write("data\\gui\\demo_shop.GUIShop", text.str());
    std::unique_ptr<GUIWindow> made = CreateGuiWindow(WindowClassOfPath("data\\gui\\demo_shop.GUIShop").c_str());
    auto* demo = dynamic_cast<GUIShop*>(made.get());
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(demo->LoadFile("data\\gui\\demo_shop.GUIShop"));
    EXPECT_GE(demo->places.count, 2);
    ASSERT_NE(demo->stockList, nullptr);
    EXPECT_GE(demo->stockList->Count(), 2);
    for (const auto& definition : demo->stockList->definitions) EXPECT_NE(definition->itemType, 0u);
    ASSERT_NE(demo->VisiblePlace(), nullptr);
    EXPECT_EQ(demo->VisiblePlaceIndex(), 0);
    auto* pages = static_cast<GUITabControl*>(demo->FindWidget("tcPages", kGuiTabControlKind));
    ASSERT_NE(pages, nullptr);
    GUIShop::ShowPlace(demo->places[1]);
    EXPECT_EQ(pages->activeTab, 1) << "the second page has a tab of its own";

    // The trader's key makes his shop, owned by him, and a copy of the trader gets a copy of it.
    data.Write("data\\t.txt", "(guiShop data\\gui\\demo_shop.GUIShop)");
    Parcon parcon;
    ASSERT_TRUE(parcon.Load("data\\t.txt", true));
    ParconCursor key(parcon.root->items[1].AsList());
    Actor owner;
    EXPECT_TRUE(owner.ReadDefinition(key));
    ASSERT_NE(owner.shop, nullptr);
    EXPECT_EQ(owner.shop->actor, &owner);
    EXPECT_EQ(owner.shop->places.count, demo->places.count);
}

}  // namespace gui_shop_tests
}  // namespace
