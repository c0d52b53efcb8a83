// The magic book, the skill window and the HUD buttons that open them, on the Null device with a
// stub hero: the shared grid layout, the order and choice of what is listed, the clicks, the shortcut
// keys and the opening and closing of the two windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/key_bindings.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "screens/hud_fixture.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "screens/hud/gui_hud_book_buttons.h"
#include "screens/windows/gui_magic.h"
#include "screens/windows/gui_skill.h"
#include "screens/windows/icon_grid.h"
#include "support/scoped_value.h"
#include "world/location/shortcut_keys.h"

namespace {

// --- The grid layout ---

TEST(IconGridTest, RowsAndWindowFollowTheCountsAndTheRowSize) {
    const struct {
        const char* what;
        int rowSize;
        int32_t counts[3];
        int32_t rows, full, last;  // of the last shown group
        float width, height;
        float lastX, lastY;  // the last icon of the last shown group
    } cases[] = {
        {"ten in one row", 10, {10, 0, 0}, 1, 10, 10, 400, 40, 360, 40},
        {"eleven: 10 + 1 centred", 10, {11, 0, 0}, 2, 10, 1, 400, 80, 180, 80},
        {"row size 0 is 1", 0, {3, 0, 0}, 3, 1, 1, 40, 120, 0, 120},
        {"row size 200 (a negative byte) is 1", 200, {2, 0, 0}, 2, 1, 1, 40, 80, 0, 80},
        {"the first shown group gets no gap", 10, {0, 2, 1}, 1, 1, 1, 80, 90, 20, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUIWindow window;
        IconGrid grid;
        grid.rowSize = static_cast<int8_t>(c.rowSize);
        grid.cellSize[0] = grid.cellSize[1] = 40;
        grid.groupsSpace = 10;
        float lastX = -1, lastY = -1;
        ASSERT_TRUE(grid.Layout(window, c.counts, [&](int, int, float x, float y) {
            lastX = x;
            lastY = y;
        }));
        const int g = c.counts[2] ? 2 : c.counts[1] ? 1 : 0;
        EXPECT_EQ(grid.rowCount[g], c.rows);
        EXPECT_EQ(grid.fullRowLength[g], c.full);
        EXPECT_EQ(grid.lastRowLength[g], c.last);
        EXPECT_FLOAT_EQ(window.width, c.width);
        EXPECT_FLOAT_EQ(window.height, c.height);
        EXPECT_FLOAT_EQ(window.x, (1024 - c.width) / 2) << "centred on the reference screen";
        EXPECT_FLOAT_EQ(window.y, (768 - c.height) / 2);
        EXPECT_FLOAT_EQ(lastX, c.lastX);
        EXPECT_FLOAT_EQ(lastY, c.lastY);
    }
    GUIWindow window;
    IconGrid grid;
    const int32_t none[3] = {0, 0, 0};
    EXPECT_FALSE(grid.Layout(window, none, [](int, int, float, float) { FAIL(); }));
}

// --- The windows ---

constexpr int kFirstKey = 30;  // shortcut slot i answers to key kFirstKey + i

// A hero whose skills the test owns and whose skill and spell choices it records.
class BookHero : public StubHero {
public:
    void CopySkills(std::vector<Skill*>& out) override {
        for (auto& skill : skills) out.push_back(skill.get());
    }
    void ActivateSkill(Skill* skill) override {
        if (!skill->IsPassive()) activeSkills[skill->group] = skill;
    }
    std::vector<std::unique_ptr<Skill>> skills;
};

class BookWindowsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        location->hero = &bookHero;
        keyboard.Reset();
        for (int32_t& entry : shortcutAssignments) entry = 0;
        for (int i = 0; i < kShortcutSlots; ++i) {
            keys.push_back(std::make_unique<KeyBinding>());
            keys.back()->SetSingleKey(kFirstKey + i);
            spellKeys[i] = keys.back().get();
        }
        const std::string grid = "(screenSize 800 600) (rowSize 2) (labelSpace 5) (groupsSpace 20) ";
        data.Write("data\\gui\\magic.GUIMagic", grid + "(magicSize 40 40) (magicSpace 10 10) "
                                                       "(label SPELLS (name spells) (size 100 20)) "
                                                       "(label SCROLLS (name scrolls) (size 80 20)) "
                                                       "(label OTHER (name ignored) (size 80 20))");
        data.Write("data\\gui\\skill.GUISkill", grid + "(skillSize 40 40) (skillSpace 10 10) "
                                                       "(label OFFENSIVE (name off) (size 100 20))");
        ASSERT_NE(dynamic_cast<GUIMagic*>(guiManager.CreateWindow("data\\gui\\magic.GUIMagic", nullptr, true)), nullptr);
        ASSERT_NE(dynamic_cast<GUISkill*>(guiManager.CreateWindow("data\\gui\\skill.GUISkill", nullptr, true)), nullptr);
    }
    void TearDown() override {
        guiManager.Clear();  // the book goes before the spells it lists
        for (KeyBinding*& key : spellKeys) key = nullptr;
        for (int32_t& entry : shortcutAssignments) entry = 0;
        keyboard.Reset();
        HudTest::TearDown();
    }

    Spell* AddSpell(const char* name, uint8_t form, uint8_t school, float knowledge) {
        auto* spell = new Spell;
        spell->name = name;
        spell->form = form;
        spell->school = school;
        spell->requireKnow = LevelScaledValue::Constant(knowledge);
        spell->scrollKnowledge = static_cast<int16_t>(knowledge);  // as the file's "requireKnow" sets it
        spell->spellCode[0] = static_cast<uint8_t>(bookHero.spellBook.count + 1);
        bookHero.spellBook.Append(spell);
        return spell;
    }
    Skill* AddSkill(const char* name, const char* groupName, int level, uint32_t flags = 0) {
        bookHero.skills.push_back(std::make_unique<Skill>());
        Skill* skill = bookHero.skills.back().get();
        skill->name = name;
        skill->group = SkillGroupFromName(groupName);
        skill->level = static_cast<int8_t>(level);
        skill->flags = flags;
        return skill;
    }
    static std::vector<std::string> Names(const std::vector<Spell*>& spells) {
        std::vector<std::string> out;
        for (const Spell* spell : spells) out.push_back(spell->name);
        return out;
    }
    GUIMagic* Book() { return dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow(kMagicBookWindow)); }
    GUISkill* SkillWindow() { return dynamic_cast<GUISkill*>(guiManager.FindVisibleWindow(kSkillWindow)); }
    static void Strike(int slot) {
        keyboard.live.SetPressed(kFirstKey + slot, true);
        keyboard.live.SetDown(kFirstKey + slot, true);
        keyboard.Update();
    }

    BookHero bookHero;
    std::vector<std::unique_ptr<KeyBinding>> keys;
};

TEST_F(BookWindowsTest, TheBookGroupsByKindAndSortsBySchoolThenKnowledge) {
    AddSpell("fire late", kSpellForm, 2, 5);
    AddSpell("fire early", kSpellForm, 2, 3);
    AddSpell("water", kSpellForm, 1, 9);
    AddSpell("scroll", kScrollForm, 0, 0);
    AddSpell("no kind", 0, 0, 0);
    GUIMagicButton::ToggleBook();
    GUIMagic* book = Book();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Names(book->groups[0]), (std::vector<std::string>{"water", "fire early", "fire late"}));
    EXPECT_EQ(Names(book->groups[1]), (std::vector<std::string>{"scroll"}));
    EXPECT_TRUE(book->groups[2].empty());
    EXPECT_EQ(bookHero.spellBook[4]->window, nullptr) << "a magic of another kind is not listed";
    EXPECT_EQ(book->grid.labels[2], nullptr) << "a caption of another name is ignored";
    // Spells: caption 20 + 5, rows of 2 and 1 (50 each); 20 apart; scrolls: 20 + 5 + 50.
    EXPECT_FLOAT_EQ(book->width, 100);
    EXPECT_FLOAT_EQ(book->height, 220);
    ASSERT_NE(book->grid.labels[1], nullptr);
    EXPECT_FLOAT_EQ(book->grid.labels[1]->x, 10) << "the caption is centred";
}

// The knowledge key is what it takes to use the spell as a scroll: the first level's requirement,
// whatever level the spell has reached, unless its file names another.
TEST_F(BookWindowsTest, TheBookSortsByTheKnowledgeOfTheFirstLevelOrTheScrollsOwn) {
    AddSpell("base 5", kSpellForm, 2, 5);
    Spell* raised = AddSpell("base 4, now 10", kSpellForm, 2, 4);
    raised->requireKnow.step = 3.0f;
    raised->level = 3;
    Spell* named = AddSpell("base 9, scroll 1", kSpellForm, 2, 9);
    named->scrollKnowledge = 1;
    GUIMagicButton::ToggleBook();
    ASSERT_NE(Book(), nullptr);
    EXPECT_EQ(Names(Book()->groups[0]), (std::vector<std::string>{"base 9, scroll 1", "base 4, now 10", "base 5"}));
}

TEST_F(BookWindowsTest, FreeingTheListedSpellsClosesTheBookAtItsNextPassWithoutListingThemAgain) {
    AddSpell("a", kSpellForm, 1, 1);
    AddSpell("b", kSpellForm, 1, 2);
    AddSpell("c", kScrollForm, 0, 0);
    GUIMagicButton::ToggleBook();
    GUIMagic* book = Book();
    ASSERT_NE(book, nullptr);
    // The actor frees its book one spell at a time; the freed ones are still in its list meanwhile.
    // No spell hides the book as it goes (the hide would run its scripts inside the loop).
    for (int32_t i = 0; i < bookHero.spellBook.count; ++i) delete bookHero.spellBook[i];
    bookHero.spellBook.count = 0;
    EXPECT_EQ(Book(), book);
    for (const auto& group : book->groups) EXPECT_TRUE(group.empty());
    guiManager.HandleInput();
    EXPECT_EQ(Book(), nullptr) << "the book closes at its next pass";
}

TEST_F(BookWindowsTest, AClickChoosesTheMagicUnderTheMouseAndAnyClickClosesTheBook) {
    AddSpell("a", kSpellForm, 0, 1);
    AddSpell("b", kSpellForm, 0, 2);
    Spell* c = AddSpell("c", kSpellForm, 0, 3);
    const struct {
        const char* what;
        int32_t mx, my;
        Spell* chosen;
    } cases[] = {
        // The 100 x 125 book is centred on 800 x 600: its spells lie at x 350..450, y 262..362, in
        // rows of two and one.
        {"the single icon of the second row, centred", 400, 330, c},
        {"beside that icon", 440, 330, nullptr},
        {"outside the book", 10, 10, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        bookHero.activeSpell = nullptr;
        GUIMagicButton::ToggleBook();
        GUIMagic* book = Book();
        ASSERT_NE(book, nullptr);
        MouseAt(k.mx, k.my, GUIManager::kLeftPressed);
        EXPECT_FALSE(book->HandleInput(true, true));
        EXPECT_EQ(bookHero.activeSpell, k.chosen);
        EXPECT_EQ(Book(), nullptr);
        guiManager.HandleInput();  // the hidden book is discarded
        EXPECT_EQ(guiManager.FindWindow(kMagicBookWindow, false), nullptr);
    }
}

TEST_F(BookWindowsTest, AShortcutKeyStruckOverAMagicMovesItIntoThatSlot) {
    Spell* a = AddSpell("a", kSpellForm, 0, 1);
    Spell* b = AddSpell("b", kSpellForm, 0, 2);
    AssignShortcut(3, kSpellForm, SpellShortcutId(*b));
    AssignShortcut(5, kSpellForm, SpellShortcutId(*a));
    GUIMagicButton::ToggleBook();
    GUIMagic* book = Book();
    ASSERT_NE(book, nullptr);
    MouseAt(360, 300);  // over a, the first icon: the one row lies at y 287..337
    Strike(3);
    book->HandleInput(true, true);
    EXPECT_EQ(shortcutAssignments[3], ShortcutValue(kSpellForm, SpellShortcutId(*a))) << "a replaces b";
    EXPECT_EQ(shortcutAssignments[5], 0) << "and leaves its old slot";
    EXPECT_NE(Book(), nullptr) << "a key does not close the book";
}

// The hovered magic is described at the level the hero would cast it (its spell-level bonus added);
// the HUD button names the current magic in its title line alone.
TEST_F(BookWindowsTest, TheHoveredAndTheCurrentMagicAreDescribed) {
    localStrings.Set("itemProp.spellLevel", "Level");
    Spell* spell = AddSpell("fire", kSpellForm, 0, 1);
    spell->displayName = "Fireball";
    spell->level = 2;
    AddSpell("other", kSpellForm, 0, 2);
    ScopedValue keepCheatBonus{gameSession.cheatSpellLevelBonus};
    gameSession.cheatSpellLevelBonus = 3;
    GUIMemo memo;
    guiManager.defaultMemo = &memo;
    auto texts = [&memo] {
        std::vector<std::string> out;
        for (const MemoKeptText& kept : memo.keptTexts) out.push_back(kept.text);
        return out;
    };

    GUIMagicButton::ToggleBook();
    GUIMagic* book = Book();
    ASSERT_NE(book, nullptr);
    memo.AddText("stale", 0, true, true, nullptr, 0.0f);
    MouseAt(360, 300);  // over the first icon: the one row lies at y 287..337
    book->HandleInput(true, true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Fireball", "Level: 5"}));

    memo.ClearText();
    bookHero.activeSpell = spell;
    auto magicButton = CreateHudButton("MAGIC");
    magicButton->OnOver();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Fireball"}));

    guiManager.defaultMemo = nullptr;
    localStrings.Clear();
}

TEST_F(BookWindowsTest, TheButtonsOpenAndCloseTheWindowsAndOneClosesTheOther) {
    AddSpell("a", kSpellForm, 0, 1);
    AddSkill("strike", "OFFENSIVE", 1);
    auto magicButton = CreateHudButton("MAGIC");
    auto skillButton = CreateHudButton("SKILL");
    ASSERT_NE(dynamic_cast<GUIMagicButton*>(magicButton.get()), nullptr);
    ASSERT_NE(dynamic_cast<GUISkillButton*>(skillButton.get()), nullptr);
    GUIMagicButton::ToggleBook();
    EXPECT_NE(Book(), nullptr);
    GUIMagicButton::ToggleBook();
    EXPECT_EQ(Book(), nullptr) << "two presses open and close the book";
    guiManager.HandleInput();
    GUIMagicButton::ToggleBook();
    GUISkillButton::ToggleWindow();
    EXPECT_EQ(Book(), nullptr) << "the skill window closes the book";
    EXPECT_NE(SkillWindow(), nullptr);
    bookHero.hitPoints = 0;
    bookHero.actionState |= Actor::kActionDead;
    GUISkillButton::ToggleWindow();
    EXPECT_NE(SkillWindow(), nullptr) << "a dead hero's presses do nothing";
}

TEST_F(BookWindowsTest, NothingToShowMakesNoWindow) {
    AddSpell("no kind", 0, 0, 0);
    AddSkill("unlearnt", "OFFENSIVE", 0);
    AddSkill("passive", "DEFENSIVE", 3, Skill::kPassive);
    GUIMagicButton::ToggleBook();
    GUISkillButton::ToggleWindow();
    EXPECT_EQ(guiManager.FindWindow(kMagicBookWindow, false), nullptr);
    EXPECT_EQ(guiManager.FindWindow(kSkillWindow, false), nullptr);
}

// The book and the skill window only move the icons into their cells: an icon keeps the size its
// file gives it, and one given none is not stretched to the cell.
TEST_F(BookWindowsTest, TheWindowsMoveTheIconsAndLeaveThemTheirOwnSize) {
    const auto picture = [](const char* size) {
        return std::string("(img (name on) (alpha 255) ") + size +
               " (def (screenSize 800 600) (coords 0 0 64 64) (fileName data\\magic\\icons)))";
    };
    data.Write("data\\magic\\spell_sized.spell", "(type SPELL) " + picture("(size 30 20)"));
    data.Write("data\\magic\\spell_bare.spell", "(type SPELL) (requireKnow 5) " + picture(""));
    data.Write("data\\skills\\dodge.skill", "(type DODGE) (group OFFENSIVE) " + picture("(size 30 20)"));
    for (const char* path : {"data\\magic\\spell_sized.spell", "data\\magic\\spell_bare.spell"}) {
        Spell* spell = Spell::CreateFromFile(path);
        ASSERT_NE(spell, nullptr) << path;
        bookHero.spellBook.Append(spell);
    }
    bookHero.skills.push_back(std::make_unique<Skill>());
    Skill* skill = bookHero.skills.back().get();
    ASSERT_TRUE(skill->LoadFile("data\\skills\\dodge.skill"));
    skill->level = 1;

    // Both windows: one row of 50-unit cells under a 20-unit caption and its 5 units of space, the
    // row's bottom edge at 75; the book's two cells centred in its 100 units, the skill's one.
    GUIMagicButton::ToggleBook();
    ASSERT_NE(Book(), nullptr);
    const GUIImage* sized = bookHero.spellBook[0]->iconOn.get();
    const GUIImage* bare = bookHero.spellBook[1]->iconOn.get();
    ASSERT_TRUE(sized && bare);
    EXPECT_FLOAT_EQ(sized->x, 0);
    EXPECT_FLOAT_EQ(bare->x, 50);
    EXPECT_FLOAT_EQ(sized->y, 75);
    EXPECT_EQ(std::vector<float>({sized->width, sized->height, bare->width, bare->height}),
              std::vector<float>({30, 20, 0, 0}));
    GUISkillButton::ToggleWindow();
    ASSERT_NE(SkillWindow(), nullptr);
    const GUIImage* icon = skill->images[0].get();
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->x, 25);
    EXPECT_FLOAT_EQ(icon->y, 75);
    EXPECT_FLOAT_EQ(icon->width, 30);
    EXPECT_FLOAT_EQ(icon->height, 20);
    // The pictures hold textures of the test's device: they go first, after the windows listing them.
    guiManager.Clear();
    for (Spell* spell : bookHero.spellBook) delete spell;
    bookHero.spellBook.Clear();
    bookHero.skills.clear();
}

TEST_F(BookWindowsTest, TheSkillWindowGroupsByNameAndAClickChoosesTheActiveSkill) {
    Skill* other = AddSkill("lower case is another group", "offensive", 1);
    Skill* defend = AddSkill("defend", "DEFENSIVE", 2);
    Skill* strike = AddSkill("strike", "OFFENSIVE", 1);
    EXPECT_EQ(other->group, 1);
    EXPECT_EQ(defend->group, 2);
    GUISkillButton::ToggleWindow();
    GUISkill* window = SkillWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->groups[0].size(), 1u);
    EXPECT_EQ(window->groups[0][0], strike) << "offensive first";
    EXPECT_EQ(window->groups[1][0], defend) << "then defensive";
    EXPECT_EQ(window->groups[2][0], other) << "then the others";
    // Offensive: caption 25 and a row of 50, then 20 + 50 twice: the 100 x 215 window's top is at
    // y 192.5, so the offensive row lies at y 217..267, x 375..425.
    MouseAt(400, 240, GUIManager::kRightPressed);
    window->HandleInput(true, true);
    EXPECT_EQ(bookHero.activeSkills[kSkillGroupOffensive], strike);
    EXPECT_EQ(SkillWindow(), nullptr);
}

// The hero's skills go while the window shows (a script frees the locations, the hero with them): the
// window draws none of them, a new screen size places none, and a press on where one was chooses
// nothing and closes the window.
TEST_F(BookWindowsTest, SkillsGoneWhileTheSkillWindowShowsAreNeitherDrawnNorChosen) {
    AddSkill("strike", "OFFENSIVE", 1);
    GUISkillButton::ToggleWindow();
    GUISkill* window = SkillWindow();
    ASSERT_NE(window, nullptr);
    MouseAt(400, 240);
    window->HandleInput(true, true);
    bookHero.skills.clear();
    window->Render();
    window->SetScreenSize(1024, 768, true);
    MouseAt(400, 240, GUIManager::kRightPressed);
    window->HandleInput(true, true);
    EXPECT_EQ(bookHero.activeSkills[kSkillGroupOffensive], nullptr);
    EXPECT_EQ(SkillWindow(), nullptr);
}

TEST_F(BookWindowsTest, ASelectedSkillButtonShowsOneGroupAndARightPressDeselects) {
    Skill* defend = AddSkill("defend", "DEFENSIVE", 2);
    bookHero.ActivateSkill(defend);
    auto button = CreateHudButton("SKILL_SELECTED");
    auto* selected = dynamic_cast<GUISelectedSkillButton*>(button.get());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetSkill(), nullptr) << "group 0, offensive, is empty";
    selected->OnRDown();
    EXPECT_EQ(bookHero.activeSkills[kSkillGroupDefensive], defend) << "another group is left alone";
    selected->group = SkillGroupFromName("DEFENSIVE");
    EXPECT_EQ(selected->GetSkill(), defend);
    selected->OnRDown();
    EXPECT_EQ(bookHero.activeSkills[kSkillGroupDefensive], nullptr);
}

}  // namespace
