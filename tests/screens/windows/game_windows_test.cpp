// The small game windows made by the manager from their definitions on the Null screen: the info
// window's lines, the location memo, the hero choice, the faces' restriction and ids, and the
// spoils' warnings, tints and stacking.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/gui_manager_fixture.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "items/item_prices.h"
#include "screens/hud/game_memo.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_choose_hero.h"
#include "screens/windows/gui_faces.h"
#include "screens/windows/gui_info.h"
#include "screens/windows/gui_spoil.h"
#include "support/scoped_value.h"
#include "world/location/location.h"
#include "support/fixed_width_font.h"

namespace {

// Each test writes a small definition file, has guiManager build the window from it through Load,
// then calls the window's methods directly and reads back its fields, its memo lines or the
// recorded draws. GameWindowsTest registers the window classes and lends guiFont a font of its
// own. SpoilTest adds a hero, two items and a window with four icons. The tests share
// gameSession.currentLocation, which points at objects that live only as long as the test, and
// localStrings, so both are emptied after each test.
class GameWindowsTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        RegisterGameScreenClasses();
        MakeFixedWidthFont(font);
    }
    void TearDown() override {
        // A Location local to a test body is already destroyed here, so the pointer is dropped
        // before the base teardown could follow it.
        gameSession.currentLocation = nullptr;
        // The texts are program-wide and would otherwise answer lookups in later tests.
        localStrings.Clear();
        GuiManagerTest::TearDown();
    }

    template <class Window>
    Window* Load(const std::string& file, const std::string& keys) {
        // Every definition gets the same 800 x 600 screen and 400 x 300 window size; the caller's
        // keywords follow and fill in the rest.
        const std::string path = "data\\gui\\" + file;
        data.Write(path, "(screenSize 800 600) (size 400 300) " + keys);
        auto* window = dynamic_cast<Window*>(guiManager.CreateWindow(path.c_str(), nullptr, false));
        // ASSERT_NE cannot be used in a function that returns a value, so a failed load still
        // returns null and each caller asserts on the pointer before using it. A window of another
        // class also ends up null, through the cast.
        EXPECT_NE(window, nullptr) << file;
        return window;
    }
    static std::vector<std::string> Lines(const GUIMemo& memo) {
        std::vector<std::string> out;
        for (const auto& line : memo.lines) out.push_back(line.text);
        return out;
    }

    // Declared before fontInUse because members are destroyed in reverse order: guiFont stops
    // pointing at this font before the font goes.
    Font font;
    ScopedValue<Font*> fontInUse{guiFont, &font};
};

TEST_F(GameWindowsTest, InfoLinesShowOnceOneEmptyLineApartAndNothingWithoutLines) {
    auto* info = Load<GUIInfo>("info.GUIInfo", "(memo (name memo) (pos 10 290) (size 380 280))");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->memo, nullptr);
    localStrings.Set("info.portal", "Portal");
    localStrings.Set("info.quest", "Quest");

    // The trace is cleared before each Render under test, so Draws() reports that frame alone.
    nd.backend->trace.clear();
    info->Render();
    EXPECT_TRUE(Draws().empty()) << "no lines: the window draws nothing";

    // A key without a text is refused with false. A key already showing returns true like a new
    // one but adds no second line, as the memo shows after the next Render.
    EXPECT_FALSE(info->ShowInfo("info.none"));
    EXPECT_TRUE(info->ShowInfo("info.portal"));
    EXPECT_TRUE(info->ShowInfo("info.portal"));
    info->Render();
    EXPECT_EQ(Lines(*info->memo), std::vector<std::string>{"Portal"});
    EXPECT_TRUE(info->ShowInfo("info.quest"));
    nd.backend->trace.clear();
    info->Render();
    // Two info lines become three memo lines, since the empty one between them exists only in the
    // memo; info->lines holds 2 entries at this point.
    EXPECT_EQ(Lines(*info->memo), (std::vector<std::string>{"Portal", "", "Quest"}));
    EXPECT_FALSE(Draws().empty());

    EXPECT_FALSE(info->RemoveInfo("info.none"));
    EXPECT_EQ(info->lines.size(), 2u);

    // Like any window it takes the mouse over its area, with lines or without: the window beneath it
    // gets the keys but not the mouse (an input pass with the pointer over both).
    GUIWindow& below = Make("below");
    ASSERT_TRUE(Show(below));
    info->renderLevel = 1;
    ASSERT_TRUE(Show(*info));
    // The digits are what the lower window was allowed: 0 for the mouse, 1 for the keys.
    EXPECT_EQ(Pass(200, 400), "below:01") << "lines show";
    // Kept because ClearInfo empties the list, while the removal checks further down need both
    // lines back.
    const std::vector<GUIInfo::InfoLine> shown = info->lines;
    info->ClearInfo();
    EXPECT_EQ(Pass(200, 400), "below:01") << "no lines";
    info->lines = shown;

    EXPECT_EQ(info->lines.size(), 2u);
    EXPECT_TRUE(info->RemoveInfo("info.portal"));
    ASSERT_EQ(info->lines.size(), 1u);
    EXPECT_EQ(info->lines[0].key, "info.quest");
}

TEST_F(GameWindowsTest, TheLocationMemoFollowsTheLocationsTexts) {
    // Part of the kind word LOC_INFO makes no memo, and neither does a null word.
    EXPECT_EQ(CreateMemoGame("LOC"), nullptr);
    EXPECT_EQ(CreateMemoGame(nullptr), nullptr);
    auto* window = Load<GUIWindow>("hud.win", "(field MEMO_GAME LOC_INFO (name loc) (pos 10 100) (size 300 90))");
    ASSERT_NE(window, nullptr);
    auto* memo = dynamic_cast<LocationInfoMemo*>(window->FindWidget("loc", kGuiMemoGameKind));
    ASSERT_NE(memo, nullptr);

    Location location;
    location.displayName = "Village";  // region and land texts missing
    gameSession.currentLocation = &location;
    memo->Render();
    // The missing texts leave no empty lines behind; a land name set later simply becomes the
    // second line.
    EXPECT_EQ(Lines(*memo), std::vector<std::string>{"Village"});
    location.landName = "Mirewood";
    memo->Render();
    EXPECT_EQ(Lines(*memo), (std::vector<std::string>{"Village", "Mirewood"}));
    // The edit is a marker: a rebuild would write "Village" over it, so finding "kept" after
    // Render proves the lines were left alone.
    memo->lines.front().text = "kept";  // an unchanged location does not rebuild the memo
    memo->Render();
    EXPECT_EQ(Lines(*memo).front(), "kept");
    gameSession.currentLocation = nullptr;
    memo->Render();
    EXPECT_TRUE(memo->lines.empty());
    EXPECT_EQ(memo->shownTitle, nullptr);
}

TEST_F(GameWindowsTest, TheHeroChoiceEnablesPlayUntilHiddenAndPlaySetsTheHero) {
    std::string keys;
    // The names are in the order of heroButtons, so index 1 below is "mirel".
    for (const char* hero : {"veltor", "mirel", "kesh"})
        keys += std::string("(") + hero + " (name " + hero + ") (switch 1) (size 60 20))";
    keys += "(play (name play) (enable 0) (size 60 20)) (exit (name exit) (size 60 20))";
    auto* choice = Load<GUIChooseHero>("choose_hero.GUIChooseHero", keys);
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->heroButtons[0] && choice->heroButtons[1] && choice->heroButtons[2] && choice->playButton);
    EXPECT_TRUE(choice->startLocation.empty());
    EXPECT_FALSE(choice->playButton->enabled);

    // Given no new value, the guard only remembers the present one and puts it back at the end,
    // because play writes to these globals.
    ScopedValue keepHeroTag{currentHeroTag};
    ScopedValue keepActiveTag{activeHeroTag};
    const uint32_t before = currentHeroTag;
    // The call goes straight to the handler, past the disabled state of the button, so the handler
    // itself has to notice that no hero is chosen.
    choice->OnButtonClick(choice->playButton);
    EXPECT_EQ(currentHeroTag, before) << "no hero chosen: play does nothing";

    Show(*choice);
    choice->OnButtonClick(choice->heroButtons[1]);
    EXPECT_TRUE(choice->playButton->enabled);
    choice->OnButtonClick(choice->playButton);  // no "trn": the hero tag only
    // The tag is made of the first four letters in capitals: "mirel" gives "MIRE".
    EXPECT_EQ(currentHeroTag, MakeTag("MIRE", 4));

    Hide(*choice);
    Show(*choice);
    EXPECT_EQ(choice->chosenButton, nullptr);
    EXPECT_FALSE(choice->playButton->enabled);
}

TEST_F(GameWindowsTest, FacesAreRestrictedToTheirLocationAndNameTheirCharacterById) {
    auto* faces = Load<GUIFaces>("faces.GUIFaces", "(trn village) (face (name 12) (size 40 40)) (face (name x7) (size 40 40))");
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->faceButtons.size(), 2u);
    EXPECT_TRUE(faces->IsHidden()) << "between locations";
    EXPECT_FALSE(faces->HandleInput(true, true));

    Location location;
    // The window compares its "trn" word with the location's name taken from the path, so "other"
    // hides the faces and "village" shows them.
    location.SetNames("data\\levels\\other.trn");
    gameSession.currentLocation = &location;
    EXPECT_TRUE(faces->IsHidden());
    nd.backend->trace.clear();
    faces->Render();
    EXPECT_TRUE(Draws().empty());
    location.SetNames("data\\levels\\village.trn");
    EXPECT_FALSE(faces->IsHidden());

    // The id is the number at the start of the name. "7x" stops at the letter and gives 7, "x7"
    // has no leading number and gives 0, and 99999999999 is held at the largest int32_t,
    // 2147483647, instead of wrapping.
    const struct {
        const char* name;
        int32_t id;
    } ids[] = {{"12", 12}, {"x7", 0}, {"7x", 7}, {"99999999999", std::numeric_limits<int32_t>::max()}};
    for (const auto& c : ids) EXPECT_EQ(GUIFaces::FaceId(c.name), c.id) << c.name;
    EXPECT_EQ(GUIFaces::FaceCharacter(faces->faceButtons[0]), nullptr) << "no character 12 here";
}

// Adds a hero wielding a weapon at 5 of 40 durability, and a helmet at 1 of 40 that he does not
// wear until a test puts it on. The slots come in the order weapon, armour, shield, helmet, which
// is also the order of the values from Shown.
class SpoilTest : public GameWindowsTest {
protected:
    void SetUp() override {
        GameWindowsTest::SetUp();
        std::string keys;
        for (const char* slot : {"Weapon", "armour", "shield", "helmet"})
            keys += std::string("(img (name ") + slot + ") (alpha 255) (pos 0 0) (size 40 40))";
        spoil = Load<GUISpoil>("spoil.GUISpoil", keys);
        ASSERT_NE(spoil, nullptr);
        // Shown writes through every slot pointer without a check, so a missing image has to stop
        // the test here.
        for (GUIImage* slot : spoil->slots) ASSERT_NE(slot, nullptr);
        location.hero = &hero;
        gameSession.currentLocation = &location;
        weapon.durability = {5.0f, 40.0f};
        helmet.durability = {1.0f, 40.0f};
        hero.wieldedWeapon = &weapon;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, the items before the hero and the hero before
        // the location. The links are cut first so that no destructor can follow one to a dead
        // object.
        hero.wieldedWeapon = nullptr;
        hero.headItem = nullptr;
        location.hero = nullptr;
        GameWindowsTest::TearDown();
    }
    // The y of each slot's icon after a frame; -1 for an icon not shown.
    std::vector<float> Shown() {
        // Render sets y only for the icons it shows, so a -1 that survives the frame marks a
        // hidden one.
        for (GUIImage* slot : spoil->slots) slot->y = -1.0f;
        spoil->Render();
        std::vector<float> out;
        for (GUIImage* slot : spoil->slots) out.push_back(slot->y);
        return out;
    }

    Location location;
    Actor hero;
    Item weapon, helmet;
    GUISpoil* spoil = nullptr;
};

TEST_F(SpoilTest, WarningsStartAtTheLevelAndStackWithoutGaps) {
    ScopedValue<float> level{itemDurabilityWarning, 5.0f};
    EXPECT_EQ(Shown(), (std::vector<float>{0, -1, -1, -1})) << "5.0 at warning level 5.0 shows";
    hero.headItem = &helmet;
    // The second icon shown sits 60 below the first, though the images are 40 high. The two empty
    // slots between weapon and helmet take no room.
    EXPECT_EQ(Shown(), (std::vector<float>{0, -1, -1, 60}));
    weapon.durability.low = 5.01f;
    // At 5.01 the weapon is just above the level of 5.0 and loses its icon, so the helmet moves up
    // from 60 to 0.
    EXPECT_EQ(Shown(), (std::vector<float>{-1, -1, -1, 0}));
    // A low value of 0 would be well under the warning level; it is the second value, 0, that
    // marks the item as one that does not wear.
    helmet.durability = {0.0f, 0.0f};
    EXPECT_EQ(Shown(), (std::vector<float>{-1, -1, -1, -1})) << "an item that does not wear";
}

TEST(SpoilColourTest, WornItemsAreYellowThenBlinkThenRed) {
    // The durability is rounded before the colour is chosen: 0.5 counts as 1 and keeps the steady
    // tint whatever the clock says. 0.3 rounds to 0 but is not used up, so it blinks, red at 10.7
    // and yellow at 10.2. At 0 or below the colour is red even at 10.2, where the blink would be
    // yellow.
    const struct {
        float durability;
        double clock;
        uint32_t colour;
    } cases[] = {
        {4.0f, 0.0, 0xC8DDDD77u}, {0.5f, 0.9, 0xC8DDDD77u},  // one point left after rounding
        {0.3f, 10.7, 0xFFFF2222u}, {0.3f, 10.2, 0xFFFFFF66u}, {0.0f, 10.2, 0xFFFF2222u}, {-1.0f, 0.2, 0xFFFF2222u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUISpoil::WarningColour(c.durability, c.clock), c.colour) << c.durability << " at " << c.clock;
}

}  // namespace
