/*
 * Builds and runs the small dialogs for repairing, reserving and buying an item. A dialog's Run
 * calls BeginContent, adds its lines and ends with FinishContent, which appends the cancel button,
 * measures the lines and places the window near the mouse; the order matters, because lines take
 * their font size from BeginContent and the size is measured from the finished lines. A
 * TradeButton owns its TradeAction, and the action finds its way back to the window through the
 * button. Clicking runs the action, which checks that it can act, changes the item and the hero's
 * gold, and hides the window.
 */
#include "screens/windows/trade_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "foundation/text/checked_format.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "screens/repair_cost.h"
#include "screens/widgets/gui_dynamic.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the repair, reserve and buy dialogs.
constexpr auto kTradeDialogKeys = MakeKeyTable("GUI trade dialog", "gui/*",
    "itemSpace",
    "stMarginSize");
const KeyTableRegistration kTradeDialogKeysRegistered(kTradeDialogKeys);

}  // namespace

namespace {

// Localised texts shown as formats are cut to this many bytes.
constexpr size_t kMaxTradeText = 255;

const char* TradeText(const char* key) { return localStrings.Get(key, false); }

float TradeLineHeight(const GUIObject* widget) {
    // The cast relies on AddLine, which makes either a GUILabel or a TradeButton and uses both as
    // labels. Without a font the line has no height.
    return guiFont ? guiFont->GetHeight() * static_cast<const GUILabel*>(widget)->text.size : 0.0f;
}

float TradeLineWidth(const GUIObject* widget) {
    const GUIText& text = static_cast<const GUILabel*>(widget)->text;
    if (!guiFont || !text.HasText()) return 0;
    // The text goes in as an argument of "%s", so a percent sign in an item's name is not read as
    // a format.
    return guiFont->GetTextWidth(text.spacing, "%s", text.text->c_str()) * text.size;
}

}  // namespace

// --- Actions ---

GUIWindow* TradeAction::Window() const { return owner ? owner->ownerWindow : nullptr; }

void TradeAction::HideWindow() const {
    GUIWindow* window = Window();
    // An action without an owner, or a window without a manager, simply leaves the window as it
    // is.
    if (window && window->manager) window->manager->ShowWindow(window, false, 0, true);
}

bool TradeAction::CanAct(const Item* item, const Actor* hero) {
    // Refused while something is being dragged, which also keeps BuyAction from picking up a
    // second item on the cursor.
    return item && hero && item->guiObject && !guiManager.GetDraggedWidget();
}

void RepairAction::Run() {
    Item* repaired = item;
    Actor* payer = hero;
    if (!CanAct(repaired, payer)) return;
    // The price was fixed when the dialog was built and the gold may have changed since, so the
    // result is held at 0 or above.
    payer->gold = std::max(0, payer->gold - price);
    // newDurability is a rounded number and could exceed the real maximum: with a maximum of 49.6
    // it is 50, and the smaller value 49.6 is stored.
    repaired->durability.low = std::min(static_cast<float>(newDurability), repaired->durability.high);
    HideWindow();
}

void ReserveAction::Run() {
    Item* reserved = item;
    Actor* payer = hero;
    if (!CanAct(reserved, payer)) return;
    if (mode == kReserve) {
        reserved->reserved = 1;
        payer->gold = std::max(0, payer->gold - price);
    } else if (mode == kCancel) {
        // Cancelling frees the item and leaves the gold untouched.
        reserved->reserved = 0;
    } else {
        // A mode that is neither of the two changes nothing and keeps the dialog open.
        return;
    }
    HideWindow();
}

void BuyAction::Run() {
    Item* bought = item;
    Actor* payer = hero;
    if (!CanAct(bought, payer)) return;
    // The player carries the bought item away on the cursor.
    if (GUIWindow* window = Window()) window->GUIWindow::PickUp(bought->guiObject, false);
    // The price is asked of the item at this moment, not taken from the dialog. With 100 gold and
    // a price of 130 the difference is -30, and the gold becomes 0.
    const int32_t left = payer->gold - bought->Price();
    payer->gold = left < 0 ? 0 : left;
    bought->reserved = 0;
    HideWindow();
}

// --- Button ---

void TradeButton::OnChangeOver() { GUIButton::OnDown(); }

void TradeButton::OnClick() {
    GUIButton::OnClick();
    if (action) action->Run();
}

void TradeButton::SetAction(std::unique_ptr<TradeAction> newAction) {
    action = std::move(newAction);
    // The owner is the action's only way to its window; without it HideWindow would do nothing.
    if (action) action->owner = this;
}

// --- Dialog base ---

ItemTradeDialog::~ItemTradeDialog() { ItemTradeDialog::Clear(); }

void ItemTradeDialog::Clear() {
    GUISizeable::Clear();
    // These are the records AddLine allocated for spacing; the widgets themselves were handed to
    // the window by AddWidget.
    for (TradeLine* line : lines) delete line;
    lines.Clear();
}

bool ItemTradeDialog::LoadKeyword(ParconCursor& c) {
    // True tells the caller that the keyword was taken here; other keywords go on to the base
    // class.
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kTradeDialogKeys("itemSpace")) == 0) {
        itemSpace = c.NextFloat(true, 0);
        return true;
    }
    if (std::strcmp(key, kTradeDialogKeys("stMarginSize")) == 0) {
        stMarginSize = c.NextFloat(true, 0);
        return true;
    }
    return GUISizeable::LoadKeyword(c);
}

std::unique_ptr<GUIWindow> ItemTradeDialog::Clone() const {
    auto copy = std::make_unique<ItemTradeDialog>();
    copy->CopyFrom(*this);
    return copy;
}

void ItemTradeDialog::CopyFrom(const GUIWindow& source) {
    if (&source == this) return;
    GUISizeable::CopyFrom(source);
}

GUIObject* ItemTradeDialog::AddLine(bool isButton, const char* text, uint32_t colour, float size, float space) {
    GUIObject* widget = isButton ? static_cast<GUIObject*>(new TradeButton) : new GUILabel;
    AddWidget(widget);
    auto* label = static_cast<GUILabel*>(widget);
    label->SetText(text);
    GUIText& element = label->text;
    // A colour or size of 0 means the dialog's own default, so callers pass 0 for plain text.
    element.fontColour = colour != 0 ? colour : fontColor;
    element.size = size != 0 ? size : fontSize;
    element.spacing = fontOffset;
    element.align = GUIText::kAlignCentre;
    lines.Append(new TradeLine{widget, space});
    return widget;
}

float ItemTradeDialog::ContentWidth() const {
    float widest = 0;
    for (const TradeLine* line : lines) widest = std::max(widest, TradeLineWidth(line->widget));
    // Text widths are already in pixels, so only the margins are scaled. A widest line of 200 with
    // margin 20 and scale 1 gives 240; the window never gets narrower than two frame widths.
    return std::max(widest + 2 * stMarginSize * scaleX, 2 * frameSize * scaleX);
}

float ItemTradeDialog::ContentHeight() const {
    float total = 0;
    for (int32_t i = 0; i < lines.count; ++i) {
        total += TradeLineHeight(lines[i]->widget);
        // Gaps count between lines, not after the last. Three lines of height 20 with spaces 7, 6
        // and 0, itemSpace 0, margin 20 and scale 1 give 60 + 13 + 40 = 113.
        if (i + 1 < lines.count) total += (lines[i]->space + itemSpace) * scaleY;
    }
    return std::max(total + 2 * stMarginSize * scaleY, 2 * frameSize * scaleY);
}

void ItemTradeDialog::SetScreenRect(float left, float bottom, float w, float h) {
    // The base call comes first, because the placing below reads the window's scaled rectangle.
    GUISizeable::SetScreenRect(left, bottom, w, h);
    int32_t screenW = 0, screenH = 0;
    CurrentScreenSize(&screenW, &screenH);
    // Widgets are placed by their bottom edge in pixels counted down from the top of the screen.
    const float lineLeft = scaledX + stMarginSize * scaleX;
    // The window's bottom is counted up from the screen's bottom, so its top edge is converted
    // first. With screen height 600, bottom 300, height 200 and margin 20 this starts at 120, and
    // a first line of height 20 gets its bottom edge at 140.
    float running = static_cast<float>(screenH) - (scaledY + scaledHeight) + stMarginSize * scaleY;
    for (TradeLine* line : lines) {
        GUIObject* widget = line->widget;
        const float lineHeight = TradeLineHeight(widget);
        running += lineHeight;
        // The pixel width is brought back to unscaled units before the unscaled margins come off:
        // 480 pixels at scale 2 with margin 20 leave 200.
        widget->width = scaledWidth / scaleX - 2 * stMarginSize;
        widget->height = lineHeight;
        widget->SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
        widget->MoveTo(lineLeft, running);
        running += (itemSpace + line->space) * scaleY;
    }
}

int32_t ItemTradeDialog::BeginContent(const Actor* hero) {
    // Set before the first line is added, since AddLine copies fontSize into lines that name no
    // size of their own.
    fontSize = 0.5f;
    stMarginSize = 20.0f;
    return hero ? hero->gold : 0;
}

void ItemTradeDialog::FinishContent(float mouseX, float mouseY) {
    // Added before measuring, so that the window has room for it.
    auto* cancel = static_cast<TradeButton*>(AddLine(true, TradeText("keyCaption.cancel"), kWhite, 0.55f, 0));
    cancel->SetAction(std::make_unique<CloseTradeAction>());
    cancel->modalKind = GUIButton::kModalCancel;
    cancel->shortcut.SetSingleKey(KeyEscape);

    const float w = ContentWidth(), h = ContentHeight();
    int32_t screenW = 0, screenH = 0;
    CurrentScreenSize(&screenW, &screenH);
    const auto W = static_cast<float>(screenW), H = static_cast<float>(screenH);
    // Below the cursor unless the top would come closer than 10 units to the top of the screen;
    // centred on it, kept off the right edge, and the left limit wins.
    const float bottom = std::min(mouseY - 40 * scaleY, H - h - 10 * scaleY);
    // On a screen 800 wide with a window of 200 and scale 1, a mouse at 780 gives min(680, 590) =
    // 590, and a mouse at 50 gives -50, which is raised to 10.
    const float left = std::max(10 * scaleX, std::min(mouseX - w / 2, W - w - 10 * scaleX));
    SetScreenRect(left, bottom, w, h);
    destroyFlags = 1;
    closeOnClick = 12;
}

void ItemTradeDialog::AddNameLine(Item* item, float space) {
    AddLine(false, item ? item->GetName() : "", 0, 0.7f, space);
}

void ItemTradeDialog::AddPriceLines(int32_t price, bool payable, const char* captionKey,
                                    std::unique_ptr<TradeAction> action) {
    const std::string priceText = std::to_string(price);
    AddLine(false, priceText.c_str(), payable ? kPayable : kCannotPay, 0.62f, 10.0f);
    // When the hero cannot pay, the caption becomes a plain label in the disabled colour, and the
    // action is destroyed unused on return.
    if (!payable) {
        AddLine(false, TradeText(captionKey), kDisabled, 0.55f, 2.0f);
        return;
    }
    auto* button = static_cast<TradeButton*>(AddLine(true, TradeText(captionKey), kWhite, 0.55f, 2.0f));
    button->SetAction(std::move(action));
}

// --- The three dialogs ---

void ItemRepairDialog::Run(float mouseX, float mouseY, Item* item, Actor* hero) {
    const int32_t money = BeginContent(hero);
    AddNameLine(item, 7.0f);
    const int32_t current = item ? static_cast<int32_t>(std::lround(item->durability.low)) : 0;
    const int32_t maximum = item ? static_cast<int32_t>(std::lround(item->durability.high)) : 0;
    // The durability line is left out when there is no text for it.
    if (const char* format = localStrings.Get("itemProp.durablity", true)) {
        const std::string line = CheckedFormat(kMaxTradeText, format, current, maximum);
        AddLine(false, line.c_str(), kDurabilityColour, 0.53f, 6.0f);
    }
    // An item that does not wear gets no numbers from the cost: it shows as whole, for nothing.
    float reached = static_cast<float>(current);
    int32_t price = 0;
    // The hero's gold goes in; the durability to be reached and its price come back, and both are
    // then shown and stored in the action.
    RepairCost(item, money, &reached, &price, 1);
    const auto d = static_cast<int32_t>(std::lround(reached));
    // Compared as rounded numbers, the same ones the player sees: a reached value of 49.7 with a
    // maximum of 50.2 counts as full repair.
    if (d == maximum) {
        AddLine(false, TradeText("itemRepair.value"), 0, 0.5f, 0);
    } else {
        const std::string line = CheckedFormat(kMaxTradeText, TradeText("itemRepair.valueTo"), d);
        AddLine(false, line.c_str(), 0, 0.5f, 0);
    }
    auto action = std::make_unique<RepairAction>();
    action->item = item;
    action->hero = hero;
    action->newDurability = d;
    action->price = price;
    // The price must be at least 1 as well as affordable, so an item with nothing to repair gets
    // no repair button.
    AddPriceLines(price, price <= money && price >= 1, "itemRepair.do", std::move(action));
    FinishContent(mouseX, mouseY);
}

void ItemReserveDialog::Run(float mouseX, float mouseY, Item* item, Actor* hero) {
    const int32_t money = BeginContent(hero);
    AddNameLine(item, 7.0f);
    // A reserved item offers just the cancelling, without price lines, and its action needs no
    // price because Run does not read one in that mode.
    if (item && item->reserved) {
        if (const char* reservedText = localStrings.Get("itemProp.reserved", true))
            AddLine(false, reservedText, 0, 0.53f, 6.0f);
        auto* button = static_cast<TradeButton*>(AddLine(true, TradeText("keyCaption.unreserve"), kWhite, 0.55f, 2.0f));
        auto action = std::make_unique<ReserveAction>();
        action->item = item;
        action->hero = hero;
        action->mode = ReserveAction::kCancel;
        button->SetAction(std::move(action));
    } else {
        AddLine(false, TradeText("itemProp.reserveValue"), 0, 0.5f, 0);
        const int32_t price = item ? item->ReservePrice() : 0;
        auto action = std::make_unique<ReserveAction>();
        // A null item or hero can get this far; CanAct then refuses when the button is clicked.
        action->item = item;
        action->hero = hero;
        action->mode = ReserveAction::kReserve;
        action->price = price;
        AddPriceLines(price, price <= money, "keyCaption.reserve", std::move(action));
    }
    FinishContent(mouseX, mouseY);
}

void ItemBuyDialog::Run(float mouseX, float mouseY, Item* item, Actor* hero) {
    const int32_t money = BeginContent(hero);
    AddNameLine(item, 10.0f);
    AddLine(false, TradeText("itemProp.buyValue"), 0, 0.5f, 0);
    const int32_t price = item ? item->Price() : 0;
    auto action = std::make_unique<BuyAction>();
    action->item = item;
    action->hero = hero;
    // A price equal to the hero's gold is still payable. The action carries no price, since
    // BuyAction asks the item again.
    AddPriceLines(price, price <= money, "keyCaption.buy", std::move(action));
    FinishContent(mouseX, mouseY);
}
