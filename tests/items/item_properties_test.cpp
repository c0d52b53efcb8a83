// Item properties: the affix file, the "attrConst" cell, the rolls of affix and constant properties,
// and the names, tooltip lines and prices they give. Rolls use a fixed seed.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"
#include "foundation/math/random.h"
#include "foundation/text/text_helpers.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_properties.h"
#include "items/item_types.h"
#include "support/data_folder.h"
#include "support/item_magic_text.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

// These numbers index propertyDefs, attrWeights and the value arrays alike, so they must follow
// the generator's property order.
constexpr int kLife = 0, kMana = 1, kDamage = 7, kArmour = 9, kExtraHit = 19, kStun = 21, kFire = 27, kWater = 28, kEther = 29;

// LIFE spreads its fine and prob over three tiers, while DAMAGE gives them tier by tier and comes
// twice, to show which list counts. STUN has no price, the three elements have equal probs, and
// NOTHING names no property. Changing a number here moves the expected results in many tests
// below.
const char* const kAffixes = R"(
(affix pre LIFE "LI" (price 3) (fine 10 50) (prob 100 20) [(val 1 5)] [(val 6 10)] [(val 11 20)])
(affix prem MANA "MA" (price 2) [(val 1 9)])
(affix suf DAMAGE "DA" (price 4) [(val 1 4) (fine 40)] [(val 50 60) (fine 41)])
(affix % STUN "ST" [(val 5 5)])
(affix suf* ARMOUR "AR" (price 1) [(val 1 3)] [(val 4 6)])
(affix pre NOTHING "NO")
(affix x ADD_DAMAGE_FIRE "AF" [(val 1 2) (prob 10)])
(affix x ADD_DAMAGE_WATER "AW" [(val 1 2) (prob 10)])
(affix x ADD_DAMAGE_ETHER "AE" [(val 1 2) (prob 10)])
(affix suf DAMAGE "DA" (price 4) [(val 1 4) (fine 40) (prob 7)] [(val 50 60) (fine 41) (prob 7)])
)";

// Loads the affix file anew for each test and keeps what the load logged. ItemNamesTest builds on
// it and adds strings.
class ItemPropertiesTest : public testing::Test {
protected:
    void SetUp() override {
        // Seeding here, per test, makes the rolls independent of which tests ran before.
        CrtSeed(1);
        folder.Write("data/a.txt", kAffixes);
        LogCapture log;
        ASSERT_TRUE(ItemGenerator::LoadAffixes("data\\a.txt"));
        // The capture ends with SetUp, so its text is copied out for the tests.
        loadLog = LogCapture::Text();
    }
    void TearDown() override {
        ItemGenerator::Clear();
        // SetUp fills neither this table nor the strings, but derived tests do, so they are
        // cleared here for them.
        ItemMagicTable::Clear();
        localStrings.Clear();
    }
    static const ItemPropertyDef& Def(int index) { return ItemGenerator::Instance().propertyDefs[index]; }

    DataFolder folder;
    std::string loadLog;
};

TEST_F(ItemPropertiesTest, AffixFileGivesKindsUnitsCodesAndTiers) {
    // The marker after "affix" decides both fields: pre gives kind 1 and no unit, prem adds the
    // unit 'm', and % gives a unit but no kind.
    EXPECT_EQ(Def(kLife).kind, 1);
    EXPECT_EQ(Def(kLife).unit, 0);
    EXPECT_EQ(Def(kMana).kind, 1) << "prem is a prefix";
    EXPECT_EQ(Def(kMana).unit, 'm');
    EXPECT_EQ(Def(kStun).kind, 0) << "% has no kind";
    EXPECT_EQ(Def(kStun).unit, '%');
    EXPECT_EQ(Def(kDamage).unit, 0);
    EXPECT_EQ(Def(kLife).price, 3);
    EXPECT_EQ(ItemGenerator::FindPropertyByCode(MakeTag2("MA")), kMana);
    EXPECT_EQ(ItemGenerator::FindPropertyByCode(MakeTag2("ZZ")), -1);
    // The file gives no code to properties it does not list, such as EXTRA_HIT; a search for 0
    // must not land on one of them.
    EXPECT_EQ(ItemGenerator::FindPropertyByCode(0), -1);
    EXPECT_NE(loadLog.find("NOTHING"), std::string::npos) << "a name of no property is reported";

    // Three tiers over fine 10..50 and prob 100..20.
    ASSERT_EQ(Def(kLife).tiers.size(), 3u);
    // The two ends are spread evenly over the tiers: fine rises by (50 - 10) / 2 = 20 a tier, prob
    // falls by (100 - 20) / 2 = 40.
    const float fines[] = {10, 30, 50};
    const int32_t probs[] = {100, 60, 20};
    for (int t = 0; t < 3; ++t) {
        EXPECT_FLOAT_EQ(Def(kLife).tiers[t].fine, fines[t]);
        EXPECT_EQ(Def(kLife).tiers[t].prob, probs[t]);
    }
    // The later DAMAGE list replaced the tiers of the first.
    ASSERT_EQ(Def(kDamage).tiers.size(), 2u);
    // Only the second DAMAGE list has prob 7, so this tells the two lists apart; a count of 2
    // rather than 4 shows that tiers are not appended.
    EXPECT_EQ(Def(kDamage).tiers[0].prob, 7);
    EXPECT_FLOAT_EQ(Def(kDamage).tiers[1].fine, 41.0f) << "a tier's own fine stays";
}

TEST_F(ItemPropertiesTest, ARequiredValueMissingLaterKeepsTheCodesReadSoFar) {
    // Drops the codes SetUp loaded, since they would make the look-ups below succeed whatever this
    // file did.
    ItemGenerator::Clear();
    folder.Write("data/b.txt", "(affix pre LIFE \"LI\" [(val 1 2)])\n(affix suf MANA \"MA\" (price))\n");
    // "(price)" has no number, which throws in the middle of the load. There is no rollback: a
    // caller that catches the exception has a partly filled generator.
    EXPECT_THROW(ItemGenerator::LoadAffixes("data\\b.txt"), Exception);
    EXPECT_EQ(ItemGenerator::FindPropertyByCode(MakeTag2("LI")), kLife);
    EXPECT_EQ(ItemGenerator::FindPropertyByCode(MakeTag2("MA")), kMana) << "its code came before the error";
    // A missing file is reported by the return value, not by an exception.
    EXPECT_FALSE(ItemGenerator::LoadAffixes("data\\none.txt"));
}

TEST_F(ItemPropertiesTest, TierLookUpAndTierRolls) {
    const ItemPropertyDef& life = Def(kLife);
    // Tiers count from 0 here: 7 lies in 6 to 10, the second tier, so the answer is 1. 21 is above
    // the last tier's 20 and gives -1.
    EXPECT_EQ(life.FindTier(7), 1);
    EXPECT_EQ(life.FindTier(21), -1);
    for (int i = 0; i < 50; ++i) {
        const int32_t high = life.RollTierValue(9);  // clamped to the last tier
        EXPECT_TRUE(high >= 11 && high <= 20) << high;
        // -1 asks for no particular tier, so a value from the whole span 1 to 20 may come.
        const int32_t any = life.RollTierValue(-1);
        EXPECT_TRUE(any >= 1 && any <= 20) << any;
    }
    // Property -1, which is what a failed code look-up returns, rolls 0 instead of reading outside
    // the table.
    EXPECT_EQ(ItemGenerator::RollPropertyValue(-1, 0), 0);
    EXPECT_EQ(Def(kExtraHit).RollTierValue(0), 0) << "EXTRA_HIT has no tiers";
}

TEST_F(ItemPropertiesTest, AffixRollsKeepToTheFineWindowAndOneElement) {
    ItemBaseRecord record;
    // DAMAGE alone has a weight, so although up to three properties are asked for, one is rolled
    // and the call returns 1.
    record.attrWeights[kDamage] = 100;
    for (int i = 0; i < 100; ++i) {
        int16_t values[kItemPropertyCount] = {};
        // The fine window 20 to 40 includes its upper end: the tier of fine 40 can come, the one
        // of 41 cannot, so values of 50 to 60 never appear.
        ASSERT_EQ(record.RollAffixProperties(values, 3, 20.0f, 40.0f), 1);
        EXPECT_TRUE(values[kDamage] >= 1 && values[kDamage] <= 4) << "fine 40 is inside, 41 is not";
    }
    ItemBaseRecord elements;
    elements.attrWeights[kFire] = elements.attrWeights[kWater] = elements.attrWeights[kEther] = 100;
    elements.attrWeights[kLife] = 0;
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        int16_t values[kItemPropertyCount] = {};
        // Three are asked for and three have weights, but the first element chosen shuts out the
        // other two.
        ASSERT_EQ(elements.RollAffixProperties(values, 3, 0.0f, 100.0f), 1) << "the three exclude each other";
        for (int e : {kFire, kWater, kEther})
            if (values[e] != 0) seen.insert(e);
    }
    // Weights and probs are equal, so 60 rolls are ample for all three to turn up; a fixed
    // preference would leave the set short.
    EXPECT_EQ(seen.size(), 3u) << "each of them can come";
    ItemBaseRecord none;
    int16_t values[kItemPropertyCount] = {};
    EXPECT_EQ(none.RollAffixProperties(values, 3, 0.0f, 100.0f), 0) << "no weights, nothing";
}

// Entries as text: "P:tier/weight", a fixed value "P=value", a group "{...}/weight".
std::string Dump(const std::vector<ConstPropertyEntry>& entries) {
    std::string text;
    for (const ConstPropertyEntry& e : entries) {
        if (!text.empty()) text += ' ';
        // A negative property marks a group: its choices are in subList, and weight is that of the
        // whole group, so the dump calls itself for the inside.
        if (e.property < 0) text += "{" + Dump(e.subList) + "}/" + std::to_string(e.weight);
        else if (e.fixedValue) text += std::to_string(e.property) + "=" + std::to_string(e.Value());
        else text += std::to_string(e.property) + ":" + std::to_string(e.tier) + "/" + std::to_string(e.weight);
    }
    return text;
}

TEST_F(ItemPropertiesTest, ConstantPropertyCells) {
    // After a code comes the tier, then a weight for it, and each further "-number" is the weight
    // of the next tier: "LI2-10-5" gives tier 2 weight 10 and tier 3 weight 5. A bare code is
    // stored as tier 0 with weight 0. A stated tier of 0, or a weight without a tier, adds
    // nothing.
    struct Case {
        const char* cell;
        // A group's weight follows its closing bracket, so "]-50" gives "}/50". A group that ends
        // up empty, as with the unknown code ZZ, is dropped, and so is one whose bracket is not
        // closed.
        const char* entries;
        // UNIQUE makes the numbers after it fixed values, inside groups too, so "LI-5" is then the
        // value -5. VAL does this for the next code alone: "VAL LI300 MA2" fixes 300 but still
        // reads MA2 as a tier.
        bool unique;
        // A number at the start of the cell sets both counts, as "3" gives 3 and 3; a pair such as
        // "2-4" sets them apart. Without one they stay 0.
        int countMin, countMax;
    } cases[] = {
        {"LI2-10-5", "0:2/10 0:3/5", false, 0, 0},
        {"LI0-10 MA-3", "", false, 0, 0},
        {"LI2-10- MA", "0:2/10 1:0/0", false, 0, 0},
        {"TYPE LI2", "", false, 0, 0},
        {"2-4 LI MA3 ZZ1", "0:0/0 1:3/0", false, 2, 4},
        {"3 LI", "0:0/0", false, 3, 3},
        {"VAL LI300 MA2", "0=300 1:2/0", false, 0, 0},
        {"1 [LI1 MA2]-50 DA", "{0:1/0 1:2/0}/50 7:0/0", false, 1, 1},
        {"UNIQUE LI-5 [MA25 DA3]", "0=-5 {1=25 7=3}/0", true, 0, 0},
        {"[ZZ1]-9 LI1", "0:1/0", false, 0, 0},
        {"LI1 [MA2", "0:1/0", false, 0, 0},
        // Tiers counted up from the top of the int range: the byte takes the low bits, nothing overflows.
        {"LI2147483647-1-1", "0:255/1 0:0/1", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        ItemBaseRecord record;
        record.ReadConstProperties(c.cell);
        EXPECT_EQ(Dump(record.constProperties), c.entries);
        EXPECT_EQ(record.unique, c.unique);
        EXPECT_EQ(record.attrCountMin, c.countMin);
        EXPECT_EQ(record.attrCountMax, c.countMax);
    }
}

TEST_F(ItemPropertiesTest, ConstantPropertiesApply) {
    ItemBaseRecord unique;
    // LI stands both alone and in the group, so the group's 25 must not replace the 5 set before
    // it.
    unique.ReadConstProperties("UNIQUE LI5 [LI25 MA25]");
    int16_t values[kItemPropertyCount] = {};
    unique.ApplyConstantProperties(values);
    EXPECT_EQ(values[kLife], 5) << "a top-level fixed value is a value, not a tier";
    EXPECT_EQ(values[kMana], 25) << "a group's fixed value fills a zero value";
    // On the second call the top-level entry sets life to 5 again, so the group finds neither of
    // its properties at zero and changes nothing.
    values[kLife] = 0;
    values[kMana] = 3;
    unique.ApplyConstantProperties(values);
    EXPECT_EQ(values[kMana], 3) << "and leaves a set one alone";

    ItemBaseRecord plain;
    // Tiers in a cell count from 1, unlike the index FindTier returns: LI3 is LIFE's last tier, 11
    // to 20, and DA1 is DAMAGE's first, 1 to 4.
    plain.ReadConstProperties("LI3 [MA1-0 DA1-10]-1");
    for (int i = 0; i < 30; ++i) {
        int16_t rolled[kItemPropertyCount] = {};
        plain.ApplyConstantProperties(rolled);
        EXPECT_TRUE(rolled[kLife] >= 11 && rolled[kLife] <= 20) << "tier 3";
        EXPECT_EQ(rolled[kMana], 0) << "weight 0 is never chosen";
        EXPECT_TRUE(rolled[kDamage] >= 1 && rolled[kDamage] <= 4);
    }
    // A weighted pick with keep leaves a property that has a value alone.
    const std::vector<ConstPropertyEntry> list = ReadConstPropertyList("LI1-5", false);
    int16_t kept[kItemPropertyCount] = {};
    kept[kLife] = 99;
    // The return value counts the properties set. With keep as the last argument, the only
    // candidate is already at 99, so it is 0; without keep the same list overwrites the 99 with a
    // value of tier 1.
    EXPECT_EQ(RollConstChoice(list, false, kept, 1, true), 0);
    EXPECT_EQ(kept[kLife], 99);
    EXPECT_EQ(RollConstChoice(list, false, kept, 1, false), 1);
    EXPECT_TRUE(kept[kLife] >= 1 && kept[kLife] <= 5);
}

// Adds the strings that names and tooltip lines are made of. MANA gets no prefix text on purpose,
// and WATER no text at all.
class ItemNamesTest : public ItemPropertiesTest {
protected:
    void SetUp() override {
        ItemPropertiesTest::SetUp();
        // The keys join a form, the property name and a tier number counted from 1: LIFE 7 is in
        // the tier of index 1 and so looks up "LIFE_2". Number 0 stands for a value that fits no
        // tier. In a text, '*' marks the place of the value.
        for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
                 {"preM.LIFE_2", "Vital"},
                 {"preF.LIFE_2", "Vitala"},
                 {"preM.LIFE_0", "Odd"},
                 {"suf.DAMAGE_1", "of Harm"},
                 {"magicof.fireball", "of Fire"},
                 {"attr.LIFE", "Life +*"},
                 {"attr.MANA", "Reach *"},
                 {"attr.STUN", "Stun *"},
                 {"attr.DAMAGE", "Damage %s *"},
                 {"attr.ARMOUR_2", "Strong armour 100%"},
             })
            localStrings.Set(key, text);
    }
};

TEST_F(ItemNamesTest, NamesTakeTheBestPrefixAndSuffix) {
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tMANA\nfireball\tfb\t5\t1\n"));
    // Both globals are changed further down; the scoped values put them back even if an assertion
    // fails first.
    ScopedValue<int> cp1250(utf8Text, 0);
    ScopedValue<uint8_t> lower(gameSession.lowCaseAfterPrefix, 0);
    int16_t values[kItemPropertyCount] = {};
    // The score is points times price: 7 × 3 = 21 beats MANA's 3 × 2 = 6, so LIFE supplies the
    // prefix.
    values[kLife] = 7;    // tier 2, score 21
    values[kMana] = 3;    // score 6
    values[kDamage] = 2;  // suffix, tier 1
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 0, values, nullptr), "Vital Sword of Harm");
    // The form letter picks the "preF" key in place of "preM"; 0 means the latter.
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 'F', values, nullptr), "Vitala Sword of Harm");
    const int32_t bonuses[3] = {static_cast<int32_t>(MakeTag4("fb") | (4u << 24)), 0, 0};
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 0, values, bonuses), "Vital Sword of Fire")
        << "a magic bonus takes the suffix's place";
    values[kLife] = 30;  // fits no tier: tier number 0
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 0, values, nullptr), "Odd Sword of Harm");
    // MANA is now the only prefix left. Having no text, it is left out with its space, and the
    // suffix still comes.
    values[kLife] = 0;
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 0, values, nullptr), "Sword of Harm") << "MANA has no text";
    values[kDamage] = 0;
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 0, values, nullptr), "Sword");

    gameSession.lowCaseAfterPrefix = 1;
    values[kLife] = 7;
    // 0xA3 and 0xB3 are the capital and small barred L of Windows-1250. ASCII-only lowering would
    // leave the first letter as it is.
    EXPECT_EQ(ItemGenerator::BuildItemName("\xa3uk", 0, values, nullptr), "Vital \xb3uk") << "Windows-1250 capitals";
    utf8Text = 1;
    EXPECT_EQ(ItemGenerator::BuildItemName("Sword", 0, values, nullptr), "Vital Sword") << "not in UTF-8";
}

// A generated item is named after what the player reads: its localised name, whose form letter
// picks the prefix's form; the definition's name only where the strings have none. The name comes
// from the item's own properties, so an item outside the generator (a drop that carries "attrib"
// values) is named too; only a unique record keeps its plain name.
TEST_F(ItemNamesTest, GeneratedNamesBuildOnTheLocalisedName) {
    ScopedValue<int> cp1250(utf8Text, 0);
    ScopedValue<uint8_t> lower(gameSession.lowCaseAfterPrefix, 0);
    localStrings.Set("obj.ring", "Copper ring");
    // The "@F" in front is a form marker: it chooses "Vitala" over "Vital" and does not appear in
    // the shown name.
    localStrings.Set("obj.cask", "@F Cask");
    ItemBaseRecord record, uniqueRecord;
    uniqueRecord.unique = true;
    struct Case {
        const char* definition;
        const ItemBaseRecord* record;  // none: outside the generator
        int16_t life;                  // 7: the prefix of tier 2
        const char* shown;
    };
    // "stone" has no "obj." string and so shows its definition name. The two last cases differ
    // from the second in the record alone: without a record the prefix still comes, with a unique
    // one it does not.
    for (const Case& c : {Case{"ring", &record, 0, "Copper ring"}, Case{"ring", &record, 7, "Vital Copper ring"},
                          Case{"cask", &record, 7, "Vitala Cask"}, Case{"stone", &record, 0, "stone"},
                          Case{"ring", nullptr, 7, "Vital Copper ring"}, Case{"ring", &uniqueRecord, 7, "Copper ring"}}) {
        Item item;
        item.definitionName = c.definition;
        // The definition name has to be set before this call, and GenerateName comes last because
        // it reads the record and the properties set in between.
        item.OnDefinitionLoaded();
        item.baseRecord = c.record;
        item.properties[kLife] = c.life;
        item.GenerateName();
        EXPECT_STREQ(item.GetName(), c.shown) << c.definition << " with life " << c.life
                                              << (c.record ? c.record->unique ? ", unique" : "" : ", no record");
    }
}

TEST_F(ItemNamesTest, PropertyLinesFormatOnlyTheirValue) {
    ScopedValue<int> utf8(utf8Text, 1);
    // Replaces the unit added to 'm' properties, so the expected lines do not depend on the
    // generator's own text.
    ScopedValue<const char*> metres(ItemGenerator::Instance().unitMeters, " yd");
    struct Case {
        int index;
        int value;
        float lengthScale;
        const char* line;  // null: no line
    } cases[] = {
        {kLife, 5, 0.0f, "Life +5"},
        {kStun, 5, 0.0f, "Stun 5%"},
        {kMana, 5, 0.0f, "Reach 5 yd"},
        {kMana, 5, 2.5f, "Reach 13 yd"},  // 12.5 rounds away from zero
        {kMana, -5, 2.5f, "Reach -13 yd"},
        {kArmour, 5, 0.0f, "Strong armour 100%"},  // '*' units: the tier's text as written
        {kArmour, 1, 0.0f, nullptr},               // tier 1 has no text
        {kDamage, 3, 0.0f, "Damage %s %d"},               // any other conversion: shown as written
        {kWater, 3, 0.0f, nullptr},                       // no text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
        // A scale of 0 means no conversion, so 5 stays 5; 2.5 turns it into 12.5, shown as 13. It
        // touches 'm' properties only, and each case restores it.
        ScopedValue<float> scale(ItemGenerator::Instance().lengthScale, c.lengthScale);
        std::string line;
        // False means there is no line to show, so the text is compared only where one is
        // expected.
        const bool shown = ItemGenerator::PropertyText(&line, c.index, c.value);
        EXPECT_EQ(shown, c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(line, c.line);
        }
    }
    // The same STUN value is asked for again in the other text mode; the doubled percent sign
    // becomes a single one in that later formatting.
    utf8Text = 0;
    std::string line;
    ASSERT_TRUE(ItemGenerator::PropertyText(&line, kStun, 5));
    EXPECT_EQ(line, "Stun 5%%") << "the Windows-1250 text is formatted once more when drawn";
}

TEST_F(ItemNamesTest, PricesArePointsTimesPrice) {
    int16_t values[kItemPropertyCount] = {};
    values[kLife] = 7;
    values[kMana] = -2;
    values[kStun] = 50;  // no price
    // Negative points lower the price: 21 - 4 = 17. STUN's 50 points add nothing, as its affix has
    // no price.
    EXPECT_EQ(ItemGenerator::PropertiesPrice(values), 7 * 3 - 2 * 2);
    EXPECT_EQ(ItemGenerator::PropertyPrice(kDamage, 10), 40);
    // An index of no property costs 0, so the result of a failed look-up can be passed on.
    EXPECT_EQ(ItemGenerator::PropertyPrice(-1, 10), 0);
}

}  // namespace
