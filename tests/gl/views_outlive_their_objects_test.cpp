// What the GUI keeps of a character, a location, a widget or another window, once that thing is
// gone, played on the demo by mouse, keys and console lines: the smith's talk views after a load, the
// dialogue view and the game menu under a script line that frees the locations, the quest log's rows
// deleted by its own hiding, and a modal inventory left linked to windows a script cleared. Each run
// is a process of its own started with "-cheat" (the console runs script lines); under the
// sanitizers a read or write of a freed object ends the run with its report, which the run's log
// keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "gl/demo_by_input.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "screens/widgets/gui_list.h"
#include "support/input_driver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace demo_by_input {
namespace {

namespace fs = std::filesystem;

Actor* Smith() {
    if (!Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == "smith") return AsActor(object);
    return nullptr;
}

// Clicks the smith wherever he shows until his talk opens (the hero walks to him first).
bool ClickTheSmithUntilHeTalks(InputDriver& d) {
    return d.FramesUntil(
        [&] {
            if (d.Shown("actor_list") || d.Shown("dialog_view")) return true;
            Actor* smith = Smith();
            Actor* hero = Hero();
            if (smith && hero && (hero->actionState & Actor::kActionIdle))
                d.ClickWorld({smith->position.x, smith->position.y + 10.0f, smith->position.z});
            return false;
        },
        600);
}

// The runs use a window smaller than the display, so that a change to the display's mode changes the
// screen's size.
constexpr int kWidth = 800, kHeight = 600;

// A click on the empty screen beside the windows: a view that closes on a click outside closes.
void ClickOutside(InputDriver& d) { d.ClickAt(kWidth - 48, 40, 1, 20); }

// Past the title, a new game from the hero page by keys (n, F1 for a new player when there are
// players, F1 for the first hero) and Play, and the intro's lines skipped until the HUD shows.
void BeginAGame(InputDriver& d) {
    d.Frames(20);
    d.Strike("enter", 30);
    ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("main") != nullptr; }, 120)) << d.ShownNames();
    d.Strike("n", 3);
    if (d.MenuPage("selectUser")) d.Strike("F1", 3);
    ASSERT_NE(d.MenuPage("newGame"), nullptr) << d.ShownNames();
    d.Strike("F1", 3);
    ASSERT_TRUE(d.ClickWidget("newGame", "play", 1, 1));
    ASSERT_TRUE(d.FramesUntil([&] { return Hero() && Here() && !d.MenuPage("newGame"); }, 900)) << d.ShownNames();
    ASSERT_TRUE(d.FramesUntil(
        [&] {
            if (d.Shown("csDialog") && d.DrawnRect("csDialog", "skip")) d.ClickWidget("csDialog", "skip", 1, 5);
            return !d.Shown("csDialog") && !d.CutSceneBarsShown() && d.Shown("main");
        },
        3000))
        << "the intro did not end; " << d.ShownNames();
}

// The console opened with Tab, the line typed and run with Return (which closes the console).
void RunConsoleLine(InputDriver& d, const std::string& line) {
    d.Strike("Tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    d.TypeQuickly(line);
    d.Strike("Return", 5);
    ASSERT_EQ(console->state, Console::Closed) << "the line \"" << line << "\" did not run";
}

class ViewsOutliveTheirObjectsTest : public DemoDataTest {
protected:
    // A new game past its intro, then the play; the run fails with the sanitizers' report from its log.
    void Play(const char* what, const std::function<void(InputDriver&)>& play) {
        const TempFolder home("veltor_views_outlive");
        const bool passed = RunInOwnProcess(
            what,
            {home.path, fs::path(VELTOR_TEST_OUTPUT_DIR) / "views_outlive", {"-window", "-cheat"}, kWidth, kHeight},
            [&](InputDriver& d) {
                BeginAGame(d);
                if (testing::Test::HasFatalFailure()) return;
                play(d);
            });
        if (passed) return;
        // The sanitizers' report from its first line, else the log's end.
        std::ifstream log(home.path / "user" / "veltor.log");
        const std::string text{std::istreambuf_iterator<char>(log), {}};
        size_t report = text.find("ERROR: AddressSanitizer");
        report = std::min(report, text.find("runtime error:"));
        const size_t from = report != std::string::npos ? text.rfind('\n', report) + 1
                            : text.size() > 6000              ? text.size() - 6000
                                                              : 0;
        ADD_FAILURE() << "the program's log:\n" << text.substr(from, 12000);
    }
};

// The smith's words and topics, then F5 and F9: the load frees the smith whom both views were filled
// with. A change of display mode shows every window again, and a script shows his topics: they list
// what they listed, and a click on either topic opens nothing.
TEST_F(ViewsOutliveTheirObjectsTest, TheSmithsTalkViewsAfterALoad) {
    Play("talk, load, display mode, topics", [](InputDriver& d) {
        ASSERT_TRUE(ClickTheSmithUntilHeTalks(d)) << d.ShownNames();
        ASSERT_NE(d.Shown("dialog_view"), nullptr) << "the smith does not speak first; " << d.ShownNames();
        ClickOutside(d);
        ASSERT_TRUE(d.FramesUntil([&] { return d.Shown("actor_list") != nullptr; }, 60)) << d.ShownNames();
        const std::vector<std::string> topics = d.Rows("actor_list", "list");
        ASSERT_EQ(topics, (std::vector<std::string>{"Talk", "Trade"}));
        ClickOutside(d);
        ASSERT_EQ(d.Shown("actor_list"), nullptr) << d.ShownNames();

        d.Strike("F5", 10);
        const Actor* heroBefore = Hero();
        d.Strike("F9", 0);
        ASSERT_TRUE(d.FramesUntil([&] { return Hero() && Hero() != heroBefore && d.Shown("main"); }, 600))
            << "F9 did not load the quick save; " << d.ShownNames();
        d.Frames(10);

        RunConsoleLine(d, "SetDisplayMode(0)");
        d.Frames(10);
        ASSERT_NE(guiManager.screenWidth, kWidth) << "the display mode did not change the screen's size";

        RunConsoleLine(d, "GUIVisible(\"actor_list\", 1)");
        ASSERT_NE(d.Shown("actor_list"), nullptr) << d.ShownNames();
        EXPECT_EQ(d.Rows("actor_list", "list"), topics);
        ASSERT_TRUE(d.ClickRow("actor_list", "list", 0, 10));
        EXPECT_EQ(d.Shown("quest_view"), nullptr) << "the talk topic of a smith who is gone opened his dialogues";
        if (d.Shown("actor_list")) ASSERT_TRUE(d.ClickRow("actor_list", "list", 1, 10));
        EXPECT_EQ(d.Shown("shop"), nullptr) << "the trade topic of a smith who is gone opened a shop";
    });
}

// The smith's first words hand the hero a ring when they close; a script line frees the locations
// (and the hero) while they show, and closing them gives nothing to anyone.
TEST_F(ViewsOutliveTheirObjectsTest, TheDialogueViewClosedAfterTheHeroWasFreed) {
    Play("words, free, close", [](InputDriver& d) {
        ASSERT_TRUE(ClickTheSmithUntilHeTalks(d)) << d.ShownNames();
        ASSERT_NE(d.Shown("dialog_view"), nullptr) << "the smith does not speak first; " << d.ShownNames();
        RunConsoleLine(d, "TrnMngrFree()");
        ASSERT_EQ(gameSession.currentLocation, nullptr);
        ClickOutside(d);
        EXPECT_EQ(d.Shown("dialog_view"), nullptr) << d.ShownNames();
        d.Frames(10);
    });
}

// Esc opens the game menu over the location; a script line frees the locations; Esc again closes the
// menu, which has no location left to make current.
TEST_F(ViewsOutliveTheirObjectsTest, TheGameMenuClosedAfterItsLocationWasFreed) {
    Play("menu, free, close", [](InputDriver& d) {
        d.Strike("esc", 10);
        ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("mainInGame") != nullptr; }, 60)) << d.ShownNames();
        RunConsoleLine(d, "TrnMngrFree()");
        d.Strike("esc", 10);
        EXPECT_FALSE(guiManager.IsMenuModeOn()) << d.ShownNames();
        EXPECT_EQ(gameSession.currentLocation, nullptr);
        d.Frames(10);
    });
}

// The pointer rests on the quest log's row, so the scripts' active widget is that row; a script hides
// the log, whose list deletes its rows when hidden, and acts on the active widget's window at once.
TEST_F(ViewsOutliveTheirObjectsTest, TheQuestLogsRowsDeletedByItsHiding) {
    Play("quest row, hide", [](InputDriver& d) {
        ASSERT_TRUE(ClickTheSmithUntilHeTalks(d)) << d.ShownNames();
        ClickOutside(d);
        ASSERT_TRUE(d.FramesUntil([&] { return d.Shown("actor_list") != nullptr; }, 60)) << d.ShownNames();
        ClickOutside(d);
        d.Strike("J", 10);
        ASSERT_NE(d.Shown("quests"), nullptr) << "J did not open the quest log; " << d.ShownNames();
        ASSERT_FALSE(d.Rows("quests", "quests").empty()) << "the smith's quest is not listed";
        auto* list = dynamic_cast<GUIList*>(d.Widget("quests", "quests"));
        ASSERT_TRUE(list && list->Count() > 0 && list->items[0]->widget);
        const InputDriver::Rect row = InputDriver::DrawnRectOf(*list->items[0]->widget);
        d.MoveTo(row.CentreX(), row.CentreY(), 5);
        RunConsoleLine(d, "GUIVisible(\"quests\", 0) ObjEvGUISetVis(1)");
        EXPECT_EQ(d.Shown("quests"), nullptr) << "the deleted row's window was shown again; " << d.ShownNames();
        d.Frames(10);
    });
}

// A script shows the inventory modal and the quest log modal over it, clears the GUI (the inventory,
// which the hero keeps, stays) and frees the locations: the hero's inventory goes with him, linked
// to no window the clearing deleted.
TEST_F(ViewsOutliveTheirObjectsTest, AModalInventoryAfterTheGuiWasCleared) {
    Play("modal inventory, clear, free", [](InputDriver& d) {
        RunConsoleLine(d, "GUIVisible(\"inventory\", 1, 1) GUIVisible(\"quests\", 1, 1) GUIClear() TrnMngrFree()");
        EXPECT_EQ(gameSession.currentLocation, nullptr);
        d.Frames(10);
    });
}

}  // namespace
}  // namespace demo_by_input
