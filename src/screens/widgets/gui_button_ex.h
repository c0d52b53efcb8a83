#pragma once
// BUTTON_EX: a button with an on/off state. The state can flip on each press ("switch"), follow the
// visibility of a named window that the button opens and closes ("controlGUI"), stand for one of the
// GUI cursor modes ("cursorMode"), be one of a radio group of the window ("toggle"), or be decided
// by a script whenever the window is shown ("onCheckOn"). The button shows exactly one picture of
// its first list, named after its state: "off", "on", "off_over", "on_over" or "disable", each
// followed by "_" and the suffix while one is set. A button without such pictures keeps its own.
//
// BUTTON_SOUND: an extended button that plays one sound file when pressed (a WAV sample on the sound
// manager, or an Ogg file on the speech stream) and shows its pictures with the suffix "play"
// meanwhile; pressing it again stops the sound.
//
// Definition keys, tested before the button's: "switch" int; "toggle" group number; "cursorMode"
// "repair" / "identify" / "reserve" (a mode makes the button switch); "controlGUI" window name;
// "newLevelObject"; "onCheckOn" function name; "closer" int. A sound button also reads
// "soundType" "WAVE" / "OGG".

#include <cstdint>
#include <memory>
#include <string>

#include "gui/widgets/gui_button.h"

class GUIButtonEx : public GUIButton {
public:
    GUIButtonEx() { kindBits |= kGuiButtonExKind; }

    std::unique_ptr<GUIObject> Clone() const override;
    // The settings (switching, group, cursor mode, closer, controlled window, automatic pictures);
    // not the state, the suffix or onCheckOn.
    void CopyFrom(const GUIObject& source) override;
    bool LoadKeyword(ParconCursor& cursor) override;
    // The button's step; a cursor-mode button then shows the manager's mode.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void OnChangeOver() override;
    // Another window was shown or hidden: the button follows its controlled window, or onCheckOn.
    void OnWindowVisibilityChanged(GUIWindow* window) override;
    // The button's own window was shown or hidden.
    void OnWindowShown(bool shown) override;
    const char* GetControlledWindowName() override { return controlGUI.empty() ? nullptr : controlGUI.c_str(); }
    // A switching button with a controlled window is on exactly while that window shows.
    void SyncWithControlledWindow() override;
    void OnEnableChanged(bool argument) override;
    // An "on" button of a radio group cannot be pressed again.
    bool CheckCanDown() override;
    // After the click's own effects, the bound screen acts and a closer hides its window.
    void OnClick() override;
    // A press flips a switching button and turns the other members of its radio group off.
    void OnDown() override;
    void OnUp() override;
    void OnShortcutKey() override;

    // Added operation: the controlled window was shown or hidden by SetToggle.
    virtual void OnWindowToggled(GUIWindow* /*window*/) {}

    // The state with its effects: the cursor mode, then the controlled window.
    void SetToggle(bool newOn);
    // SetToggle for a switching button; the picture follows in every case.
    void SwitchOn();
    void SwitchOff();
    // Only the state of a switching button changes: no cursor-mode or window effects.
    void SetOnQuietly();
    void SetOffQuietly();
    // Shows the picture named after the state; nothing while autoImages is off.
    void UpdateImage();
    // Null or "" clears the suffix.
    void SetImageSuffix(const char* suffix, bool update);
    // The picture name UpdateImage shows.
    std::string StateImageName() const;

    // --- Fields ---
    bool switchMode = false;
    bool on = false;
    int8_t toggleGroup = 0;  // radio group within the window; 0 none
    bool pressed = false;    // the left button went down on the button and has not come up
    uint32_t cursorMode = 0;  // one of GUIManager's repair, identify and reserve bits
    std::string controlGUI;   // empty: none
    std::string imageSuffix;  // empty: none
    bool closer = false;
    bool autoImages = true;  // HUD buttons choose their pictures themselves
    GUIScriptCallback onCheckOn;

private:
    void HideOwnWindow();
    // Every other switching button of the radio group is switched off.
    void SwitchOffGroup();
    // The script's answer, when onCheckOn names a function that ran; false otherwise.
    bool ApplyCheckOn();
};

class GUIButtonSound : public GUIButtonEx {
public:
    static constexpr uint8_t kWave = 0;
    static constexpr uint8_t kOgg = 1;
    // The suffix of the pictures while the sound plays.
    static constexpr const char* kPlayingSuffix = "play";

    GUIButtonSound() { kindBits |= kGuiButtonSoundKind; }

    bool LoadKeyword(ParconCursor& cursor) override;
    // A sound that ended by itself drops the playing pictures.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // Hiding the window stops the sound.
    void OnWindowShown(bool shown) override;
    // A sound button runs no click script and tells nobody of the click.
    void OnClick() override {}
    // Stops a playing sound, else plays.
    void OnDown() override;

    // Stops, then takes the path (null or "": none).
    void SetSound(const char* path);
    // Takes the path when it names a plain file inside the data root (archives are not looked in);
    // otherwise none. True when taken.
    bool SetSoundIfExists(const char* path);
    // True when the sound started.
    bool Play();
    void Stop();
    bool IsPlaying() const;

    uint8_t soundType = kWave;
    std::string soundFile;  // empty: none
    int32_t playing = 0;    // the sample's id, or 1 for speech; 0 nothing
};
