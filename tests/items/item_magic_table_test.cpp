// The item magic table: its header rules, the entries found by name and by code, the modifiers a
// spell takes (last column first) and what bonuses add to a price and to a name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "items/item_magic_table.h"
#include "magic/spells/spell.h"
#include "support/data_folder.h"
#include "support/item_magic_text.h"
#include "support/log_capture.h"

namespace {

// Packs one bonus slot: the code's tag in the low 24 bits, the points in the top byte. The mask
// keeps the tag out of the points' byte. Bonus("zp", 2) carries 0x02 on top; 200 points give 0xC8,
// which sets the sign bit and makes the int32_t negative.
int32_t Bonus(const char* code, uint8_t points) {
    return static_cast<int32_t>((MakeTag4(code) & 0xFFFFFFu) | (static_cast<uint32_t>(points) << 24));
}

class ItemMagicTableTest : public testing::Test {
protected:
    void SetUp() override {
        // The keys end in the entry's name. Only fireball gets texts, so zap can serve as the
        // entry without one.
        localStrings.Set("magicof.fireball", "of Fire");
        localStrings.Set("magicbonus.fireball", "Fireball +*");
    }
    // The table and the strings are shared by the whole process, so what one test loads would
    // otherwise be found by the next.
    void TearDown() override {
        ItemMagicTable::Clear();
        localStrings.Clear();
    }
};

TEST_F(ItemMagicTableTest, HeaderNeedsTheThreeNamedColumnsAndAModifier) {
    struct Case {
        const char* what;
        const char* text;
        bool loads;
    } cases[] = {
        {"complete", "name\tcode\tprice\tMANA\nfireball\tfb\t5\t3\n", true},
        {"no modifier column", "name\tcode\tprice\nfireball\tfb\t5\n", false},
        {"no price column", "name\tcode\tMANA\nfireball\tfb\t3\n", false},
        {"names are exact", "Name\tcode\tprice\tMANA\nfireball\tfb\t5\t3\n", false},
        {"an empty header cell is no modifier", "name\tcode\tprice\t\nfireball\tfb\t5\t3\n", false},
    };
    // The complete table comes first and leaves one entry, so the 0 expected after the next case
    // also shows that a refused load does not keep the entries of the load before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(LoadItemMagicText(c.text), c.loads);
        EXPECT_EQ(ItemMagicTable::Entries().size(), c.loads ? 1u : 0u);
    }
    // Nothing is written into the folder, so the path leads to no file; the load answers false
    // instead of throwing.
    DataFolder folder;
    EXPECT_FALSE(ItemMagicTable::Load("data\\missing.txt"));
}

TEST_F(ItemMagicTableTest, RowsAreFoundByNameAndCode) {
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\n"
                                  "zap\tzp\t2\t1\n"
                                  "fireball\tfb\t5\t1\n"
                                  "\tnn\t1\t1\n"          // no name: skipped
                                  "noCode\t\t1\t1\n"      // no code: skipped
                                  "fireball\tfx\t7\t1\n"  // the same name again
                                  "ice\tic\t\t1\n"));
    // Six rows go in and two are skipped. A repeated name is not merged, so both fireball rows
    // count and 4 remain.
    ASSERT_EQ(ItemMagicTable::Entries().size(), 4u);
    EXPECT_EQ(ItemMagicTable::Entries()[0]->name, "fireball") << "sorted by name";
    ItemMagicEntry* fireball = ItemMagicTable::Find("fireball");
    ASSERT_NE(fireball, nullptr);
    // With two rows of one name, the look-up may return either; a caller must not rely on getting
    // the first or the last.
    EXPECT_TRUE(fireball->code == MakeTag4("fb") || fireball->code == MakeTag4("fx"));
    EXPECT_EQ(ItemMagicTable::Find("Fireball"), nullptr) << "case counts";
    EXPECT_EQ(ItemMagicTable::Find("noCode"), nullptr);
    ASSERT_NE(ItemMagicTable::FindByCode(MakeTag4("zp")), nullptr);
    EXPECT_EQ(ItemMagicTable::FindByCode(MakeTag4("zp"))->name, "zap");
    // An empty price cell does not drop the row as an empty name or code does; it reads as 0.
    EXPECT_EQ(ItemMagicTable::FindByCode(MakeTag4("ic"))->price, 0) << "an empty price";
    EXPECT_EQ(ItemMagicTable::FindByCode(MakeTag4("qq")), nullptr);
    EXPECT_EQ(fireball->magicOfText.value_or(""), "of Fire");
    EXPECT_EQ(fireball->magicBonusText.value_or(""), "Fireball +*");
    EXPECT_FALSE(ItemMagicTable::Find("zap")->magicOfText.has_value()) << "a missing key is no text";
}

TEST_F(ItemMagicTableTest, ModifiersApplyLastColumnFirst) {
    LogCapture log;
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\tFXSC\tMANA\tBOOK\n"
                                  "fireball\tfb\t5\t4 1\t\t9\t(\n"));
    ItemMagicEntry* entry = ItemMagicTable::Find("fireball");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->modifiers.size(), 2u) << "an empty cell and one that is no value add nothing";
    EXPECT_NE(log.Text().find("m.txt(2)"), std::string::npos) << log.Text();
    Spell spell;
    // Gives FXSC a value of its own, so that an empty cell wrongly applied as 0 would show.
    spell.fxScale = LevelScaledValue::Constant(7.0f);
    // The right MANA column sets 9 first, then the left one replaces it with base 4 and step 1:
    // level 1 gives 4, level 3 gives 4 + 2 × 1 = 6. Applied the other way round, 9 would remain.
    entry->ApplyToSpell(&spell);
    EXPECT_FLOAT_EQ(spell.requireMana.ValueAt(1), 4.0f) << "the leftmost of two MANA columns wins";
    EXPECT_FLOAT_EQ(spell.requireMana.ValueAt(3), 6.0f) << "its step came along";
    EXPECT_FLOAT_EQ(spell.fxScale.ValueAt(1), 7.0f) << "the spell keeps its own value";
}

TEST_F(ItemMagicTableTest, BonusesAddPricePerPointAndNameTheItem) {
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nfireball\tfb\t5\t1\nzap\tzp\t3\t1\n"));
    // 200 does not fit a signed byte and would read as -56 there; taken as unsigned, the sum is
    // 1000 + 6 = 1006.
    const int32_t bonuses[3] = {Bonus("fb", 200), Bonus("zp", 2), Bonus("qq", 9)};
    EXPECT_EQ(ItemMagicTable::BonusValue(bonuses), 200 * 5 + 2 * 3) << "points unsigned; an unknown code adds 0";
    EXPECT_EQ(ItemMagicTable::BonusValue(nullptr), 0);
    EXPECT_STREQ(ItemMagicTable::MagicOfText(bonuses), "of Fire");
    // Fireball has a text but sits in the second slot; the empty first slot is not skipped over.
    const int32_t none[3] = {0, Bonus("fb", 1), 0};
    EXPECT_EQ(ItemMagicTable::MagicOfText(none), nullptr) << "only the first entry names";
    // A known code without a text gives null, not an empty string, so callers must test the
    // pointer.
    const int32_t noText[3] = {Bonus("zp", 1), 0, 0};
    EXPECT_EQ(ItemMagicTable::MagicOfText(noText), nullptr);
}

}  // namespace
