#pragma once
// BUTTON_GAME: the HUD's elements. Each is an extended button with a fixed game role chosen by the
// sub-kind word of its definition; it reads the hero anew every frame and touches its pictures or
// enabled state only when the value it shows changed. The elements choose their pictures
// themselves (automatic state pictures off), except the attribute, map zoom and default-keys
// buttons, which use the extended button's standard pictures.

#include <cstdint>
#include <memory>

#include "screens/widgets/gui_button_ex.h"

class Actor;

class GUIHudButton : public GUIButtonEx {
public:
    GUIHudButton() {
        kindBits |= kGuiButtonGameKind;
        autoImages = false;
    }
};

// A new element of the sub-kind word (exact, case-sensitive); null for none and for a word outside
// the table.
std::unique_ptr<GUIHudButton> CreateHudButton(const char* subKind);

// The session's hero as an actor, or null.
Actor* HudHero();
// The hero for a helper index below 0, else the hero's helper in slot 0 or 1; null for an empty
// slot, a higher index or no hero.
Actor* HudTarget(int32_t helper);
