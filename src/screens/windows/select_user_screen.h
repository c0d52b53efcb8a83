#pragma once
// SELECT_USER: the list "LIST" (a LIST_GAME USERS list) of the other player profiles, and the widget
// "FACE" showing the hero of the selected profile: its pictures are named after the hero tags.

#include <cstdint>

#include "screens/windows/gui_screen.h"

class GUIObject;
class UserList;

// The face's picture named after the hero tag fully opaque, every other one hidden; with tag 0 all
// of them hidden.
void ShowHeroFace(GUIObject* face, uint32_t hero);

class SelectUserScreen : public GUIScreen {
public:
    void BindWidget(GUIObject* widget) override;
    // On show: the profiles read again and listed; the face hidden.
    void OnShow(bool visible) override;
    // Every frame: the face of the selected profile's hero. No shortcut.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;

    UserList* list = nullptr;  // not owned
    GUIObject* face = nullptr;  // not owned
};
