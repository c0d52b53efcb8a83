#pragma once
// SLIDE_BAR_GAME: a slider bound to one live setting (gamma, brightness, fog factor, 3D sound,
// interface sound or music volume). It shows the setting whenever its window is shown and applies
// the value at once while the player drags; it keeps no copy of the setting: storing the settings
// is the display-mode screen's business.

#include <cstdint>
#include <memory>

#include "screens/widgets/gui_slide_bar.h"

class GUISlideBarGame : public GUISlideBar {
public:
    enum Setting : uint8_t { kGamma = 1, kBright = 2, kFog = 3, kSounds3D = 4, kSoundsGui = 5, kMusic = 6 };

    explicit GUISlideBarGame(uint8_t setting_) : setting(setting_) {}

    void OnValueChanged() override;
    void RefreshValue() override;

    uint8_t setting;
};

// The option slider of a sub-kind word ("GAMMA", "BRIGHT", "FOG", "SOUNDS_3D", "SOUNDS_GUI",
// "MUSIC", compared exactly); null for a missing or another word.
std::unique_ptr<GUIObject> CreateSlideBarGame(const char* subKind);
