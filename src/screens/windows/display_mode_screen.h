#pragma once
// DISPLAY_MODE: collects the display settings the player picks on an options page (mode, texture
// detail, hardware lighting) and applies them all at once. The option selectors bound to it write
// the pending values; Execute applies what would change and writes the settings.

#include <cstdint>

#include "screens/windows/gui_screen.h"

class DisplayModeScreen : public GUIScreen {
public:
    DisplayModeScreen() { screenType = 1; }

    // Applies the pending values that change something (one device change at most), then forgets
    // them all and saves every settings group.
    void Execute() override;
    // 1 when a pending value would change the current setting.
    uint8_t GetState() override;

    int16_t pendingMode = -1;      // index into the device's display modes; -1 unchanged
    int16_t pendingMipSkip = -1;   // top mip levels skipped; -1 unchanged
    int8_t pendingHardwareTL = -1;  // 1 on, 0 off; -1 unchanged
};
