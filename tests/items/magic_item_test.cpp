/*
 * Checks how scrolls with the same spell gather into stacks, and how magic items built from
 * definition files get their spell, name, description and use requirements. The stack tests make
 * bare items by hand, with a letter as the spell code. The definition tests write spell and item
 * files, create the item by its path and then question it, with the current location and its hero
 * deciding which level a book shows. Texts must be set before LoadMagicTexts runs, and the
 * session's globals are put aside for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_memo.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "magic/spells/spell_description.h"
#include "support/data_folder.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

constexpr uint32_t kScrollType = 0x80000002;

// --- Stacks ---

// Scrolls named by a letter (the spell) and a digit; "n" scrolls carry no spell.
class MagicItemStackTest : public testing::Test {
protected:
    // Makes the scroll at the first mention of a name and returns the same object afterwards, so a
    // step such as "-a1" removes the very item that "+a1" added. The map owns the items; the lists
    // only point to them.
    MagicItem* Scroll(const std::string& name) {
        auto& slot = scrolls[name];
        if (!slot) {
            slot = std::make_unique<MagicItem>();
            slot->typeMask = kScrollType;
            slot->SetOwnName(name.c_str());
            if (name[0] != 'n') {
                slot->spell = new Spell;
                // Only the letter goes into the code, so a1 and a2 carry the same spell and share
                // a stack.
                slot->spell->spellCode[0] = static_cast<uint8_t>(name[0]);
                slot->spell->ownerItem = slot.get();
            }
        }
        return slot.get();
    }
    // "[a1 a2][b1]": each stack's items in order.
    static std::string Layout(const MagicItemStackList& list) {
        std::string text;
        for (const auto& stack : list.stacks) {
            text += "[";
            for (size_t i = 0; i < stack->items.size(); ++i) {
                // Also checks the back link: an item must point to the stack that holds it.
                EXPECT_EQ(stack->items[i]->stack, stack.get());
                text += (i ? " " : "") + stack->items[i]->ownName;
            }
            text += "]";
        }
        return text;
    }

    // Members are destroyed in reverse order, so the scrolls go while both lists still exist and
    // can leave their stacks.
    MagicItemStackList list, other;
    std::map<std::string, std::unique_ptr<MagicItem>> scrolls;
};

TEST_F(MagicItemStackTest, AddAndRemove) {
    // Steps: "+x" adds to the list, "o+x" to the other list; "-x" and "o-x" remove, and the last
    // removal's answer is checked ("" none).
    const struct {
        const char* steps;
        const char* layout;
        const char* otherLayout;
        // Remove answers with the first item of the stack it took from: after "+a1 +a2 +a3 -a2"
        // that is a1. It answers null when the stack is used up, or when the item is not in this
        // list, as in "+a1 o-a1", which also leaves the item where it was.
        const char* lastRemoved;
    } cases[] = {
        {"+a1 +b1 +a2 +a3", "[a1 a2 a3][b1]", "", ""},
        {"+a1 +a2 -a1", "[a2]", "", "a2"},
        {"+a1 +a2 +a3 -a2", "[a1 a3]", "", "a1"},
        {"+a1 +b1 -a1", "[b1]", "", ""},
        {"+a1 o-a1", "[a1]", "", ""},
        {"o+a1 o+a2 +a1", "[a1]", "[a2]", ""},
        {"+a1 +a1", "[a1]", "", ""},
        {"+n1 +a1", "[a1]", "", ""},
        {"+a1 -b1", "[a1]", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        // The lists let go of the items before the map frees them, so each case starts with empty
        // stacks and new scrolls.
        list.Clear();
        other.Clear();
        scrolls.clear();
        std::istringstream steps(c.steps);
        std::string step, removed = "(none removed)";
        while (steps >> step) {
            MagicItemStackList& target = step[0] == 'o' ? other : list;
            // Dropping the "o" leaves the sign first, so both lists share the code below.
            if (step[0] == 'o') step.erase(0, 1);
            MagicItem* item = Scroll(step.substr(1));
            if (step[0] == '+') {
                target.Add(item);
            } else {
                MagicItem* head = target.Remove(item);
                removed = head ? head->ownName : "";
            }
        }
        EXPECT_EQ(Layout(list), c.layout);
        EXPECT_EQ(Layout(other), c.otherLayout);
        if (std::strchr(c.steps, '-')) {
            EXPECT_EQ(removed, c.lastRemoved);
        }
        // count() looks without inserting; operator[] alone would add an empty entry in the cases
        // without n1.
        if (scrolls.count("n1")) {
            EXPECT_EQ(scrolls["n1"]->stack, nullptr);
        }
    }
}

TEST_F(MagicItemStackTest, FindSpellClearAndDestroy) {
    for (const char* name : {"a1", "b1", "a2"}) list.Add(Scroll(name));
    // Of a stack's scrolls, the first one's spell is the answer, which is why it changes to a2's
    // once a1 is gone.
    EXPECT_EQ(list.FindSpell('a'), Scroll("a1")->spell);
    EXPECT_EQ(list.FindSpell('b'), Scroll("b1")->spell);
    EXPECT_EQ(list.FindSpell('c'), nullptr);
    Spell* spell = nullptr;
    EXPECT_EQ(list.stacks[1]->SpellCode(&spell), static_cast<uint32_t>('b'));
    EXPECT_EQ(spell, Scroll("b1")->spell);

    // A destroyed scroll leaves its stack first; the next one takes its place.
    scrolls.erase("a1");
    EXPECT_EQ(Layout(list), "[a2][b1]");
    EXPECT_EQ(list.FindSpell('a'), Scroll("a2")->spell);
    scrolls.erase("b1");
    EXPECT_EQ(Layout(list), "[a2]");

    // Clear drops the stacks and unlinks the items but does not delete them; the map still holds
    // a2.
    list.Clear();
    EXPECT_TRUE(list.stacks.empty());
    EXPECT_EQ(Scroll("a2")->stack, nullptr);
}

// --- Magic items from definitions ---

class MagicItemTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterItemKinds();
    }
    void SetUp() override {
        const std::pair<const char*, const char*> texts[] = {
            {"magic.book", "Book"},
            {"magic.scroll", "Scroll"},
            {"magic.heal", "Healing"},
            {"magicof.heal", "of Healing"},
            {"magic.fire", "Fire"},
            {"obj.plain", "Blank page"},
            {"itemProp.spellLevel", "Level"},
            {"magicDescr.MANA", "Mana"},
        };
        for (const auto& [key, text] : texts) localStrings.Set(key, text);
        // Runs after the strings are set, since it takes its texts from them. TearDown repeats it
        // after clearing them, so these texts do not stay for later tests.
        LoadMagicTexts();
        // The second number is the step per level: level 3 needs 8 + 2 * 2 = 12 knowledge, and
        // level 4 costs 15 + 3 * 1 = 18 mana. The scroll's requirement has no step.
        folder.Write("data/magic/spell_heal.spell", "(type SPELL HEALING (type HEA 1))\n(requireKnow 8 2)\n"
                                                     "(requireKnowScroll 5)\n(requireMana 15 1)\n");
        folder.Write("data/magic/spell_fire.spell", "(type SPELL HEALING (type FIR 1))\n(requireMana 3)\n");
    }
    void TearDown() override {
        // The file counter starts again in each test, so the same path can name a different
        // definition next time; a prototype kept from this test must not answer for it.
        PrototypeCache::ClearAll();
        localStrings.Clear();
        LoadMagicTexts();
    }
    // Each call writes a new numbered file and creates the object from it. The folder takes
    // slashes while the game's path has backslashes. The result is null if the object made is not
    // a MagicItem.
    std::unique_ptr<MagicItem> Make(const std::string& text) {
        const std::string path = "data/items/magic/t" + std::to_string(++count) + ".magicitem";
        folder.Write(path, text);
        std::string game = path;
        for (char& c : game)
            if (c == '/') c = '\\';
        return std::unique_ptr<MagicItem>(
            dynamic_cast<MagicItem*>(DynamicObjectManager::CreateByName(game.c_str(), 1, nullptr)));
    }
    // The mask picks the groups of lines to describe. The texts are copied out because the memo
    // ends with this call.
    static std::vector<std::string> Texts(MagicItem& item, uint32_t mask) {
        GUIMemo memo;
        item.DescribeAllProperties(&memo, mask);
        std::vector<std::string> texts;
        for (const MemoKeptText& kept : memo.keptTexts) texts.push_back(kept.text);
        return texts;
    }

    DataFolder folder;
    int count = 0;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    // Starts each test without a location, and so without a hero. A test may point this at a local
    // Location, as the old value comes back when the fixture ends.
    ScopedValue<Location*> noLocation{gameSession.currentLocation, nullptr};
};

TEST_F(MagicItemTest, DefinitionGivesTheSpellAndTheName) {
    auto scroll = Make("(itemType MAGIC_SCROLL)\n(magic data\\magic\\spell_heal.spell)\n");
    ASSERT_NE(scroll, nullptr);
    char buffer[16];
    EXPECT_STREQ(scroll->GetTypeName(buffer), "MAGIC_ITEM");
    EXPECT_EQ(scroll->kindMask & 0x101, 0x101u);
    ASSERT_NE(scroll->spell, nullptr);
    EXPECT_EQ(scroll->spell->ownerItem, scroll.get());
    EXPECT_EQ(scroll->spell->form, kScrollForm);
    EXPECT_STREQ(scroll->GetName(), "Scroll of Healing");
    EXPECT_STREQ(scroll->GetLabel(), "Scroll of Healing");

    // A copy has a spell of its own and is in no stack.
    MagicItemStackList list;
    // The original is put in a stack first, so that the null stack of the copy below means
    // something.
    list.Add(scroll.get());
    std::unique_ptr<GameObject> copy(scroll->Clone());
    auto* clone = dynamic_cast<MagicItem*>(copy.get());
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->spell, nullptr);
    EXPECT_NE(clone->spell, scroll->spell);
    EXPECT_EQ(clone->spell->ownerItem, clone);
    EXPECT_EQ(clone->stack, nullptr);
    EXPECT_EQ(clone->spell->form, kScrollForm);

    // A scroll without magicOf text is named by the spell; a book keeps the spell's form.
    auto fire = Make("(itemType MAGIC_SCROLL)\n(magic data\\magic\\spell_fire.spell)\n");
    EXPECT_STREQ(fire->GetName(), "Fire");
    auto book = Make("(itemType MAGIC_BOOK)\n(magic data\\magic\\spell_heal.spell)\n");
    EXPECT_EQ(book->spell->form, kSpellForm);
    EXPECT_STREQ(book->GetName(), "Book of Healing");
    // An own name wins for GetName, not for the label.
    book->SetOwnName("plain");
    EXPECT_STREQ(book->GetName(), "Blank page");
    EXPECT_STREQ(book->GetLabel(), "Book of Healing");

    // No spell (none given, or one that cannot be read): the object's name and the item's lines.
    for (const char* text : {"(name plain)\n(itemType MAGIC_SCROLL)\n",
                             "(name plain)\n(itemType MAGIC_SCROLL)\n(magic data\\magic\\missing.spell)\n"}) {
        auto blank = Make(text);
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->spell, nullptr);
        EXPECT_STREQ(blank->GetName(), "Blank page");
        EXPECT_EQ(Texts(*blank, 0x1F), (std::vector<std::string>{"Blank page"}));
        list.Add(blank.get());
        EXPECT_EQ(blank->stack, nullptr);
        Actor reader;
        EXPECT_FALSE(blank->CanBeUsedBy(&reader));
        // With no reader there is nothing to check against, so the answer is true even without a
        // spell.
        EXPECT_TRUE(blank->CanBeUsedBy(nullptr));
    }
}

TEST_F(MagicItemTest, BookShowsTheLevelItWouldTeach) {
    auto book = Make("(itemType MAGIC_BOOK)\n(magic data\\magic\\spell_heal.spell)\n");
    ASSERT_NE(book->spell, nullptr);
    Location location;
    Actor hero;
    location.hero = &hero;
    // Without a location the book shows its own level.
    EXPECT_EQ(Texts(*book, 0x04), (std::vector<std::string>{"Level: 1", "Mana: 15"}));

    gameSession.currentLocation = &location;
    // A hero who does not know the spell would learn level 1, the same as without a location.
    EXPECT_EQ(Texts(*book, 0x04), (std::vector<std::string>{"Level: 1", "Mana: 15"}));
    Spell* known = book->spell->Clone();
    known->level = 3;
    hero.spellBook.Append(known);
    // The hero knows level 3, so the book would teach level 4, at 15 + 3 = 18 mana.
    EXPECT_EQ(Texts(*book, 0x04), (std::vector<std::string>{"Level: 4", "Mana: 18"}));
    EXPECT_EQ(book->spell->shownLevel, 4);
    // The hero's spell-level bonus raises the level the numbers are shown at.
    hero.attributeSums[kAttrSpellLevel] = 2;
    // The bonus counts only for the cast level: 4 + 2 = 6 and 15 + 5 = 20 mana, while shownLevel
    // stays the level taught.
    EXPECT_EQ(Texts(*book, 0x04), (std::vector<std::string>{"Level: 6", "Mana: 20"}));
    EXPECT_EQ(book->spell->castLevel, 6);
    // And so does the cheat's, as it raises a cast.
    ScopedValue<uint8_t> cheatBonus{gameSession.cheatSpellLevelBonus, 0};
    gameSession.RunCheat("spelllevel 3");
    EXPECT_EQ(Texts(*book, 0x04), (std::vector<std::string>{"Level: 9", "Mana: 23"}));
    // SpellLevelBonus covers both sources, 2 from the attribute and 3 from the cheat, so 4 + 5 =
    // 9.
    EXPECT_EQ(book->spell->castLevel, 4 + hero.SpellLevelBonus());
    // Without bit 4 the spell's own level stands.
    Texts(*book, 0x01);
    EXPECT_EQ(book->spell->shownLevel, 1);
    // The hero is declared after the location and is destroyed before it, so the location must not
    // keep the pointer.
    location.hero = nullptr;
}

TEST_F(MagicItemTest, UseNeedsTheKnowledgeOfTheLevel) {
    auto book = Make("(itemType MAGIC_BOOK)\n(magic data\\magic\\spell_heal.spell)\n");
    auto scroll = Make("(itemType MAGIC_SCROLL)\n(magic data\\magic\\spell_heal.spell)\n");
    Actor reader;
    const struct {
        // A book is judged at the level after the known one, needing 8 + 2 * knownLevel; a scroll
        // needs a flat 5.
        int knowledge, knownLevel;  // knownLevel 0: the reader does not know the spell
        bool book, scroll;
    } cases[] = {
        {8, 0, true, true},     // a new book needs level 1: 8
        {7, 0, false, true},
        {4, 0, false, false},   // a scroll needs 5 at any level
        {11, 2, false, true},   // level 3 needs 12
        {12, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knowledge << " " << c.knownLevel);
        reader.attributes[kKnowledge] = static_cast<int16_t>(c.knowledge);
        // The spell book holds plain pointers, so the spells are deleted before Clear forgets
        // them.
        for (Spell* own : reader.spellBook) delete own;
        reader.spellBook.Clear();
        if (c.knownLevel) {
            Spell* known = book->spell->Clone();
            known->level = static_cast<int8_t>(c.knownLevel);
            reader.spellBook.Append(known);
        }
        EXPECT_EQ(book->CanBeUsedBy(&reader), c.book);
        EXPECT_EQ(scroll->CanBeUsedBy(&reader), c.scroll);
    }
    EXPECT_TRUE(book->CanBeUsedBy(nullptr));

    // Detached, the spell outlives the item; freed, it goes with the item's link.
    std::unique_ptr<Spell> taken(book->DetachSpell());
    EXPECT_EQ(taken->ownerItem, nullptr);
    EXPECT_EQ(book->spell, nullptr);
    scroll->FreeSpell();
    EXPECT_EQ(scroll->spell, nullptr);
}

}  // namespace
