// Menu mode (what it puts aside and brings back, windows that go meanwhile), the view windows, the
// cut-scene line and the text outlets: info notices, hint text and the scripts' active memo.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/frame_loop.h"
#include "app/draw/screen_capture.h"
#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/quest_log.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/gui_manager_fixture.h"
#include "screens/windows/gui_cut_scene_dialog.h"
#include "screens/windows/gui_info.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/views.h"
#include "world/location/location.h"

namespace {

// Things the views show: empty ones, only which is shown matters here.
Dialogue book, otherBook;
Quest quest;
Dialogue* const kBook = &book;
Dialogue* const kOtherBook = &otherBook;
Quest* const kQuest = &quest;

int closes = 0;
void CountClose(void*) { ++closes; }

class GuiMenuTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        closes = 0;
        gameSpeed = 1.0;
    }
    void TearDown() override {
        gameSpeed = 1.0;
        activeMemo = nullptr;
        GuiManagerTest::TearDown();
    }

    // The manager's menu window, owned by it.
    static GUIMenu& MakeMenu() {
        auto* menu = new GUIMenu;
        Place(*menu, "menu");
        menu->manager = &guiManager;
        // The page the tests open; it has no background, so the session's location stays.
        auto* main = new MenuPage;
        main->SetName("main");
        main->menu = menu;
        main->manager = &guiManager;
        menu->pages.Append(main);
        guiManager.menuWindow = menu;
        return *menu;
    }

    // A registered window of the class over the whole screen.
    template <class Window>
    static Window& MakeOf(const char* windowName) {
        auto* window = new Window;
        Place(*window, windowName);
        guiManager.AddWindow(window, false);
        return *window;
    }

    static void Place(GUIWindow& window, const char* windowName) {
        window.SetName(windowName);
        window.referenceWidth = 800;
        window.referenceHeight = 600;
        window.width = 800;
        window.height = 600;
        window.ResetPoints();
        window.SetScreenSize(800, 600, true);
    }
};

// The menu holds no game: whether a window holds it is asked of the visible windows, not of the
// menu's pages, so a page with lockUpdate lets the game go on; a box opened over the menu holds it.
TEST_F(GuiMenuTest, AMenuPageHoldsNoGame) {
    GUIMenu& menu = MakeMenu();
    menu.pages[0]->lockUpdate = true;
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    ASSERT_TRUE(menu.pages[0]->visible);
    EXPECT_FALSE(guiManager.IsAnyWindowBlocking());
    GUIWindow& box = Make("box", "(lockUpdate 1)");
    ASSERT_TRUE(Show(box, 1));
    EXPECT_TRUE(guiManager.IsAnyWindowBlocking());
    ASSERT_TRUE(Hide(box));
    guiManager.CloseMenu(nullptr);
}

TEST_F(GuiMenuTest, TheMenuPutsEverythingAsideAndBringsItBackInOrder) {
    GUIMenu& menu = MakeMenu();
    GUIWindow& bag = Make("bag", "(margin L 100)");
    GUIWindow& box = Make("box", "(renderLevel 2)");
    ASSERT_TRUE(Show(bag));
    ASSERT_TRUE(Show(box, 1));
    gameSpeed = 0.5;
    EXPECT_EQ(background.leftMargin, 100);

    Trail().clear();
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    EXPECT_TRUE(guiManager.IsMenuModeOn());
    EXPECT_EQ(guiManager.activeMenu, &menu);
    EXPECT_EQ(Stack(), "menu");
    EXPECT_EQ(guiManager.modalHead, nullptr);
    EXPECT_EQ(background.leftMargin, 0);
    EXPECT_EQ(gameSpeed, 1.0);
    EXPECT_TRUE(guiManager.editDisabled);
    EXPECT_TRUE(guiManager.keyboardCaptured);
    EXPECT_TRUE(bag.visible);
    EXPECT_TRUE(box.visible);
    // Nothing of the others runs or draws while the menu is open.
    EXPECT_EQ(Pass(kInX, kInY), "");
    EXPECT_EQ(Drawn(), "");

    // A window opened from the menu is reset with it and does not come back.
    GUIWindow& options = Make("options");
    ASSERT_TRUE(Show(options, 1));
    // Menu mode is on: opening again, or entering with another window, changes nothing.
    EXPECT_FALSE(guiManager.EnterMenu(&bag));
    GUIWindow& other = Make("other");
    EXPECT_FALSE(guiManager.EnterMenu(&other));
    // Only the active menu closes it.
    guiManager.CloseMenu(&other);
    EXPECT_TRUE(guiManager.IsMenuModeOn());

    guiManager.CloseMenu(&menu);
    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(Stack(), "bag box");
    EXPECT_EQ(guiManager.modalHead, &box);
    EXPECT_EQ(box.modalNext, nullptr);
    EXPECT_EQ(background.leftMargin, 100);
    EXPECT_EQ(gameSpeed, 0.5);
    EXPECT_EQ(guiManager.savedGameSpeed, 1.0);
    EXPECT_FALSE(menu.visible);
    EXPECT_FALSE(options.visible);
    EXPECT_EQ(menu.savedLocation, nullptr);
    // Neither window was told of a change, and only the box gets input again.
    EXPECT_EQ(Trail().find("bag:told"), std::string::npos) << Trail();
    EXPECT_EQ(Trail().find("box:told"), std::string::npos) << Trail();
    EXPECT_EQ(Pass(kInX, kInY), "box:11");
}

TEST_F(GuiMenuTest, WindowsHiddenOrRemovedDuringTheMenuDoNotComeBack) {
    GUIWindow& menu = MakeMenu();
    GUIWindow& low = Make("low", "(renderLevel 1)");
    GUIWindow& mid = Make("mid", "(renderLevel 1)");
    GUIWindow& top = Make("top", "(renderLevel 1)");
    GUIWindow& plain = Make("plain");
    bool goneBox = false;
    Watched* box = MakeWatched("box", &goneBox);
    box->destroyFlags = 1;
    ASSERT_TRUE(Show(plain));
    for (GUIWindow* w : {&low, &mid, &top}) ASSERT_TRUE(Show(*w, 1));
    ASSERT_TRUE(Show(*box, 1));
    ASSERT_TRUE(guiManager.EnterMenu(&menu));

    // A script hides a window put aside: the hide ends without its close function.
    mid.SetOnClose(CountClose, UnownedCloseObject());
    EXPECT_FALSE(Hide(mid));
    EXPECT_EQ(closes, 0);
    // The box meant to go when closed is hidden too; a window inside the chain is removed from the
    // registry and deleted by its owner, and the plain one is removed.
    EXPECT_FALSE(Hide(*box));
    guiManager.RemoveWindow(&top);
    guiManager.RemoveWindow(&plain);
    EXPECT_FALSE(guiManager.savedVisibleStack.Contains(&top));
    EXPECT_FALSE(guiManager.savedVisibleStack.Contains(&plain));
    EXPECT_EQ(box->modalNext, &mid);
    delete &top;

    guiManager.CloseMenu(nullptr);
    EXPECT_EQ(Stack(), "low");
    EXPECT_EQ(guiManager.modalHead, &low);
    EXPECT_EQ(low.modalNext, nullptr);
    EXPECT_EQ(low.modalPrevious, nullptr);
    EXPECT_EQ(guiManager.FindWindow("box", false), nullptr);
    EXPECT_FALSE(goneBox);
    Pass(kInX, kInY);
    EXPECT_TRUE(goneBox);
    EXPECT_EQ(Pass(kInX, kInY), "low:11");
    delete &plain;
}

TEST_F(GuiMenuTest, DeletingThePutAsideModalHeadKeepsTheRestOfItsChain) {
    GUIWindow& menu = MakeMenu();
    GUIWindow& first = Make("first");
    bool gone = false;
    Watched* second = MakeWatched("second", &gone);
    ASSERT_TRUE(Show(first, 1));
    ASSERT_TRUE(Show(*second, 1));
    ASSERT_TRUE(guiManager.EnterMenu(&menu));
    delete second;  // another subsystem's delete while the menu is open
    guiManager.CloseMenu(nullptr);
    EXPECT_EQ(Stack(), "first");
    EXPECT_EQ(guiManager.modalHead, &first);
    EXPECT_EQ(first.modalPrevious, nullptr);
}

TEST_F(GuiMenuTest, OpeningNeedsAMenuAndClosingFollowsTheRememberedLocation) {
    GUIWindow& other = Make("other");
    ASSERT_TRUE(guiManager.EnterMenu(&other));
    // Without a menu window any menu mode ends first.
    EXPECT_FALSE(guiManager.OpenMenu("main"));
    EXPECT_FALSE(guiManager.IsMenuModeOn());

    GUIMenu& menu = MakeMenu();
    ASSERT_TRUE(Show(menu));
    EXPECT_FALSE(guiManager.EnterMenu(&menu));  // visible
    Hide(menu);

    // A menu opened without a location stays over a saved game's loading.
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    guiManager.CloseMenuOverLocation();
    EXPECT_TRUE(guiManager.IsMenuModeOn());
    guiManager.CloseMenu(nullptr);

    Location location;
    gameSession.currentLocation = &location;
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    EXPECT_EQ(menu.savedLocation, &location);
    guiManager.CloseMenuOverLocation();
    EXPECT_FALSE(guiManager.IsMenuModeOn());

    // CloseAll ends the menu and resets the rest; DestroyMenu deletes the menu window.
    GUIWindow& bag = Make("bag");
    ASSERT_TRUE(Show(bag));
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    guiManager.CloseAll();
    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(Stack(), "");
    EXPECT_FALSE(bag.visible);
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    guiManager.DestroyMenu();
    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(guiManager.menuWindow, nullptr);
    gameSession.currentLocation = nullptr;
    FreeHeldScreenImage();
}

TEST_F(GuiMenuTest, AVisibleViewIsReplacedOnlyWhenAskedAndUnknownNamesShowNothing) {
    GUIDialView& view = MakeOf<GUIDialView>("dialog_view");
    Make("plain");
    EXPECT_EQ(guiManager.ShowTextView("nobody", kBook, false, true), nullptr);
    EXPECT_EQ(guiManager.ShowTextView("plain", kBook, false, true), nullptr);  // not a text view

    ASSERT_EQ(guiManager.ShowTextView("dialog_view", kBook, true, false), &view);
    EXPECT_EQ(view.dialogue, kBook);
    EXPECT_EQ(view.notesOnly, 1);
    EXPECT_TRUE(view.visible);
    EXPECT_TRUE(view.lockAi);
    EXPECT_TRUE(guiManager.IsAiLocked());
    EXPECT_EQ(guiManager.modalHead, &view);
    view.SetOnClose(CountClose, UnownedCloseObject());

    EXPECT_EQ(guiManager.ShowTextView("dialog_view", kOtherBook, false, false), nullptr);
    EXPECT_EQ(view.dialogue, kBook);
    EXPECT_EQ(closes, 0);

    ASSERT_EQ(guiManager.ShowTextView("dialog_view", kOtherBook, false, true), &view);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(view.dialogue, kOtherBook);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(Stack(), "dialog_view");
}

TEST_F(GuiMenuTest, EachViewIsFilledWithItsOwnThing) {
    GUIQuestView& quests = MakeOf<GUIQuestView>("quest_view");
    GUIActorView& talk = MakeOf<GUIActorView>("actor_list");
    Dialogue topic;
    topic.SetName("topic");
    Actor mute;
    Actor speaker;
    speaker.AddDialogue(&topic);

    EXPECT_EQ(guiManager.ShowActorView("quest_view", &mute, true), nullptr) << "an actor without dialogues";
    EXPECT_FALSE(quests.visible);
    ASSERT_EQ(guiManager.ShowActorView("quest_view", &speaker, true), &quests);
    EXPECT_EQ(quests.quest, nullptr);

    ASSERT_EQ(guiManager.ShowQuestView("quest_view", kQuest, true), &quests);
    EXPECT_EQ(quests.quest, kQuest);
    EXPECT_EQ(guiManager.ShowQuestView("actor_list", kQuest, true), nullptr);

    // The conversation clears free-standing windows and the side panels first.
    GUIWindow& loose = Make("loose");
    GUIWindow& pinned = Make("pinned", "(alwaysVisible 1)");
    GUIWindow& left = Make("left", "(margin L 50)");
    GUIWindow& right = Make("right", "(margin R 50)");
    GUIWindow& bottom = Make("bottom", "(margin B 50)");
    for (GUIWindow* w : {&loose, &pinned, &left, &right, &bottom}) ASSERT_TRUE(Show(*w));
    ASSERT_EQ(guiManager.ShowDialogView("actor_list", &speaker, &mute, false), &talk);
    EXPECT_EQ(talk.actor, &speaker);
    EXPECT_EQ(talk.partner, &mute);
    EXPECT_FALSE(loose.visible);
    EXPECT_FALSE(quests.visible);
    EXPECT_FALSE(left.visible);
    EXPECT_FALSE(right.visible);
    EXPECT_TRUE(pinned.visible);
    EXPECT_TRUE(bottom.visible);
    EXPECT_TRUE(talk.visible);
}

TEST_F(GuiMenuTest, TheCutSceneLineNeedsItsWindow) {
    EXPECT_EQ(guiManager.ShowDialogLine("talk_@1", nullptr, nullptr), nullptr);
    EXPECT_FALSE(guiManager.IsDialogLineActive(nullptr));
    guiManager.cutSceneDialog = new GUICutSceneDialog;
    // A window without memo looks no entry up, but the line is on show.
    EXPECT_EQ(guiManager.ShowDialogLine("talk_@1", nullptr, nullptr), nullptr);
    EXPECT_TRUE(guiManager.IsDialogLineActive("talk_@1"));
    EXPECT_FALSE(guiManager.IsDialogLineActive("talk_@2"));
}

TEST_F(GuiMenuTest, InfoNoticesHintTextAndTheActiveMemo) {
    EXPECT_FALSE(guiManager.ShowInfo("info.portal"));
    EXPECT_FALSE(guiManager.RemoveInfoLine("info.portal"));
    GUIInfo& info = MakeOf<GUIInfo>("info");
    guiManager.infoWindow = &info;
    EXPECT_FALSE(guiManager.ShowInfo("info.portal"));  // no text: no notice
    localStrings.Set("info.portal", "Portal");
    localStrings.Set("info.quest", "Quest");
    EXPECT_TRUE(guiManager.ShowInfo("info.portal"));
    EXPECT_TRUE(guiManager.ShowInfo("info.quest"));
    EXPECT_TRUE(guiManager.RemoveInfoLine("info.portal"));
    EXPECT_FALSE(guiManager.RemoveInfoLine("info.portal"));
    ASSERT_EQ(info.lines.size(), 1u);
    EXPECT_EQ(info.lines[0].key, "info.quest");
    localStrings.Clear();

    GUIWindow& hud = Make("hud", "(field MEMO (name hint) (size 300 100)) (field LABEL (name title) (size 100 20))");
    auto* memo = dynamic_cast<GUIMemo*>(hud.FindWidget("hint", 0));
    ASSERT_NE(memo, nullptr);
    guiManager.ShowInfoText("no memo yet", 0, 1);
    guiManager.defaultMemo = memo;
    guiManager.ShowInfoText("Open", 0xFF00FF00u, 1);
    guiManager.AddInfoText("[O]", 0x99000000u);
    ASSERT_EQ(memo->lines.size(), 2u);
    EXPECT_EQ(memo->lines[0].text, "Open");
    EXPECT_EQ(memo->lines[1].text, "[O]");
    EXPECT_EQ(memo->lines[1].colour, 0x99000000u);
    guiManager.ShowInfoText(nullptr, 0, 1);
    EXPECT_TRUE(memo->lines.empty());

    guiManager.SetActiveMemo("hud", "hint");
    EXPECT_EQ(activeMemo, memo);
    guiManager.SetActiveMemo("nowhere", "hint");
    EXPECT_EQ(activeMemo, memo);
    guiManager.SetActiveMemo("hud", "title");
    EXPECT_EQ(activeMemo, nullptr);
}

}  // namespace
