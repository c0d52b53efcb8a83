/*
 * Turns short definition texts into spells and checks the parsed fields, the conditions put to a
 * caster, the changes made by item magic, and the copies. The fixture writes the text to a file
 * and has the game's own loader read it back, so naming by file and parsing of keys are tested
 * together. Localised strings, the item magic table and the last cast failure are shared state
 * outside the spell. A test therefore sets them before the call that reads them, and strings and
 * table are emptied again afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_image.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "support/data_folder.h"
#include "support/item_magic_text.h"
#include "support/log_capture.h"

namespace {

class SpellTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    // The string table outlives the fixture, so a later spell of the same name would otherwise
    // find these texts.
    void TearDown() override { localStrings.Clear(); }

    // A spell loaded from the definition text, written under the file name.
    std::unique_ptr<Spell> Load(const std::string& text, const std::string& file = "spell_test.spell") {
        // Written with forward slashes and opened with backslashes; both spellings must reach one
        // file. Loads under the default name overwrite it, so a test with several texts always
        // parses the latest.
        folder.Write("data/magic/" + file, text);
        return std::unique_ptr<Spell>(Spell::CreateFromFile(("data\\magic\\" + file).c_str()));
    }
    DataFolder folder;
};

TEST_F(SpellTest, TheNameComesFromTheFileAfterItsFirstUnderscore) {
    // The lookup keys are built from the derived name, "fireball", and not from the file name
    // "spell_fireball".
    localStrings.Set("magic.fireball", "Fireball");
    localStrings.Set("magicDescr.fireball", "Burns.");
    auto spell = Load("(requireMana 5)\n", "spell_fireball.spell");
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->name, "fireball");
    EXPECT_STREQ(spell->displayName, "Fireball");
    EXPECT_EQ(spell->magicOfText, nullptr);
    EXPECT_STREQ(spell->descriptionText, "Burns.");
    // Only the first underscore splits the name, so "frost_" goes and "nova_big" stays whole;
    // without an underscore the whole stem is the name. A name key beats both.
    EXPECT_EQ(Load("(range 1)\n", "frost_nova_big.txt")->name, "nova_big");
    EXPECT_EQ(Load("(range 1)\n", "plain.spell")->name, "plain");
    EXPECT_EQ(Load("(name given)\n", "spell_other.spell")->name, "given");
    EXPECT_EQ(Spell::CreateFromFile("data\\magic\\missing.spell"), nullptr);
}

TEST_F(SpellTest, KeysActInFileOrder) {
    auto before = Load("(requireKnowScroll 7)\n(requireKnow 3.6 1)\n");
    EXPECT_EQ(before->scrollKnowledge, 7);
    auto after = Load("(requireKnow 3.6 1)\n(requireKnowScroll 7)\n");
    EXPECT_EQ(after->scrollKnowledge, 7);
    // With no scroll key the value is derived from requireKnow, and 3.6 becomes 4, not 3. An
    // explicit 7 survives that derivation in either order.
    auto derived = Load("(requireKnow 3.6 1)\n");
    EXPECT_EQ(derived->scrollKnowledge, 4);

    // A kind's default target kind overrides an earlier "require" and yields to a later one.
    EXPECT_EQ(Load("(require FRIEND)\n(type SPELL MISSILE)\n")->targetKind, kTargetEnemyOrPoint);
    EXPECT_EQ(Load("(type SPELL MISSILE)\n(require FRIEND)\n")->targetKind, kTargetFriend);
    // HEALING leaves FRIEND in place even when its type key comes last, unlike MISSILE, which puts
    // its own default there.
    EXPECT_EQ(Load("(require FRIEND)\n(type SPELL HEALING)\n")->targetKind, kTargetFriend);
}

TEST_F(SpellTest, TheTypeListMakesTheFormTheKindAndTheCode) {
    struct Case {
        const char* text;
        uint8_t form;
        bool effect;
        uint8_t targetKind, repeat, actionFlags;
        // The first three letters of the inner type word, then its number: FIREBALL 3 gives F, I,
        // R, 3. A shorter word such as IM is filled up with zeros, and an empty initialiser means
        // four zero bytes.
        uint8_t code[4];
    } cases[] = {
        {"(type SPELL MISSILE (type FIREBALL 3) (action DETER))", kSpellForm, true, kTargetEnemyOrPoint, 1, 0x0C,
         {'F', 'I', 'R', 3}},
        {"(type DEMON (type IM) (action FREEZE 7 POISON))", kDemonForm, true, kTargetEnemyOrPoint, 0, 0x03,
         {'I', 'M', 0, 0}},
        {"(type SCROLL (action MIND))", kScrollForm, false, 0, 0, 0, {}},  // no kind word, and "SCROLL" is none
        {"(type SPELL missile)", kSpellForm, false, 0, 0, 0, {}},         // letter case counts
        {"(type SPELL GROUND_MISSILE)", kSpellForm, true, kTargetPath, 1, 0, {}},
        {"(type SPELL)", kSpellForm, false, 0, 0, 0, {}},
    };
    // DEMON gets an effect without a kind word, while SPELL and SCROLL need one. In an action list
    // a number adds no bit: FREEZE 7 POISON gives just two bits, 0x03.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto spell = Load(std::string(c.text) + "\n");
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->form, c.form);
        ASSERT_EQ(spell->effect != nullptr, c.effect);
        EXPECT_EQ(spell->targetKind, c.targetKind);
        EXPECT_EQ(spell->repeatFlag, c.repeat);
        // Compared as raw bytes, because a full code such as F, I, R, 3 has no terminating zero.
        EXPECT_EQ(std::memcmp(spell->spellCode, c.code, 4), 0);
        if (spell->effect) {
            EXPECT_EQ(spell->effect->actionFlags, c.actionFlags);
            // The effect points back at the spell that owns it, and without a caster it must
            // refuse instead of reading through null.
            EXPECT_EQ(spell->effect->spell, spell.get());
            EXPECT_EQ(spell->effect->Cast(nullptr, nullptr, nullptr), kCastRefused);
        }
    }
}

TEST_F(SpellTest, KnowledgeAndCosts) {
    // The second number is added for each level above the first: knowledge is 12, 14, 16 and
    // belief 10, 15, 20 for levels 1 to 3.
    auto spell = Load("(type SCROLL)\n(requireMana 50)\n(requireBelief 10 5)\n(requireKnow 12 2)\n(maxLevel 3)\n");
    Actor caster;
    caster.attributes[kKnowledge] = 14;
    EXPECT_TRUE(spell->CheckKnowledge(&caster, 2));
    EXPECT_FALSE(spell->CheckKnowledge(&caster, 3));  // needs 16
    // Far more knowledge than needed, so that the level limit alone can cause the refusal.
    caster.attributes[kKnowledge] = 100;
    EXPECT_FALSE(spell->CheckKnowledge(&caster, 4));  // above the highest level

    caster.mana = 0;
    caster.belief = 15;
    // Reset first, so the reason read below must come from the refused call.
    lastCastFailure = kCastAffordable;
    EXPECT_TRUE(spell->CanAfford(&caster, 2));  // a scroll costs no mana
    EXPECT_FALSE(spell->CanAfford(&caster, 3));
    EXPECT_EQ(lastCastFailure, kCastNoBelief);

    // The same costs under another form: at level 1 belief 15 covers the 10 asked for, but mana 0
    // no longer passes against 50.
    spell->form = kSpellForm;
    EXPECT_FALSE(spell->CanAfford(&caster, 1));
    EXPECT_EQ(lastCastFailure, kCastNoMana);
}

TEST_F(SpellTest, ItemMagicModifiersReplaceWholeValues) {
    auto spell = Load("(requireMana 10 1)\n(requireKnowScroll 4)\n");
    const LevelScaledValue five = LevelScaledValue::Constant(5.4f);
    // Copies the four letters as they lie in memory, without the terminator, which makes the word
    // a parameter is known by.
    auto tag = [](const char* text) {
        uint32_t value;
        std::memcpy(&value, text, 4);
        return value;
    };
    EXPECT_FLOAT_EQ(spell->requireMana.ValueAt(3), 12);
    // Base and growth are both replaced: level 3 cost 10 + 2 * 1 = 12 before and costs a flat 5.4
    // after.
    spell->SetParameter(tag("MANA"), &five);
    EXPECT_FLOAT_EQ(spell->requireMana.ValueAt(3), 5.4f);
    spell->SetParameter(tag("BOOK"), &five);
    EXPECT_EQ(spell->scrollKnowledge, 4);
    // Whole-number fields take 5.4 as 5. The BOOK tag before it left the scroll knowledge at 4.
    spell->SetParameter(tag("SCRO"), &five);
    spell->SetParameter(tag("MAX_"), &five);
    EXPECT_EQ(spell->scrollKnowledge, 5);
    EXPECT_EQ(spell->maxLevel, 5);
}

// A spell linked to its row of the item magic table, which the configuration then reads again (its
// "spells" key listed twice): a copy made afterwards takes the new table's row, found by the spell's
// name; the row the spell linked first was freed with the old table.
TEST_F(SpellTest, ACopyLinksTheRowOfTheItemMagicTableAsItIsNow) {
    auto spell = Load("(requireMana 10 1)\n", "spell_bolt.spell");
    ASSERT_EQ(spell->name, "bolt");
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nbolt\tbo\t5\t3\n"));
    // Linking also applies the row, so the 3 of its MANA column replaces the 10 from the file.
    spell->LinkItemMagic(true);
    EXPECT_FLOAT_EQ(spell->requireMana.ValueAt(1), 3);
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nbolt\tbo\t5\t7\n"));
    const std::unique_ptr<Spell> copy(spell->Clone());
    EXPECT_FLOAT_EQ(copy->requireMana.ValueAt(1), 7);
    ItemMagicTable::Clear();
    const std::unique_ptr<Spell> unlinked(spell->Clone());
    EXPECT_FLOAT_EQ(unlinked->requireMana.ValueAt(1), 3) << "without a row the copy keeps the values it copied";
}

TEST_F(SpellTest, IconsGoToTheSlotTheirNameChooses) {
    auto spell = Load("(img (name scroll) (def (fileName data\\gui\\s)))\n");
    EXPECT_EQ(spell->iconOn, nullptr);
    EXPECT_NE(spell->iconScroll, nullptr);
    EXPECT_EQ(spell->currentIcon, nullptr);

    // The name "other" belongs to no slot, and its presence must not disturb the other two icons.
    auto both = Load("(img (name on) (def (fileName data\\gui\\a)))\n(img (name off) (def (fileName data\\gui\\b)))\n"
                     "(img (name other) (def (fileName data\\gui\\c)))\n(type SPELL THUNDER)\n");
    both->UpdateIcon();
    EXPECT_EQ(both->currentIcon, both->iconOn.get());

    std::unique_ptr<Spell> copy(both->Clone());
    EXPECT_NE(copy->iconOff, nullptr);
    EXPECT_NE(copy->iconOff.get(), both->iconOff.get());
    // The current icon merely points at one of the slots. A copy owns new icons, so it starts with
    // none chosen instead of pointing into its source.
    EXPECT_EQ(copy->currentIcon, nullptr);
    ASSERT_NE(copy->effect, nullptr);
    EXPECT_EQ(copy->effect->spell, copy.get());
    EXPECT_EQ(copy->targetKind, kTargetEnemyOrPoint);
}

TEST_F(SpellTest, TextureSequencesLoadTheirFrameRange) {
    // Both ends of a range count: [2 5] gives 5 - 2 + 1 = 4 frames, and a lone 3 means 0 to 3,
    // also 4.
    struct Case {
        const char* key;
        int frames;
        float frameTime;
    } cases[] = {
        {"(pathTxr data\\txr\\p%d)", 1, 0},
        {"(pathTxr data\\txr\\p%d [2 5] 0.25)", 4, 0.25f},
        {"(pathTxr data\\txr\\p%02d 3)", 4, 0},
        {"(pathTxr data\\txr\\p%d [5 2])", 0, 0},       // a last frame below the first loads none
        {"(pathTxr data\\txr\\p%s [1 9])", 1, 0},       // not a frame number: one texture, as written
        {"(pathTxr data\\txr\\p%d%d [1 9])", 1, 0},
        {"(pathTxr data\\txr\\p%d [1 1000])", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto spell = Load(std::string(c.key) + "\n");
        EXPECT_EQ(spell->pathTextures.frames.Count(), c.frames);
        EXPECT_FLOAT_EQ(spell->pathTextures.frameTime, c.frameTime);
    }
}

TEST_F(SpellTest, AHugeFrameCountIsRefusedWithItsPlace) {
    // Must exist before the load, since the message is written while the key is read.
    LogCapture log;
    auto spell = Load("(range 3)\n(indicatorYTxr data\\txr\\y%d [0 5000000])\n");
    EXPECT_EQ(spell->indicatorYTextures.frames.Count(), 0);
    EXPECT_NE(LogCapture::Text().find("spell_test.spell, line 2"), std::string::npos) << LogCapture::Text();
}

}  // namespace
