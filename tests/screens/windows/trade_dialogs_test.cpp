// The repair, reserve and buy dialogs: the lines they build, where they open, and what their
// buttons do to the hero's gold and the item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/item_window_fixture.h"
#include "screens/windows/trade_dialogs.h"

namespace {

// These tests open real dialogs for the fixture's items, read back the lines they built and click
// their buttons. Open clones the window template into a new dialog, Run gives it the cursor
// position, the item and the hero, and ShowWindow displays it. A button passes its click to an
// action, which changes gold, reservation, durability or the dragged widget and then closes the
// dialog. An action that refuses leaves everything as it was, the dialog included.
class TradeDialogTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        // Each key is its own text, so the expected captions are the keys, and the widths can be
        // worked out from their lengths.
        for (const char* key : {"keyCaption.cancel", "keyCaption.buy", "keyCaption.reserve", "keyCaption.unreserve",
                                "itemRepair.do", "itemRepair.value", "itemProp.buyValue", "itemProp.reserveValue",
                                "itemProp.reserved"})
            localStrings.Set(key, key);
        localStrings.Set("itemProp.durablity", "durability %d of %d");
        localStrings.Set("itemRepair.valueTo", "repair to %d");
    }

    // A dialog copied from the template, as the equipment and shop windows open it.
    template <class Dialog>
    Dialog& Open(Item& item, float mouseX = 400, float mouseY = 300) {
        auto* dialog = new Dialog;
        // The clone is made into the object passed in, so the same pointer must come back.
        EXPECT_EQ(guiManager.CloneWindow("sizeable", nullptr, dialog), dialog);
        dialog->Run(mouseX, mouseY, &item, &hero);
        guiManager.ShowWindow(dialog, true, 1, true);
        return *dialog;
    }

    struct Shown {
        std::string text;
        uint32_t colour;
        bool button;
    };
    static std::vector<Shown> Lines(const ItemTradeDialog& dialog) {
        std::vector<Shown> shown;
        for (const TradeLine* line : dialog.lines) {
            // The static cast relies on each line's widget being a label or derived from one;
            // TradeButton is told apart by the dynamic cast below.
            const auto* label = static_cast<const GUILabel*>(line->widget);
            shown.push_back({label->text.ShownText(), label->text.fontColour,
                             dynamic_cast<const TradeButton*>(line->widget) != nullptr});
        }
        return shown;
    }
    // The button line of the caption; null when the caption is no button.
    static TradeButton* Button(const ItemTradeDialog& dialog, const std::string& caption) {
        for (const TradeLine* line : dialog.lines) {
            // A disabled caption is a plain label, so the cast gives null and the line is passed
            // over even when its text matches.
            auto* button = dynamic_cast<TradeButton*>(line->widget);
            if (button && button->text.ShownText() == caption) return button;
        }
        return nullptr;
    }
};

TEST_F(TradeDialogTest, ReserveBuildsItsLinesAndTheCancelButton) {
    PlacedItem& item = AddItem("sword");
    ItemReserveDialog& dialog = Open<ItemReserveDialog>(item);
    const std::vector<Shown> lines = Lines(dialog);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "sword");
    EXPECT_EQ(lines[1].text, "itemProp.reserveValue");
    EXPECT_EQ(lines[2].text, "0");
    // A price of 0 counts as payable here, whereas the repair dialog shows 0 as one that cannot be
    // paid.
    EXPECT_EQ(lines[2].colour, ItemTradeDialog::kPayable);
    EXPECT_TRUE(lines[3].button);
    EXPECT_EQ(lines[3].text, "keyCaption.reserve");
    EXPECT_TRUE(lines[4].button);
    EXPECT_EQ(lines[4].text, "keyCaption.cancel");
    TradeButton* cancel = Button(dialog, "keyCaption.cancel");
    EXPECT_EQ(cancel->modalKind, GUIButton::kModalCancel);
    EXPECT_EQ(dialog.destroyFlags, 1);
    EXPECT_EQ(dialog.closeOnClick, 12);
    EXPECT_TRUE(dialog.kindBits & kItemReserveDialogKind);
    EXPECT_TRUE(dialog.kindBits & kGuiSizeableKind);

    cancel->OnClick();
    // The dialog is still read after it closes, so closing must hide it and not destroy it on the
    // spot.
    EXPECT_FALSE(dialog.visible);
    EXPECT_EQ(item.reserved, 0);
    EXPECT_EQ(hero.gold, 1000);
}

TEST_F(TradeDialogTest, DialogSizeFollowsItsLinesAndLinesStackFromTheTop) {
    PlacedItem& item = AddItem("sword");
    ItemBuyDialog& dialog = Open<ItemBuyDialog>(item);
    // The widest line, "keyCaption.cancel" at size 0.55 (17 glyphs), and 20-unit margins.
    EXPECT_FLOAT_EQ(dialog.scaledWidth, 17 * kGlyphWidth * 0.55f + 40);
    // One factor per line, from the item's name at 0.7 to the two buttons at 0.55, gives 2.92 font
    // heights in all.
    const float heights = kFontHeight * (0.7f + 0.5f + 0.62f + 0.55f + 0.55f);
    // The gaps between the five lines are 10, 0, 10 and 2, and the two margins of 20 add 40, so 62
    // units come on top of the text.
    EXPECT_FLOAT_EQ(dialog.scaledHeight, heights + 10 + 0 + 10 + 2 + 40);
    // The first line's bottom edge lies one line height under the top margin.
    const float top = 600 - (dialog.scaledY + dialog.scaledHeight);
    // The dialog's scaledY counts up from the bottom of the 600-unit screen while a widget's
    // screenY counts down from the top, which is why top is worked out by subtraction.
    EXPECT_FLOAT_EQ(dialog.lines[0]->widget->screenY, top + 20 + kFontHeight * 0.7f);
    EXPECT_FLOAT_EQ(dialog.lines[1]->widget->screenY, top + 20 + kFontHeight * 0.7f + 10 + kFontHeight * 0.5f);
}

TEST_F(TradeDialogTest, OpensBelowTheCursorAndStaysOnTheScreen) {
    PlacedItem& item = AddItem("sword");
    const struct {
        const char* name;
        float mouseX, mouseY;
        const char* left;    // "centre", "10", "right"
        const char* bottom;  // "below", "top"
    } cases[] = {
        {"in the middle", 400, 300, "centre", "below"},
        {"near the bottom the dialog goes partly off the screen", 400, 20, "centre", "below"},
        {"near the top it is pulled down 10 units under the top", 400, 595, "centre", "top"},
        {"near the left edge it keeps 10 units from it", 5, 300, "10", "below"},
        {"near the right edge it keeps 10 units from it", 798, 300, "right", "below"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemBuyDialog& dialog = Open<ItemBuyDialog>(item, c.mouseX, c.mouseY);
        const float w = dialog.scaledWidth, h = dialog.scaledHeight;
        const std::string left = c.left, bottom = c.bottom;
        // At 400 the dialog is centred on the cursor. At 5 centring would give a negative left
        // edge, so it becomes 10; at 798 the right edge would pass 800, so the left edge becomes
        // 800 - w - 10.
        EXPECT_FLOAT_EQ(dialog.scaledX, left == "centre" ? c.mouseX - w / 2 : left == "10" ? 10 : 800 - w - 10);
        // The bottom edge lies 40 units under the cursor: 300 gives 260, and 20 gives -20, which
        // is left as it is. At 595 the bottom would be 555 and the top would pass 600, so the
        // dialog is lowered.
        EXPECT_FLOAT_EQ(dialog.scaledY, bottom == "below" ? c.mouseY - 40 : 600 - h - 10);
        guiManager.ShowWindow(&dialog, false, 0, true);
    }
}

TEST_F(TradeDialogTest, ActionsChangeGoldAndItemThenCloseTheDialog) {
    const struct {
        const char* name;
        int32_t gold;
        uint8_t reserved;
        int dialog;  // 0 reserve, 1 buy
        const char* caption;
        int32_t goldAfter;
        uint8_t reservedAfter;
        bool carried;
    } cases[] = {
        {"reserving marks the item", 50, 0, 0, "keyCaption.reserve", 50, 1, false},
        {"cancelling a reservation refunds nothing", 50, 1, 0, "keyCaption.unreserve", 50, 0, false},
        {"buying clears the reservation and puts the item on the cursor", 50, 1, 1, "keyCaption.buy", 50, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedItem& item = AddItem("sword");
        // The reservation is set before the dialog opens because it decides whether the button
        // reads reserve or unreserve.
        item.reserved = c.reserved;
        hero.gold = c.gold;
        ItemTradeDialog* dialog = nullptr;
        if (c.dialog == 0) dialog = &Open<ItemReserveDialog>(item);
        else dialog = &Open<ItemBuyDialog>(item);
        TradeButton* button = Button(*dialog, c.caption);
        ASSERT_NE(button, nullptr);
        button->OnClick();
        EXPECT_EQ(hero.gold, c.goldAfter);
        EXPECT_EQ(item.reserved, c.reservedAfter);
        // Comparing against the flag checks both ways: a bought item is on the cursor, and a
        // reserved or released one is not.
        EXPECT_EQ(guiManager.GetDraggedWidget() == item.guiObject, c.carried);
        EXPECT_FALSE(dialog->visible);
        // A bought item left on the cursor would block the actions of the cases and tests that
        // follow.
        guiManager.dragWindow.RemoveWidget(item.guiObject);
    }
}

TEST_F(TradeDialogTest, NoActionWhileTheCursorCarriesAnItem) {
    PlacedItem& carried = AddItem("axe");
    PlacedItem& item = AddItem("sword");
    ItemReserveDialog& dialog = Open<ItemReserveDialog>(item);
    // The qualified name calls the GUIWindow version directly and skips any override in the bag's
    // own class.
    bag->GUIWindow::PickUp(carried.guiObject, false);
    ASSERT_EQ(guiManager.GetDraggedWidget(), carried.guiObject);
    // The action is run without its button, so the refusal has to come from the action itself.
    Button(dialog, "keyCaption.reserve")->action->Run();
    EXPECT_EQ(item.reserved, 0);
    EXPECT_TRUE(dialog.visible);
    guiManager.dragWindow.RemoveWidget(carried.guiObject);
}

TEST_F(TradeDialogTest, AnItemGoneWhileItsDialogShowsIsNeitherReservedNorBought) {
    for (const bool buy : {false, true}) {
        SCOPED_TRACE(buy ? "buy" : "reserve");
        PlacedItem& item = AddItem("sword");
        // The two dialogs are different types, so one branch is cast to the common base to give
        // the conditional a single type.
        ItemTradeDialog& dialog =
            buy ? static_cast<ItemTradeDialog&>(Open<ItemBuyDialog>(item)) : Open<ItemReserveDialog>(item);
        TradeButton* button = Button(dialog, buy ? "keyCaption.buy" : "keyCaption.reserve");
        ASSERT_NE(button, nullptr);
        // This destroys the item added last, so the item reference dangles from here on and is not
        // read again; the button belongs to the dialog and stays usable.
        items.pop_back();  // the item and its cell go (its shop was freed)
        button->OnClick();
        EXPECT_EQ(hero.gold, 1000);
        EXPECT_EQ(guiManager.GetDraggedWidget(), nullptr);
        EXPECT_TRUE(dialog.visible);
        // The refused action left the dialog open, so it is hidden by hand before the next round.
        guiManager.ShowWindow(&dialog, false, 0, true);
    }
}

TEST_F(TradeDialogTest, RepairActionPaysAndRestoresDurability) {
    // Round trip: the action takes the price from the gold (never below 0) and raises the current
    // durability (never above the maximum).
    const struct {
        // In the third row 10 - 12 would be -2 and the gold stops at 0; in the fourth the new
        // durability of 12 stops at the maximum of 10.
        int32_t gold, price;
        int32_t newDurability;
        float current, maximum;
        int32_t goldAfter;
        float currentAfter;
    } cases[] = {
        {100, 30, 10, 4, 10, 70, 10},  // full repair
        {100, 100, 10, 4, 10, 0, 10},  // all the money for a full repair
        {10, 12, 5, 4, 10, 0, 5},      // one point, the money floored at 0
        {100, 5, 12, 4, 10, 95, 10},   // never above the maximum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gold << " gold, price " << c.price);
        PlacedItem& item = AddItem("sword");
        item.durability = {c.current, c.maximum};
        hero.gold = c.gold;
        ItemRepairDialog& dialog = Open<ItemRepairDialog>(item);
        // The button and its action are made by hand, so price and durability are the table's
        // values and not ones the dialog worked out.
        auto* button = static_cast<TradeButton*>(dialog.AddLine(true, "repair", 0, 0, 0));
        auto action = std::make_unique<RepairAction>();
        action->item = &item;
        action->hero = &hero;
        action->newDurability = c.newDurability;
        action->price = c.price;
        // The move hands the action to the button, so its fields must be filled in before this
        // line.
        button->SetAction(std::move(action));
        button->OnClick();
        EXPECT_EQ(hero.gold, c.goldAfter);
        EXPECT_FLOAT_EQ(item.durability.low, c.currentAfter);
        EXPECT_FALSE(dialog.visible);
    }
}

TEST_F(TradeDialogTest, RepairDialogShowsDurabilityAndRefusesAFreeRepair) {
    PlacedItem& item = AddItem("sword");
    // The current value lies above the maximum, yet the line must read 10 of 10 and leave nothing
    // to repair.
    item.durability = {10.4f, 10.0f};
    ItemRepairDialog& dialog = Open<ItemRepairDialog>(item);
    const std::vector<Shown> lines = Lines(dialog);
    // Stopping here on a short list keeps the indexing up to lines[4] within the vector.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1].text, "durability 10 of 10");
    EXPECT_EQ(lines[1].colour, ItemTradeDialog::kDurabilityColour);
    // A price of 0 is never a repair to pay for: red, and the caption is no button.
    EXPECT_EQ(lines[3].text, "0");
    EXPECT_EQ(lines[3].colour, ItemTradeDialog::kCannotPay);
    EXPECT_EQ(lines[4].text, "itemRepair.do");
    EXPECT_EQ(lines[4].colour, ItemTradeDialog::kDisabled);
    EXPECT_EQ(Button(dialog, "itemRepair.do"), nullptr);
}

TEST_F(TradeDialogTest, AnItemThatDoesNotWearShowsAsWholeAndFree) {
    PlacedItem& item = AddItem("ring");
    item.durability = {0, 0};
    ItemRepairDialog& dialog = Open<ItemRepairDialog>(item);
    const std::vector<Shown> lines = Lines(dialog);
    // With a maximum of 0 the lines keep their places: the price caption at 2, the price at 3.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2].text, "itemRepair.value");
    EXPECT_EQ(lines[3].text, "0");
    EXPECT_EQ(lines[3].colour, ItemTradeDialog::kCannotPay);
    EXPECT_EQ(Button(dialog, "itemRepair.do"), nullptr);
}

TEST_F(TradeDialogTest, LocalisedFormatsThatDoNotFitTheNumbersShowLiterally) {
    // Given to printf with two integers, %s would read a number as a pointer and %n would write
    // through one, so such a text must be shown as it stands. It is set before Open because the
    // lines are built there.
    localStrings.Set("itemProp.durablity", "%s of %n");
    PlacedItem& item = AddItem("sword");
    item.durability = {3, 10};
    ItemRepairDialog& dialog = Open<ItemRepairDialog>(item);
    EXPECT_EQ(Lines(dialog)[1].text, "%s of %n");
}

}  // namespace
