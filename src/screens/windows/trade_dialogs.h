#pragma once
// The item trade dialogs: framed windows that build their content in code, a centred column of
// text lines of which some are buttons carrying an action. The equipment and shop windows open
// them for an item in repair, reserve or buy mode: they copy the "sizeable" template onto a new
// dialog (GUIManager::CloneWindow), call Run with the mouse position and show it modal. A dialog
// is discarded when it is hidden (cancel, Escape, a press outside it, or its action).

#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "gui/widgets/gui_button.h"
#include "screens/windows/gui_sizeable.h"

class Actor;
class GUIObject;
class Item;
class ItemTradeDialog;
class TradeButton;

// What a dialog's button does when it is clicked. The item and the hero an action names may go while
// its dialog shows (a script that frees the locations); the action then does nothing.
class TradeAction {
public:
    virtual ~TradeAction() = default;
    virtual void Run() {}

    TradeButton* owner = nullptr;

protected:
    // The dialog of the owner button; null without one.
    GUIWindow* Window() const;
    // Hides the owner's window through its manager.
    void HideWindow() const;
    // An action on an item needs the item in an inventory place, a payer, and no item on the cursor.
    static bool CanAct(const Item* item, const Actor* hero);
};

class CloseTradeAction : public TradeAction {
public:
    void Run() override { HideWindow(); }
};

// Pays the price and sets the item's durability (never above its maximum).
class RepairAction : public TradeAction {
public:
    void Run() override;

    WeakRef<Item> item;
    WeakRef<Actor> hero;
    int32_t newDurability = 0;
    int32_t price = 0;
};

// Mode 1 reserves the item for the price; mode 2 cancels the reservation, paying nothing back.
class ReserveAction : public TradeAction {
public:
    static constexpr uint8_t kReserve = 1;
    static constexpr uint8_t kCancel = 2;
    void Run() override;

    WeakRef<Item> item;
    WeakRef<Actor> hero;
    int32_t price = 0;
    uint8_t mode = 0;
};

// Hangs the item on the cursor and takes its price; the reservation ends.
class BuyAction : public TradeAction {
public:
    void Run() override;

    WeakRef<Item> item;
    WeakRef<Actor> hero;
};

// A button that runs its action after the click; a change of the mouse-over state presses it.
class TradeButton : public GUIButton {
public:
    void OnChangeOver() override;
    void OnClick() override;
    // Takes the action (the previous one is deleted) and becomes its owner.
    void SetAction(std::unique_ptr<TradeAction> newAction);

    std::unique_ptr<TradeAction> action;
};

// A line of the content; the widget belongs to the window's widget list.
struct TradeLine {
    GUIObject* widget = nullptr;
    float space = 0;  // reference units after the line
};

class ItemTradeDialog : public GUISizeable {
public:
    // Texts of the common lines.
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kPayable = 0xFFAABBFFu;
    static constexpr uint32_t kCannotPay = 0xFFFF5555u;
    static constexpr uint32_t kDisabled = 0x99999999u;
    static constexpr uint32_t kDurabilityColour = 0xFF99AACCu;

    ItemTradeDialog() { kindBits |= kItemTradeDialogKind; }
    ~ItemTradeDialog() override;

    // The framed window's clear, then the lines go.
    void Clear() override;
    // "itemSpace", "stMarginSize" floats, then the framed window's keys.
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // The framed window's copy; the lines and spacings are not copied.
    void CopyFrom(const GUIWindow& source) override;
    // The frame, then the lines from the top, each centred.
    void SetScreenRect(float left, float bottom, float w, float h) override;

    // A label, or a TradeButton when isButton, with the text; colour 0 and size 0 take the window's.
    GUIObject* AddLine(bool isButton, const char* text, uint32_t colour, float size, float space);
    // Pixels the content needs with its margins (at least the frame).
    float ContentWidth() const;
    float ContentHeight() const;

    DynArray<TradeLine*> lines;  // owned records
    float itemSpace = 0;
    float stMarginSize = 0;

protected:
    // Font size, margin; the hero's gold (0 without one).
    int32_t BeginContent(const Actor* hero);
    // The cancel button, then the window's size and place by the mouse (pixels, y up); it goes when
    // hidden and a press outside closes it.
    void FinishContent(float mouseX, float mouseY);
    // The item's name line.
    void AddNameLine(Item* item, float space);
    // The price in the payable or the refusal colour, then the action's caption as a button with the
    // action, or as a greyed line without it.
    void AddPriceLines(int32_t price, bool payable, const char* captionKey, std::unique_ptr<TradeAction> action);
};

class ItemRepairDialog : public ItemTradeDialog {
public:
    ItemRepairDialog() { kindBits |= kItemRepairDialogKind; }
    void Run(float mouseX, float mouseY, Item* item, Actor* hero);
};

class ItemReserveDialog : public ItemTradeDialog {
public:
    ItemReserveDialog() { kindBits |= kItemReserveDialogKind; }
    void Run(float mouseX, float mouseY, Item* item, Actor* hero);
};

class ItemBuyDialog : public ItemTradeDialog {
public:
    ItemBuyDialog() { kindBits |= kItemBuyDialogKind; }
    void Run(float mouseX, float mouseY, Item* item, Actor* hero);
};
