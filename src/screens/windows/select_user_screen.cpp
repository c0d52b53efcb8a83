/*
 * Lists the player profiles and shows the face of the selected profile's hero. OnShow reads the
 * profiles again before filling the list, and HandleInput then sets the face from the selected
 * row. ShowHeroFace also serves the saved games screens.
 */
#include "screens/windows/select_user_screen.h"

#include <string>

#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/places/gui_object.h"
#include "screens/windows/game_lists.h"

void ShowHeroFace(GUIObject* face, uint32_t hero) {
    if (!face) return;
    if (hero == 0) {
        face->SetImageAlpha(nullptr, 0, 0, false);
        return;
    }
    // Four tag characters and a fifth byte that stays zero and ends the string.
    char name[5] = {};
    for (int i = 0; i < 4; ++i) name[i] = static_cast<char>((hero >> (8 * i)) & 0xFF);  // the first character in the lowest byte
    face->SetImageAlpha(name, 255, 0, true);
}

void SelectUserScreen::BindWidget(GUIObject* widget) {
    const uint32_t tag = widget->actionTag;
    if (tag == MakeTag4("LIST")) {
        // Null results for a list of another class, and the screen then lists nothing.
        if (widget->kindBits & kGuiListKind) list = dynamic_cast<UserList*>(widget);
    } else if (tag == MakeTag4("FACE")) {
        face = widget;
    }
}

void SelectUserScreen::OnShow(bool visible) {
    if (!visible) return;
    gameSession.RefreshUsers();
    if (list) list->FillUsers(gameSession.users);
    if (face) face->SetImageAlpha(nullptr, 0, 0, false);
}

void SelectUserScreen::HandleInput(bool /*mouseAllowed*/, bool /*keyboardAllowed*/) {
    if (!face) return;
    GameListItem* row = nullptr;
    if (list) row = static_cast<GameListItem*>(list->GetSelected(nullptr));
    // No selected row, or a row without a profile, gives tag 0, which hides the face.
    ShowHeroFace(face, row && row->profile ? row->profile->hero : 0);
}
