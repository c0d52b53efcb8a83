// The demo equipment window (gui/inventory.gui) on headless GL: the hero's worn items show in their
// places, a potion among the carried items and the hero's gold under them. The frame is written as a
// TGA for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/tga_file_writer.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_label.h"
#include "gui/places/gui_place.h"
#include "gui_gl_fixture.h"
#include "sheet_item.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/item_types.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

class EquipmentWindowGl : public GuiGlTest {
protected:
    std::vector<const char*> DemoFiles() const override {
        return {"data/fonts/default.tga", "data/gui/demo/panel.tga", "data/gui/demo/items.tga",
                "data/gui/demo/equipment.tga"};
    }
    // The hero stands in a location, so that the cells show his items as usable, not tinted.
    void LoadMore() override {
        // Cut-scene bars an earlier test left up would hide every window without renderOnCutScene.
        guiManager.cutSceneBars = 0.0f;
        localStrings.Add("data\\local\\strings.txt");
        ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "equipment.trn"));
        location.hero = &hero;
        locationInUse.emplace(gameSession.currentLocation, &location);
    }
    // The window and the item cells went with the GUI; the hero deletes the items it owns.
    void ReleaseMore() override {
        locationInUse.reset();
        location.hero = nullptr;
        localStrings.Clear();
    }

    // A new item whose cell shows a part of a demo sheet, held in the given hand.
    static Item* Make(uint32_t typeMask, uint8_t hand, const char* sheet, int u0, int v0, int u1, int v1, int width,
                      int height) {
        Item* item = MakeSheetItem(typeMask, sheet, u0, v0, u1, v1, width, height);
        item->hand = hand;
        return item;
    }

    Location location;
    std::optional<ScopedValue<Location*>> locationInUse;
    Actor hero;
};

TEST_F(EquipmentWindowGl, TheDemoInventoryShowsTheEquippedItems) {
    auto* window = new HeroEquipment;
    ASSERT_TRUE(window->LoadFile("data\\gui\\inventory.gui"));
    guiManager.AddWindow(window, false);
    window->actor = &hero;
    ASSERT_TRUE(guiManager.ShowWindow(window, true, 0, true));
    const std::vector<uint32_t> empty = GuiFrame(nullptr);
    ASSERT_FALSE(empty.empty());
    hero.gold = 1234;

    struct Worn {
        const char* what;
        Item* item;
        GUIPlace* place;
    } worn[] = {
        {"sword", Make(kItemWeapon | kItemMelee, Actor::kCodeRight, "items", 0, 0, 64, 128, 50, 100),
         window->pHand[0][HeroEquipment::kRight]},
        {"shield", Make(kItemArmour | kItemShield, Actor::kCodeLeft, "equipment", 64, 64, 128, 128, 100, 100),
         window->pHand[0][HeroEquipment::kLeft]},
        {"helmet", Make(kItemArmour | kItemHelmet, 0, "equipment", 0, 0, 64, 64, 50, 50), window->pHead},
        {"armour", Make(kItemArmour | kItemBodyArmour, 0, "equipment", 0, 64, 64, 128, 100, 100), window->pTrunk},
        {"ring", Make(kItemRing, 0, "equipment", 64, 0, 128, 64, 50, 50), window->pRing[1]},
        {"potion", Make(0, 0, "items", 64, 0, 128, 64, 50, 50), window->pMain},
    };
    for (const Worn& w : worn) {
        ASSERT_NE(w.place, nullptr) << w.what;
        ASSERT_NE(w.item->guiObject, nullptr) << w.what;
        // A player's drop asks the place whether it takes the item's group: each goes where it is worn.
        EXPECT_TRUE(w.place->AcceptsItem(w.item->guiObject)) << w.what << " is refused by " << w.place->name;
        EXPECT_TRUE(w.place->PlaceItem(w.item->guiObject, nullptr, true)) << w.what;
    }
    EXPECT_FALSE(window->pHead->AcceptsItem(worn[0].item->guiObject)) << "the head takes a sword";
    EXPECT_FALSE(window->pHand[0][HeroEquipment::kRight]->AcceptsItem(worn[2].item->guiObject)) << "a hand takes a helmet";
    EXPECT_EQ(hero.handSets[0][1], worn[0].item);
    EXPECT_EQ(hero.handSets[0][0], worn[1].item);
    EXPECT_EQ(hero.headItem, worn[2].item);
    EXPECT_EQ(hero.trunkItem, worn[3].item);
    EXPECT_EQ(hero.rings[1], worn[4].item);
    EXPECT_TRUE(hero.carriedItems.Contains(worn[5].item));

    const std::vector<uint32_t> dressed = GuiFrame("equipment_window_gl.tga");
    ASSERT_FALSE(dressed.empty());
    for (const Worn& w : worn) {
        const GUIObject* cell = w.item->guiObject;
        const int area = (cell->right - cell->left + 1) * (cell->bottom - cell->top + 1);
        EXPECT_GT(ChangedPixels(empty, dressed, cell), area / 5) << w.what << " shows in its place";
    }
    EXPECT_EQ(window->lGold->text.ShownText(), "1234");
    EXPECT_GT(ChangedPixels(empty, dressed, window->lGold), 30) << "the gold shows";
}

}  // namespace
