#include "screens/windows/users_screen.h"

#include "app/shell/developer_mode.h"
#include "game/game_session.h"

void UsersScreen::OnShow(bool visible) {
    if (visible) gameSession.RefreshUsers();
}

uint8_t UsersScreen::GetState() {
    // The full-start and full-balance flags are not kept yet: a developer always counts one more.
    size_t count = gameSession.users.size();
    if (developerMode) ++count;
    return static_cast<uint8_t>(count);
}
