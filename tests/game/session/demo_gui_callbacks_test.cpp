// The HUD's tips button and the quest log's close button as a player meets them: every press, right
// press, hold, hover and key runs the main script's function for it, and what that function does
// shows in the hint window's tip line, the hint line or a button's caption. One play of the whole
// program, headless on the repository's data, by keys and mouse events.

#include "game/demo_run.h"

#include <string>

#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "screens/windows/gui_info.h"
#include "support/temp_folder.h"

namespace {

using demo_run::DemoRun;
using demo_run::RunApart;

std::string CaptionOf(const char* window, const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget(window, widget));
    return label ? label->text.ShownText() : "(not shown)";
}

std::string ShownHintLine() {
    std::string text;
    if (guiManager.defaultMemo)
        for (const auto& line : guiManager.defaultMemo->lines) text += line.text + "\n";
    return text;
}

bool InfoLineShows(const char* key) {
    for (GUIWindow* window : guiManager.windows)
        if (auto* info = dynamic_cast<GUIInfo*>(window))
            for (const auto& line : info->lines)
                if (line.key == key) return true;
    return false;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A mouse button (1 the left, 2 the right: the bits of the held buttons) pressed or let go where
// the pointer is, then a few frames.
void MouseButton(DemoRun& run, int x, int y, int button, bool down) {
    PlatformEvent event;
    event.type = down ? PlatformEventType::MouseDown : PlatformEventType::MouseUp;
    event.x = x;
    event.y = y;
    event.value = button;
    event.clicks = 1;
    run.Post(event);
    run.Frames(3);
}

class DemoGuiCallbacksTest : public testing::Test {
protected:
    TempFolder home_{"veltor_demo_gui_callbacks"};
};

TEST_F(DemoGuiCallbacksTest, TheTipsButtonAndTheQuestLogTellWhatTheyDo) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        GUIObject* tips = DemoRun::VisibleWidget("main", "tips");
        ASSERT_NE(tips, nullptr) << "the HUD shows no tips button";
        const int x = (tips->left + tips->right) / 2, y = (tips->top + tips->bottom) / 2;
        EXPECT_EQ(CaptionOf("hint", "tip"), "") << "a tip shows before it is asked for";
        EXPECT_EQ(CaptionOf("main", "tips"), "Tips (F1)");

        // Resting on the button: the caption counts the tips, the hint line says what the clicks do
        // and names the key.
        run.MoveTo(x, y, 3);
        EXPECT_EQ(CaptionOf("main", "tips"), "Tip 1 of 4") << "entering did not change the caption";
        EXPECT_TRUE(Holds(ShownHintLine(), "a right click the one before")) << ShownHintLine();
        EXPECT_TRUE(Holds(ShownHintLine(), "Key: [F1]")) << ShownHintLine();

        // Held down, the caption says where the release goes; the release reads the tip. The tips
        // repeat the guardian's standing notice, which the click takes off the info window.
        const bool guardianNotice = InfoLineShows("info.guardian");
        MouseButton(run, x, y, 1, true);
        EXPECT_EQ(CaptionOf("main", "tips"), "Next tip >") << "the held press shows nothing";
        EXPECT_EQ(CaptionOf("hint", "tip"), "") << "the tip came before the release";
        MouseButton(run, x, y, 1, false);
        EXPECT_EQ(CaptionOf("hint", "tip"), "Tip 1 of 4: Click the ground to walk there, a foe to strike it.");
        EXPECT_EQ(CaptionOf("main", "tips"), "Tip 1 of 4");
        EXPECT_FALSE(InfoLineShows("info.guardian")) << "the click left the guardian's notice";
        EXPECT_TRUE(guardianNotice) << "the game began without the guardian's notice to take away";
        run.Click(x, y);
        EXPECT_TRUE(Holds(CaptionOf("hint", "tip"), "Tip 2 of 4: The helper button")) << CaptionOf("hint", "tip");

        // The right button goes back, its hold shown the other way.
        MouseButton(run, x, y, 2, true);
        EXPECT_EQ(CaptionOf("main", "tips"), "< Tip before") << "the held right press shows nothing";
        MouseButton(run, x, y, 2, false);
        EXPECT_TRUE(Holds(CaptionOf("hint", "tip"), "Tip 1 of 4")) << CaptionOf("hint", "tip");
        EXPECT_EQ(CaptionOf("main", "tips"), "Tip 1 of 4");
        run.Click(x, y, 2);
        EXPECT_TRUE(Holds(CaptionOf("hint", "tip"), "Tip 4 of 4")) << "the first tip's one before is the last";

        // Leaving, the caption names its key again; F1 empties the tip line and shows it again.
        run.MoveTo(x, y - 200, 3);
        EXPECT_EQ(CaptionOf("main", "tips"), "Tips (F1)") << "leaving did not change the caption";
        run.Strike("f1");
        EXPECT_EQ(CaptionOf("hint", "tip"), "") << "F1 did not empty the tip line";
        run.Strike("f1");
        EXPECT_TRUE(Holds(CaptionOf("hint", "tip"), "Tip 4 of 4")) << "F1 did not show the tip again";

        // The quest log tells its showing: the HUD's quest button names what it does next, the tip
        // line (over the log's rows) empties, and the tips button refuses a press, saying why.
        run.Strike("j");
        ASSERT_NE(guiManager.FindVisibleWindow("quests"), nullptr) << "J showed no quest log";
        EXPECT_EQ(CaptionOf("main", "questLog"), "Close log (J)");
        EXPECT_EQ(CaptionOf("hint", "tip"), "");
        run.Click(x, y);
        EXPECT_EQ(CaptionOf("hint", "tip"), "Close the quest log (J) to read the tips");
        run.MoveTo(x, y - 200, 3);
        EXPECT_EQ(CaptionOf("main", "tips"), "Tips (F1)") << "a refused press still read a tip";

        // The log's close button shows J on hover, but J stays the HUD's: one J hides the log.
        GUIObject* close = DemoRun::VisibleWidget("quests", "close");
        ASSERT_NE(close, nullptr) << "the quest log shows no close button";
        run.MoveTo((close->left + close->right) / 2, (close->top + close->bottom) / 2, 3);
        EXPECT_TRUE(Holds(ShownHintLine(), "Key: [J]")) << "the close button's key is not shown: " << ShownHintLine();
        run.Strike("j");
        EXPECT_EQ(guiManager.FindVisibleWindow("quests"), nullptr) << "J did not hide the log under the pointer";
        EXPECT_EQ(CaptionOf("main", "questLog"), "Quests (J)") << "the hiding was not told";

        // Shown again, its close button hides it, which is told too; the tips read again.
        run.Strike("j");
        ASSERT_TRUE(run.ClickWidget("quests", "close"));
        EXPECT_EQ(guiManager.FindVisibleWindow("quests"), nullptr) << "the close button did not hide the log";
        EXPECT_EQ(CaptionOf("main", "questLog"), "Quests (J)");
        run.Click(x, y);
        EXPECT_TRUE(Holds(CaptionOf("hint", "tip"), "Tip 4 of 4")) << CaptionOf("hint", "tip");
    });
}

}  // namespace
