#pragma once
// Stand-in for the extended button until the game's widgets land: its kind bit, "closer", the
// cursor mode it is bound to and the quiet switches the windows use; no images, groups or windows.

#include <cstdint>
#include <memory>

#include "gui/gui_button.h"

class GUIButtonEx : public GUIButton {
public:
    GUIButtonEx() { kindBits |= kGuiButtonExKind; }

    std::unique_ptr<GUIObject> Clone() const override;
    // The settings (switching, cursor mode, closer), not the state.
    void CopyFrom(const GUIObject& source) override;
    // "cursorMode" repair / identify / reserve (a mode makes the button switch); "closer" int.
    bool LoadKeyword(ParconCursor& cursor) override;
    // After the click's own effects, a closer hides its window.
    void OnClick() override;
    // The same for the shortcut; the keyboard is reset so the key does not act again elsewhere.
    void OnShortcutKey() override;

    // Only the state of a switching button changes: no cursor-mode or window effects.
    void SetOnQuietly();
    void SetOffQuietly();

    bool switchMode = false;
    bool on = false;
    uint32_t cursorMode = 0;  // one of GUIManager's repair, identify and reserve bits
    bool closer = false;

private:
    void HideOwnWindow();
};
