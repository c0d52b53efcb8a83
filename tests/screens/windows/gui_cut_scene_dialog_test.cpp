// The cut-scene dialogue window, made by the manager from a "csDialog" definition on the Null
// screen: lines timed by their text on a simulated clock, the pause after a line that ran out,
// skips, the line flags and the dialogue's closing flags, and the voice file names.
#include <gtest/gtest.h>

#include <string>

#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/dialogue_flag.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_config.h"
#include "gui/gui_manager_fixture.h"
#include "gui/widgets/gui_memo.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "support/scoped_value.h"
#include "support/fixed_width_font.h"

namespace {

// The tests run the dialogue window on clocks they move by hand: Frame advances the global times
// and gives the window one input pass. A line starts with ShowDialogLine, which needs the
// cut-scene bars up, and ends by running out, by a skip or by being replaced. Its end sets the
// line's flag in lineFlags and, after the last entry of a dialogue, that dialogue's own flags in
// globalFlags. The notes, flags and keyboard are program-wide, so SetUp fills them and TearDown
// empties them.
class CutSceneDialogTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        RegisterGameScreenClasses();
        MakeFixedWidthFont(font);

        Dialogue* intro = notesManager.GetOrAddNote("intro", true);
        // The length is fixed at 100 characters so that the reading time comes out at a round 9 s.
        intro->FindEntry(1, true)->lines = {std::string(100, 'a')};
        intro->FindEntry(2, true)->lines = {"bye"};
        // The flag is created here with the value 0 and goes into the list of flags to set when
        // the dialogue closes, so a later 1 can only come from the closing.
        intro->flagLists[Dialogue::kSet].Append(globalFlags.Find("intro_done", true));

        data.Write("data\\gui\\cs.txt",
                   "(screenSize 800 600) (size 800 200)\n"
                   "(memo (name text) (pos 80 180) (size 700 160))\n"
                   "(face (name face) (pos 8 180) (size 64 64))\n"
                   "(speaksDir data\\speech)\n"
                   "(skip (name skip) (pos 760 30) (size 32 20))\n");
        // The configuration names the definition file, so both have to be written before
        // LoadConfig.
        data.Write("data\\gui\\cs.cfg", "(csDialog data\\gui\\cs.txt)");
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\cs.cfg"));
        dialog = dynamic_cast<GUICutSceneDialog*>(guiManager.cutSceneDialog);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->memo, nullptr);
        ASSERT_NE(dialog->skipButton, nullptr);
        ASSERT_NE(dialog->facePlace, nullptr);
        EXPECT_EQ(dialog->speaksDir, "data\\speech");
        // Raised bars mean a cut scene is running; setting them to 0 ends it together with the
        // line on show.
        guiManager.SetCutSceneBars(1.0f);
    }
    void TearDown() override {
        // Frame may have left Enter pressed in the global snapshot, where the next test would read
        // it.
        keyboard.snapshot = KeyState{};
        // The dialogue's list refers to a flag held by globalFlags, so the notes go before the
        // flags.
        notesManager.Destroy();
        globalFlags.Destroy();
        GuiManagerTest::TearDown();
    }

    // One frame of 0.1 s real time at the game speed, with Enter struck or not.
    void Frame(bool enter = false) {
        // A fresh snapshot each frame makes Enter a single stroke, not a key held from the frame
        // before.
        keyboard.snapshot = KeyState{};
        if (enter) keyboard.snapshot.SetPressed(KeyEnter, true);
        realFrameTime = 0.1;
        // At game speed 4 a frame is 0.4 s of game time against 0.1 s of real time, which lets the
        // tests tell which clock a wait follows.
        frameTime = 0.1 * gameSpeed;
        gameTime += frameTime;
        dialog->HandleInput(true, true);
    }
    bool LineFlag(const char* reference) {
        std::string name;
        DialogFlagName(reference, name);
        return lineFlags.Lookup(name.c_str(), nullptr) == 1;
    }

    Font font;
    ScopedValue<Font*> fontInUse{guiFont, &font};
    ScopedValue<double> clock{gameTime, 100.0};
    // No new value is needed, since Frame overwrites it; the guard is there to put the old one
    // back.
    ScopedValue<double> step{frameTime};
    ScopedValue<double> realStep{realFrameTime};
    ScopedValue<double> speed{gameSpeed, 4.0};  // the line's time is real time all the same
    ScopedValue<float> perCharacter{readSpeed, 0.07f};
    ScopedValue<float> minimum{readMin, 2.0f};
    FlagSet lineFlags;
    GUICutSceneDialog* dialog = nullptr;
};

TEST_F(CutSceneDialogTest, ALineRunsItsReadingTimeThenPausesSkips) {
    DialogueEntry* first = guiManager.ShowDialogLine("intro_@01", "smith", &lineFlags);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->speaker, "smith");
    EXPECT_TRUE(dialog->visible);
    EXPECT_EQ(dialog->memo->GetTextLength(), 100);
    EXPECT_TRUE(guiManager.IsDialogLineActive(nullptr));
    EXPECT_TRUE(guiManager.IsDialogLineActive("intro_@01"));
    // The reference is compared as text, so "@1" does not match "@01" although both would mean
    // entry 1.
    EXPECT_FALSE(guiManager.IsDialogLineActive("intro_@1"));

    nd.backend->trace.clear();
    dialog->Render();
    EXPECT_FALSE(Draws().empty()) << "the memo draws the line";

    // 0.07 x 100 + 2 = 9 s of real time, whatever the game speed.
    for (int i = 0; i < 89; ++i) Frame();
    EXPECT_FALSE(LineFlag("intro_@01"));
    Frame();
    // The 90th frame lands on 9 s itself, where the rounding of the summed 0.1 steps could go
    // either way; one more frame settles it.
    Frame();
    EXPECT_TRUE(LineFlag("intro_@01"));
    EXPECT_FALSE(guiManager.IsDialogLineActive(nullptr));
    EXPECT_FALSE(dialog->visible);
    EXPECT_EQ(dialog->memo->GetTextLength(), 0);
    EXPECT_FLOAT_EQ(dialog->pauseTime, GUICutSceneDialog::kPauseAfterLine);

    // The next line takes no Enter until the pause (0.75 s of game time) is over.
    ASSERT_NE(guiManager.ShowDialogLine("intro_@02", nullptr, &lineFlags), nullptr);
    EXPECT_EQ(dialog->pendingDialogue, first->dialogue) << "the last entry closes its dialogue";
    // The pause loses 0.4 s a frame: 0.35 s is left after the first and none after the second. The
    // Enter in the frame that uses up the pause is still ignored, so only the third ends the line.
    Frame(true);
    Frame(true);
    EXPECT_TRUE(guiManager.IsDialogLineActive("intro_@02"));
    EXPECT_EQ(globalFlags.Lookup("intro_done", nullptr), 0);
    Frame(true);
    EXPECT_FALSE(guiManager.IsDialogLineActive(nullptr));
    EXPECT_TRUE(LineFlag("intro_@02"));
    EXPECT_EQ(globalFlags.Lookup("intro_done", nullptr), 1) << "a skip closes the dialogue";
    EXPECT_EQ(dialog->pendingDialogue, nullptr);

    nd.backend->trace.clear();
    dialog->Render();
    EXPECT_TRUE(Draws().empty()) << "nothing without a line";
}

TEST_F(CutSceneDialogTest, EndingTheCutSceneSetsNoFlag) {
    ASSERT_NE(guiManager.ShowDialogLine("intro_@02", nullptr, &lineFlags), nullptr);
    // Dropping the bars discards the line instead of completing it, so neither its own flag nor
    // the dialogue's is set, and the dialogue waiting to close is forgotten.
    guiManager.SetCutSceneBars(0.0f);
    EXPECT_FALSE(guiManager.IsDialogLineActive(nullptr));
    EXPECT_FALSE(LineFlag("intro_@02"));
    EXPECT_EQ(globalFlags.Lookup("intro_done", nullptr), 0);
    EXPECT_EQ(dialog->pendingDialogue, nullptr);

    // A line replaced by the next one ends as completed; the skip button ends a line too.
    guiManager.SetCutSceneBars(1.0f);
    guiManager.ShowDialogLine("intro_@01", nullptr, &lineFlags);
    // Null means that no entry was found, yet the call still replaces the running line and puts an
    // error text in its place.
    EXPECT_EQ(guiManager.ShowDialogLine("nothing_@03", nullptr, &lineFlags), nullptr);
    EXPECT_TRUE(LineFlag("intro_@01"));
    EXPECT_EQ(dialog->memo->GetTextLength(), 13 + 11) << "\"Dialog ERROR:\" and the reference";
    dialog->OnButtonClick(dialog->skipButton);
    EXPECT_TRUE(LineFlag("nothing_@03")) << "an unknown line still sets its flag";
}

TEST(CutSceneVoiceTest, VoiceFilesStayInTheSpeechFolder) {
    struct Case {
        const char* folder;
        const char* key;
        // Empty when the name is refused.
        const char* path;
    };
    for (const Case& c : {Case{"", "intro_@01", "intro_@01.ogg"},
                          Case{"data\\speech", "intro_@01.VELT", "data\\speech\\intro_@01.VELT.ogg"},
                          Case{"data\\speech", "..\\..\\save", ""}, Case{"data\\speech", "a/b", ""},
                          Case{"data\\speech", "c:x", ""}, Case{"..\\..\\etc", "intro", ""},
                          Case{"data\\speech", "", ""}}) {
        EXPECT_EQ(GUICutSceneDialog::VoicePath(c.folder, c.key), c.path) << c.folder << " " << c.key;
    }
}

}  // namespace
