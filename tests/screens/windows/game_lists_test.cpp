// The game lists: the factory words, the quest log's started quests, an actor's topics and the
// profiles without the current player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/actor/actor.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/quest_log.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/gui_widget_fixture.h"
#include "gui/widgets/gui_widget_factory.h"
#include "items/gui_shop.h"
#include "foundation/text/localisation.h"
#include "screens/screen_classes.h"
#include "screens/windows/game_lists.h"

namespace {

// Checks how the game lists turn quests, topics and profiles into rows, and how a sub-kind word
// picks the list class. Apart from the factory test, the tests build a list in the fixture's
// window with AddList, fill it straight from local objects and read the rows back through Count
// and ItemAt. The localised strings and the game session are shared globals, so the tests that
// write them also clear them.
class GameListsTest : public GuiWidgetTest {
protected:
    template <class List>
    List* AddList() {
        auto* list = new List;
        window.widgets.Insert(list, &window);
        // Fill makes no rows without a memo template, so it has to be set before a list is filled.
        list->memoTmp = std::make_unique<GUIMemo>();
        list->labelTmp = std::make_unique<GUILabel>();
        return list;
    }
};

TEST_F(GameListsTest, TheSubKindWordPicksTheClass) {
    RegisterGameScreenClasses();
    EXPECT_NE(dynamic_cast<QuestList*>(CreateListGame("QUESTS").get()), nullptr);
    EXPECT_NE(dynamic_cast<BookList*>(CreateListGame("BOOK").get()), nullptr);
    EXPECT_NE(dynamic_cast<UserList*>(CreateListGame("USERS").get()), nullptr);
    // The words are case-sensitive: the lower-case form gives no list, just as a null word does.
    EXPECT_EQ(CreateListGame("quests"), nullptr);
    EXPECT_EQ(CreateListGame(nullptr), nullptr);
}

TEST_F(GameListsTest, OnlyStartedQuestsGetRows) {
    // The middle quest gets no dialogue and so counts as not started. The third has a name but no
    // title and must still get its row.
    Quest quests[3];
    Dialogue started;
    quests[0].title = "First";
    quests[0].dialogues.Append(&started);
    quests[2].name = "third";
    quests[2].dialogues.Append(&started);
    DynArray<Quest*> log;
    for (Quest& quest : quests) log.Append(&quest);

    auto* list = AddList<QuestList>();
    list->Fill(log);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ItemAt(0)->quest, &quests[0]);
    EXPECT_EQ(list->ItemAt(1)->quest, &quests[2]);
    // The index of the array's last quest, which is no row here: nothing is selected.
    EXPECT_EQ(list->selected, 2);
    // Three quests leave the index at 2, while the two rows have indexes 0 and 1.
    EXPECT_EQ(list->GetSelected(nullptr), nullptr);
    // Without a memo template the list stays empty.
    list->memoTmp.reset();
    // The count falls from 2 to 0, so a refill also drops the rows of the fill before.
    list->Fill(log);
    EXPECT_EQ(list->Count(), 0);
}

// The trade row's text comes from the shop window's key, else from the list window's key, else
// the row is empty.
TEST_F(GameListsTest, TheTradeTopicTakesTheShopWindowsTextFirst) {
    struct Case {
        const char* shopText;    // "gui.smithy.trade"
        const char* windowText;  // "gui.win.trade"
        const char* row;
    };
    const Case cases[] = {
        {"Buy from the smith", "Trade", "Buy from the smith"},
        {nullptr, "Trade", "Trade"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Texts left from the pass before would otherwise fill the rows of the cases that expect a
        // key to be missing.
        localStrings.Clear();
        if (c.shopText) localStrings.Set("gui.smithy.trade", c.shopText);
        if (c.windowText) localStrings.Set("gui.win.trade", c.windowText);
        Actor trader, hero;
        trader.shop = new GUIShop;
        trader.shop->name = "smithy";
        auto* list = AddList<ActorTopicList>();
        list->SetActor(&trader, &hero);
        ASSERT_EQ(list->Count(), 1);
        const GameListItem* row = list->ItemAt(0);
        EXPECT_EQ(row->topic, 2);
        const auto* memo = dynamic_cast<const GUIMemo*>(row->widget);
        ASSERT_NE(memo, nullptr);
        // A memo keeps its text in pieces, so they are joined before comparing; no pieces give the
        // empty string of the last case.
        std::string shown;
        for (const MemoKeptText& kept : memo->keptTexts) shown += kept.text;
        EXPECT_EQ(shown, c.row) << "shop text " << (c.shopText ? c.shopText : "(none)");
        // The list stays in the window after this pass, but both actors die at its end, so the
        // rows go first.
        list->ClearItems();
    }
}

TEST_F(GameListsTest, TheCurrentPlayerIsNotListed) {
    std::vector<std::unique_ptr<UserProfile>> profiles;
    for (const char* folder : {"user_0", "user_1", "user_2"}) {
        profiles.push_back(std::make_unique<UserProfile>());
        profiles.back()->name = std::string("name of ") + folder;
        profiles.back()->folder = folder;
    }
    gameSession.userFolder = "saves\\user_1";
    gameSession.userFolderName = "user_1";
    auto* list = AddList<UserList>();
    list->FillUsers(profiles);
    // Reset before the assertions, because a failing ASSERT_EQ leaves the test at once and later
    // tests would see this player.
    gameSession.userFolder.clear();
    gameSession.userFolderName.clear();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ItemAt(0)->profile->folder, "user_0");
    EXPECT_EQ(list->ItemAt(1)->profile->folder, "user_2");
    // The rows keep copies.
    profiles.clear();
    EXPECT_EQ(list->ItemAt(1)->profile->name, "name of user_2");
}

}  // namespace
