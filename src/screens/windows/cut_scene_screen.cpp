// The cutscene state of the game behind the menu.
#include "screens/windows/cut_scene_screen.h"

#include "characters/objects/dynamic_object.h"
#include "events/behaviour/behaviour_manager.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "screens/windows/gui_menu.h"
#include "world/location/location.h"

// In menu mode the current location is not consulted: a menu window of another class, or one with
// no saved location, gives 0. Cutscenes outrank the hero, so three running ones give 3 whether or
// not he is dead.
uint8_t CutSceneScreen::GetState() {
    Location* location = gameSession.currentLocation;
    if (guiManager.IsMenuModeOn()) {
        const auto* menu = dynamic_cast<const GUIMenu*>(guiManager.menuWindow);
        location = menu ? menu->savedLocation : nullptr;
    }
    if (!location) return 0;
    if (location->behaviours && !location->behaviours->runningCutscenes.empty())
        return static_cast<uint8_t>(location->behaviours->runningCutscenes.size());
    // A missing hero, or one that is no DynamicObject, counts as alive.
    auto* hero = dynamic_cast<DynamicObject*>(location->hero);
    return hero && hero->IsDead() ? 1 : 0;
}
