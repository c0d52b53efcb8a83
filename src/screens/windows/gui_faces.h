#pragma once
// The faces window (class "GUIFaces"): a row of face buttons, each named by the object id of a
// character of the location. Over a face the character's talk marker shows ("quest", "dialog" from
// the second texture library) in the button's picture named "!"; clicking a face sends the hero to
// the character. With "trn" the window shows and handles nothing outside that location.
//
// Keys: (trn NAME) the location's name; (face ...) a BUTTON definition; the rest as for any window.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/windows/gui_window.h"

class Actor;

class GUIFaces : public GUIWindow {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void OnButtonClick(GUIButton* button) override;

    // Restricted to another location, or to one while none is current.
    bool IsHidden() const;
    // The character of the current location whose id the button's name gives; null without one.
    static Actor* FaceCharacter(const GUIObject* button);
    // The leading decimal digits of the name, saturated at the largest id; 0 without digits.
    static int32_t FaceId(const std::string& name);

    std::vector<GUIButton*> faceButtons;  // widgets of the window
    std::string locationName;             // empty: every location
};
