// Applying the display settings picked on the options page.
#include "screens/windows/display_mode_screen.h"

#include "app/shell/display_mode.h"
#include "app/shell/settings.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_stream.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "platform/render/render_device.h"

namespace {

int CurrentModeIndex() { return renderDevice ? renderDevice->modeIndex : -1; }

// The lighting switch asks for the state not in force; the settings keep "no hardware T&L".
bool ChangesLighting(int8_t pending) { return pending >= 0 && (pending != 0) == noHardwareTnL; }

}  // namespace

uint8_t DisplayModeScreen::GetState() {
    if (pendingMode >= 0 && pendingMode != CurrentModeIndex()) return 1;
    if (pendingMipSkip >= 0 && pendingMipSkip != textureManager.mipSkip) return 1;
    return ChangesLighting(pendingHardwareTL) ? 1 : 0;
}

void DisplayModeScreen::Execute() {
    if (pendingMode == CurrentModeIndex()) pendingMode = -1;
    if (pendingMipSkip == textureManager.mipSkip) pendingMipSkip = -1;
    if (pendingHardwareTL >= 0 && !ChangesLighting(pendingHardwareTL)) pendingHardwareTL = -1;

    if (pendingHardwareTL >= 0) {
        // A new lighting switch needs a new driver selection, which also sets the mode.
        noHardwareTnL = !noHardwareTnL;
        if (pendingMipSkip >= 0) textureManager.mipSkip = static_cast<int8_t>(pendingMipSkip);
        gameSession.ReleaseDeviceObjects();
        // Without a driver for the new lighting the switch stays as it was, and the other choices go
        // through the current driver: the settings must not keep a lighting no start can have.
        const int mode = pendingMode >= 0 ? pendingMode : CurrentModeIndex();
        if (!SelectDisplayMode(mode, fsaaEnabled, true)) {
            noHardwareTnL = !noHardwareTnL;
            debugLog->Printf("The hardware lighting cannot be turned %s: no driver of this machine draws the mode "
                             "that way; it stays %s\n",
                             noHardwareTnL ? "on" : "off", noHardwareTnL ? "off" : "on");
            ChangeDisplayMode(mode, fsaaEnabled, true, nullptr);
        }
        gameSession.RestoreDeviceObjects();
    } else if (pendingMode >= 0) {
        if (pendingMipSkip >= 0) textureManager.mipSkip = static_cast<int8_t>(pendingMipSkip);
        gameSession.ReleaseDeviceObjects();
        ChangeDisplayMode(pendingMode, fsaaEnabled, true, nullptr);
        gameSession.RestoreDeviceObjects();
    } else if (pendingMipSkip >= 0) {
        PakStream stream(&fileSystem);
        textureManager.SetMipSkip(stream, pendingMipSkip);
    }
    pendingMode = -1;
    pendingMipSkip = -1;
    pendingHardwareTL = -1;
    // Settings that cannot be written hold until the program ends; the player is told, as of a save
    // that failed, and the log says why.
    if (!SaveSettings(SettingsAll)) {
        const char* text = localStrings.Get("msg.settingsFailed", true);
        guiManager.MessageBox(text ? text : "The settings could not be saved.", GUIManager::kBoxOk,
                              "msg_settings_failed", nullptr, UnownedCloseObject());
    }
}
