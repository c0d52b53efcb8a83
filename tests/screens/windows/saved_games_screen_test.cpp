// The saved-games list and the screens around it, against saves written into a temporary user
// folder: rows and their colours, the load and replace choices, the thumbnail kept per selection,
// the player's face and the refill after a new save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/gui_widget_fixture.h"
#include "screens/screen_classes.h"
#include "screens/windows/game_lists.h"
#include "screens/windows/saved_games_screen.h"
#include "screens/windows/select_user_screen.h"
#include "support/temp_folder.h"

namespace {
namespace saved_games {

constexpr uint32_t kAutoColour = 0xFF102030u;

class SavedGamesTest : public GuiWidgetTest {
protected:
    void SetUp() override {
        GuiWidgetTest::SetUp();
        // The old value is copied into a string at once, because setenv may invalidate the pointer
        // that getenv returned.
        const char* previous = std::getenv("VELTOR_DATA_DIR");
        if (previous) previousDataDir = previous;
        setenv("VELTOR_DATA_DIR", data.path.c_str(), 1);
        gameSession.SetSaveDir("saves");
        // WriteSave has user_0 built in, so Ann must be the first player created; a later one gets
        // user_1.
        ASSERT_EQ(gameSession.CreateUser("Ann", MakeTag4("MIRE"), true), "saves\\user_0");
        // Newest first: the automatic save is the newer one.
        WriteSave("save_0000", 1000, 0, "Old camp");
        // Time 2000 against 1000 puts this save in row 0 and the manual one in row 1, an order the
        // tests index by. The flag says that the name is a text key rather than the text itself.
        WriteSave("auto_save", 2000, SaveInfo::kNameIsKey, "autoSave");
    }
    void TearDown() override {
        // gameSession outlives the fixture, so whatever is left in it here is what the next test's
        // SetUp starts from.
        gameSession.SelectUser(nullptr, nullptr, 0);
        gameSession.users.clear();
        gameSession.SetSaveDir(nullptr);
        SetHeroTag(0);
        // The optional keeps a variable that was unset apart from one that was set to an empty
        // value; only the former is removed again.
        if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
        else unsetenv("VELTOR_DATA_DIR");
        GuiWidgetTest::TearDown();
    }

    void WriteSave(const std::string& base, int32_t time, int32_t flags, const char* name) {
        const std::filesystem::path folder = std::filesystem::path(data.path) / "saves" / "user_0";
        std::filesystem::create_directories(folder);
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before the .inf is written.
        std::ofstream((folder / (base + ".sav")).string()) << "save";
        SaveInfo info;
        info.time = time;
        info.flags = flags;
        info.name = name;
        // A failed ASSERT leaves only this helper and not its caller, and it compiles only because
        // the helper returns void.
        ASSERT_TRUE(info.Write((folder / (base + ".inf")).c_str()));
    }

    template <class Widget>
    Widget* Bound(GUIScreen& screen, const char* tag) {
        auto* widget = new Widget;
        window.widgets.Insert(widget, &window);
        widget->actionTag = MakeTag4(tag);
        widget->actionScreen = &screen;
        // Binding comes last because a screen recognises its widgets by the tag, which must
        // already be set.
        screen.BindWidget(widget);
        return widget;
    }
    SavedGameList* BoundList(GUIScreen& screen, const char* type) {
        auto* list = Bound<SavedGameList>(screen, "LIST");
        // Rows are made from this template label; without one the list drops its entries.
        list->labelTmp = std::make_unique<GUILabel>();
        list->gamesListType = MakeTag4(type);
        // Both colours get the same value, so the check on an automatic row holds whichever of the
        // two is applied.
        list->autoFontColor = list->autoFontColorOver = kAutoColour;
        return list;
    }
    // A face with a picture per hero tag, all shown.
    GUILabel* BoundFace(GUIScreen& screen) {
        auto* face = Bound<GUILabel>(screen, "FACE");
        for (const char* tag : {"VELT", "MIRE", "KESH"}) {
            auto* picture = new GUIImage;
            picture->name = tag;
            // Starting fully shown means that an alpha of 0 found later can only come from the
            // screen hiding the picture.
            picture->alpha = 255;
            face->images.Insert(picture);
        }
        return face;
    }
    // The result of Find is used unchecked, so the tag must be one of the three that BoundFace
    // adds.
    static int Alpha(const GUIObject* face, const char* tag) { return face->images.Find(tag)->alpha; }
    static std::string RowText(SavedGameList& list, int32_t index) {
        return static_cast<GUILabel*>(list.ItemAt(index)->widget)->text.text.value_or("");
    }

    // As a member, the folder is made before SetUp and removed after TearDown, so it exists for as
    // long as the variable points to it.
    TempFolder data{"veltor_saved_games"};
    std::optional<std::string> previousDataDir;
};

TEST_F(SavedGamesTest, TheCurrentPlayersSavesAreListedNewestFirstWithAutomaticSavesMarked) {
    RegisterGameScreenClasses();
    // The screens and the list are made by class name, which works only after the registration
    // above.
    EXPECT_NE(dynamic_cast<SavedGameList*>(CreateListGame("GAMES").get()), nullptr);
    EXPECT_NE(dynamic_cast<SelectGameScreen*>(std::unique_ptr<GUIScreen>(CreateGuiScreen("SELECT_GAME", "sg")).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<SaveGameScreen*>(std::unique_ptr<GUIScreen>(CreateGuiScreen("SAVE_GAME", "svg")).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<SelectUserScreen*>(std::unique_ptr<GUIScreen>(CreateGuiScreen("SELECT_USER", "su")).get()),
        nullptr);

    localStrings.Set("gui.menu.selectGame", "Saved games");
    SelectGameScreen screen;
    SavedGameList* list = BoundList(screen, "LOAD");
    auto* title = Bound<GUILabel>(screen, "TITL");
    screen.OnShow(true);

    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ItemAt(0)->save->path, "saves\\user_0\\auto_save.sav");
    EXPECT_EQ(list->ItemAt(1)->save->path, "saves\\user_0\\save_0000.sav");
    EXPECT_NE(RowText(*list, 1).find("Old camp"), std::string::npos);
    EXPECT_EQ(static_cast<GUILabel*>(list->ItemAt(0)->widget)->text.fontColour, kAutoColour);
    EXPECT_NE(static_cast<GUILabel*>(list->ItemAt(1)->widget)->text.fontColour, kAutoColour);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(title->text.text, "Saved games");
    // Two saves give state 1, so the state is not the row count.
    EXPECT_EQ(screen.GetState(), 1);

    // Without a row template the entries are dropped and the state follows the empty list.
    list->labelTmp.reset();
    screen.OnShow(true);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(screen.GetState(), 0);
    localStrings.Clear();
}

TEST_F(SavedGamesTest, AnotherPlayersPageShowsThatPlayersNameAndFace) {
    ASSERT_EQ(gameSession.CreateUser("Bob", MakeTag4("KESH"), false), "saves\\user_1");
    SelectGameScreen screen;
    SavedGameList* list = BoundList(screen, "LOAD");
    auto* title = Bound<GUILabel>(screen, "TITL");
    auto* face = BoundFace(screen);
    // The player is chosen before OnShow, which reads the choice to fill the list, title and face.
    // Bob has no saves, hence the empty list.
    screen.SetValue(GUIScreen::kValueString, "user_1");
    screen.OnShow(true);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(title->text.text, "Bob");
    EXPECT_EQ(Alpha(face, "KESH"), 255);
    EXPECT_EQ(Alpha(face, "MIRE"), 0);
    EXPECT_EQ(Alpha(face, "VELT"), 0);

    // Beginning again makes that player the current one and asks for a new game.
    gameSession.pendingRequest = 0;
    auto* begin = Bound<GUILabel>(screen, "NEW");
    screen.OnWidgetClick(begin);
    EXPECT_EQ(gameSession.userFolderName, "user_1");
    EXPECT_EQ(gameSession.pendingRequest, 1);
    gameSession.pendingRequest = 0;
}

TEST_F(SavedGamesTest, TheThumbnailIsTakenOncePerSelection) {
    // A 2 x 2 picture beside the automatic save, in the user's folder outside the game's files.
    std::string tga(18, '\0');
    // An 18-byte TGA header: type 2 is uncompressed true colour, bytes 12 and 14 are the low bytes
    // of width and height, and byte 16 is the bits per pixel. At 32 bits, 2 x 2 pixels need the 16
    // bytes added below.
    tga[2] = 2;
    tga[12] = tga[14] = 2;
    tga[16] = 32;
    tga += std::string(16, '\x7f');
    std::ofstream(std::filesystem::path(data.path) / "saves" / "user_0" / "auto_save.tga", std::ios::binary) << tga;

    SaveGameScreen screen;
    SavedGameList* list = BoundList(screen, "SAVE");
    Bound<GUILabel>(screen, "SCR");
    screen.OnShow(true);
    ASSERT_EQ(list->Count(), 2);

    screen.HandleInput(true, true);
    Texture* first = screen.previewTexture;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "saves\\user_0\\auto_save");
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(first->width, 2);
    // A second pass with the same row must keep the same texture and leave its count at 1, so no
    // further reference is taken.
    screen.HandleInput(true, true);
    EXPECT_EQ(screen.previewTexture, first);
    EXPECT_EQ(first->refCount, 1);

    list->selected = 1;
    // After this call the old texture may be gone, so the pointer in first is not read again. Row
    // 1 has no picture file, and only the name is checked.
    screen.HandleInput(true, true);
    EXPECT_EQ(screen.previewIndex, 1);
    EXPECT_EQ(screen.previewTexture->name, "saves\\user_0\\save_0000");
    screen.OnPageActive(false);
    EXPECT_EQ(screen.previewTexture, nullptr);
    EXPECT_EQ(screen.previewIndex, -1);
}

TEST_F(SavedGamesTest, AnAutomaticSaveIsNeverReplacedAndALoadListSwitchesToTheSavesOwner) {
    SaveGameScreen screen;
    SavedGameList* list = BoundList(screen, "SAVE");
    screen.OnShow(true);
    ASSERT_EQ(list->Count(), 2);
    const auto inf = std::filesystem::path(data.path) / "saves" / "user_0" / "auto_save.inf";
    // The time is taken after the list is filled, so a difference could only come from the
    // activation.
    const auto before = std::filesystem::last_write_time(inf);
    list->OnItemActivated(0);
    EXPECT_EQ(std::filesystem::last_write_time(inf), before);
    EXPECT_EQ(list->Count(), 2);

    // A save of another folder: its owner becomes the current player before the load is tried.
    ASSERT_EQ(gameSession.CreateUser("Bob", MakeTag4("KESH"), false), "saves\\user_1");
    gameSession.RefreshUsers();
    list->gamesListType = MakeTag4("LOAD");
    // Only the row's path changes and the test writes no such save for Bob, so the owner switch is
    // checked without relying on a successful load.
    list->ItemAt(1)->save->path = "saves\\user_1\\save_0000.sav";
    list->OnItemActivated(1);
    EXPECT_EQ(gameSession.userFolderName, "user_1");
}

TEST_F(SavedGamesTest, TheSelectedPlayersHeroFaceIsShown) {
    ASSERT_EQ(gameSession.CreateUser("Bob", MakeTag4("KESH"), false), "saves\\user_1");
    SelectUserScreen screen;
    auto* list = Bound<UserList>(screen, "LIST");
    list->labelTmp = std::make_unique<GUILabel>();
    auto* face = BoundFace(screen);
    screen.OnShow(true);
    // Ann plays: only Bob is listed.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(Alpha(face, "VELT"), 0);
    // Row 0 is Bob, whose tag KESH picks the picture; with the selection at -1 further down, even
    // that one is hidden.
    screen.HandleInput(true, true);
    EXPECT_EQ(Alpha(face, "KESH"), 255);
    EXPECT_EQ(Alpha(face, "MIRE"), 0);
    list->selected = -1;
    screen.HandleInput(true, true);
    EXPECT_EQ(Alpha(face, "KESH"), 0);
}

}  // namespace saved_games
}  // namespace
