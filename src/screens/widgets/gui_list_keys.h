#pragma once
// LIST_KEYS: the key configuration list of the options. One row per action of the key binding
// table: the action's caption and two key buttons with the captions of its first two keys. A left
// press on a key button makes it wait for a key (the manager's captured widget); the next key
// struck becomes that key of the action and is removed from every other action, Escape or a press
// elsewhere ends the wait, and a right press clears the key. Locked bindings cannot be changed.
// The list refills itself whenever its window is shown or hidden; the changed bindings are stored
// by the options' apply step.
//
// Definition keys: LIST_KEYS "shortcutTmp" nested row definition, before the list's keys. A row:
// "scBut" index (0 or 1) and a nested key-button definition, before the label's keys. A key
// button: "shiftX" int (its offset from the row's left edge, reference units), before the button's.

#include <cstdint>
#include <memory>

#include "app/shell/key_bindings.h"
#include "foundation/containers/dyn_array.h"
#include "gui/widgets/gui_button.h"
#include "screens/widgets/gui_list.h"

class GUIListKeys;
class GUIShortcutLabel;

class GUIShortcutButton : public GUIButton {
public:
    // The waiting button's highlight, and the hovered one's (the row's).
    static constexpr uint32_t kWaitingColour = 0xDDFF9900u;
    static constexpr uint32_t kHoverColour = 0x55FFBB00u;

    ~GUIShortcutButton() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    void CopyFrom(const GUIObject& source) override;
    // While waiting: the key struck becomes the binding's key.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // The caption follows the binding first.
    void Render() override;
    // Starts waiting.
    void OnDown() override;
    // Clears the key.
    void OnRDown() override;

    void SetBinding(KeyBinding* value, int8_t index);
    bool IsWaiting() const;
    bool IsLocked() const { return !binding || binding->locked; }

    float shiftX = 0;
    KeyBinding* binding = nullptr;  // not owned
    int8_t keyIndex = 0;
    uint8_t shownKey = 0;
    GUIShortcutLabel* row = nullptr;
};

class GUIShortcutLabel : public GUILabel {
public:
    static constexpr int kButtons = 2;

    bool LoadKeyword(ParconCursor& cursor) override;
    void FitImages(int32_t referenceWidth, int32_t referenceHeight) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // Clones the source's key buttons into the same slots.
    void CopyFrom(const GUIObject& source) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    // The buttons share the row's bottom edge, each at its shiftX.
    void MoveTo(float newScreenX, float newScreenY) override;
    uint32_t GetTextColor() override;

    // The list holding the row, or null.
    GUIListKeys* List() const;
    // Whether the list's scroll bar is held (highlights are not drawn meanwhile).
    bool BarHeld() const;

    std::unique_ptr<GUIShortcutButton> keyButtons[kButtons];
};

class GUIListKeys : public GUIList {
public:
    ~GUIListKeys() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    void FitImages(int32_t referenceWidth, int32_t referenceHeight) override;
    // Refills the list, so it always shows the current bindings.
    void OnWindowShown(bool shown) override;

    void Fill(KeyBindingTable& table);
    // A row from shortcutTmp for the binding; nothing without the template.
    void AddBindingRow(KeyBinding* binding);
    // The key at the index leaves every other slot that holds it (the last binding first).
    void ClearDuplicates(KeyBinding* binding, int32_t index);

    DynArray<KeyBinding*> bindings;  // not owned
    std::unique_ptr<GUIShortcutLabel> shortcutTmp;
};
