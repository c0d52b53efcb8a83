// The demo menu's save page driven by keys alone, with the menu and input box files the game ships:
// F1 asks for a name; Enter ends the entry and the next Enter saves under it; Escape drops it.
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
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "gui/gui_manager_fixture.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/gui_edit_wnd.h"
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

TEST_F(SavePageKeysTest, OnTheMenusSavePageEnterEndsTheEntryThenSavesUnderTheNameAndEscapeDropsIt) {
    ASSERT_TRUE(guiManager.OpenMenu("saveGame"));
    Pass(-1, -1);
    for (int key : {KeyEscape, KeyEnter}) {
        SCOPED_TRACE(KeyName(key));
        StrikeAndPass(KeyCode("f1"));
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

}  // namespace
