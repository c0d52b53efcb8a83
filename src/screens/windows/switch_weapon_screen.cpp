// Switching the hero's weapon set.
#include "screens/windows/switch_weapon_screen.h"

#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "items/hero_equipment.h"

void SwitchWeaponScreen::Execute() {
    Actor* hero = AsActor(gameSession.GetHero());
    if (!hero) return;
    // Set 0 leads to 1, and every other value leads back to 0.
    hero->SelectHandSet(hero->ActiveHandSet() == 0 ? 1 : 0);
    // Asked again after the switch, so the window shows the set the hero now reports.
    if (hero->equipment) hero->equipment->ShowActiveHandSet(hero->ActiveHandSet());
}
