// The hints a player reads in the hint line while the pointer rests on a widget: the HUD's window
// buttons, the run switch, the compass and both weapon sets (one hint shared by the `hint` key), and
// the quest log's close button. One play of the whole program, headless on the repository's data,
// by mouse moves over the drawn places and keys.

#include "game/demo_run.h"

#include <string>

#include "gui/widgets/gui_memo.h"
#include "support/temp_folder.h"

namespace {

using demo_run::DemoRun;
using demo_run::RunApart;

std::string ShownHintLine() {
    std::string text;
    if (guiManager.defaultMemo)
        for (const auto& line : guiManager.defaultMemo->lines) text += line.text + "\n";
    return text;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Rests the pointer on the middle of the widget's drawn place; false when the window does not show it.
bool RestOn(DemoRun& run, const char* window, const char* widget) {
    GUIObject* found = DemoRun::VisibleWidget(window, widget);
    if (!found) return false;
    run.MoveTo((found->left + found->right) / 2, (found->top + found->bottom) / 2, 3);
    return true;
}

class DemoWidgetHintsTest : public testing::Test {
protected:
    TempFolder home_{"veltor_demo_widget_hints"};
};

TEST_F(DemoWidgetHintsTest, RestingOnAWidgetShowsWhatItDoes) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        struct Case {
            const char* widget;
            const char* hint;
        };
        const Case cases[] = {
            {"skillTreeWindow", "The skill tree: spend skill points"},
            {"sheetWindow", "The hero's sheet"},
            {"inventory", "The equipment: what the hero wears"},
            {"questLog", "The quest log: errands open and done"},
            {"run", "Walk or run"},
            {"hands0", "A weapon set: click to take it in hand"},
            {"hands1", "A weapon set: click to take it in hand"},
            {"compass", "The compass: click for the map"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.widget);
            ASSERT_TRUE(RestOn(run, "main", c.widget)) << "the HUD shows no " << c.widget;
            EXPECT_TRUE(Holds(ShownHintLine(), c.hint)) << ShownHintLine();
        }
        // A button's hint comes before its key.
        ASSERT_TRUE(RestOn(run, "main", "questLog"));
        const std::string questHint = ShownHintLine();
        EXPECT_LT(questHint.find("The quest log"), questHint.find("Key: [J]")) << questHint;

        // Away from every widget, over the world, the hint is gone the next frame.
        GUIObject* compass = DemoRun::VisibleWidget("main", "compass");
        ASSERT_NE(compass, nullptr);
        run.MoveTo((compass->left + compass->right) / 2, compass->top - 200, 3);
        EXPECT_FALSE(Holds(ShownHintLine(), "The compass")) << "the hint stayed after the pointer left";

        // Another window's widget: the quest log's close button names what it does, then its key.
        run.Strike("j");
        ASSERT_NE(guiManager.FindVisibleWindow("quests"), nullptr) << "J showed no quest log";
        ASSERT_TRUE(RestOn(run, "quests", "close"));
        EXPECT_TRUE(Holds(ShownHintLine(), "Close the quest log")) << ShownHintLine();
        EXPECT_TRUE(Holds(ShownHintLine(), "Key: [J]")) << ShownHintLine();
        run.Strike("j");
        EXPECT_EQ(guiManager.FindVisibleWindow("quests"), nullptr);
    });
}

}  // namespace
