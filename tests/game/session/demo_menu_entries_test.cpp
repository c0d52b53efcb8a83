// The menu entries and keys the demo's data gives, played once by keys and clicks: the Keys tab keeps
// the pause on P and refuses the HUD's keys to any binding; the start page's "Load a game" leads by
// the number of players (a new game for none, the one player's saves, or the players); the players'
// "New player" takes the list's place, so its Back returns to the start page; and the game menu's
// "Leave the game" shows its last slide, fading in slowly and ending without fading out, then the
// start page.

#include "game/demo_run.h"

#include <string>

#include "gui/widgets/gui_memo.h"
#include "screens/widgets/gui_list_keys.h"
#include "screens/windows/gui_menu.h"
#include "events/slide_show.h"
#include "support/temp_folder.h"

namespace {
namespace demo_menu_entries {

using demo_run::DemoRun;
using demo_run::InGame;
using demo_run::RunApart;

std::string PageName() {
    auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
    return menu && menu->currentPage && guiManager.IsMenuModeOn() ? menu->currentPage->name : "";
}

SlideShowWindow* ShownShow() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* show = dynamic_cast<SlideShowWindow*>(window)) return show;
    return nullptr;
}

// The row of the Keys tab with that caption.
GUIShortcutLabel* KeysRow(const char* caption) {
    auto* list = dynamic_cast<GUIListKeys*>(DemoRun::VisibleWidget("menu", "keys"));
    if (!list) return nullptr;
    for (const auto& item : list->items)
        if (auto* row = dynamic_cast<GUIShortcutLabel*>(item->widget); row && row->text.ShownText() == caption)
            return row;
    return nullptr;
}

std::string FirstKey(GUIShortcutLabel* row) { return row->keyButtons[0]->text.ShownText(); }

void ClickOn(DemoRun& run, const GUIObject& widget) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2);
}

// On the Keys tab: a click on the pause's key and a new key leave it on P; a click on the quick save's
// key and a HUD's key leave it on F5, and it stops waiting; a free key then takes its place.
void CheckTheKeysTab(DemoRun& run) {
    ASSERT_TRUE(run.ClickWidget("menu", "options"));
    ASSERT_TRUE(run.ClickWidget("menu", "tabKeys"));
    run.Frames(3);
    GUIShortcutLabel* pause = KeysRow("Pause");
    GUIShortcutLabel* save = KeysRow("Quick save");
    ASSERT_TRUE(pause && save) << "the Keys tab shows no Pause or Quick save row";
    ASSERT_TRUE(pause->keyButtons[0] && save->keyButtons[0]);
    ASSERT_EQ(FirstKey(pause), "P");
    ClickOn(run, *pause->keyButtons[0]);
    EXPECT_FALSE(pause->keyButtons[0]->IsWaiting()) << "the pause's key waits for a new key";
    run.Strike("x");
    EXPECT_EQ(FirstKey(pause), "P") << "the pause took another key";

    ASSERT_EQ(FirstKey(save), "F5");
    for (const char* hudKey : {"i", "tab", "r"}) {
        SCOPED_TRACE(hudKey);
        ClickOn(run, *save->keyButtons[0]);
        ASSERT_TRUE(save->keyButtons[0]->IsWaiting()) << "a click on the quick save's key does not wait for a key";
        run.Strike(hudKey);
        EXPECT_EQ(FirstKey(save), "F5") << "the quick save took a HUD's key";
        EXPECT_FALSE(save->keyButtons[0]->IsWaiting()) << "the refused key left the button waiting";
    }
    ClickOn(run, *save->keyButtons[0]);
    run.Strike("x");
    EXPECT_EQ(FirstKey(save), "X") << "a free key was refused";
    run.Strike("esc", 5);
    EXPECT_EQ(PageName(), "main");
}

// Esc on the game, "Leave the game": the slide with its words fades in for 1.5 s (longer than the
// show's 0.8), stays, and the show ends at the end of its time without fading out; the start page
// follows, without a game.
void LeaveTheGame(DemoRun& run) {
    run.Strike("esc", 5);
    ASSERT_EQ(PageName(), "mainInGame");
    ASSERT_TRUE(run.ClickWidget("menu", "leave"));
    SlideShowWindow* show = ShownShow();
    ASSERT_NE(show, nullptr) << "Leave the game showed no slide";
    ASSERT_EQ(show->textMemos.size(), 1u);
    std::string words;
    for (const MemoLine& line : show->textMemos[0]->lines) words += line.text + "|";
    EXPECT_EQ(words, "Until next time|The game you leave is not kept:|your saved games wait on Load a game.|");
    int fadingIn = 0, fadingOut = 0, shown = 0;
    bool seenClear = false;
    for (int frame = 0; frame < 400 && ShownShow(); ++frame) {
        const float fade = show->fade;
        if (fade == 0.0f) seenClear = true, ++shown;
        else if (seenClear) ++fadingOut;
        else ++fadingIn;
        run.Frame();
    }
    EXPECT_EQ(ShownShow(), nullptr) << "the show did not end";
    EXPECT_GT(fadingIn, 36) << "the slide faded in within the show's 0.8 s, not its own 1.5 s";
    EXPECT_GT(shown, 60) << "the slide was not shown for its time";
    EXPECT_EQ(fadingOut, 0) << "the show faded out before it ended";
    ASSERT_TRUE(run.FramesUntil([] { return PageName() == "main"; }, 60)) << "no start page after leaving";
    EXPECT_FALSE(InGame());
}

class DemoMenuEntriesTest : public demo_run::DemoTest {
protected:
    DemoMenuEntriesTest() : DemoTest("veltor_demo_menu_entries") {}
};

TEST_F(DemoMenuEntriesTest, KeysTabLoadAGameNewPlayerAndLeaveTheGameDoWhatTheMenuSays) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_EQ(PageName(), "main");
        CheckTheKeysTab(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // No player yet: Load a game opens the new game's page.
        run.Strike("l");
        EXPECT_EQ(PageName(), "newGame") << "Load a game without a player";
        run.Strike("esc");
        ASSERT_EQ(PageName(), "main");

        // A first player plays, and leaves the game.
        demo_run::BeginNewGameAsPlayer(run, "Ann");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        LeaveTheGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // One player: Load a game opens her saved games at once.
        run.Strike("l");
        EXPECT_EQ(PageName(), "selectGame") << "Load a game with one player";
        run.Strike("esc");
        ASSERT_EQ(PageName(), "main");

        // New game lists the players; New player takes the list's place, so Back returns to the start.
        ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
        ASSERT_EQ(PageName(), "selectUser");
        run.Strike("f1");
        ASSERT_EQ(PageName(), "newGame");
        run.Strike("esc");
        EXPECT_EQ(PageName(), "main") << "Back from a new player's page did not return to the start page";

        // A second player: Load a game lists the players first.
        ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
        run.Strike("f1");
        ASSERT_TRUE(run.ClickWidget("menu", "user"));
        run.Type("Bo");
        ASSERT_TRUE(run.ClickWidget("menu", "heroMIRE"));
        ASSERT_TRUE(run.ClickWidget("menu", "play"));
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game for the second player";
        run.Frames(10);
        LeaveTheGame(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Strike("l");
        EXPECT_EQ(PageName(), "selectUser") << "Load a game with two players";
    });
}

}  // namespace demo_menu_entries
}  // namespace
