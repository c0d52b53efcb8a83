// The smith's shop as a player meets it, played by the mouse through the program's window procedure
// (demo_run.h), in one start of the demo: each of its three pages lays its stock out from its own
// corner (the weapons up a column from the bottom left, the goods along the top row from the right,
// the armour along the bottom row from the right), the pointer on a piece shows its tooltip with its
// price, and the Close button ends the trade; the trade opened again still names what is pointed at.

#include "game/demo_run.h"

#include <cstdlib>
#include <string>

#include "gui/manager/gui_manager.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/widgets/gui_list.h"
#include "support/temp_folder.h"

namespace {
namespace demo_shop {

using demo_run::DemoRun;
using demo_run::Hero;
using demo_run::RunApart;

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

class DemoShopTest : public demo_run::DemoTest {
protected:
    DemoShopTest() : DemoTest("veltor_demo_shop") {}
};

// The hint line's text, where the tooltips of items go.
std::string Hint() {
    auto* memo = dynamic_cast<GUIMemo*>(DemoRun::VisibleWidget("hint", "memo"));
    std::string text;
    if (memo)
        for (const auto& line : memo->lines) text += line.text + "\n";
    return text;
}

// The pointer rests on the piece: the tooltip shows its price.
void ExpectTooltip(DemoRun& run, const GUIDynamic& piece) {
    run.MoveTo((piece.left + piece.right) / 2, (piece.top + piece.bottom) / 2, 3);
    const std::string price = std::to_string(piece.item->Price());
    const std::string shown = Hint();
    const size_t caption = shown.find("Price:");
    EXPECT_TRUE(caption != std::string::npos && shown.find(price, caption) != std::string::npos)
        << "pointing at the " << piece.item->definitionName << " (price " << price << ") shows: \"" << Hint() << "\"";
}

// Where a page fills from: its corner, and whether a row is filled before the next.
struct Order {
    const char* tab;
    const char* place;
    bool fromRight;
    bool fromTop;
    bool rows;
};

// The page's tab clicked: its first piece is drawn in the stated corner of the stock, the second
// next to it along the row or the column the order fills first, and pointing at each shows its
// tooltip.
void ExpectPageFilledFrom(DemoRun& run, const Order& order) {
    SCOPED_TRACE(order.place);
    ASSERT_TRUE(run.ClickWidget("shop", order.tab)) << "the shop shows no tab " << order.tab;
    run.Frames(3);
    auto* place = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("shop", order.place));
    ASSERT_TRUE(place && place->visible) << "the tab did not show its page";
    ASSERT_GE(place->placedWidgets.count, 2) << "the page holds fewer than two pieces";
    const GUIDynamic& first = *place->placedWidgets[0];
    const GUIDynamic& second = *place->placedWidgets[1];
    ASSERT_TRUE(first.item && second.item);
    const float cellW = place->cellWidth, cellH = place->cellHeight;
    const auto near = [](int a, int b, float within) { return std::abs(a - b) < within; };

    EXPECT_TRUE(order.fromRight ? near(first.right, place->right, cellW) : near(first.left, place->left, cellW))
        << "the first piece stands at x " << first.left << ".." << first.right << " in the stock's " << place->left
        << ".." << place->right;
    EXPECT_TRUE(order.fromTop ? near(first.top, place->top, cellH) : near(first.bottom, place->bottom, cellH))
        << "the first piece stands at y " << first.top << ".." << first.bottom << " in the stock's " << place->top
        << ".." << place->bottom;
    if (order.rows) {
        // Along the same row, on the side away from the corner.
        EXPECT_TRUE(order.fromTop ? near(second.top, first.top, cellH / 2) : near(second.bottom, first.bottom, cellH / 2))
            << "the second piece is not in the first one's row";
        EXPECT_TRUE(order.fromRight ? second.right <= first.left + cellW / 2 : second.left >= first.right - cellW / 2)
            << "the second piece does not stand beside the first";
    } else if ((first.bottom - first.top) + (second.bottom - second.top) <= place->bottom - place->top) {
        // Up the same column, when the two fit in it.
        EXPECT_TRUE(near(second.left, first.left, cellW / 2)) << "the second piece is not in the first one's column";
        EXPECT_TRUE(order.fromTop ? second.top >= first.bottom - cellH / 2 : second.bottom <= first.top + cellH / 2)
            << "the second piece does not stand next to the first in its column";
    }
    ExpectTooltip(run, first);
    ExpectTooltip(run, second);
}

// The smith's topics, then his Trade: the shop opens beside the equipment window.
void OpenTheTrade(DemoRun& run) {
    demo_run::OpenTheSmithsTopics(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
    ASSERT_TRUE(topics && topics->Count() > 1 && topics->items[1]->widget);
    const GUIObject& trade = *topics->items[1]->widget;
    run.Click((trade.left + trade.right) / 2, (trade.top + trade.bottom) / 2, 1, 1, 10);
    ASSERT_TRUE(Shown("shop") && Shown("inventory")) << "the trade topic opened no shop";
}

TEST_F(DemoShopTest, EachPageFillsFromItsCornerAndCloseEndsTheTrade) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_NE(Hero(), nullptr);
        OpenTheTrade(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        for (const Order& order : {Order{"pageArms", "pArms", false, false, false},
                                   Order{"pageGoods", "pGoods", true, true, true},
                                   Order{"pageArmour", "pArmour", true, false, true}})
            ExpectPageFilledFrom(run, order);

        // Close, under the mode switches, ends the trade: both windows go, and no game menu comes.
        ASSERT_TRUE(run.ClickWidget("shop", "close")) << "the shop shows no Close button";
        run.Frames(5);
        EXPECT_FALSE(Shown("shop") || Shown("inventory")) << "Close did not end the trade";
        EXPECT_FALSE(guiManager.IsMenuModeOn()) << "Close opened the game menu";

        // Opened again, the shop still names the piece pointed at.
        OpenTheTrade(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* arms = dynamic_cast<GUIPlace*>(DemoRun::VisibleWidget("shop", "pArms"));
        ASSERT_TRUE(run.ClickWidget("shop", "pageArms"));
        run.Frames(3);
        ASSERT_TRUE(arms && arms->placedWidgets.count > 0);
        ExpectTooltip(run, *arms->placedWidgets[0]);
        ASSERT_TRUE(run.ClickWidget("shop", "close"));
        run.Frames(5);
        EXPECT_FALSE(Shown("shop") || Shown("inventory")) << "Close did not end the trade the second time";
    });
}

}  // namespace demo_shop
}  // namespace
