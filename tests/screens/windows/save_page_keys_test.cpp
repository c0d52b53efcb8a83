// The demo menu's start and save pages with the menu and input box files the game ships: Play, New
// game and Save new act on a click, and the pages' screens take no key of their own. On the save
// page a click on Save new asks for a name; Enter ends the entry and the next Enter saves under it;
// Escape drops it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "gui/gui_manager_fixture.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/gui_edit_wnd.h"
#include "screens/windows/gui_menu.h"
#include "support/temp_folder.h"

namespace {

std::string ShippedGuiFile(const char* name) {
    const std::filesystem::path file =
        std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "gui" / name;
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SavePageKeysTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        if (const char* previous = std::getenv("VELTOR_DATA_DIR")) previousDataDir = previous;
        setenv("VELTOR_DATA_DIR", user.path.c_str(), 1);
        gameSession.SetSaveDir("saves");
        ASSERT_EQ(gameSession.CreateUser("Ann", MakeTag4("MIRE"), true), "saves\\user_0");
        localStrings.Set("saveName", "Camp");

        RegisterGameScreenClasses();
        data.Write("data\\gui\\menu.txt", ShippedGuiFile("menu.txt"));
        data.Write("data\\gui\\input.GUIEditWnd", ShippedGuiFile("input.GUIEditWnd"));
        data.Write("data\\gui\\keys.cfg", "(tmp data\\gui\\input.GUIEditWnd) (menu data\\gui\\menu.txt)");
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\keys.cfg"));
        keyboard.Reset();
    }
    void TearDown() override {
        guiManager.CloseMenu(nullptr);
        keyboard.Reset();
        localStrings.Clear();
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.users.clear();
        gameSession.SetSaveDir(nullptr);
        SetHeroTag(0);
        if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
        else unsetenv("VELTOR_DATA_DIR");
        GuiManagerTest::TearDown();
    }

    // One frame with the key struck.
    static void StrikeAndPass(int code) {
        keyboard.Reset();
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
        Pass(-1, -1);
        keyboard.Reset();
    }
    // A left click on the widget of the menu page shown: pressed in one pass, let go in the next.
    static void ClickOnPage(const char* widgetName) {
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        ASSERT_TRUE(menu && menu->currentPage) << Stack();
        GUIObject* widget = menu->currentPage->FindWidget(widgetName, 0);
        ASSERT_NE(widget, nullptr) << widgetName;
        const int32_t x = (widget->left + widget->right) / 2, y = (widget->top + widget->bottom) / 2;
        mouse.pressed = 1;
        Pass(x, y, 1);
        mouse.pressed = 0;
        Pass(x, y, 0);
    }
    // A game begun or a name asked for.
    static bool Acted() { return gameSession.pendingRequest != 0 || guiManager.modalHead != nullptr; }
    static std::vector<std::string> SaveNames() {
        std::vector<SaveInfo> saves;
        gameSession.ListSaves(saves, gameSession.userFolderName.c_str(), true);
        std::vector<std::string> names;
        for (const SaveInfo& save : saves) names.push_back(save.name.value_or(""));
        return names;
    }

    TempFolder user{"veltor_save_page"};
    std::optional<std::string> previousDataDir;
};

TEST_F(SavePageKeysTest, OnTheMenusSavePageSaveNewAsksEnterEndsTheEntryThenSavesAndEscapeDropsIt) {
    ASSERT_TRUE(guiManager.OpenMenu("saveGame"));
    Pass(-1, -1);
    for (int key : {KeyEscape, KeyEnter}) {
        SCOPED_TRACE(KeyName(key));
        ClickOnPage("new");
        auto* box = dynamic_cast<GUIEditWnd*>(guiManager.modalHead);
        ASSERT_NE(box, nullptr) << Stack();
        ASSERT_NE(box->edit, nullptr);
        EXPECT_TRUE(box->edit->HasFocus());
        EXPECT_EQ(box->edit->GetText(), "Camp");
        if (key == KeyEnter) {
            // The entry takes the first Enter; the ok button the next.
            StrikeAndPass(KeyEnter);
            EXPECT_FALSE(box->edit->HasFocus());
            EXPECT_EQ(guiManager.modalHead, box);
        }
        StrikeAndPass(key);
        EXPECT_EQ(guiManager.modalHead, nullptr);
        EXPECT_EQ(Stack(), "menu");
        EXPECT_EQ(SaveNames(), key == KeyEnter ? std::vector<std::string>{"Camp"} : std::vector<std::string>{});
    }
}

// The keys the start and save pages' screens once took (Enter on the hero page, F1 on the saved
// games' and the save page) do nothing; the pages' buttons begin a game or ask for a save's name.
TEST_F(SavePageKeysTest, TheStartAndSavePagesActOnTheirButtonsAndNotOnKeysOfTheirOwn) {
    struct Case {
        const char* page;
        const char* key;
        const char* first;  // a widget clicked first, or none
        const char* button;
    };
    const Case cases[] = {
        {"newGame", "enter", "heroMIRE", "play"},
        {"selectGame", "f1", nullptr, "new"},
        {"saveGame", "f1", nullptr, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(guiManager.OpenMenu(c.page));
        Pass(-1, -1);
        if (c.first) ClickOnPage(c.first);
        StrikeAndPass(KeyCode(c.key));
        EXPECT_FALSE(Acted()) << c.key << " acted on the page";
        ClickOnPage(c.button);
        EXPECT_TRUE(Acted()) << "a click on " << c.button << " did nothing";
        gameSession.pendingRequest = 0;
        if (guiManager.modalHead) guiManager.ShowWindow(guiManager.modalHead, false, 0, true);
        guiManager.CloseMenu(nullptr);
        Pass(-1, -1);
    }
}

}  // namespace
