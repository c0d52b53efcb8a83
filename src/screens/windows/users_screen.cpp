/*
 * Reloads the session's users only when the window shows; GetState counts that list without
 * refreshing it first.
 */
#include "screens/windows/users_screen.h"

#include "game/session/game_session.h"
#include "game/bindings/script_settings.h"

void UsersScreen::OnShow(bool visible) {
    if (visible) gameSession.RefreshUsers();
}

uint8_t UsersScreen::GetState() {
    size_t count = gameSession.users.size();
    if (DeveloperUserEntryShown()) ++count;
    return static_cast<uint8_t>(count);
}
