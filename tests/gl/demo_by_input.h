#pragma once
// The demo played as a new player plays it, with the mouse and the keys alone (demo_by_input_test.cpp
// runs it). The play is split into the steps a player goes through, one file for each group of them;
// each step begins where the one before it left the game, acts only through the input driver
// (support/input_driver.h) and checks what a player sees or finds on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/math/vector.h"
#include "support/input_driver.h"

class Actor;
class DynamicObject;
class Location;

namespace demo_by_input {

// --- What a person sees of the world ---
Actor* Hero();
Location* Here();
// The first object lying in the location that was made from the named definition; null when none.
DynamicObject* Lying(const char* definition);
// Where a thing lying on the ground shows: a little above the point it lies on.
Vec3 Above(const Vec3& ground);
float GroundDistance(const Vec3& a, const Vec3& b);
// One click on open ground a step of at most 60 towards the goal, short of it by 15 (or as long a step
// to one side, where something lies in the way): a click on an enemy would fight it, one on an item
// take it, one on a box use it. False when no such ground shows.
bool StepTowards(InputDriver& d, const Vec3& goal);
// The share of the title panel's box (bottom left) in the panel's dark blue.
double PanelShare(const InputDriver::Picture& picture);
// The folder the screenshots are kept in, under the build.
std::filesystem::path ShotFolder();

// A test of the program on the demo's data, from the repository's data root, which it sets back
// after; skipped while the build has not made the demo location.
class DemoDataTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string previousRoot_;
};

// --- The editor ---
// Title, menu, and the demo location loaded from the console: it opens in the editor, a designer's
// location and no game (the program runs with "-editor" and "-cheat").
void EnterTheEditor(InputDriver& d);

// --- Runs ---
// Plays one run of the program in a process of its own over the given home (settings and user
// folder), as a person's restart does; false when it failed (its failures are printed as they happen).
using Play = std::function<void(InputDriver&)>;
using Runner = std::function<bool(const char* what, const Play& play)>;

// --- The steps, in the order a new player takes them ---
// 1. Title -> menu (demo_by_input_test.cpp).
void LeaveTitle(InputDriver& d);
// 2, 3. New game (a name typed, a hero chosen by its face, Play) and the intro.
void BeginNewGame(InputDriver& d);
// After the intro (demo_by_input_fight.cpp): the guardian joins the hero, leaves, and is called.
void CallTheGuardian(InputDriver& d);
// 4. Walk to a clicked point, pick up the gold and the ring.
void WalkAndPickUp(InputDriver& d);
// 5 .. 7 (demo_by_input_trade.cpp): the smith's quest, his shop, the map dragged, a weapon equipped.
void TakeTheSmithsQuest(InputDriver& d);
void TradeAtTheShop(InputDriver& d);
void DragTheMap(InputDriver& d);
void EquipAWeapon(InputDriver& d);
// 8 .. 10 (demo_by_input_fight.cpp): the guardian, a spell, the first fight.
void SendAwayAndCallTheGuardian(InputDriver& d);
void CastASpell(InputDriver& d);
void FightTheFirstEnemy(InputDriver& d);
// 11 .. 14 (demo_by_input_saves.cpp): saving, quick save and load, two deaths; ends in the menu.
void SaveFromTheGameMenu(InputDriver& d);
void QuickSaveAndLoad(InputDriver& d);
void DieAndLoadTheLastSave(InputDriver& d);
void DieAndReturnToTheMenu(InputDriver& d);
// 15, 16 (demo_by_input_saves.cpp): the restarts: loading from the menu, a second profile, an
// option changed and the program quit. Each restart is a run of its own.
void PlayTheRestarts(const Runner& run);
// 16 (the last start): the option is as chosen.
void CheckTheOptionKept(InputDriver& d);
// 17. Quit from the game menu or the main menu ends the program with status 0.
void QuitFromTheMenu(InputDriver& d);

// --- saves group ---
// Fails listing the keys the run looked up without finding them in the strings.
void ExpectNoMissingStrings(InputDriver& d);

}  // namespace demo_by_input
