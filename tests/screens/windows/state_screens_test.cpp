// The cut-scene screen's state and the weapon-set switch.
#include <gtest/gtest.h>

#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_manager.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/hero_equipment.h"
#include "items/hero_equipment_widgets.h"
#include "screens/windows/cut_scene_screen.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/switch_weapon_screen.h"
#include "world/location/location.h"

namespace {

// These tests check two screens that take no arguments and find their data through the gameSession
// and guiManager globals. The fixture therefore links a location and a hero into those globals,
// and each test changes them and reads the result back. The hero's death is a plain flag, so a
// test can switch it without any fight.
class Hero : public Actor {
public:
    bool IsDead() override { return dead; }
    bool dead = false;
};

class StateScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        location.hero = &hero;
        gameSession.currentLocation = &location;
    }
    void TearDown() override {
        // The globals and the location hold bare pointers to fixture members and to a test's local
        // menu, so they are cleared before those objects are destroyed or used again.
        location.behaviours->runningCutscenes.clear();
        location.hero = nullptr;
        gameSession.currentLocation = nullptr;
        guiManager.activeMenu = nullptr;
        guiManager.menuWindow = nullptr;
    }

    Location location;
    Hero hero;
};

TEST_F(StateScreensTest, CutSceneCountsRunningCutscenesElseTellsOfADeadHero) {
    CutSceneScreen screen;
    EXPECT_EQ(screen.GetState(), 0);  // no cutscene, the hero lives
    hero.dead = true;
    EXPECT_EQ(screen.GetState(), 1);
    ASSERT_NE(location.behaviours, nullptr);
    // Null entries are enough because only their number matters; 2 also wins over the dead hero's
    // 1.
    location.behaviours->runningCutscenes.assign(2, nullptr);
    EXPECT_EQ(screen.GetState(), 2);
    // 256 cut to eight bits is 0, and the dead hero's 1 does not take its place.
    location.behaviours->runningCutscenes.assign(256, nullptr);
    EXPECT_EQ(screen.GetState(), 0);  // eight bits

    // With the menu open, the location it saved counts: none at the start screen.
    GUIMenu menu;
    guiManager.menuWindow = &menu;
    guiManager.activeMenu = &menu;
    location.behaviours->runningCutscenes.assign(1, nullptr);
    EXPECT_EQ(screen.GetState(), 0);
    menu.savedLocation = &location;
    EXPECT_EQ(screen.GetState(), 1);
    menu.savedLocation = nullptr;

    gameSession.currentLocation = nullptr;
    guiManager.activeMenu = nullptr;
    EXPECT_EQ(screen.GetState(), 0);
}

TEST_F(StateScreensTest, SwitchWeaponTwiceReturnsToTheFirstSet) {
    SwitchWeaponScreen screen;
    HeroEquipment equipment;
    HandSetTabControl tabs;  // the shown window's tabs follow the set
    equipment.tcHands = &tabs;
    equipment.actor = &hero;
    equipment.visible = true;
    hero.equipment = &equipment;
    screen.Execute();
    EXPECT_EQ(hero.ActiveHandSet(), 1);
    EXPECT_EQ(tabs.activeTab, 1);
    screen.Execute();
    EXPECT_EQ(hero.ActiveHandSet(), 0);
    EXPECT_EQ(tabs.activeTab, 0);

    // The local equipment is detached here, so the switch is also tried on a hero without any.
    hero.equipment = nullptr;
    hero.activeHandSet = -1;  // none in hand
    screen.Execute();
    EXPECT_EQ(hero.ActiveHandSet(), 0);

    location.hero = nullptr;  // without a hero nothing happens
    screen.Execute();
    EXPECT_EQ(hero.ActiveHandSet(), 0);
}

}  // namespace
