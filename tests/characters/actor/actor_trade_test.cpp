// The hero's inventory window and a trader's shop against the GUI manager: trading shows both side
// by side (hiding the free-standing windows), closing the shop closes the inventory; the windows join
// the manager while their actor is in play and leave it again; death hides the inventory.

#include <gtest/gtest.h>

#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"

namespace {

class TradeTest : public testing::Test {
protected:
    void SetUp() override {
        hero.equipment = new HeroEquipment;
        hero.equipment->name = "inventory";
        hero.equipment->actor = &hero;
        trader.shop = new GUIShop;
        trader.shop->name = "shop";
        trader.shop->actor = &trader;
        hero.hitPoints = hero.maxHitPoints = 50.0f;
        notes.name = "notes";
        guiManager.AddWindow(&notes, false);
    }
    void TearDown() override {
        guiManager.RemoveWindow(&notes);
        hero.UnregisterGuiWindows();
        trader.UnregisterGuiWindows();
    }
    bool Listed(const char* name) { return guiManager.FindWindow(name, false) != nullptr; }

    Actor hero, trader;  // own their windows
    GUIWindow notes;     // free-standing: not docked at any edge
};

TEST_F(TradeTest, TradingShowsShopAndInventoryTogether) {
    guiManager.ShowWindow(&notes, true, 0, true);

    Actor plain;
    EXPECT_FALSE(hero.OpenTrade(&plain)) << "a partner without a shop";
    EXPECT_FALSE(plain.OpenTrade(&trader)) << "a customer without an inventory window";
    EXPECT_TRUE(notes.visible) << "a refused trade changes nothing";

    ASSERT_TRUE(hero.OpenTrade(&trader));
    EXPECT_FALSE(notes.visible);
    EXPECT_TRUE(trader.shop->visible);
    EXPECT_TRUE(hero.equipment->visible);
    EXPECT_EQ(trader.shop->customer, &hero);
    EXPECT_EQ(hero.equipment->tradeShop, trader.shop);

    // The shop going lets the customer go and takes the inventory with it.
    guiManager.ShowWindow(trader.shop, false, 0, true);
    EXPECT_EQ(trader.shop->customer, nullptr);
    EXPECT_FALSE(hero.equipment->visible);
    EXPECT_EQ(hero.equipment->tradeShop, nullptr);

    // A second trade finds the shop already listed and lists it once.
    ASSERT_TRUE(hero.OpenTrade(&trader));
    EXPECT_EQ(trader.shop->customer, &hero);
    guiManager.ShowWindow(hero.equipment, false, 0, true);
    guiManager.ShowWindow(trader.shop, false, 0, true);
}

TEST_F(TradeTest, WindowsJoinTheManagerWhileTheActorIsInPlay) {
    EXPECT_FALSE(Listed("inventory"));
    trader.RegisterGuiWindows();
    trader.RegisterGuiWindows();
    EXPECT_TRUE(Listed("shop"));
    hero.ReleaseAiControl();  // becoming the hero registers too
    EXPECT_TRUE(Listed("inventory"));

    hero.RestoreAiControl();
    EXPECT_FALSE(Listed("inventory"));
    EXPECT_EQ(hero.equipment->manager, nullptr) << "the actor still owns it";
    trader.UnregisterGuiWindows();
    trader.UnregisterGuiWindows();
    EXPECT_FALSE(Listed("shop"));

    // An actor deleted while its windows are listed leaves nothing behind in the manager.
    {
        Actor passing;
        passing.equipment = new HeroEquipment;
        passing.equipment->name = "passing";
        passing.RegisterGuiWindows();
        EXPECT_TRUE(Listed("passing"));
    }
    EXPECT_FALSE(Listed("passing"));

    // Clearing the GUI lets the actor's listed windows go without deleting them: the actor does.
    {
        Actor leaving;
        leaving.equipment = new HeroEquipment;
        leaving.equipment->name = "leaving";
        leaving.RegisterGuiWindows();
        guiManager.RemoveWindow(&notes);
        guiManager.Clear();
        EXPECT_FALSE(Listed("leaving"));
        EXPECT_EQ(leaving.equipment->manager, nullptr);
        guiManager.AddWindow(&notes, false);
    }
}

TEST_F(TradeTest, DeathHidesTheInventory) {
    hero.RegisterGuiWindows();
    ASSERT_TRUE(guiManager.ShowWindow(hero.equipment, true, 0, true));
    hero.Die();
    EXPECT_FALSE(hero.equipment->visible);
}

}  // namespace
