// Applying the display settings picked on the options page.
#include "screens/windows/display_mode_screen.h"

#include <string>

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

// The localised text of the key, or the English one where the strings have none.
const char* LocalText(const char* key, const char* english) {
    const char* text = localStrings.Get(key, true);
    return text ? text : english;
}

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

    // What the device refused: the selectors showed the person's choice, which is not in force.
    bool lightingRefused = false;
    bool modeRefused = false;
    if (pendingHardwareTL >= 0) {
        // A new lighting switch needs a new driver selection, which also sets the mode.
        noHardwareTnL = !noHardwareTnL;
        if (pendingMipSkip >= 0) textureManager.mipSkip = static_cast<int8_t>(pendingMipSkip);
        gameSession.ReleaseDeviceObjects();
        // Without a driver that draws the mode with the new lighting, or when its driver refuses the
        // mode, the switch stays as it was and the other choices go through the current driver: the
        // settings must not keep a lighting no start can have.
        const int mode = pendingMode >= 0 ? pendingMode : CurrentModeIndex();
        if (!SelectDisplayMode(mode, fsaaEnabled, true)) {
            noHardwareTnL = !noHardwareTnL;
            lightingRefused = true;
            debugLog->Printf("The hardware lighting cannot be turned %s in this display mode; it stays %s\n",
                             noHardwareTnL ? "on" : "off", noHardwareTnL ? "off" : "on");
            modeRefused = !ChangeDisplayMode(mode, fsaaEnabled, true, nullptr) && pendingMode >= 0;
        }
        gameSession.RestoreDeviceObjects();
    } else if (pendingMode >= 0) {
        if (pendingMipSkip >= 0) textureManager.mipSkip = static_cast<int8_t>(pendingMipSkip);
        gameSession.ReleaseDeviceObjects();
        modeRefused = !ChangeDisplayMode(pendingMode, fsaaEnabled, true, nullptr);
        gameSession.RestoreDeviceObjects();
    } else if (pendingMipSkip >= 0) {
        PakStream stream(&fileSystem);
        textureManager.SetMipSkip(stream, pendingMipSkip);
    }
    if (modeRefused) debugLog->Printf("The display mode %d cannot be set; the screen stays in its mode\n", pendingMode);
    pendingMode = -1;
    pendingMipSkip = -1;
    pendingHardwareTL = -1;
    // The person is told which choice the screen could not take; the settings keep what is in force.
    if (modeRefused || lightingRefused) {
        std::string text;
        if (modeRefused)
            text = LocalText("msg.displayModeRefused",
                             "The screen cannot show this display mode; it stays in the one it had.");
        if (lightingRefused) {
            if (!text.empty()) text += "\n";
            text += LocalText("msg.lightingRefused",
                              "The hardware lighting cannot be switched in this display mode; it stays as it was.");
        }
        guiManager.MessageBox(text.c_str(), GUIManager::kBoxOk, "msg_display_refused", nullptr, UnownedCloseObject());
    }
    // Settings that cannot be written hold until the program ends; the player is told, as of a save
    // that failed, and the log says why.
    if (!SaveSettings(SettingsAll)) {
        guiManager.MessageBox(LocalText("msg.settingsFailed", "The settings could not be saved."), GUIManager::kBoxOk,
                              "msg_settings_failed", nullptr, UnownedCloseObject());
    }
}
