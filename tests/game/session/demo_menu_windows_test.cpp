// The Options page as a player meets it, played by the mouse through the program's window procedure
// (demo_run.h), in one start of the demo: the anti-aliasing and shadow selectors open their choices
// and show the one clicked, the brightness bar follows a click along it into the live brightness, and
// the keys list's scroll bar moves the chosen row and its thumb with it. Then in play, at the
// smith's: a weapon bought and held over the equipment window goes into the other hand set after a
// click on its tab, and two goods bought line up along the backpack's top row.

#include "game/demo_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"
#include "gui/places/gui_place.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_label.h"
#include "screens/widgets/gui_button_drop_down.h"
#include "screens/widgets/gui_list_keys.h"
#include "screens/widgets/gui_scrollable.h"
#include "screens/widgets/gui_slide_bar.h"
#include "screens/widgets/gui_tab_control.h"
#include "support/temp_folder.h"

namespace {
namespace demo_menu_windows {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

class DemoMenuWindowsTest : public demo_run::DemoTest {
protected:
    DemoMenuWindowsTest() : DemoTest("veltor_demo_menu_windows") {}
};

// The caption a widget shows; empty for one that shows none.
std::string Caption(const GUIObject* widget) {
    const auto* label = dynamic_cast<const GUILabel*>(widget);
    return label ? label->text.ShownText() : std::string();
}

void ClickOn(DemoRun& run, const GUIObject& widget, int framesAfter = 5) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, 1, 1, framesAfter);
}

// The selector opened by a click and the row of that caption clicked: the caption it shows after.
std::string Choose(DemoRun& run, const char* selector, const std::string& choice) {
    auto* button = dynamic_cast<GUIButtonDropDown*>(DemoRun::VisibleWidget("menu", selector));
    if (!button || !button->list) {
        ADD_FAILURE() << "the Options page shows no selector " << selector;
        return {};
    }
    ClickOn(run, *button);
    EXPECT_EQ(button->list->state, GUIDropDownList::kOpen) << "a click did not open the " << selector << " choices";
    GUIObject* row = nullptr;
    for (const auto& item : button->list->items)
        if (item->widget && Caption(item->widget) == choice) row = item->widget;
    if (!row) {
        ADD_FAILURE() << "the " << selector << " choices hold no \"" << choice << "\"";
        return {};
    }
    // The first press chooses the row; a row already chosen takes it at once.
    for (int press = 0; press < 2 && button->list->state == GUIDropDownList::kOpen; ++press) ClickOn(run, *row);
    EXPECT_NE(button->list->state, GUIDropDownList::kOpen) << "the " << selector << " choices stay open";
    return button->text.ShownText();
}

TEST_F(DemoMenuWindowsTest, TheOptionsPageActsAndTheEquipmentWindowTakesWhatIsBought) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        run.Frames(3);

        // The anti-aliasing and shadow selectors: their captions follow the choice clicked.
        EXPECT_EQ(Caption(DemoRun::VisibleWidget("menu", "antialiasing")), "Off");
        EXPECT_EQ(Choose(run, "antialiasing", "On"), "On");
        EXPECT_EQ(Choose(run, "antialiasing", "Off"), "Off");
        EXPECT_EQ(Caption(DemoRun::VisibleWidget("menu", "shadows")), "On");
        EXPECT_EQ(Choose(run, "shadows", "Off"), "Off");

        // The brightness bar: a click near its right end brightens, near its left end darkens, and
        // the knob stands where the click was.
        auto* bright = dynamic_cast<GUISlideBar*>(DemoRun::VisibleWidget("menu", "bright"));
        ASSERT_NE(bright, nullptr) << "the Options page shows no brightness bar";
        const int y = (bright->top + bright->bottom) / 2;
        run.Click(bright->right - 3, y);
        EXPECT_GT(background.gamma.current[1], 0.4f) << "a click at the bar's right end did not brighten";
        ASSERT_NE(bright->indicator, nullptr);
        const float rightKnob = bright->indicator->screenX;
        run.Click(bright->left + 3, y);
        EXPECT_LT(background.gamma.current[1], -0.4f) << "a click at the bar's left end did not darken";
        EXPECT_LT(bright->indicator->screenX + 100.0f, rightKnob) << "the knob did not follow the click";

        // The keys list's scroll bar: each click on its down arrow moves the chosen row down one, the
        // thumb goes down with it, and the up arrow brings both back.
        ASSERT_TRUE(run.ClickWidget("menu", "tabKeys"));
        run.Frames(3);
        auto* keys = dynamic_cast<GUIListKeys*>(DemoRun::VisibleWidget("menu", "keys"));
        auto* bar = dynamic_cast<GUIScrollBar*>(DemoRun::VisibleWidget("menu", "keysBar"));
        ASSERT_TRUE(keys && bar) << "the Keys tab shows no keys list with its bar";
        ASSERT_TRUE(bar->buttonUp && bar->buttonDown && bar->indicator);
        EXPECT_EQ(bar->owner, keys) << "the bar does not scroll the keys list";
        ASSERT_GT(keys->Count(), 12) << "the keys list is too short to need its bar";
        const int32_t first = keys->selected;
        const int thumbTop = bar->indicator->top;
        for (int i = 0; i < 3; ++i) ClickOn(run, *bar->buttonDown, 3);
        EXPECT_EQ(keys->selected, first + 3) << "three clicks on the down arrow";
        EXPECT_GT(bar->indicator->top, thumbTop) << "the thumb did not go down";
        ClickOn(run, *bar->buttonUp, 3);
        EXPECT_EQ(keys->selected, first + 2) << "a click on the up arrow";
        // The thumb dragged to the bottom of the track reaches the list's last row.
        const GUIObject& thumb = *bar->indicator;
        run.MoveTo((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
        PlatformEvent down;
        down.type = PlatformEventType::MouseDown;
        down.x = (thumb.left + thumb.right) / 2;
        down.y = (thumb.top + thumb.bottom) / 2;
        down.value = 1;
        down.clicks = 1;
        run.Post(down);
        run.Frames(2);
        PlatformEvent move = down;
        move.type = PlatformEventType::MouseMove;
        move.y = bar->trackRect[3] + 40;
        move.buttons = 1;
        run.Post(move);
        run.Frames(3);
        PlatformEvent up = move;
        up.type = PlatformEventType::MouseUp;
        run.Post(up);
        run.Frames(3);
        EXPECT_EQ(keys->selected, keys->Count() - 1) << "the thumb dragged down did not reach the last row";
        EXPECT_GE(bar->indicator->bottom, bar->trackRect[3] - 1) << "the thumb is not at the track's bottom";

        // Back to the main menu, and a game begun with the quick hero choice.
        run.Strike("esc", 10);
        for (const char* key : {"h", "f1", "enter"}) run.Strike(key);
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        run.Frames(5);
        Actor* hero = Hero();
        hero->gold = 5000;  // the purse of a hero who has played a while
        // And his strength, dexterity and knowledge: the smith's stock is drawn for the level the
        // valley's foes give, whose requirements a new hero may not meet.
        for (int i = 0; i < 3; ++i) hero->baseAttributes[i] += 60;
        hero->RecomputeStats();

        // At the smith's: the trade.
        demo_run::OpenTheSmithsTopics(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
        ASSERT_TRUE(topics && topics->Count() > 1 && topics->items[1]->widget);
        ClickOn(run, *topics->items[1]->widget, 10);
        ASSERT_TRUE(Shown("shop") && Shown("inventory")) << "the trade topic opened no shop";
        auto* arms = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("shop", "pArms"));
        ASSERT_NE(arms, nullptr);
        ASSERT_GT(arms->placedWidgets.count, 0) << "the shop has no arms";
        // A weapon bought with a right click, picked up in the equipment window, is carried over to
        // the second hand set: its tab changes while the weapon is held, and the set's hand takes it.
        // The cheapest the hero is strong and skilled enough to wield (the stock is drawn at random).
        GUIDynamic* weapon = nullptr;
        for (GUIDynamic* cell : arms->placedWidgets)
            if (cell->item && cell->item->hand != 0 && hero->MeetsRequirements(cell->item) &&
                (!weapon || cell->item->Price() < weapon->item->Price()))
                weapon = cell;
        ASSERT_NE(weapon, nullptr) << "the shop has no weapon";
        Item* bought = weapon->item;
        run.Click((weapon->left + weapon->right) / 2, (weapon->top + weapon->bottom) / 2, 3, 1, 5);
        ASSERT_EQ(bought->owner, hero) << "a right click did not buy the " << bought->definitionName;
        GUIDynamic* cell = bought->guiObject;
        ASSERT_TRUE(cell && cell->ownerWindow == Shown("inventory")) << "the inventory does not show the bought weapon";
        ASSERT_EQ(hero->ActiveHandSet(), 0);
        ClickOn(run, *cell);
        ASSERT_EQ(guiManager.GetDraggedWidget(), cell) << "a click did not pick the weapon up";
        ASSERT_TRUE(run.ClickWidget("inventory", "set1"));
        EXPECT_EQ(hero->ActiveHandSet(), 1) << "the second set's tab did not change while the weapon was held";
        auto* secondHand = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("inventory", "pHandR_1"));
        ASSERT_NE(secondHand, nullptr) << "the second set's hand does not show";
        ClickOn(run, *secondHand);
        EXPECT_EQ(cell->place, secondHand) << "the second set's hand did not take the weapon";

        ASSERT_TRUE(run.ClickWidget("shop", "pageGoods"));
        auto* goods = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("shop", "pGoods"));
        ASSERT_NE(goods, nullptr);

        // The two cheapest goods, bought with right clicks, line up side by side along the top row
        // of the hero's backpack.
        std::vector<Item*> cheapest;
        for (GUIDynamic* piece : goods->placedWidgets)
            if (piece->item) cheapest.push_back(piece->item);
        ASSERT_GE(cheapest.size(), 2u) << "the shop has fewer than two goods";
        std::sort(cheapest.begin(), cheapest.end(), [](Item* a, Item* b) { return a->Price() < b->Price(); });
        cheapest.resize(2);
        for (Item* piece : cheapest) {
            const GUIObject& shown = *piece->guiObject;
            run.Click((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2, 3, 1, 5);
            ASSERT_EQ(piece->owner, hero) << "a right click did not buy the " << piece->definitionName;
        }
        auto* backpack = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("inventory", "pMain"));
        ASSERT_NE(backpack, nullptr);
        const GUIDynamic* firstBought = cheapest[0]->guiObject;
        const GUIDynamic* secondBought = cheapest[1]->guiObject;
        ASSERT_TRUE(firstBought && secondBought && firstBought->place == backpack && secondBought->place == backpack)
            << "the backpack does not show the bought goods";
        EXPECT_EQ(backpack->CellAt(0, backpack->rows - 1)->itemWidget, firstBought) << "the first is not at the top left";
        EXPECT_EQ(backpack->CellAt(1, backpack->rows - 1)->itemWidget, secondBought) << "the second is not beside the first";
        run.MoveTo(500, 40, 3);
        run.Strike("esc", 10);
        EXPECT_FALSE(Shown("shop") || Shown("inventory")) << "Esc did not end the trade";
    });
}

}  // namespace demo_menu_windows
}  // namespace
