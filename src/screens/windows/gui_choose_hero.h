#pragma once
// The hero choice window (class "GUIChooseHero"): three hero buttons, a play button that is enabled
// once a hero is chosen, and an exit button. Play makes the chosen hero the active one and goes to
// the start location. Hiding the window forgets the choice.
//
// Keys: (veltor ...), (mirel ...), (kesh ...), (play ...), (exit ...) BUTTON_EX definitions;
// (trn PATH) the start location; the rest as for any window.

#include <string>

#include "gui/windows/gui_window.h"

class GUIButtonEx;

class GUIChooseHero : public GUIWindow {
public:
    // The heroes of the three buttons, in button order.
    static constexpr const char* kHeroTags[3] = {"VELT", "MIRE", "KESH"};

    bool LoadKeyword(ParconCursor& cursor) override;
    void OnVisibilityChanged(bool notify) override;
    void OnButtonClick(GUIButton* button) override;
    // The buttons' keys (F1 .. F3, Enter, Escape in the demo) act as their clicks. A key lights its
    // hero's button as a click does; heard only on clicks, the window kept the hero chosen before
    // (or none) while another button was lit, and Play began with that one or stayed greyed.
    void OnButtonShortcut(GUIButton* button) override { OnButtonClick(button); }

    GUIButtonEx* heroButtons[3] = {nullptr, nullptr, nullptr};  // widgets of the window
    GUIButtonEx* chosenButton = nullptr;
    GUIButtonEx* playButton = nullptr;
    GUIButtonEx* exitButton = nullptr;
    std::string startLocation;  // empty: play only sets the hero
};
