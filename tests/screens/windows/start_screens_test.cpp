// The new-game and users screens: hero choice and texts, the start of a new player's game, and the
// count the menu's New game switch follows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/developer_mode.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "game/bindings/script_settings.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/gui_text_fixture.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/new_game_screen.h"
#include "screens/windows/users_screen.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"

namespace {

class NewGameScreenTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        localStrings.Set("veltor.choiceName", "Velt");
        localStrings.Set("veltor.choiceDescr", "warrior");
        localStrings.Set("kesh.choiceName", "Kesh");
        localStrings.Set("kesh.choiceDescr", "hunter");
        const char* heroes[] = {"VELT", "MIRE", "KESH"};
        for (int i = 0; i < 3; ++i) hero[i] = Bound<GUIButtonEx>(heroes[i]);
        user = Bound<GUIEdit>("USER");
        user->right = 300;
        user->Layout();
        name = Bound<GUILabel>("NAME");
        desc = Bound<GUIMemo>("DESC");
        gameSession.userName.clear();
        gameSession.pendingRequest = 0;
        screen.OnShow(true);
    }
    void TearDown() override {
        gameSession.userName.clear();
        gameSession.pendingRequest = 0;
        GuiTextTest::TearDown();
    }

    template <class Widget>
    Widget* Bound(const char* tag) {
        auto* widget = new Widget;
        window.widgets.Insert(widget, &window);
        widget->actionTag = MakeTag4(tag);
        screen.BindWidget(widget);
        return widget;
    }
    std::string Desc() const { return desc->keptTexts.empty() ? "" : desc->keptTexts[0].text; }

    NewGameScreen screen;
    GUIButtonEx* hero[3] = {};
    GUIEdit* user = nullptr;
    GUILabel* name = nullptr;
    GUIMemo* desc = nullptr;
};

TEST_F(NewGameScreenTest, WidgetsBindByTagAndKind) {
    EXPECT_EQ(screen.heroButtons[2], hero[2]);
    EXPECT_EQ(screen.userEdit, user);
    // A label tagged as a hero button, or a button tagged as the memo, is not taken.
    Bound<GUILabel>("VELT");
    Bound<GUIButtonEx>("DESC");
    EXPECT_EQ(screen.heroButtons[0], hero[0]);
    EXPECT_EQ(screen.descMemo, desc);
    EXPECT_EQ(user->GetText(), "Player 1");
}

TEST_F(NewGameScreenTest, TheHoveredOrChosenHerosTextsAreShown) {
    hero[2]->over = true;
    screen.HandleInput(true, true);
    EXPECT_EQ(name->text.ShownText(), "Kesh");
    EXPECT_EQ(Desc(), "hunter");
    EXPECT_EQ(screen.GetState(), 0);
    // Off every button with none chosen: both texts go.
    hero[2]->over = false;
    screen.HandleInput(true, true);
    EXPECT_FALSE(name->text.HasText());
    EXPECT_EQ(Desc(), "");
    // A chosen hero keeps its texts while the mouse wanders; the first switched on wins.
    hero[2]->SetToggle(true);
    hero[0]->SetToggle(true);
    screen.HandleInput(true, true);
    EXPECT_EQ(name->text.ShownText(), "Velt");
    hero[2]->over = true;
    screen.HandleInput(true, true);
    EXPECT_EQ(name->text.ShownText(), "Velt");
    EXPECT_EQ(screen.GetState(), 1);
    // Hiding switches the heroes off.
    screen.OnShow(false);
    EXPECT_FALSE(hero[0]->on);
    EXPECT_FALSE(hero[2]->on);
    EXPECT_EQ(screen.GetState(), 0);
}

TEST_F(NewGameScreenTest, PlayStartsTheNewPlayersGameOnlyWithAHero) {
    // The new player's folder is made in a save folder of its own.
    TempFolder data{"veltor_new_game"};
    const char* previous = std::getenv("VELTOR_DATA_DIR");
    const std::optional<std::string> previousDataDir = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("VELTOR_DATA_DIR", data.path.c_str(), 1);
    gameSession.SetSaveDir("saves");
    user->SetText("Ayla");
    screen.Play();
    EXPECT_EQ(gameSession.pendingRequest, 0);
    EXPECT_EQ(gameSession.userName, "");

    hero[1]->SetToggle(true);
    screen.OnWidgetClick(hero[1]);  // only the PLAY button starts
    EXPECT_EQ(gameSession.pendingRequest, 0);
    auto* play = Bound<GUIButtonEx>("PLAY");
    screen.OnWidgetClick(play);
    EXPECT_EQ(gameSession.pendingRequest, 1);
    EXPECT_EQ(gameSession.userName, "Ayla");

    // An empty entry plays under the default name.
    user->SetText("");
    screen.Play();
    EXPECT_EQ(gameSession.userName, "Player 1");

    gameSession.SelectUser(nullptr, nullptr, 0);
    gameSession.users.clear();
    gameSession.SetSaveDir(nullptr);
    if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
    else unsetenv("VELTOR_DATA_DIR");
}

TEST(UsersScreenTest, TheStateCountsTheProfilesAndADeveloper) {
    UsersScreen screen;
    ScopedValue<uint8_t> developer(developerMode, 0);
    ScopedValue<uint8_t> fullStart(gcFullStart, 0);
    ScopedValue<uint8_t> fullBalance(gcFullBalance, 0);
    gameSession.users.clear();
    EXPECT_EQ(screen.GetState(), 0);
    for (int i = 0; i < 2; ++i) gameSession.users.push_back(std::make_unique<UserProfile>());
    // The developer's extra entry goes when either full flag is set.
    struct Case {
        uint8_t developer, fullStart, fullBalance;
        int state;
    };
    const Case cases[] = {
        {0, 0, 0, 2}, {1, 0, 0, 3}, {1, 1, 0, 2}, {1, 0, 1, 2}, {1, 1, 1, 2}, {0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        developerMode = c.developer;
        gcFullStart = c.fullStart;
        gcFullBalance = c.fullBalance;
        EXPECT_EQ(screen.GetState(), c.state)
            << "developer " << int(c.developer) << " fullStart " << int(c.fullStart) << " fullBalance " << int(c.fullBalance);
    }
    // The count is one byte: 255 profiles and a developer wrap round to 0.
    developerMode = 1;
    gcFullStart = gcFullBalance = 0;
    while (gameSession.users.size() < 255) gameSession.users.push_back(std::make_unique<UserProfile>());
    EXPECT_EQ(screen.GetState(), 0);
    gameSession.users.clear();
}

}  // namespace
