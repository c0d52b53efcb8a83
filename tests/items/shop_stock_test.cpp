// The demo trader's shop stocked from the repository's own item table: the goods are of the kinds its
// stock list names, made at the owner's level, each in a place that takes it; the trader stocks it
// anew at each entry of his location, and a loaded game keeps the stock it saved.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <algorithm>
#include <vector>

#include "foundation/formats/chunk_reader.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "characters/objects/dynamic_object.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "screens/item_window_fixture.h"
#include "support/chunk_tree.h"
#include "world/location/location.h"

namespace {
namespace shop_stock_tests {

const std::filesystem::path kRepositoryData =
    std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data";

// True when no place of the shop holds an item.
bool Empty(const GUIShop& shop) {
    for (const GUIPlace* place : shop.places)
        if (place->placedWidgets.count > 0) return false;
    return true;
}

class ShopStockTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        RegisterItemKinds();
        InitMathTables();
        gameSession.useDynTemplates = 0;
        // The demo's item definitions, item table and shop, as the game reads them.
        std::filesystem::copy(kRepositoryData / "items", data.dir / "data" / "items",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(data.dir / "data" / "gui");
        std::filesystem::copy(kRepositoryData / "gui" / "shop.GUIShop", data.dir / "data" / "gui" / "shop.GUIShop");
        std::filesystem::create_directories(data.dir / "data" / "config");
        std::filesystem::copy(kRepositoryData / "config" / "config.txt", data.dir / "data" / "config" / "config.txt");
        ASSERT_TRUE(config.Load("data\\config\\config.txt", true));
        for (int32_t i = 1; i < config.root->count; ++i) {
            ParconList* list = (*config.root)[i].AsList();
            if (!list || !list->Name() || std::strcmp(list->Name(), "items") != 0) continue;
            ParconCursor cursor(list);
            ItemGenerator::ReadConfig(cursor);
        }
        ASSERT_FALSE(ItemGenerator::Instance().baseRecords.empty()) << "the item table did not load";
        ASSERT_TRUE(shop.LoadFile("data\\gui\\shop.GUIShop"));
        shop.name = "shop";
        shop.actor = &trader;
        customer.equipment = new HeroEquipment;
        customer.equipment->name = "inventory";
        customer.equipment->actor = &customer;
    }
    void TearDown() override {
        customer.UnregisterGuiWindows();
        trader.UnregisterGuiWindows();
        shop.Clear();
        ItemGenerator::Clear();
        PrototypeCache::ClearAll();
        gameSession.useDynTemplates = 1;
        ItemWindowTest::TearDown();
    }

    std::vector<GUIDynamic*> Cells() const {
        std::vector<GUIDynamic*> cells;
        for (GUIPlace* place : shop.places)
            for (GUIDynamic* cell : place->placedWidgets) cells.push_back(cell);
        return cells;
    }

    Parcon config;
    Actor trader, customer;  // own their windows
    GUIShop& shop = *(trader.shop = new GUIShop);  // the trader's
};

TEST_F(ShopStockTest, TheDemoShopIsStockedWithTheListedKindsAtItsOwnersLevel) {
    CrtSeed(7);
    ASSERT_TRUE(Empty(shop));
    shop.Restock();
    ASSERT_FALSE(Empty(shop)) << "the restock made no goods";

    // The trader has no actor-type record: his goods are of the lowest level.
    EXPECT_EQ(RandomItemDefList::OwnerLevel(&trader), 1.0f);
    std::map<int32_t, int32_t> madeBy;  // generator group -> items
    for (GUIPlace* place : shop.places) {
        for (GUIDynamic* cell : place->placedWidgets) {
            Item* item = cell->item;
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(place->AcceptsItem(cell)) << item->definitionName << " lies in a place that refuses it";
            EXPECT_GT(item->Price(), 0) << item->definitionName;
            const int32_t group = item->generatorGroup;
            ASSERT_GE(group, 0);
            ASSERT_LT(group, shop.stockList->Count());
            const uint32_t wanted = shop.stockList->definitions[static_cast<size_t>(group)]->itemType;
            EXPECT_EQ(item->typeMask & wanted, wanted) << item->definitionName << " made by definition " << group;
            ++madeBy[group];
        }
    }
    // Weapons, armour, life and mana kits and magic items come every time in their numbers; rings four
    // times in five. Every kind the table names at his level has a definition file, so no draw is lost.
    // Weapons lie on the first page, armour on the third, the rest on the second.
    constexpr int32_t kRings = 2;
    int32_t armsPage = 0, goodsPage = 0, armourPage = 0;
    for (int32_t group = 0; group < shop.stockList->Count(); ++group) {
        const RandomItemDef& definition = *shop.stockList->definitions[static_cast<size_t>(group)];
        EXPECT_GE(madeBy[group], group == kRings ? 0 : definition.countLow) << "definition " << group << "'s draws were lost";
        EXPECT_LE(madeBy[group], definition.countHigh) << "definition " << group;
        ((definition.itemType & kItemWeapon) ? armsPage : (definition.itemType & kItemArmour) ? armourPage : goodsPage) +=
            madeBy[group];
    }
    EXPECT_GT(madeBy[1], 0) << "the shop stocks no armour";
    ASSERT_EQ(shop.places.count, 3);
    EXPECT_EQ(shop.places[0]->placedWidgets.count, armsPage) << "the weapons lie on the arms page";
    EXPECT_EQ(shop.places[1]->placedWidgets.count, goodsPage) << "the rings, kits and magic items lie on the goods page";
    EXPECT_EQ(shop.places[2]->placedWidgets.count, armourPage) << "the armour lies on the armour page";
}

// The trader stocks his shop when his location is entered and keeps it through trades: a shop bought
// out stays empty until the next entry.
TEST_F(ShopStockTest, TheTraderStocksHisShopOnArrivalOnly) {
    CrtSeed(7);
    trader.OnLocationEntered();
    const std::vector<GUIDynamic*> stocked = Cells();
    ASSERT_FALSE(stocked.empty());

    ASSERT_TRUE(customer.OpenTrade(&trader));
    EXPECT_EQ(Cells(), stocked) << "a stocked shop keeps its goods";
    guiManager.ShowWindow(&shop, false, 0, true);

    shop.ClearPlaces();
    ASSERT_TRUE(Empty(shop));
    ASSERT_TRUE(customer.OpenTrade(&trader));
    EXPECT_TRUE(Empty(shop)) << "a trade restocked the bought-out shop";
    guiManager.ShowWindow(&shop, false, 0, true);
    trader.OnLocationEntered();
    EXPECT_FALSE(Empty(shop)) << "the next entry left the shop empty";
}

// The definition names of a shop's goods, sorted.
std::vector<std::string> Stock(const GUIShop& shop) {
    std::vector<std::string> names;
    for (GUIPlace* place : shop.places)
        for (GUIDynamic* cell : place->placedWidgets)
            if (cell->item) names.push_back(cell->item->definitionName);
    std::sort(names.begin(), names.end());
    return names;
}

// The location's one actor, made again by a load.
Actor* OnlyActor(Location& location) {
    const std::vector<DynamicObject*>& objects = location.dynamicObjects->objects;
    return objects.size() == 1 ? AsActor(objects[0]) : nullptr;
}

TEST_F(ShopStockTest, EachEntryOfHisLocationRestocksTheShopAndALoadKeepsTheSavedStock) {
    RegisterCharacterKinds();
    data.Write("data\\actors\\dealer.actor", "(name dealer)\n(guiShop data\\gui\\shop.GUIShop)\n");
    CrtSeed(7);
    Location market;
    ScopedValue keepCurrent(gameSession.currentLocation);  // entering makes the market current
    ASSERT_TRUE(market.CreateTerrainGrid(2, 2, "levels\\market.trn"));
    ASSERT_NE(market.dynamicObjects->CreateAndAdd("data\\actors\\dealer.actor", true), nullptr);
    Actor* dealer = OnlyActor(market);
    ASSERT_TRUE(dealer && dealer->shop);
    ASSERT_TRUE(Empty(*dealer->shop));

    market.Enter();
    ASSERT_FALSE(Empty(*dealer->shop)) << "the first entry stocked nothing";
    // Goods of this visit carry a name, which new goods do not.
    for (GUIPlace* place : dealer->shop->places)
        for (GUIDynamic* cell : place->placedWidgets) cell->item->SetName("offered");
    market.Leave();
    market.Enter();
    ASSERT_FALSE(Empty(*dealer->shop)) << "the second entry left the shop empty";
    for (GUIPlace* place : dealer->shop->places)
        for (GUIDynamic* cell : place->placedWidgets)
            EXPECT_NE(cell->item->nameOverride, "offered") << "the second entry kept " << cell->item->definitionName;

    // Saved, then changed by another entry, then loaded: the load activates the location and the
    // shop holds what was saved.
    const std::vector<std::string> saved = Stock(*dealer->shop);
    TestChunkWriter writer;
    writer.BeginList("trn", 0);
    market.WriteSaveState(writer);
    writer.EndList(false);
    const ChunkTree tree = writer.Take();
    market.Leave();
    market.Enter();
    ASSERT_NE(Stock(*dealer->shop), saved) << "this seed's restock happens to draw the same goods";
    market.Leave();

    market.frameNumber = 0;  // as the session applies a loaded location's list
    ChunkReader reader(tree.get());
    market.ReadSaveState(reader);
    market.Activate();
    Actor* loaded = OnlyActor(market);
    ASSERT_TRUE(loaded && loaded->shop) << "the load did not make the dealer again";
    EXPECT_EQ(Stock(*loaded->shop), saved) << "the loaded shop is not as it was saved";
    market.Leave();
    loaded->UnregisterGuiWindows();
}

}  // namespace shop_stock_tests
}  // namespace
