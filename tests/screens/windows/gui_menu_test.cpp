// The menu window: its file, its page history, its background locations and the actions of its
// buttons, on the Null screen with a small fixture menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "gui/widgets/gui_button.h"
#include "gui/gui_manager_fixture.h"
#include "screens/screen_classes.h"
#include "screens/windows/gui_menu.h"
#include "screens/windows/gui_screen.h"
#include "support/fatal_text.h"
#include "world/location/location.h"

namespace {

// Pages "main" and "options" share the background "vale"; "second" has none; "far" names a file
// outside the data folders.
constexpr const char* kMenuFile =
    "(screenSize 800 600) (size 800 600)\n"
    "(bkgTRN data\\levels\\one\\Vale.trn)\n"
    "(bkgTRN ..\\..\\outside\\far.trn)\n"
    "(screen (name main) (bkg VALE)\n"
    "  (menuButton OPEN options (name open) (size 10 10))\n"
    "  (menuButton REPLACE second (name replace) (size 10 10))\n"
    "  (menuButton OPEN nowhere (name lost) (size 10 10))\n"
    "  (menuButton BACK (name back) (size 10 10))\n"
    "  (menuButton QUIT (name quit) (size 10 10))\n"
    "  (menuButton NEW (name new) (size 10 10))\n"
    "  (menuButton SLIDE data\\gui\\none.img (name slide) (size 10 10))\n"
    "  (menuButton (switchAction (a EQUAL 0 OPEN options) (b DEFAULT 0 OPEN second)) (name eqdef) (size 10 10))\n"
    "  (menuButton (switchAction (a LESS 0 OPEN options)) (name less) (size 10 10))\n"
    "  (menuButton (switchAction (a ABOUT 0 OPEN options) (b GREAT_EQUAL 3 OPEN options) (c GREAT 1 OPEN second))"
    " (name ranges) (size 10 10))\n"
    "  (menuButton (switchAction (a LESS_EQUAL 1 BACK)) (name lesseq) (size 10 10)))\n"
    "(screen (name options) (bkg vale) (action CUT_SCENE list) (menuButton BACK (name back) (size 10 10)))\n"
    "(screen (name second) (menuButton BACK (name back) (size 10 10)))\n"
    "(screen (menuButton BACK (name unnamed)))\n"
    "(screen (name far) (bkg far))\n";

// A screen whose state the test sets.
class StateScreen : public GUIScreen {
public:
    uint8_t GetState() override { return state; }
    uint8_t state = 0;
};

class GuiMenuPagesTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        RegisterGameScreenClasses();
        data.Write("data\\gui\\menu.txt", kMenuFile);
        data.Write("data\\gui\\menu.cfg", "(menu data\\gui\\menu.txt)");
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\menu.cfg"));
        menu = dynamic_cast<GUIMenu*>(guiManager.menuWindow);
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        guiManager.CloseMenu(nullptr);
        gameSession.SetCurrent(nullptr);
        GuiManagerTest::TearDown();
    }

    // Stands a loaded location in for the background "vale", so no file is read for it.
    Location* LoadedVale() {
        Location* vale = menu->backgrounds[menu->backgrounds.count - 1];
        EXPECT_STREQ(vale->baseName, "vale");
        EXPECT_TRUE(vale->CreateTerrainGrid(2, 2, "vale.trn"));
        vale->SetNames("data\\levels\\one\\vale.trn");  // the grid starts afresh
        return vale;
    }

    GUIButton* Button(const char* page, const char* name) {
        MenuPage* found = menu->FindPage(page);
        return found ? dynamic_cast<GUIButton*>(found->FindWidget(name, 0)) : nullptr;
    }
    void Click(const char* page, const char* name) {
        GUIButton* button = Button(page, name);
        ASSERT_NE(button, nullptr) << name;
        menu->OnPageButton(button);
    }
    std::string History() const {
        std::string names;
        for (const MenuPage* page : menu->history) names += (names.empty() ? "" : " ") + page->name;
        return names;
    }
    int Count(const char* call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    GUIMenu* menu = nullptr;
    std::vector<std::string> calls;
};

TEST_F(GuiMenuPagesTest, TheFileGivesSortedNamedPagesBackgroundsAndButtonsOwningTheirActions) {
    std::string names;
    for (const MenuPage* page : menu->pages) names += page->name + " ";
    EXPECT_EQ(names, "far main options second ");  // the page without a name is gone
    ASSERT_EQ(menu->backgrounds.count, 2);
    EXPECT_STREQ(menu->backgrounds[1]->filePath, "data\\levels\\one\\vale.trn");
    EXPECT_EQ(menu->backgrounds[1]->cellsX, 0);  // named, not read
    EXPECT_EQ(menu->FindPage("main")->background, "vale");
    EXPECT_EQ(menu->FindPage("main")->menu, menu);
    EXPECT_EQ(menu->FindPage("main")->manager, &guiManager);

    const struct {
        const char* button;
        uint8_t kind;
        const char* argument;
    } cases[] = {
        {"open", MenuAction::kOpen, "options"},   {"replace", MenuAction::kReplace, "second"},
        {"back", MenuAction::kBack, ""},          {"quit", MenuAction::kQuit, ""},
        {"new", MenuAction::kNew, ""},            {"slide", MenuAction::kSlide, "data\\gui\\none.img"},
        {"eqdef", MenuAction::kSwitch, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        GUIButton* button = Button("main", c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->clickFunction, nullptr);
        const auto* action = static_cast<const MenuAction*>(button->userData.get());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->kind, c.kind);
        EXPECT_EQ(action->argument, c.argument);
    }
    const auto* ranges = static_cast<const MenuSwitchAction*>(Button("main", "ranges")->userData.get());
    ASSERT_EQ(ranges->cases.count, 3);
    EXPECT_EQ(ranges->cases[0]->condition, MenuSwitchCase::kInvalid);
    EXPECT_EQ(ranges->cases[0]->action, nullptr);  // an unknown condition stops the case
    EXPECT_EQ(ranges->cases[1]->condition, MenuSwitchCase::kGreatEqual);
    EXPECT_EQ(ranges->cases[1]->value, 3);
    EXPECT_EQ(ranges->cases[2]->action->argument, "second");
}

TEST_F(GuiMenuPagesTest, BackOnTheFirstPageClosesTheMenuAndRestoresTheLocation) {
    Location before;
    ASSERT_TRUE(before.CreateTerrainGrid(2, 2, "before.trn"));
    gameSession.SetCurrent(&before);
    LoadedVale();

    ASSERT_TRUE(guiManager.OpenMenu("main"));
    EXPECT_EQ(menu->savedLocation, &before);
    EXPECT_EQ(History(), "main");
    EXPECT_STREQ(gameSession.currentLocation->baseName, "vale");  // the background runs behind

    Click("main", "open");
    EXPECT_EQ(History(), "main options");
    EXPECT_EQ(menu->currentPage, menu->FindPage("options"));
    EXPECT_TRUE(menu->FindPage("main")->visible);  // covered, still visible
    Click("options", "back");
    EXPECT_EQ(History(), "main");
    EXPECT_FALSE(menu->FindPage("options")->visible);
    EXPECT_TRUE(guiManager.IsMenuModeOn());

    Click("main", "back");
    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(History(), "");
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_FALSE(menu->FindPage("main")->visible);
    EXPECT_EQ(gameSession.currentLocation, &before);
    EXPECT_EQ(menu->savedLocation, nullptr);
    gameSession.SetCurrent(nullptr);
}

TEST_F(GuiMenuPagesTest, ReplaceSwapsTheTopPageSoBackThenCloses) {
    ASSERT_TRUE(guiManager.OpenMenu("second"));
    Click("second", "back");
    EXPECT_FALSE(guiManager.IsMenuModeOn());

    LoadedVale();
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    Click("main", "replace");
    EXPECT_EQ(History(), "second");
    EXPECT_EQ(menu->currentPage, menu->FindPage("second"));
    EXPECT_EQ(gameSession.currentLocation, nullptr);  // "second" has no background
    Click("second", "back");
    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(gameSession.currentLocation, nullptr);  // none was current when the menu opened
}

TEST_F(GuiMenuPagesTest, PagesSharingABackgroundNeitherReloadNorReenterIt) {
    Location* vale = LoadedVale();
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    EXPECT_EQ(gameSession.currentLocation, vale);
    Click("main", "open");
    Click("options", "back");
    EXPECT_EQ(menu->backgrounds[1], vale);
    EXPECT_EQ(gameSession.currentLocation, vale);
    EXPECT_EQ(vale->visitCount, 1);
}

TEST_F(GuiMenuPagesTest, ABackgroundThatCannotBeReadOrLeavesTheDataFoldersIsDropped) {
    // "vale" has no file: the load fails and the entry goes.
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    EXPECT_EQ(gameSession.currentLocation, nullptr);
    ASSERT_EQ(menu->backgrounds.count, 1);
    EXPECT_STREQ(menu->backgrounds[0]->baseName, "far");
    // "far" is refused before any load.
    ASSERT_TRUE(guiManager.OpenMenu("far"));
    EXPECT_EQ(menu->backgrounds.count, 0);
    EXPECT_EQ(History(), "far");
}

TEST_F(GuiMenuPagesTest, OpenClearsThePageValueAndQuitNewAndUnknownPagesDoNothing) {
    ASSERT_TRUE(guiManager.OpenMenu("second"));
    const char* folder = "profile1";
    ASSERT_TRUE(menu->OpenPageByName("options", false, GUIScreen::kValueString, folder));
    GUIScreen* list = menu->FindPage("options")->screens->defaultScreen;
    EXPECT_STREQ(list->GetStringValue(), "profile1");
    EXPECT_FALSE(menu->OpenPageByName("nowhere", false, 0, nullptr));
    menu->GoBack();

    menu->OpenPageByName("main", true, 0, nullptr);
    calls.clear();
    for (const char* name : {"quit", "new", "lost"}) Click("main", name);
    EXPECT_EQ(History(), "main");
    EXPECT_TRUE(calls.empty());
    Click("main", "open");
    EXPECT_EQ(list->GetStringValue(), nullptr);
    EXPECT_EQ(list->valueKind, GUIScreen::kValueNone);
}

TEST_F(GuiMenuPagesTest, ASwitchRunsTheFirstCaseThatHoldsOnTheScreenState) {
    const struct {
        const char* button;
        uint8_t state;
        const char* history;  // after the click, from "main"
    } cases[] = {
        {"eqdef", 0, "main options"}, {"eqdef", 1, "main second"}, {"eqdef", 255, "main second"},
        {"less", 0, "main"},          {"less", 255, "main"},
        {"ranges", 0, "main"},        {"ranges", 2, "main second"}, {"ranges", 3, "main options"},
        {"lesseq", 1, ""},            {"lesseq", 2, "main"},
    };
    StateScreen screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.state));
        ASSERT_TRUE(guiManager.OpenMenu("main"));
        screen.state = c.state;
        GUIButton* button = Button("main", c.button);
        menu->Execute(static_cast<const MenuAction*>(button->userData.get()), &screen);
        EXPECT_EQ(History(), c.history);
        guiManager.CloseMenu(nullptr);
    }
    // A switch button bound to no screen does nothing when clicked.
    ASSERT_TRUE(guiManager.OpenMenu("main"));
    Click("main", "eqdef");
    EXPECT_EQ(History(), "main");
}

}  // namespace

namespace {

// Play's slide show begins the game as its window closes, and beginning closes every window, that
// one among them: the slide show asks for the game, and the session's next frame step begins it.
TEST_F(GuiMenuPagesTest, BeginningTheGameFromTheMenuWaitsForTheNextFrameStep) {
    gameSession.beginGameAction.kind = kActionBeginNow;
    gameSession.beginLocation = "data\\levels\\none\\none.trn";
    ASSERT_TRUE(guiManager.OpenMenu("second"));
    gameSession.pendingRequest = 1;  // as the slide show's end asks
    EXPECT_TRUE(guiManager.IsMenuModeOn());
    gameSession.Frame();
    EXPECT_FALSE(guiManager.IsMenuModeOn());
    EXPECT_EQ(gameSession.pendingRequest, 0);
    EXPECT_EQ(gameSession.currentLocation, nullptr);  // the file is missing
    gameSession.beginGameAction = GameAction();
    gameSession.beginLocation.reset();
}

}  // namespace

namespace {

// Nothing could start or load a game from a menu without a page: gui.cfg's menu that gives none (an
// empty file, one that a stray bracket ends at once, one whose pages have no names) ends the reading
// with the error naming the file.
TEST_F(GuiManagerTest, AMenuFileThatGivesNoPageIsAnErrorNamingTheFile) {
    RegisterGameScreenClasses();
    data.Write("data\\gui\\menu.cfg", "(menu data\\gui\\menu.txt)");
    for (const char* text : {"", ")))\n(screen (name main))\n", "(screenSize 800 600)\n(screen (size 10 10))\n"}) {
        SCOPED_TRACE(text);
        data.Write("data\\gui\\menu.txt", text);
        EXPECT_EQ(FatalText([] { guiManager.LoadConfig("data\\gui\\menu.cfg"); }),
                  "\"data\\gui\\menu.txt\": the menu has no pages (no named \"screen\" list)");
        EXPECT_EQ(guiManager.menuWindow, nullptr);
    }
    data.Write("data\\gui\\menu.txt", "(screen (name main))\n");
    EXPECT_TRUE(guiManager.LoadConfig("data\\gui\\menu.cfg"));
    EXPECT_NE(guiManager.menuWindow, nullptr);
}

}  // namespace
