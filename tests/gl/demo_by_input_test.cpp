// The demo played as a new player plays it, with the mouse and the keys alone: the program starts as
// its entry starts it, in a window of 1024 x 768 on headless GL, and every act is an input event on
// the window layer's path (see support/input_driver.h). What the test checks is what the player
// sees (the windows shown, their texts, the HUD's values) or finds on disk (saves, settings). Each
// run of the program is a process of its own, as the program runs once a process; the runs share
// only the user's folder and the settings, as a person's restarts do. Screenshots of the main steps
// are kept in the build's test-output/demo_by_input folder for a person to look at.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "platform/path_resolver.h"
#include "gl/demo_by_input.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace demo_by_input {

namespace fs = std::filesystem;

fs::path Repository() { return fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path(); }
fs::path ShotFolder() { return fs::path(VELTOR_TEST_OUTPUT_DIR) / "demo_by_input"; }

void DemoDataTest::SetUp() {
    if (!fs::exists(Repository() / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "the demo location is made by the build's demo_location target";
    previousRoot_ = DataRoot();
    SetDataRoot(Repository().string());
    ClearPathCache();
}

void DemoDataTest::TearDown() {
    if (!previousRoot_.empty() || !DataRoot().empty()) {
        SetDataRoot(previousRoot_);
        ClearPathCache();
    }
}

Actor* Hero() { return AsActor(gameSession.GetHero()); }
Location* Here() { return gameSession.currentLocation; }

DynamicObject* Lying(const char* definition) {
    if (!Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == definition) return object;
    return nullptr;
}

Vec3 Above(const Vec3& ground) { return {ground.x, ground.y + 3.0f, ground.z}; }

float GroundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool StepTowards(InputDriver& d, const Vec3& goal) {
    const Actor* hero = Hero();
    const float distance = GroundDistance(hero->position, goal);
    const float step = std::min(distance - 15.0f, 60.0f) / distance;
    const float towardX = (goal.x - hero->position.x) * step;
    const float towardZ = (goal.z - hero->position.z) * step;
    for (const float side : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f}) {
        const Vec3 at{hero->position.x + towardX - towardZ * side, hero->position.y,
                      hero->position.z + towardZ + towardX * side};
        const auto point = d.ScreenPointOf(at);
        if (!point) continue;
        d.MoveTo(point->first, point->second, 1);
        // Nor on a box a click would use (the gateway south would take him off to the ridge).
        if (Here()->cursorObject != nullptr || Here()->areaObject || Here()->levelObjects->pickedAreaObject) continue;
        d.ClickAt(point->first, point->second, 1, 1);
        return true;
    }
    return false;
}

// The panel's box lies 16 pixels from the left and bottom edges, 440 x 72; the demo's ground and the
// HUD there are not blue.
double PanelShare(const InputDriver::Picture& picture) {
    int blue = 0, count = 0;
    for (int y = picture.height - 88; y < picture.height - 16; ++y)
        for (int x = 16; x < 456; ++x, ++count) {
            const uint32_t c = picture.rgb[static_cast<size_t>(y * picture.width + x)];
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            blue += b > g + 20 && b > r + 20;
        }
    return count ? static_cast<double>(blue) / count : 0.0;
}

// The share of the panel's box whose pixels two pictures of the same size hold alike.
double SamePanelPixels(const InputDriver::Picture& a, const InputDriver::Picture& b) {
    if (a.width != b.width || a.height != b.height) return 0.0;
    int same = 0, count = 0;
    for (int y = a.height - 88; y < a.height - 16; ++y)
        for (int x = 16; x < 456; ++x, ++count) {
            const size_t at = static_cast<size_t>(y * a.width + x);
            const uint32_t p = a.rgb[at], q = b.rgb[at];
            int near = 0;
            for (int shift : {16, 8, 0}) near += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) <= 8;
            same += near == 3;
        }
    return count ? static_cast<double>(same) / count : 0.0;
}

// The title gives way to the menu: Enter. The title's panel (bottom left, where the HUD's buttons go)
// must not stay once the menu shows.
void LeaveTitle(InputDriver& d) {
    d.Frames(20);
    const InputDriver::Picture title = InputDriver::ReadPicture(d.Screenshot("01_title"));
    ASSERT_EQ(title.width, 1024);
    EXPECT_GT(PanelShare(title), 0.5) << "the title's panel is not where the check looks for it";
    d.Strike("enter", 30);
    ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("main") != nullptr; }, 120))
        << "Enter did not leave the title for the menu; " << d.ShownNames();
    const InputDriver::Picture menu = InputDriver::ReadPicture(d.Screenshot("01_menu"));
    // Behind the menu lies the valley's vista, whose lake may be blue there: the panel is gone when
    // its box no longer holds the title's pixels.
    EXPECT_LT(SamePanelPixels(title, menu), 0.3) << "the title's panel still shows in the menu";
}

void EnterTheEditor(InputDriver& d) {
    d.Frames(20);
    d.Strike("enter", 30);
    ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("main") != nullptr; }, 120)) << d.ShownNames();
    // The console (Tab, the line, Return) loads the demo as a designer's location, not a game's.
    d.Strike("Tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console: is the run started with -cheat?";
    d.TypeQuickly("TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")");
    d.Strike("Return", 2);
    ASSERT_TRUE(d.FramesUntil([&] { return Here() && Here()->editMode; }, 900))
        << "the console's TerrainLoad did not open the location in the editor; " << d.ShownNames();
}

void BeginNewGame(InputDriver& d) {
// 2. New game: the player's name typed into its box, Velt chosen with a click on his face,
    // Play clicked.
    ASSERT_TRUE(d.ClickWidget("main", "newGame", 1, 30));
    ASSERT_TRUE(d.FramesUntil([&] { return d.Shown("newGame") != nullptr; }, 60))
        << "New game did not open its page; " << d.ShownNames();
    ASSERT_TRUE(d.ClickWidget("newGame", "user"));
    // The box offers a name; the player erases it and types one.
    for (int i = 0; i < 12; ++i) d.Strike("Backspace", 1);
    d.Type("Ala");
    ASSERT_TRUE(d.ClickWidget("newGame", "heroVELT", 1, 10));
    EXPECT_NE(d.Text("newGame", "heroName"), "") << "the chosen hero's name does not show";
    ASSERT_TRUE(d.ClickWidget("newGame", "play", 1, 10));
    ASSERT_TRUE(d.FramesUntil([&] { return Hero() && Here() && !d.Shown("newGame"); }, 900))
        << "Play did not begin a game; " << d.ShownNames();
    EXPECT_EQ(gameSession.userName, "Ala") << "the game is not the typed player's";

    // 3. The hero walks down to the lake shore by clicks on open ground, where the shore's scene runs:
    // its lines show in the cut-scene's dialogue window, each as a text, not a missing string's
    // marker, and nothing is drawn under them. The player reads each line and skips to the next with
    // the window's skip button.
    // The first line waits on the scene's speech, which plays in real time: a loaded machine draws
    // many more frames before it than an idle one, so the wait is by the clock; a sanitizer build
    // sharing its processors with the rest of the suite took more than five minutes to it.
    const Vec3 arrival = Hero()->position;
    Vec3 shore = Hero()->position;
    for (const BehaviourEvent* event : Here()->behaviours->events)
        if (event->name && *event->name == "Lake shore" && !event->points.points.empty()) shore = event->points.points[0].base;
    ASSERT_TRUE(d.FramesUntilSeconds(
        [&] {
            if (d.Shown("csDialog") && !d.Text("csDialog", "memo").empty()) return true;
            Actor* hero = Hero();
            if (Here()->behaviours->HasActiveCutscene(nullptr) || !(hero->actionState & Actor::kActionIdle)) return false;
            StepTowards(d, shore);
            return false;
        },
        900))
        << "the shore scene shows no line; " << d.ShownNames();
    const InputDriver::Picture intro = InputDriver::ReadPicture(d.Screenshot("03_intro"));
    EXPECT_LT(PanelShare(intro), 0.3) << "the title's panel is drawn under the intro's subtitle";
    int lines = 0;
    for (int i = 0; i < 40 && d.Shown("csDialog"); ++i) {
        const std::string line = d.Text("csDialog", "memo");
        if (!line.empty()) {
            ++lines;
            EXPECT_EQ(line.find("not found"), std::string::npos) << "an intro line is missing: " << line;
            if (d.DrawnRect("csDialog", "skip")) d.ClickWidget("csDialog", "skip", 1, 10);
        }
        d.Frames(10);
    }
    EXPECT_GE(lines, 1);
    ASSERT_TRUE(d.FramesUntil([&] { return !d.Shown("csDialog") && !d.CutSceneBarsShown() && d.Shown("main"); }, 1800))
        << "the intro did not end; " << d.ShownNames();
    std::printf("the intro showed %d lines and ended at frame %d\n", lines, d.frames);
    // After the intro the camera looks at the hero from near enough to see it: it shows in the middle
    // of the screen.
    const auto heroOnScreen = d.ScreenPointOf(Hero()->position);
    ASSERT_TRUE(heroOnScreen.has_value()) << "the hero is off the screen after the intro";
    EXPECT_TRUE(heroOnScreen->first > 256 && heroOnScreen->first < 768 && heroOnScreen->second > 192 &&
                heroOnScreen->second < 576)
        << "the hero shows at " << heroOnScreen->first << ", " << heroOnScreen->second;
    EXPECT_LT(std::sqrt(SquaredDistance(Here()->camera.eye, Hero()->position)), 450.0f) << "the camera looks from too far to see the hero";
    // Back up from the shore by clicks on open ground to where he arrived, near the things by the road.
    ASSERT_TRUE(d.FramesUntil(
        [&] {
            if (GroundDistance(Hero()->position, arrival) < 20.0f) return true;
            if (Hero()->actionState & Actor::kActionIdle) StepTowards(d, arrival);
            return false;
        },
        1800))
        << "the hero did not come back from the shore";
}

void WalkAndPickUp(InputDriver& d) {
    // 4. Walk and pick up: a click on the ground ahead walks the hero there; a click on the gold
    // puts it in the purse (the HUD's gold grows), a click on the ring into the inventory.
    Actor* hero = Hero();
    ASSERT_NE(hero, nullptr);
    const std::optional<int> purse = d.HudNumber("gold");
    ASSERT_TRUE(purse.has_value()) << "the HUD shows no gold: \"" << d.Text("main", "gold") << "\"";
    auto* gold = dynamic_cast<Item*>(Lying("gold"));
    ASSERT_NE(gold, nullptr) << "no gold lies in the demo";
    // Open ground near the hero: a point where the cursor points at nothing (the player sees the
    // plain cursor and no description), among eight around the hero.
    const Vec3 from = hero->position;
    Vec3 walkGoal = from;
    bool open = false;
    for (int i = 0; i < 8 && !open; ++i) {
        const float angle = static_cast<float>(i) * 0.785398f;
        walkGoal = {from.x + 30.0f * std::cos(angle), from.y, from.z + 30.0f * std::sin(angle)};
        const auto point = d.ScreenPointOf(walkGoal);
        if (!point) continue;
        d.MoveTo(point->first, point->second, 3);
        open = Here()->cursorObject == nullptr && Here()->areaObject == nullptr;
    }
    ASSERT_TRUE(open) << "no open ground around the hero on the screen";
    ASSERT_TRUE(d.ClickWorld(walkGoal));
    ASSERT_TRUE(d.FramesUntil([&] { return GroundDistance(hero->position, walkGoal) < 10.0f; }, 300))
        << "the hero did not walk to the clicked point";
    // The gold is clicked wherever it shows now, until it is picked up.
    EXPECT_TRUE(d.FramesUntil(
        [&] {
            if (d.HudNumber("gold") > purse) return true;
            if (Lying("gold") && (hero->actionState & Actor::kActionIdle)) d.ClickWorld(Above(gold->position));
            return false;
        },
        600))
        << "a click on the gold did not put it in the purse";
    auto* ring = dynamic_cast<Item*>(Lying("ring"));
    ASSERT_NE(ring, nullptr) << "no ring lies in the demo";
    EXPECT_TRUE(d.FramesUntil(
        [&] {
            if (ring->owner == hero) return true;
            if (hero->actionState & Actor::kActionIdle) d.ClickWorld(Above(ring->position));
            return false;
        },
        600))
        << "a click on the ring did not put it in the inventory";
    EXPECT_EQ(Lying("ring"), nullptr) << "the ring still lies on the ground";
    const InputDriver::Picture walked = InputDriver::ReadPicture(d.Screenshot("04_picked_up"));
    EXPECT_LT(PanelShare(walked), 0.3) << "the title's panel is drawn over the HUD";
}

void QuitFromTheMenu(InputDriver& d) {
    // 17. Quit: in a game, Esc opens the game menu; the menu's Quit button, once answered, plays the
    // farewell slide show, and Esc on it ends the program with status 0.
    const char* page = "main";
    if (!d.MenuPage("main")) {
        d.Strike("esc", 10);
        ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("mainInGame") != nullptr; }, 60))
            << "Esc did not open the game menu; " << d.ShownNames();
        page = "mainInGame";
    }
    ASSERT_TRUE(d.ClickWidget(page, "quit", 1, 10));
    // The program asks first; Yes answers.
    ASSERT_TRUE(d.FramesUntil([&] { return d.Shown("msg_quit") != nullptr; }, 60)) << d.ShownNames();
    EXPECT_EQ(d.Text("msg_quit", "memo").find("not found"), std::string::npos) << d.Text("msg_quit", "memo");
    ASSERT_TRUE(d.ClickCaption("msg_quit", "Yes", 10));
    EXPECT_TRUE(d.Running()) << "the program ended without its farewell";
    d.Strike("esc", 10);
    EXPECT_TRUE(d.FramesUntil([&] { return !d.Running(); }, 300)) << "Quit did not end the program; " << d.ShownNames();
    EXPECT_EQ(d.Status(), 0) << "the program ended with a failure";
}

namespace {

class DemoByInputTest : public DemoDataTest {
protected:
    // One run of the program in a process of its own; its failures are printed as they happen.
    bool RunInOwnProcess(const char* what, const Play& play) {
        // No text the run showed may be a missing string's marker.
        return ::RunInOwnProcess(what, {home_.path, ShotFolder()}, play, ExpectNoMissingStrings);
    }

    TempFolder home_{"veltor_demo_by_input"};
};

// A step that failed fatally leaves the game where the next steps cannot go on: the run ends there.
#define STEP(call)                                          \
    do {                                                    \
        call;                                               \
        if (testing::Test::HasFatalFailure()) return;       \
    } while (false)

TEST_F(DemoByInputTest, ANewPlayerPlaysTheDemoWithTheMouseAndTheKeys) {
    const Runner run = [this](const char* what, const Play& play) { return RunInOwnProcess(what, play); };
    const bool first = run("first game", [](InputDriver& d) {
        STEP(LeaveTitle(d));
        STEP(BeginNewGame(d));
        STEP(CallTheGuardian(d));
        STEP(WalkAndPickUp(d));
        STEP(TakeTheSmithsQuest(d));
        STEP(TradeAtTheShop(d));
        STEP(DragTheMap(d));
        STEP(EquipAWeapon(d));
        STEP(SendAwayAndCallTheGuardian(d));
        STEP(CastASpell(d));
        STEP(FightTheFirstEnemy(d));
        STEP(SaveFromTheGameMenu(d));
        STEP(QuickSaveAndLoad(d));
        STEP(DieAndLoadTheLastSave(d));
        STEP(DieAndReturnToTheMenu(d));
        STEP(QuitFromTheMenu(d));
    });
    if (!first) return;
    PlayTheRestarts(run);
    run("last start", [](InputDriver& d) {
        STEP(LeaveTitle(d));
        STEP(CheckTheOptionKept(d));
        STEP(QuitFromTheMenu(d));
    });
}

}  // namespace
}  // namespace demo_by_input
