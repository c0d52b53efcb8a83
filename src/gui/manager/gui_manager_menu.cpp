// Menu mode: the in-game menu replaces every open window, the cut-scene bars and the game speed,
// and everything that was put aside comes back when it closes.
#include <utility>

#include "app/shell/frame_loop.h"
#include "app/draw/screen_capture.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "screens/windows/gui_menu.h"

bool GUIManager::OpenMenu(const char* page) {
    // The save screens show the game as it was when the menu opened.
    if (!IsMenuModeOn() && gameSession.currentLocation) CaptureSaveThumbnail(true);
    CloseMenu(nullptr);
    if (!menuWindow || !EnterMenu(menuWindow)) return false;
    auto* menu = dynamic_cast<GUIMenu*>(menuWindow);
    return menu && menu->ShowPage(page);
}

bool GUIManager::EnterMenu(GUIWindow* window) {
    if (!window || IsMenuModeOn() || window->visible) return false;
    ClearMargins();
    activeMenu = window;
    // The windows keep their visible flags: they are neither hidden nor told.
    savedVisibleStack = std::move(visibleStack);
    visibleStack.Clear();
    savedModalHead = modalHead;
    modalHead = nullptr;
    savedCutSceneBars = cutSceneBars;
    cutSceneBars = 0.0f;
    savedGameSpeed = gameSpeed;
    gameSpeed = 1.0;
    ShowWindow(window, true, 0, true);
    UpdateEditDisabled();
    return true;
}

void GUIManager::CloseMenu(GUIWindow* window) {
    if (!IsMenuModeOn() || (window && window != activeMenu)) return;
    if (auto* menu = dynamic_cast<GUIMenu*>(activeMenu)) menu->Hide();
    // The menu and whatever opened from it are reset, not hidden: nothing runs for them.
    HideAll();
    visibleStack = std::move(savedVisibleStack);
    savedVisibleStack.Clear();
    modalHead = savedModalHead;
    savedModalHead = nullptr;
    cutSceneBars = savedCutSceneBars;
    savedCutSceneBars = 0.0f;
    gameSpeed = savedGameSpeed;
    savedGameSpeed = 1.0;
    activeMenu = nullptr;
    // Windows hidden while the menu was open stay hidden, and leave the modal chain; a box meant to
    // go when hidden goes now.
    for (int32_t i = visibleStack.count - 1; i >= 0; --i) {
        GUIWindow* shown = visibleStack[i];
        if (shown->visible) continue;
        visibleStack.RemoveAt(i);
        UnlinkModal(shown);
        if (shown->destroyFlags == 0) continue;
        RemoveWindow(shown);
        if ((shown->destroyFlags & 1) && !deferredDeletes.Contains(shown)) deferredDeletes.Append(shown);
    }
    if (cutSceneBars != 0.0f) {
        ClearMargins();
    } else {
        ApplyWindowMargins();
    }
    UpdateEditDisabled();
    SyncToggles();
}

void GUIManager::CloseMenuOverLocation() {
    const auto* menu = dynamic_cast<const GUIMenu*>(menuWindow);
    if (IsMenuModeOn() && menu && menu->savedLocation) CloseMenu(nullptr);
}

void GUIManager::CloseAll() {
    CloseMenu(nullptr);
    HideAll();
}

void GUIManager::DestroyMenu() {
    GUIWindow* menu = menuWindow;
    if (!menu) return;
    CloseMenu(menu);
    menuWindow = nullptr;
    delete menu;
}
