/*
 * Checks the text a spell shows about itself: name, school, numbers, level block and requirement,
 * each a coloured line in a GUIMemo. A bit mask picks the lines, while the carrying item, the
 * spell's level and the current location's hero change their wording and colour. The fixture fills
 * the shared string table, loads the magic texts from it and gives the spell an effect with
 * settable numbers. Describe then renders one mask into a fresh memo and returns colour and text
 * pairs to compare.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/companions/hero.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_memo.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "magic/spells/spell_description.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

using Lines = std::vector<std::pair<uint32_t, std::string>>;

// The last two colour the requirement line: kMet when the hero knows enough or there is no hero to
// compare with, kNotMet otherwise.
constexpr uint32_t kName = 0xFFFFDF8F, kLevel = 0xFFF4F5D4, kSchool = 0xFFB9C9D8, kDescription = 0xFFDDBB88,
                   kWhite = 0xFFFFFFFF, kMet = 0xFFC8E8B9, kNotMet = 0xFFFF4444;
constexpr uint32_t kBook = 0x80000001, kScroll = 0x80000002, kDemon = 0x80000004;

// The value grows by step for each level above the first: Scaled(12, 2) is 12 at level 1 and 16 at
// level 3.
LevelScaledValue Scaled(float base, float step) {
    LevelScaledValue value = LevelScaledValue::Constant(base);
    value.step = step;
    return value;
}

// Answers fixed tooltip numbers, raised by 1 for every level above the first.
class NumbersEffect : public MagicEffect {
public:
    float GetParameter(int kind, int level) override {
        // A number that is unlisted or 0 stays 0 at every level. Without this case an absent
        // parameter would read 2 at level 3 and gain a line of its own.
        const auto at = numbers.find(kind);
        return at == numbers.end() || at->second == 0.0f ? 0.0f : at->second + static_cast<float>(level - 1);
    }
    std::map<int, float> numbers;
};

class SpellDescriptionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        const std::pair<const char*, const char*> texts[] = {
            {"magic.book", "Book"},
            {"magic.scroll", "Scroll"},
            {"magicFIRE", "Fire"},
            {"magicWATER", "Water"},
            {"magicETHER", "Ether"},
            {"magicMIND", "Mind"},
            {"magicDETER", "Deterrence"},
            {"magicDescr.MANA", "Mana"},
            {"magicDescr.DAMAGE", "Damage"},
            {"magicDescr.TIME", "Time"},
            {"magicDescr.TIME_SLOW", "Slowed"},
            {"magicDescr.RANGE", "Range"},
            {"itemProp.spellLevel", "Level"},
            {"itemProp.spellLevelMax", "Highest level reached"},
            {"itemProp.requirements", "Requires"},
            {"actorAttrib.KNOWLEDGE", "Knowledge"},
        };
        for (const auto& [key, text] : texts) localStrings.Set(key, text);
        // Reads the strings just set, so it has to come after the loop.
        LoadMagicTexts();
        spell.displayName = "Fireball";
        spell.school = kSchoolFire;
        spell.requireMana = Scaled(12.0f, 2.0f);  // 12 at level 1, 2 more a level
        // Asks 10 at level 1, 16 at level 3 and 37 at level 10.
        spell.requireKnow = Scaled(10.0f, 3.0f);
        // Scrolls ask this fixed amount whatever the spell's level.
        spell.scrollKnowledge = 5;
        auto numbers = std::make_unique<NumbersEffect>();
        // The plain pointer is taken before the move empties numbers; the spell owns the effect
        // from then on.
        effect = numbers.get();
        spell.effect = std::move(numbers);
    }
    void TearDown() override {
        localStrings.Clear();
        // Loading again from the cleared table also undoes the entries that tests set to null in
        // the shared magicTexts.
        LoadMagicTexts();
    }
    // The lines are copied into strings, so they outlive the memo. The difference is added to the
    // spell's level to get the level shown.
    Lines Describe(uint32_t mask, int difference = 0) {
        GUIMemo memo;
        spell.DescribeProperties(&memo, mask, difference);
        Lines lines;
        for (const MemoKeptText& kept : memo.keptTexts) lines.emplace_back(kept.colour, kept.text);
        return lines;
    }
    // There is a single item, so a later call changes the carrier rather than adding one. Going
    // back to no carrier means setting ownerItem to null.
    void CarriedBy(uint32_t typeMask) {
        item.typeMask = typeMask;
        spell.ownerItem = &item;
    }

    Spell spell;
    NumbersEffect* effect = nullptr;
    Item item;
    ItemGenerator& generator = ItemGenerator::Instance();
    // The generator and the session are shared by the whole program, so their values are replaced
    // for the length of one test. Null units and a scale of 0 select the built-in "s", "m" and
    // plain scaling.
    ScopedValue<const char*> seconds{generator.unitSeconds, nullptr};
    ScopedValue<const char*> meters{generator.unitMeters, nullptr};
    ScopedValue<float> lengthScale{generator.lengthScale, 0.0f};
    ScopedValue<Location*> noLocation{gameSession.currentLocation, nullptr};
};

TEST_F(SpellDescriptionTest, TheNameLineWordsBooksAndScrolls) {
    const struct {
        const char* what;
        uint32_t carrier;  // 0: no item
        // The wording "Book of" or "Scroll of" needs this text; without it the display name is
        // used, as it also is for a demon or no item.
        const char* magicOf;
        const char* expected;
    } cases[] = {
        {"book", kBook, "of Fire", "Book of Fire"},
        {"scroll", kScroll, "of Fire", "Scroll of Fire"},
        {"scroll without magicOf", kScroll, nullptr, "Fireball"},
        {"demon", kDemon, "of Fire", "Fireball"},
        {"no item", 0, "of Fire", "Fireball"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last row has no item and would otherwise keep the carrier of the row before.
        spell.ownerItem = nullptr;
        if (c.carrier) CarriedBy(c.carrier);
        spell.magicOfText = c.magicOf;
        EXPECT_EQ(Describe(0x01), (Lines{{kName, c.expected}}));
    }
    // Without a book word the display name stands.
    CarriedBy(kBook);
    magicTexts.book = nullptr;
    EXPECT_EQ(Describe(0x01), (Lines{{kName, "Fireball"}}));
    // With neither a book word nor a display name left, the line is dropped instead of shown
    // empty.
    spell.displayName = nullptr;
    EXPECT_TRUE(Describe(0x01).empty());
}

TEST_F(SpellDescriptionTest, SchoolAndKindOfMagic) {
    const struct {
        // The school gives the first word and the effect's flags the second. Either can stand
        // alone, without a comma, and a pair with no word for either gives null.
        uint8_t school, actionFlags;
        const char* expected;  // null: no line
    } cases[] = {
        {kSchoolFire, 0, "Fire"},
        {kSchoolWater, kActionMind, "Water, Mind"},
        {kSchoolEther, kActionDeter, "Ether, Deterrence"},
        {0, kActionMind, "Mind"},
        {3, kActionFreeze, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        spell.school = c.school;
        effect->actionFlags = c.actionFlags;
        // Provides storage for a joined text such as "Water, Mind", so it must live until text has
        // been compared.
        std::string buffer;
        const char* text = spell.SchoolText(buffer);
        if (c.expected) {
            EXPECT_STREQ(text, c.expected);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
}

TEST_F(SpellDescriptionTest, ParameterLinesTakeUnitsAndDropZeros) {
    const struct {
        const char* what;
        std::map<int, float> numbers;
        const char* seconds;
        const char* meters;
        // A range of 250 shows as 10 with scale 0, which counts as no scaling, and as 20 with
        // scale 2.
        float scale;
        std::vector<std::string> expected;  // after the mana line
    } cases[] = {
        {"damage per second without damage", {{kParamDamagePerSecond, 3}}, "sec", nullptr, 0, {"Damage: 3 / sec"}},
        {"default seconds", {{kParamDamagePerSecond, 3}}, nullptr, nullptr, 0, {"Damage: 3 / s"}},
        {"damage wins", {{kParamDamage, 12.5f}, {kParamDamagePerSecond, 3}}, nullptr, nullptr, 0, {"Damage: 12.5"}},
        {"whole values", {{kParamDamage, 12}, {kParamTime, 4}, {kParamSlowTime, 0.5f}}, "sec", nullptr, 0,
         {"Damage: 12", "Time: 4 sec", "Slowed: 0.5 sec"}},
        {"range", {{kParamRange, 250}}, nullptr, nullptr, 0, {"Range: 10 m"}},
        {"scaled range", {{kParamRange, 250}}, nullptr, "yd", 2, {"Range: 20 yd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        effect->numbers = c.numbers;
        generator.unitSeconds = c.seconds;
        generator.unitMeters = c.meters;
        generator.lengthScale = c.scale;
        GUIMemo memo;
        spell.DescribeParameters(&memo, 1);
        std::vector<std::string> texts;
        for (const MemoKeptText& kept : memo.keptTexts) {
            EXPECT_EQ(kept.colour, kWhite);
            texts.push_back(kept.text);
        }
        ASSERT_FALSE(texts.empty());
        // The mana line comes first in every row, so it is checked once here and removed before
        // comparing the rest.
        EXPECT_EQ(texts.front(), "Mana: 12");
        texts.erase(texts.begin());
        EXPECT_EQ(texts, c.expected);
    }
    // A scroll costs no mana; a missing label drops its line.
    effect->numbers = {{kParamDamage, 7}};
    spell.form = kScrollForm;
    // Damage is the only number set and this is its label, so an empty memo shows that both the
    // mana and the damage line are gone.
    magicTexts.labels[1] = nullptr;
    GUIMemo memo;
    spell.DescribeParameters(&memo, 1);
    EXPECT_TRUE(memo.keptTexts.empty());
}

TEST_F(SpellDescriptionTest, LevelBlockShowsTheShownLevel) {
    spell.descriptionText = "Burns.";
    effect->numbers = {{kParamDamage, 20}};
    // With a difference of 1 the block is worded for level 3: mana 12 + 2 x 2 = 16 and damage 20 +
    // 2 = 22.
    spell.level = 2;
    // Not carried: the level line, at the spell's level plus the difference.
    EXPECT_EQ(Describe(0x04, 1), (Lines{{kLevel, "Level: 3"},
                                        {kSchool, "Fire"},
                                        {kDescription, "Burns."},
                                        {kWhite, "Mana: 16"},
                                        {kWhite, "Damage: 22"}}));
    // A scroll shows no level line and costs no mana.
    CarriedBy(kScroll);
    spell.form = kScrollForm;
    // No difference is given, so level 2 counts and damage is 20 + 1 = 21.
    EXPECT_EQ(Describe(0x04), (Lines{{kSchool, "Fire"}, {kDescription, "Burns."}, {kWhite, "Damage: 21"}}));
}

TEST_F(SpellDescriptionTest, RequirementLine) {
    Location location;
    Actor hero;
    // One short of the 16 asked at level 3, and enough for the 10 asked at level 1.
    hero.attributes[kKnowledge] = 15;
    location.hero = &hero;
    const struct {
        const char* what;
        uint32_t carrier;
        int level;
        bool withHero;
        Lines expected;
    } cases[] = {
        {"not carried", 0, 1, true, {}},
        {"book, no hero", kBook, 3, false, {{kMet, "Requires: Knowledge 16"}}},
        {"book, not met", kBook, 3, true, {{kNotMet, "Requires: Knowledge 16"}}},
        {"book at max level", kBook, 10, true, {{kNotMet, "Requires: Knowledge 37"}}},
        {"above max level", kBook, 11, true, {{kNotMet, "Highest level reached"}}},
        {"above max, not carried", 0, 11, true, {{kNotMet, "Highest level reached"}}},
        {"scroll", kScroll, 9, true, {{kMet, "Requires: Knowledge 5"}}},
        {"demon", kDemon, 1, true, {{kMet, "Requires: Knowledge 10"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spell.ownerItem = nullptr;
        if (c.carrier) CarriedBy(c.carrier);
        spell.level = static_cast<int8_t>(c.level);
        // Without a location there is no hero to measure against, and the requirement is shown as
        // met.
        gameSession.currentLocation = c.withHero ? &location : nullptr;
        EXPECT_EQ(Describe(0x10), c.expected);
    }
    // A knowledge requirement of 0 has no line.
    spell.requireKnow = Scaled(0.0f, 0.0f);
    CarriedBy(kBook);
    spell.level = 1;
    EXPECT_TRUE(Describe(0x10).empty());
    // The hero is declared after the location and so destroyed before it; the pointer is cleared
    // while both still exist.
    location.hero = nullptr;
}

// A hero whose gift lowers the knowledge a spell asks sees what it still has to meet, never below the
// knowledge minimum of items, and the colour follows the lowered value.
TEST_F(SpellDescriptionTest, TheHerosKnowledgeReductionFollowsTheRequirement) {
    Location location;
    Hero hero;
    location.hero = &hero;
    gameSession.currentLocation = &location;
    CarriedBy(kBook);
    spell.level = 3;  // asks 16
    const struct {
        const char* what;
        // The requirement is 16 less the reduction, but at least the minimum: 16 - 4 = 12 is met
        // by 12 and not by 11, and 16 - 10 = 6 is raised to 14. The lowered value stands in
        // brackets only when there is a reduction.
        int16_t knowledge, reduction, minimum;
        Lines expected;
    } cases[] = {
        {"only strength is lowered", 15, 0, 0, {{kNotMet, "Requires: Knowledge 16"}}},
        {"a reduction that meets it", 12, 4, 0, {{kMet, "Requires: Knowledge 16 (12)"}}},
        {"a reduction too small", 11, 4, 0, {{kNotMet, "Requires: Knowledge 16 (12)"}}},
        {"raised to the minimum", 14, 10, 14, {{kMet, "Requires: Knowledge 16 (14)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hero.attributes[kKnowledge] = c.knowledge;
        hero.requirementBonuses[kKnowledge] = c.reduction;
        // A strength bonus in every row must leave the knowledge line alone; the first row has
        // only this one.
        hero.requirementBonuses[kStrength] = 5;
        itemRequirementMinimum[kKnowledge] = c.minimum;
        EXPECT_EQ(Describe(0x10), c.expected);
    }
    // The minimum is a global, so it goes back to 0 for the tests that follow.
    itemRequirementMinimum[kKnowledge] = 0;
    location.hero = nullptr;
}

TEST_F(SpellDescriptionTest, PropertiesComeInRisingBitOrder) {
    CarriedBy(kDemon);
    // Without a school or effect numbers, the level block comes down to its mana line.
    spell.school = 0;
    Lines lines = Describe(0x1FFF);
    EXPECT_EQ(lines, (Lines{{kName, "Fireball"}, {kWhite, "Mana: 12"}, {kMet, "Requires: Knowledge 10"}}));
    GUIMemo memo;
    // The answer tells the two bits apart: 0x02 yields nothing for this spell, while 0x04 has the
    // mana line to show.
    EXPECT_FALSE(spell.DescribeProperty(&memo, 0x02, 1, 1));
    EXPECT_TRUE(spell.DescribeProperty(&memo, 0x04, 1, 1));
}

}  // namespace
