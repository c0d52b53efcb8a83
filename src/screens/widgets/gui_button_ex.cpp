// The extended and sound buttons: keys, state changes, pictures and the sound.
#include "screens/widgets/gui_button_ex.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/system/keyboard.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"
#include "platform/path_resolver.h"
#include "screens/windows/gui_screen.h"
#include "sound/sound_interface.h"
#include "sound/sound_manager.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of an extended button, its cursor modes and the sound button's kinds.
constexpr auto kButtonExKeys = MakeKeyTable("GUI BUTTON_EX", "gui/*",
    "switch",
    "toggle",
    "cursorMode",
    "repair",
    "identify",
    "reserve",
    "controlGUI",
    "newLevelObject",
    "onCheckOn",
    "closer",
    "soundType",
    "OGG",
    "WAVE");
const KeyTableRegistration kButtonExKeysRegistered(kButtonExKeys);

}  // namespace

// --- Keys and copies ---

std::unique_ptr<GUIObject> GUIButtonEx::Clone() const {
    auto copy = std::make_unique<GUIButtonEx>();
    // The copy takes the source's kind bits; a sound button's clone is no sound button, and kind
    // tests must not take it for one.
    const uint32_t ownKind = copy->kindBits;
    copy->CopyFrom(*this);
    copy->kindBits = ownKind;
    return copy;
}

void GUIButtonEx::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIButton::CopyFrom(source);
    const auto* ex = (source.kindBits & kGuiButtonExKind) ? dynamic_cast<const GUIButtonEx*>(&source) : nullptr;
    if (!ex) return;
    switchMode = ex->switchMode;
    toggleGroup = ex->toggleGroup;
    cursorMode = ex->cursorMode;
    closer = ex->closer;
    controlGUI = ex->controlGUI;
    autoImages = ex->autoImages;
}

bool GUIButtonEx::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kButtonExKeys("switch")) == 0) {
        switchMode = c.NextInt(true, 0) != 0;
    } else if (std::strcmp(key, kButtonExKeys("toggle")) == 0) {
        toggleGroup = static_cast<int8_t>(c.NextInt(true, 0));
    } else if (std::strcmp(key, kButtonExKeys("cursorMode")) == 0) {
        const char* word = c.NextString(true, "");
        cursorMode = CompareNoCase(word, kButtonExKeys("repair")) == 0     ? GUIManager::kCursorRepair
                     : CompareNoCase(word, kButtonExKeys("identify")) == 0 ? GUIManager::kCursorIdentify
                     : CompareNoCase(word, kButtonExKeys("reserve")) == 0  ? GUIManager::kCursorReserve
                                                                           : 0;
        if (cursorMode) switchMode = true;
    } else if (std::strcmp(key, kButtonExKeys("controlGUI")) == 0) {
        controlGUI = c.NextString(true, "");
        if (ownerWindow) ownerWindow->visibilityWatchWidgets.Append(this);
    } else if (std::strcmp(key, kButtonExKeys("newLevelObject")) == 0) {
        if (ownerWindow && ownerWindow->manager) ownerWindow->manager->newLevelObjectButtons.Append(this);
    } else if (std::strcmp(key, kButtonExKeys("onCheckOn")) == 0) {
        onCheckOn.SetName(c.NextString(true, ""));
    } else if (std::strcmp(key, kButtonExKeys("closer")) == 0) {
        closer = c.NextInt(true, 0) != 0;
    } else {
        return GUIButton::LoadKeyword(c);
    }
    return true;
}

// --- State ---

void GUIButtonEx::SetToggle(bool newOn) {
    if (cursorMode) {
        if (newOn) {
            guiManager.SetCursorMode(static_cast<int32_t>(cursorMode), true, true);
        } else if (on) {
            guiManager.SetCursorMode(static_cast<int32_t>(cursorMode), false, true);
        }
    }
    on = newOn;
    if (controlGUI.empty()) return;
    if (GUIWindow* window = guiManager.FindWindow(controlGUI.c_str(), false)) {
        guiManager.ShowWindow(window, newOn, 0, true);
        OnWindowToggled(window);
    }
}

void GUIButtonEx::SwitchOn() {
    if (switchMode) SetToggle(true);
    UpdateImage();
}

void GUIButtonEx::SwitchOff() {
    if (switchMode) SetToggle(false);
    UpdateImage();
}

void GUIButtonEx::SetOnQuietly() {
    if (!switchMode || on) return;
    on = true;
    UpdateImage();
}

void GUIButtonEx::SetOffQuietly() {
    if (!switchMode || !on) return;
    on = false;
    UpdateImage();
}

std::string GUIButtonEx::StateImageName() const {
    std::string imageName;
    if (IsEnabledInTree()) {
        const bool lit = switchMode ? on : (pressed && over);
        imageName = lit ? "on" : "off";
        if (over || pressed) imageName += "_over";
    } else {
        imageName = "disable";
    }
    if (!imageSuffix.empty()) imageName += "_" + imageSuffix;
    return imageName;
}

void GUIButtonEx::UpdateImage() {
    if (!autoImages) return;
    // The state's picture shows and every other one is hidden: all of them when the state has none.
    const std::string picture = StateImageName();
    // A sound button's playing pictures are asked for by their composed names.
    if (!imageSuffix.empty()) images.FindOrReport(picture.c_str(), (ownerWindow ? ownerWindow->name + "." : "") + name);
    images.SetAlpha(picture.c_str(), 255, 0.0f, true);
}

void GUIButtonEx::SetImageSuffix(const char* suffix, bool update) {
    imageSuffix = suffix ? suffix : "";
    if (update) UpdateImage();
}

// --- Input ---

bool GUIButtonEx::CheckCanDown() {
    if (toggleGroup != 0 && on) return false;
    return GUIButton::CheckCanDown();
}

void GUIButtonEx::OnDown() {
    pressed = true;
    if (switchMode) SetToggle(!on);
    GUIButton::OnDown();
    UpdateImage();
    SwitchOffGroup();
}

void GUIButtonEx::SwitchOffGroup() {
    if (toggleGroup == 0 || !ownerWindow) return;
    // Switching one off hides the window it controls, whose scripts may delete widgets of this
    // window, this button among them.
    const int8_t group = toggleGroup;
    const std::vector<WeakRef<GUIObject>> members(ownerWindow->widgets.widgets.begin(),
                                                  ownerWindow->widgets.widgets.end());
    for (GUIObject* widget : members) {
        if (!widget || widget == this || !(widget->kindBits & kGuiButtonExKind)) continue;
        auto* other = dynamic_cast<GUIButtonEx*>(widget);
        if (other && other->toggleGroup == group) other->SwitchOff();
    }
}

void GUIButtonEx::OnUp() {
    pressed = false;
    GUIButton::OnUp();
    UpdateImage();
}

void GUIButtonEx::HideOwnWindow() {
    if (ownerWindow) guiManager.ShowWindow(ownerWindow, false, 0, true);
}

void GUIButtonEx::OnClick() {
    GUIButton::OnClick();
    if (actionScreen) actionScreen->Execute();
    if (closer) HideOwnWindow();
}

void GUIButtonEx::OnShortcutKey() {
    // A radio button's key acts as its press: refused while it is the chosen one, else it alone is
    // chosen. Untouched, the group kept the earlier choice lit beside the new one (F1 then F3 on the
    // new game's page showed and began the game with the first hero), and the key of the chosen
    // button chose none.
    if (toggleGroup != 0 && !CheckCanDown()) return;
    if (switchMode) {
        SetToggle(!on);
        UpdateImage();
    }
    GUIButton::OnShortcutKey();
    SwitchOffGroup();
    // The key must not act again in a window that opens or shows under this one.
    if (closer || (ownerWindow && ownerWindow->modalResult != 0)) keyboard.Reset();
    if (actionScreen) actionScreen->Execute();
    if (closer) HideOwnWindow();
}

void GUIButtonEx::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIButton::HandleInput(mouseAllowed, keyboardAllowed);
    if (cursorMode == 0) return;
    if (static_cast<uint32_t>(guiManager.cursorMode) & cursorMode) {
        SetOnQuietly();
    } else {
        SetOffQuietly();
    }
}

void GUIButtonEx::OnChangeOver() {
    UpdateImage();
    GUIObject::OnChangeOver();
}

void GUIButtonEx::OnEnableChanged(bool argument) {
    UpdateImage();
    GUIObject::OnEnableChanged(argument);
}

// --- Following the windows ---

bool GUIButtonEx::ApplyCheckOn() {
    if (!onCheckOn.Name()) return false;
    int32_t result = 0;
    // A function that does not exist forgets its name: the button then behaves as without it.
    if (!onCheckOn.Call(PushWidgetEventArgs, this, &result)) return false;
    if (result != 0) {
        SwitchOn();
    } else {
        SwitchOff();
    }
    return true;
}

namespace {

// The window reports its show or hide with the notify flag: its own flag says which it was.
bool WindowVisible(const GUIObject& widget, bool argument) {
    return widget.ownerWindow ? widget.ownerWindow->visible : argument;
}

}  // namespace

void GUIButtonEx::OnWindowShown(bool argument) {
    if (!autoImages) return;
    const bool shown = WindowVisible(*this, argument);
    // Closing the window ends the cursor mode the button stands for.
    if (!ApplyCheckOn() && !shown && switchMode && cursorMode && on) SwitchOff();
    if (shown) {
        over = false;
        UpdateImage();
    }
}

void GUIButtonEx::OnWindowVisibilityChanged(GUIWindow* window) {
    if (!autoImages || !window) return;
    if (ApplyCheckOn()) return;
    if (!switchMode || controlGUI.empty() || window == ownerWindow) return;
    if (CompareNoCase(controlGUI, window->name) != 0 || window->visible == on) return;
    if (window->visible) {
        SwitchOn();
    } else {
        SwitchOff();
    }
}

void GUIButtonEx::SyncWithControlledWindow() {
    if (!switchMode || controlGUI.empty()) return;
    const GUIWindow* window = guiManager.FindWindow(controlGUI.c_str(), false);
    const bool shown = window && window->visible;
    if (shown == on) return;
    on = shown;
    UpdateImage();
}

// --- Sound button ---

bool GUIButtonSound::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, kButtonExKeys("soundType")) != 0) return GUIButtonEx::LoadKeyword(c);
    const char* word = c.NextString(true, "");
    if (std::strcmp(word, kButtonExKeys("OGG")) == 0) {
        soundType = kOgg;
    } else if (std::strcmp(word, kButtonExKeys("WAVE")) == 0) {
        soundType = kWave;
    }
    return true;
}

void GUIButtonSound::SetSound(const char* path) {
    Stop();
    soundFile = path ? path : "";
}

bool GUIButtonSound::SetSoundIfExists(const char* path) {
    // The path comes from data: only a plain file inside the data root counts.
    std::string hostPath;
    std::error_code error;
    if (path && *path && IsSafeGamePath(path) && ResolvePath(path, hostPath) &&
        std::filesystem::is_regular_file(hostPath, error)) {
        SetSound(path);
        return true;
    }
    SetSound(nullptr);
    return false;
}

bool GUIButtonSound::Play() {
    Stop();
    if (soundFile.empty()) return false;
    if (soundType == kOgg) {
        playing = SoundPlaySpeech(soundFile.c_str(), 0) ? 1 : 0;
    } else {
        // A sample that did not start has no id of its own: -1 would stop every sound later.
        const int32_t id = soundManager ? soundManager->PlaySample(soundFile.c_str(), false, 10, 0) : -1;
        playing = id > 0 ? id : 0;
    }
    SetImageSuffix(playing != 0 ? kPlayingSuffix : nullptr, true);
    return playing >= 1;
}

void GUIButtonSound::Stop() {
    if (playing == 0) return;
    if (soundType == kOgg) {
        SoundStopSpeech();
    } else if (soundManager) {
        soundManager->Stop(playing);
    }
    playing = 0;
    SetImageSuffix(nullptr, true);
}

bool GUIButtonSound::IsPlaying() const {
    if (playing == 0) return false;
    if (soundType == kOgg) return SoundIsSpeechPlaying();
    return soundManager && soundManager->IsPlaying(playing);
}

void GUIButtonSound::OnDown() {
    if (playing != 0) {
        Stop();
    } else {
        Play();
    }
    GUIButtonEx::OnDown();
}

void GUIButtonSound::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIButtonEx::HandleInput(mouseAllowed, keyboardAllowed);
    if (playing != 0 && !IsPlaying()) {
        playing = 0;
        SetImageSuffix(nullptr, true);
    }
}

void GUIButtonSound::OnWindowShown(bool argument) {
    GUIButtonEx::OnWindowShown(argument);
    if (!WindowVisible(*this, argument)) Stop();
}
