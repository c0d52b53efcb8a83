#include "screens/windows/users_screen.h"

#include "app/shell/developer_mode.h"
#include "game/session/game_session.h"
#include "game/bindings/script_settings.h"

void UsersScreen::OnShow(bool visible) {
    if (visible) gameSession.RefreshUsers();
}

uint8_t UsersScreen::GetState() {
    // A developer gets one more entry, unless a full start or full balance is asked for.
    size_t count = gameSession.users.size();
    if (developerMode && !gcFullStart && !gcFullBalance) ++count;
    return static_cast<uint8_t>(count);
}
