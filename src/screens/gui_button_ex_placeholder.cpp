/*
 * Adds switching, cursor modes and window closing on top of the plain button. LoadKeyword reads
 * the two extra keys and passes the rest to GUIButton. Clicks and shortcut keys run the button's
 * own handling first, and a closer then hides its owner window through the gui manager.
 */
#include "screens/gui_button_ex_placeholder.h"

#include <cstring>

#include "foundation/keyboard.h"
#include "foundation/parcon.h"
#include "gui/gui_manager.h"
#include "platform/path_resolver.h"

std::unique_ptr<GUIObject> GUIButtonEx::Clone() const {
    auto copy = std::make_unique<GUIButtonEx>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIButtonEx::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIButton::CopyFrom(source);
    // The kind bit is tested first, so the dynamic_cast runs only for sources marked as this kind;
    // any other source has already given its plain button part.
    const auto* ex = (source.kindBits & kGuiButtonExKind) ? dynamic_cast<const GUIButtonEx*>(&source) : nullptr;
    if (!ex) return;
    switchMode = ex->switchMode;
    cursorMode = ex->cursorMode;
    closer = ex->closer;
}

bool GUIButtonEx::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, "cursorMode") == 0) {
        const char* word = c.NextString(true, "");
        cursorMode = CompareNoCase(word, "repair") == 0     ? GUIManager::kCursorRepair
                     : CompareNoCase(word, "identify") == 0 ? GUIManager::kCursorIdentify
                     : CompareNoCase(word, "reserve") == 0  ? GUIManager::kCursorReserve
                                                            : 0;
        // An unknown word gives mode 0 and leaves switchMode as it was.
        if (cursorMode) switchMode = true;
    } else if (std::strcmp(key, "closer") == 0) {
        closer = c.NextInt(true, 0) != 0;
    } else {
        return GUIButton::LoadKeyword(c);
    }
    return true;
}

void GUIButtonEx::HideOwnWindow() {
    if (ownerWindow) guiManager.ShowWindow(ownerWindow, false, 0, true);
}

void GUIButtonEx::OnClick() {
    GUIButton::OnClick();
    if (closer) HideOwnWindow();
}

void GUIButtonEx::OnShortcutKey() {
    GUIButton::OnShortcutKey();
    // Tested after the base call, so a modalResult set during that call counts too.
    if (closer || (ownerWindow && ownerWindow->modalResult != 0)) keyboard.Reset();
    if (closer) HideOwnWindow();
}

void GUIButtonEx::SetOnQuietly() {
    if (switchMode && !on) on = true;
}

void GUIButtonEx::SetOffQuietly() {
    if (switchMode && on) on = false;
}
