#pragma once
// The editor panel's switches: one per debug display of the location (Location::debugDisplayFlags),
// drawn as a column of labelled boxes at the right edge of the screen, below the hero's health bar.

#include <cstdint>

#include "foundation/math/view_tests.h"

struct EditorPanelSwitch {
    const char* label;
    uint32_t bit;  // of Location::debugDisplayFlags
};

inline constexpr int kEditorPanelSwitchCount = 12;
extern const EditorPanelSwitch editorPanelSwitches[kEditorPanelSwitchCount];

// The box of switch index in window pixels (y downwards, edges included) on a screen that wide.
ScreenRect EditorPanelBox(int index, int screenWidth);
