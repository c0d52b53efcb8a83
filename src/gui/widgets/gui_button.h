#pragma once
// BUTTON: a label that reacts to both mouse buttons, the wheel and a keyboard shortcut, and reports
// each event to its script callbacks, its parent widget, its window and an optional function of the
// program. A press counts only over the button; its release counts anywhere (it always ends the
// press), and a click needs the release over the button. The left button wins when both are
// pressed in one frame.
//
// Definition keys, tested before the label's: "onClick", "onDown", "onCheckCanDown", "onUp",
// "onRClick", "onRDown", "onRUp", "onShortcutKey" function names; "shortcutKey" ["INACTIVE"] then
// "LOCAL" action, "ANY_KEY", or up to four key names; "kindModal" "ok" / "cancel"; "inactiveOnMoving"
// int; "clearInfo" text.

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/key_bindings.h"
#include "gui/widgets/gui_label.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/windows/gui_window.h"

class GUIButton;

// The program's click function, with the user data given along with it.
using GUIClickFunction = void (*)(GUIButton* button, void* userData);

class GUIButton : public GUILabel {
public:
    // Mouse masks of the queries.
    static constexpr uint32_t kLeftButton = 1;
    static constexpr uint32_t kRightButton = 2;
    static constexpr uint32_t kWheelUp = 8;
    static constexpr uint32_t kWheelDown = 16;
    // Modal kinds: the result a click gives the button's window.
    static constexpr int32_t kModalOk = 1;
    static constexpr int32_t kModalCancel = 2;
    // The shortcut's caption in the info line, after the hint.
    static constexpr uint32_t kShortcutColour = 0x9990E6F5u;
    // Shortcut texts are cut to this many characters.
    static constexpr size_t kMaxShortcutText = 127;

    GUIButton() { kindBits |= kGuiButtonKind; }
    ~GUIButton() override;

    // Deletes owned user data and frees the clear-info text; texts and pictures stay.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // Not copied: the "LOCAL" alternative key, inactiveOnMoving, the click function and user data.
    void CopyFrom(const GUIObject& source) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Marks the manager's over-button flag, shows the hint, then the shortcut's caption.
    void OnOver() override;

    // Added operations, in slot order.
    virtual bool CheckCanDown();
    virtual void OnClick();
    virtual void OnDown();
    virtual void OnUp();
    virtual void OnRClick();
    virtual void OnRDown();
    virtual void OnRUp();
    virtual void OnShortcutKey();
    // Scrolling widgets override these.
    virtual void OnWheelUp() {}
    virtual void OnWheelDown() {}

    // Replaces the click function and its data (owned old data is deleted). OwnedCloseObject(p)
    // gives data the button deletes, UnownedCloseObject(p) data it only refers to.
    void SetClickAction(GUIClickFunction function, GUICloseObject data);
    // The localised "shortcut" text followed by the keys' captions, in buffer; null without keys.
    const char* GetShortcutText(std::string& buffer) const;

    // --- Fields, in the order of the button's data ---
    bool leftPressed = false;   // took a left press and waits for its release
    bool rightPressed = false;  // the same for the right button
    GUIScriptCallback onDown, onCheckCanDown, onUp, onClick, onRDown, onRUp, onRClick;
    GUIScriptCallback onShortcutKey;
    GUIClickFunction clickFunction = nullptr;
    GUICloseObject userData = UnownedCloseObject();
    KeyBinding shortcut;  // its active flag is cleared by "INACTIVE"
    int32_t modalKind = 0;
    bool inactiveWhileDragging = false;
    bool wheel = true;
    std::string clearInfo;  // empty: none

private:
    // The click and the shortcut share everything but their callbacks and hooks.
    void RunClickEffects(GUIScriptCallback& callback, bool shortcutKey);
};
