#pragma once
// BUTTON_DROP_DOWN_GAME: a drop-down bound to one game setting. It builds its own choices for the
// display modes and anisotropy degrees (once, the first time its window shows), selects the live
// setting whenever its window is shown, and applies a choice at once or hands a video choice to
// the display-mode screen named by its "action", which applies and stores it.

#include <cstdint>
#include <memory>

#include "screens/widgets/gui_button_drop_down.h"

class GUIButtonDropDownGame : public GUIButtonDropDown {
public:
    enum Setting : uint8_t {
        kVideoMode = 1,
        kHardwareTL = 2,
        kTextureQuality = 3,
        kAnisotropy = 4,
        kAntialiasing = 5,
        kShadows = 6,
        kWater = 7,
        kMouseWheel = 8,
        kScreenEdges = 9,
        kDifficulty = 10,
    };

    explicit GUIButtonDropDownGame(uint8_t setting_) : setting(setting_) {}

    void FillItems() override;
    void ReadSetting() override;
    void OnItemChosen(int32_t index) override;

    uint8_t setting;

private:
    void FillDisplayModes();
    void FillAnisotropy();
};

// The selector of a sub-kind word ("VIDEO_MODE", "T&L", "TXR_QUALITY", "TXR_ANISOTROPY",
// "ANTYALIASING", "SHADOWS", "WATER", "MOUSE_WHEEL", "SCREEN_EDGES", "DIFFICULTY", compared
// exactly); null for a missing or another word.
std::unique_ptr<GUIObject> CreateButtonDropDownGame(const char* subKind);
