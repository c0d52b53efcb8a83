// The demo trader's shop (gui/shop.GUIShop) beside the hero's equipment window (gui/inventory.gui) on
// headless GL: the weapons show on the shop's first page, the goods and the armour replace them when
// their tabs come to the front, and the hero's carried item shows in his window. The frame is written as a TGA for a
// person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/tga_file_writer.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window_factory.h"
#include "gui_gl_fixture.h"
#include "sheet_item.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/item_types.h"
#include "screens/widgets/gui_dynamic.h"

namespace {
namespace shop_window_gl {

class ShopWindowGl : public GuiGlTest {
protected:
    std::vector<const char*> DemoFiles() const override {
        return {"data/fonts/default.tga", "data/gui/demo/panel.tga", "data/gui/demo/items.tga",
                "data/gui/demo/equipment.tga"};
    }
    void LoadMore() override {
        RegisterItemKinds();
        localStrings.Add("data\\local\\strings.txt");
    }
    void ReleaseMore() override { localStrings.Clear(); }

    // A new item whose cell shows a part of a demo sheet, at the given price.
    static Item* Make(uint32_t typeMask, int32_t basePrice, const char* sheet, int u0, int v0, int u1, int v1,
                      int width, int height) {
        Item* item = MakeSheetItem(typeMask, sheet, u0, v0, u1, v1, width, height);
        item->basePrice = basePrice;
        return item;
    }

    Actor trader;
    Actor hero;
};

TEST_F(ShopWindowGl, TheTradersShopShowsBesideTheInventory) {
    std::unique_ptr<GUIWindow> made = CreateGuiWindow(WindowClassOfPath("data\\gui\\shop.GUIShop").c_str());
    auto* shop = dynamic_cast<GUIShop*>(made.get());
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->LoadFile("data\\gui\\shop.GUIShop"));
    made.release();  // the manager's windows go with the GUI
    shop->destroyFlags = 0;  // kept in the manager while hidden, so the clear deletes it
    shop->actor = &trader;
    auto* equipment = new HeroEquipment;
    ASSERT_TRUE(equipment->LoadFile("data\\gui\\inventory.gui"));
    equipment->actor = &hero;
    hero.equipment = equipment;
    guiManager.AddWindow(shop, false);
    guiManager.AddWindow(equipment, false);
    ASSERT_TRUE(guiManager.ShowWindow(shop, true, 0, true));
    ASSERT_TRUE(guiManager.ShowWindow(equipment, true, 0, true));
    shop->customer = &hero;
    equipment->tradeShop = shop;
    hero.gold = 750;
    const std::vector<uint32_t> empty = GuiFrame(nullptr);
    ASSERT_FALSE(empty.empty());

    ASSERT_GE(shop->places.count, 3);
    GUIPlace* arms = shop->places[0];
    GUIPlace* goods = shop->places[1];
    GUIPlace* armour = shop->places[2];
    Item* sword = Make(kItemWeapon | kItemMelee, 120, "items", 0, 0, 64, 128, 50, 100);
    Item* shield = Make(kItemArmour | kItemShield, 90, "equipment", 64, 64, 128, 128, 100, 100);
    Item* ring = Make(kItemRing, 200, "equipment", 64, 0, 128, 64, 50, 50);
    Item* potion = Make(kItemMedKit, 25, "items", 64, 0, 128, 64, 50, 50);
    ASSERT_EQ(shop->FindPlaceFor(sword->guiObject), arms);
    ASSERT_EQ(shop->FindPlaceFor(shield->guiObject), armour);
    ASSERT_TRUE(arms->PlaceItem(sword->guiObject, nullptr, true));
    ASSERT_TRUE(armour->PlaceItem(shield->guiObject, nullptr, true));
    ASSERT_EQ(shop->FindPlaceFor(ring->guiObject), goods) << "the goods' tab comes to the front";
    ASSERT_TRUE(goods->PlaceItem(ring->guiObject, nullptr, true));
    ASSERT_TRUE(equipment->pMain->PlaceItem(potion->guiObject, nullptr, true));
    GUIShop::ShowPlace(arms);

    const std::vector<uint32_t> stocked = GuiFrame("shop_window_gl.tga");
    ASSERT_FALSE(stocked.empty());
    for (const Item* item : {sword, potion}) {
        const GUIObject* cell = item->guiObject;
        EXPECT_GT(ChangedPixels(empty, stocked, cell), WidgetArea(cell) / 5) << "an item of type " << std::hex << item->typeMask;
    }

    EXPECT_LE(ChangedPixels(empty, stocked, shield->guiObject), WidgetArea(shield->guiObject) / 20)
        << "the armour shows behind the arms page";
    GUIShop::ShowPlace(armour);
    const std::vector<uint32_t> armourPage = GuiFrame(nullptr);
    EXPECT_GT(ChangedPixels(empty, armourPage, shield->guiObject), WidgetArea(shield->guiObject) / 5) << "the shield shows on its page";

    // The pages share one spot: with the goods in front the ring shows and the shield is gone.
    GUIShop::ShowPlace(goods);
    const std::vector<uint32_t> goodsPage = GuiFrame(nullptr);
    EXPECT_GT(ChangedPixels(stocked, goodsPage, ring->guiObject), WidgetArea(ring->guiObject) / 5) << "the ring shows on its page";
    EXPECT_LE(ChangedPixels(empty, goodsPage, shield->guiObject), WidgetArea(shield->guiObject) / 20) << "the armour page is behind";
    hero.equipment = nullptr;
}

}  // namespace shop_window_gl
}  // namespace
