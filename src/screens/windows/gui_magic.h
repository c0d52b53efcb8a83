#pragma once
// GUIMagic: the magic book window, which lists the hero's spells, scrolls and demons.

#include "gui/gui_window.h"

class Actor;

class GUIMagic : public GUIWindow {
public:
    // Stand-in until the magic book lands: lists the actor's magics; true when a group has one. Lists none.
    bool Fill(Actor* /*owner*/) { return false; }

    Actor* actor = nullptr;  // whose magics are listed; not owned
};
