// The BUTTON widget: its keys, copies, the per-frame input step and the events.
#include "gui/widgets/gui_button.h"

#include <cstring>

#include "foundation/logging/missing_lookup.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/system/mouse.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"
#include "platform/path_resolver.h"
#include "screens/windows/gui_screen.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a button, its callbacks and the words of its shortcut and modal kind.
constexpr auto kGuiButtonKeys = MakeKeyTable("GUI BUTTON", "gui/*",
    "INACTIVE",
    "LOCAL",
    "ANY_KEY",
    "shortcutKey",
    "kindModal",
    "cancel",
    "ok",
    "inactiveOnMoving",
    "clearInfo",
    "onClick",
    "onDown",
    "onCheckCanDown",
    "onUp",
    "onRClick",
    "onRDown",
    "onRUp",
    "onShortcutKey");
const KeyTableRegistration kGuiButtonKeysRegistered(kGuiButtonKeys);

}  // namespace

GUIButton::~GUIButton() { GUIButton::Clear(); }

void GUIButton::Clear() {
    userData = UnownedCloseObject();
    clearInfo.clear();
}

// --- Keys and copies ---

namespace {

// "shortcutKey": ["INACTIVE"] then "LOCAL" action, "ANY_KEY" or key names.
void ReadShortcut(ParconCursor& c, KeyBinding& shortcut, const char* asker) {
    const char* word = c.NextString(true, "");
    if (CompareNoCase(word, kGuiButtonKeys("INACTIVE")) == 0) {
        shortcut.active = 0;
        word = c.NextString(true, "");
    }
    if (CompareNoCase(word, kGuiButtonKeys("LOCAL")) == 0) {
        // The player's own key for the action; an action the configuration lacks gives none.
        const char* action = c.NextString(true, "");
        shortcut.alternative = keyBindings.Find(action);
        if (!shortcut.alternative && *action) ReportMissing("key binding", action, asker);
    } else if (CompareNoCase(word, kGuiButtonKeys("ANY_KEY")) != 0) {
        shortcut.SetSingleKey(KeyCode(word));
        while (c.IsNextString()) shortcut.AddKey(KeyCode(c.NextString(true, "")));
    }
}

}  // namespace

bool GUIButton::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    const struct {
        const char* name;
        GUIScriptCallback GUIButton::*callback;
    } callbacks[] = {
        {kGuiButtonKeys("onClick"), &GUIButton::onClick},
        {kGuiButtonKeys("onDown"), &GUIButton::onDown},
        {kGuiButtonKeys("onCheckCanDown"), &GUIButton::onCheckCanDown},
        {kGuiButtonKeys("onUp"), &GUIButton::onUp},
        {kGuiButtonKeys("onRClick"), &GUIButton::onRClick},
        {kGuiButtonKeys("onRDown"), &GUIButton::onRDown},
        {kGuiButtonKeys("onRUp"), &GUIButton::onRUp},
        {kGuiButtonKeys("onShortcutKey"), &GUIButton::onShortcutKey},
    };
    for (const auto& entry : callbacks) {
        if (std::strcmp(key, entry.name) == 0) {
            (this->*entry.callback).SetName(c.NextString(true, ""));
            return true;
        }
    }
    if (std::strcmp(key, kGuiButtonKeys("shortcutKey")) == 0) {
        ReadShortcut(c, shortcut, name.empty() ? nullptr : name.c_str());
    } else if (std::strcmp(key, kGuiButtonKeys("kindModal")) == 0) {
        const char* word = c.NextString(true, "");
        modalKind = std::strcmp(word, kGuiButtonKeys("cancel")) == 0 ? kModalCancel
                    : std::strcmp(word, kGuiButtonKeys("ok")) == 0   ? kModalOk
                                                                     : 0;
        // Any other word closes nothing: say so, or a button that was meant to close goes unseen.
        if (modalKind == 0) {
            const ParconNode* node = c.Current();
            const char* file = node && node->sourceFile ? node->sourceFile : c.list->sourceFile;
            debugLog->Warning(file ? file : "", node ? node->line : c.list->line,
                              "kindModal \"%s\" is neither \"ok\" nor \"cancel\": the button closes no window", word);
        }
    } else if (std::strcmp(key, kGuiButtonKeys("inactiveOnMoving")) == 0) {
        inactiveWhileDragging = c.NextInt(true, 0) != 0;
    } else if (std::strcmp(key, kGuiButtonKeys("clearInfo")) == 0) {
        clearInfo = c.NextString(true, "");
    } else {
        return GUILabel::LoadKeyword(c);
    }
    return true;
}

std::unique_ptr<GUIObject> GUIButton::Clone() const {
    auto copy = std::make_unique<GUIButton>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIButton::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUILabel::CopyFrom(source);
    const auto* button = (source.kindBits & kGuiButtonKind) ? dynamic_cast<const GUIButton*>(&source) : nullptr;
    if (!button) return;
    leftPressed = button->leftPressed;
    rightPressed = button->rightPressed;
    for (auto callback : {&GUIButton::onDown, &GUIButton::onCheckCanDown, &GUIButton::onUp, &GUIButton::onClick,
                          &GUIButton::onRDown, &GUIButton::onRUp, &GUIButton::onRClick, &GUIButton::onShortcutKey})
        (this->*callback).SetName((button->*callback).Name());
    shortcut.CopyFrom(button->shortcut, true);
    shortcut.active = button->shortcut.active;
    modalKind = button->modalKind;
    wheel = button->wheel;
    clearInfo = button->clearInfo;
}

void GUIButton::SetClickAction(GUIClickFunction function, GUICloseObject data) {
    // Owned old data goes first, as the unique pointer is replaced.
    userData = std::move(data);
    clickFunction = function;
}

const char* GUIButton::GetShortcutText(std::string& buffer) const {
    const char* prefix = localStrings.Get("shortcut", true);
    buffer = prefix ? prefix : "";
    const size_t prefixLength = buffer.size();
    shortcut.GetCaption(buffer, prefixLength);
    if (buffer.size() == prefixLength) return nullptr;
    if (buffer.size() > kMaxShortcutText) buffer.resize(kMaxShortcutText);
    return buffer.c_str();
}

// --- Input ---

void GUIButton::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUILabel::HandleInput(mouseAllowed, keyboardAllowed);
    // A release ends the press wherever the mouse is; only a release over the button clicks.
    if (leftPressed && !mouse.IsDown(kLeftButton)) {
        leftPressed = false;
        OnUp();
        if (over) OnClick();
    }
    if (rightPressed && !mouse.IsDown(kRightButton)) {
        rightPressed = false;
        OnRUp();
        if (over) OnRClick();
    }
    const bool allowed = !(inactiveWhileDragging && guiManager.GetDraggedWidget());
    if (over) {
        if (allowed) {
            const auto pressedNow = [](uint32_t mask) { return mouse.WasPressed(mask) || mouse.WasDoubleClicked(mask); };
            if (!leftPressed && pressedNow(kLeftButton)) {
                if (CheckCanDown()) {
                    leftPressed = true;
                    OnDown();
                }
            } else if (!rightPressed && pressedNow(kRightButton)) {
                if (CheckCanDown()) {
                    rightPressed = true;
                    OnRDown();
                }
            }
        }
        if (wheel) {
            // The step is consumed, so an overlapping button does not scroll too.
            if (mouse.WasPressed(kWheelUp)) {
                mouse.Release(kWheelUp);
                OnWheelUp();
            } else if (mouse.WasPressed(kWheelDown)) {
                mouse.Release(kWheelDown);
                OnWheelDown();
            }
        }
    }
    if (ownerWindow && ownerWindow->keyboardCaptured) return;
    if (keyboardAllowed && allowed && shortcut.active && shortcut.WasStruck()) {
        shortcut.Consume();
        OnShortcutKey();
    }
}

void GUIButton::OnOver() {
    guiManager.overButton = true;
    GUIObject::OnOver();
    std::string buffer;
    if (const char* caption = GetShortcutText(buffer); caption && ownerWindow && ownerWindow->manager)
        ownerWindow->manager->AddInfoText(caption, kShortcutColour);
}

// --- Events ---

bool GUIButton::CheckCanDown() {
    int32_t result = 1;
    onCheckCanDown.Call(PushWidgetEventArgs, this, &result);
    return result != 0;
}

void GUIButton::OnDown() {
    if (ownerWindow) ownerWindow->focusWidget = nullptr;
    activeWidget = this;
    onDown.Call(PushWidgetEventArgs, this, nullptr);
    if (parent) parent->OnChildDown(this);
    if (ownerWindow) ownerWindow->OnButtonDown(this);
}

void GUIButton::OnUp() {
    activeWidget = this;
    onUp.Call(PushWidgetEventArgs, this, nullptr);
}

void GUIButton::OnRDown() {
    activeWidget = this;
    onRDown.Call(PushWidgetEventArgs, this, nullptr);
}

void GUIButton::OnRUp() {
    activeWidget = this;
    onRUp.Call(PushWidgetEventArgs, this, nullptr);
}

void GUIButton::OnRClick() {
    activeWidget = this;
    onRClick.Call(PushWidgetEventArgs, this, nullptr);
}

void GUIButton::OnClick() { RunClickEffects(onClick, false); }

void GUIButton::OnShortcutKey() { RunClickEffects(onShortcutKey, true); }

void GUIButton::RunClickEffects(GUIScriptCallback& callback, bool shortcutKey) {
    // A modal window with a result closes itself in its next input step.
    if (ownerWindow) ownerWindow->modalResult = modalKind;
    activeWidget = this;
    callback.Call(PushWidgetEventArgs, this, nullptr);
    if (parent) {
        if (shortcutKey) {
            parent->OnChildShortcutKey(this);
        } else {
            parent->OnChildClick(this);
        }
    }
    if (ownerWindow) {
        if (shortcutKey) {
            ownerWindow->OnButtonShortcut(this);
        } else {
            ownerWindow->OnButtonClick(this);
        }
    }
    if (clickFunction) clickFunction(this, userData.get());
    if (!shortcutKey && actionScreen) actionScreen->OnWidgetClick(this);
    if (!clearInfo.empty()) guiManager.RemoveInfoLine(clearInfo.c_str());
}
