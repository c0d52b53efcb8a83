// The item generator: the base item table as a tree, its derived values, the config section, spell
// bonus cells and the generated counts of the save.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "level/dynamic_object_factory.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {
namespace generator_tests {

// Row and Header both walk this array, so a cell always lands under its own column. A misspelt
// column name handed to Row is dropped without notice, because Row only looks up the names listed
// here.
const char* const kColumns[] = {"type", "file", "prob",  "prop", "speed", "reqStr", "reqDex",   "reqKn",
                                "range", "dur", "price", "attr", "attrConst", "when", "fine", "distFact", "spellBonus"};

// A table row from column values; columns not named are empty.
std::string Row(const std::map<std::string, std::string>& cells) {
    std::string line;
    for (const char* column : kColumns) {
        // The pointer test matters when the first cell is empty, as in a record row: the line is
        // still empty at the second column, yet the tab is needed. Record("a", "1") must start
        // "\ta\t1"; without the test, "a" would slip into the "type" column.
        if (!line.empty() || column != kColumns[0]) line += '\t';
        auto found = cells.find(column);
        if (found != cells.end()) line += found->second;
    }
    return line + "\n";
}

std::string Header() {
    std::string line;
    // Checking for an empty line is enough here, since no column name is empty.
    for (const char* column : kColumns) line += std::string(line.empty() ? "" : "\t") + column;
    return line + "\n";
}

// Leaves the "file" cell empty; a row with a type and no file opens a group, and the Record rows
// after it belong to that group.
std::string Group(const char* type, const char* prob, const char* fine = "") {
    return Row({{"type", type}, {"prob", prob}, {"fine", fine}});
}

// Takes the map by value so it can add the two fixed cells. The file and prob arguments replace
// entries of the same name in the map, and "type" normally stays empty, which sets the row apart
// from a group.
std::string Record(const char* file, const char* prob, std::map<std::string, std::string> cells = {}) {
    cells["file"] = file;
    cells["prob"] = prob;
    return Row(cells);
}

// The tree as text: a group "MASK:prob{children}", a record "name:prob:fineLow/fineHigh".
std::string Dump(const ItemTableNode& node) {
    // Holds the text of one node only, as the children are appended to a std::string. snprintf
    // cuts a longer record name short instead of overrunning, so names in the tree tests have to
    // stay brief.
    char buffer[96];
    if (const ItemBaseRecord* record = node.AsBaseRecord()) {
        std::snprintf(buffer, sizeof buffer, "%s:%g:%g/%g", record->name.c_str(), record->probability,
                      record->fineLow, record->fineHigh);
        return buffer;
    }
    // The mask is printed in hexadecimal and %g drops trailing zeros, so expected trees read
    // "40000:0.75" rather than "40000:0.750000".
    std::snprintf(buffer, sizeof buffer, "%X:%g{", node.typeMask, node.probability);
    std::string text = buffer;
    // Children are written in stored order, so comparing two dumps also checks the order of groups
    // and records.
    for (size_t i = 0; i < node.children.size(); ++i) text += (i ? " " : "") + Dump(*node.children[i]);
    return text + "}";
}

class ItemGeneratorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterItemKinds();
    }
    // The generator is a single shared instance and the requirement minimums are globals, so
    // anything left here would carry over into the next test. RequirementLevels and
    // ConfigSectionInFileOrder both change the minimums.
    void TearDown() override {
        ItemGenerator::Clear();
        PrototypeCache::ClearAll();
        for (int16_t& minimum : itemRequirementMinimum) minimum = 0;
    }
    // Loads header + rows as data\items\t.txt.
    bool Load(const std::string& rows, const std::string& header = Header()) {
        folder.Write("data/items/t.txt", header + rows);
        return ItemGenerator::LoadTable("data\\items\\t.txt");
    }
    // Applies an "items" section given as its inner lists.
    void ReadConfig(const std::string& lists) {
        folder.Write("data/config/c.txt", "(items\n" + lists + "\n)\n");
        Parcon parcon;
        // A fatal assertion returns from this helper only. The calling test carries on and fails
        // at its own checks.
        ASSERT_TRUE(parcon.Load("data\\config\\c.txt", true));
        ParconCursor cursor(parcon.root->items[1].AsList());
        ItemGenerator::ReadConfig(cursor);
    }
    static ItemGenerator& Generator() { return ItemGenerator::Instance(); }

    DataFolder folder;
    // Being a fixture member, this holds the setting at 0 for the whole test, TearDown included.
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

// The first case shows how shares multiply down the tree: WEAPON has 3 of 4 (0.75), its two
// subgroups halve that to 0.375, and record a has 1 of 4 of its group, 0.09375. A group's fine
// range is spread in even steps: 10 to 50 over five records gives steps of 10.
TEST_F(ItemGeneratorTest, TablesBuildTheirTrees) {
    // The gap cases interpolate between the neighbours that have values: 10 and 40 with two
    // records between give 20 and 30. With the unique record left out, only b lies between, so it
    // gets 25. Where the probabilities sum to zero the shares must come out as 0, so the sum
    // cannot be divided by blindly.
    struct Case {
        const char* what;
        std::string rows;
        const char* tree;
    } cases[] = {
        {"groups climb to the parent whose mask they contain; shares of the whole table",
         Group("WEAPON", "3") + Group("WEAPON_HIT", "1") + Record("a", "1") + Record("b", "3") +
             Group("WEAPON_SHOT", "1") + Record("c", "1") + Group("RING", "1") + Record("d", "1"),
         "0:1{40000:0.75{C0000:0.375{a:0.09375:0/0 b:0.28125:0/0} 140000:0.375{c:0.375:0/0}} 10000000:0.25{d:0.25:0/0}}"},
        {"a group fine range is spread over its records",
         Group("RING", "1", "10 50") + Record("a", "1") + Record("b", "1") + Record("c", "1") + Record("d", "1") +
             Record("e", "1"),
         "0:1{10000000:1{a:0.2:10/10 b:0.2:20/20 c:0.2:30/30 d:0.2:40/40 e:0.2:50/50}}"},
        {"a single group fine number goes to every record",
         Group("RING", "1", "30") + Record("a", "1") + Record("b", "1"),
         "0:1{10000000:1{a:0.5:30/30 b:0.5:30/30}}"},
        {"gaps between records with fine values are filled, fineLow only",
         Group("RING", "1") + Record("a", "1", {{"fine", "10"}}) + Record("b", "1") + Record("c", "1") +
             Record("d", "1", {{"fine", "40"}}),
         "0:1{10000000:1{a:0.25:10/10 b:0.25:20/0 c:0.25:30/0 d:0.25:40/40}}"},
        {"a unique record with its own fine stands apart from the filling",
         Group("RING", "1") + Record("a", "1", {{"fine", "10"}}) + Record("b", "1") +
             Record("u", "1", {{"fine", "90"}, {"attrConst", "UNIQUE"}}) + Record("d", "1", {{"fine", "40"}}),
         "0:1{10000000:1{a:0.25:10/10 b:0.25:25/0 u:0.25:90/90 d:0.25:40/40}}"},
        {"unknown types, rows without type or file and zero probabilities",
         Group("SHIELD", "1") + Row({}) + Group("GOLD", "0") + Record("g", "0") + Record("h", "0"),
         "0:1{20000:0{g:0:0/0 h:0:0/0}}"},
        {"decimal commas in probability and fine cells",
         Group("RING", "1", "1,5") + Record("a", "0,5") + Record("b", "1,5"),
         "0:1{10000000:1{a:0.25:1.5/1.5 b:0.75:1.5/1.5}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No TearDown runs between cases; each load has to replace the tree of the case before. A
        // failed load ends the test, while a wrong tree only marks its case and lets the rest run.
        ASSERT_TRUE(Load(c.rows));
        EXPECT_EQ(Dump(Generator()), c.tree);
    }
}

// The sword fills its cells and the plain record leaves them empty, so the second half of the test
// pins the defaults. The name is written in mixed case and found in lower case.
TEST_F(ItemGeneratorTest, RecordCellsAndDefaults) {
    ASSERT_TRUE(Load(Group("WEAPON_HIT_SWORD1", "1") +
                     Record("Sword.Item", "1",
                            {{"prop", "4 8"}, {"speed", "25"}, {"range", "1,5 2"}, {"dur", "30"}, {"price", "120"},
                             {"when", "3"}, {"reqStr", "12"}}) +
                     Record("plain", "1")));
    const ItemBaseRecord* sword = ItemGenerator::FindBaseRecord("sword.item");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->path, "sword.item");  // no "dirName": the file alone
    EXPECT_EQ(sword->typeMask, ItemTypeMaskFromName("WEAPON_HIT_SWORD1", false));
    EXPECT_EQ(sword->propLow, 4);
    EXPECT_EQ(sword->propHigh, 8);
    EXPECT_FLOAT_EQ(sword->propMean, 6.0f);
    // The cell is a percentage added to 1: 25 gives 1 + 25 / 100.
    EXPECT_FLOAT_EQ(sword->speedFactor, 1.25f);
    // The comma is a decimal sign and the blank separates the values, so "1,5 2" is two numbers;
    // the second is expected at index 2.
    EXPECT_FLOAT_EQ(sword->range[0], 1.5f);
    EXPECT_FLOAT_EQ(sword->range[2], 2.0f);
    EXPECT_EQ(sword->durability, 30);
    EXPECT_EQ(sword->price, 120);
    // A single number sets the lower bound only; the upper one keeps its default of 1000.
    EXPECT_EQ(sword->whenLow, 3.0f);
    EXPECT_EQ(sword->whenHigh, 1000.0f);
    // With the minimums at 0 and strength as the only requirement, the level is simply 12.
    EXPECT_EQ(sword->requirementLevel, 12);
    const ItemBaseRecord* plain = ItemGenerator::FindBaseRecord("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->speedFactor, 1.0f);
    EXPECT_EQ(plain->whenLow, 0.0f);
    EXPECT_EQ(plain->whenHigh, 1000.0f);
    EXPECT_EQ(plain->requirementLevel, 0);
}

TEST_F(ItemGeneratorTest, RecordsAreFoundByExactLowerCaseName) {
    ASSERT_TRUE(Load(Group("RING", "1") + Record("c.item", "1") + Record("a.item", "1") + Record("B.item", "1")));
    std::vector<std::string> names;
    for (const ItemBaseRecord* record : Generator().baseRecords) names.push_back(record->name);
    // The list is sorted by lower-case name, not kept in table order: the rows came as c, a, B.
    EXPECT_EQ(names, (std::vector<std::string>{"a.item", "b.item", "c.item"}));
    EXPECT_NE(ItemGenerator::FindBaseRecord("b.item"), nullptr);
    // The stored names are lower case but the argument is not converted, so callers must pass
    // lower case themselves. A null name is answered with null.
    EXPECT_EQ(ItemGenerator::FindBaseRecord("B.ITEM"), nullptr);
    EXPECT_EQ(ItemGenerator::FindBaseRecord("d.item"), nullptr);
    EXPECT_EQ(ItemGenerator::FindBaseRecord(nullptr), nullptr);
    // Loading again replaces the tree.
    ASSERT_TRUE(Load(Group("RING", "1") + Record("z.item", "1")));
    EXPECT_EQ(ItemGenerator::FindBaseRecord("a.item"), nullptr);
    EXPECT_EQ(Generator().baseRecords.size(), 1u);
}

TEST_F(ItemGeneratorTest, RequirementLevels) {
    // Minimums and defaults have to be in place before Load, because the records take their
    // requirements and levels from them while the table is read.
    for (int16_t& minimum : itemRequirementMinimum) minimum = 20;
    Generator().requirementDefaults = {{ItemTypeMaskFromName("WEAPON", false), 1},
                                       {ItemTypeMaskFromName("WEAPON_HIT", false), 2}};
    ASSERT_TRUE(Load(Group("WEAPON_HIT_AXE1", "1") +
                     Record("sum", "1", {{"reqStr", "30"}, {"reqDex", "40"}, {"reqKn", "20"}}) +
                     Record("default", "1") +
                     Record("wraps", "1", {{"reqStr", "250"}, {"reqDex", "50"}})));
    // The highest requirement counts in full and the others only by what they exceed their
    // minimum.
    EXPECT_EQ(ItemGenerator::FindBaseRecord("sum")->requirementLevel, 50);  // 40 + (30 - 20) + 0
    // The first matching pair in file order sets its attribute's minimum.
    const ItemBaseRecord* byDefault = ItemGenerator::FindBaseRecord("default");
    // An axe's mask contains both WEAPON and WEAPON_HIT, so both pairs apply, each to its own
    // attribute: 1 is dexterity, 2 is knowledge. The level is 20 and not 40, since a value at its
    // minimum adds nothing.
    EXPECT_EQ(byDefault->reqDexterity, 20);
    EXPECT_EQ(byDefault->reqKnowledge, 20);
    EXPECT_EQ(byDefault->requirementLevel, 20);
    // 250 + 30 stays at the top of the scale rather than wrapping to 24.
    EXPECT_EQ(ItemGenerator::FindBaseRecord("wraps")->requirementLevel, 255);
}

TEST_F(ItemGeneratorTest, GroupSlopesComeFromNonUniqueRecords) {
    // Record u would distort every figure of its group if it counted: its price of 9000 would
    // swamp the slope, and its missing requirement would pull the minimum from 5 to 0. Record v
    // does the same job in the second group.
    ASSERT_TRUE(Load(Group("WEAPON", "1") +
                     Group("WEAPON_HIT", "1") + Record("a", "1", {{"prop", "10"}, {"price", "100"}, {"reqStr", "5"}}) +
                     Record("b", "1", {{"prop", "20"}, {"price", "300"}, {"reqStr", "25"}}) +
                     Record("u", "1", {{"prop", "40"}, {"price", "9000"}, {"attrConst", "UNIQUE"}}) +
                     Group("WEAPON_SHOT", "1") + Record("c", "1", {{"prop", "7"}, {"price", "50"}}) +
                     Record("v", "1", {{"prop", "9"}, {"price", "5000"}, {"attrConst", "UNIQUE 1-2"}})));
    // WEAPON is the only top group; the other two hang below it in table order because their masks
    // contain its mask.
    const ItemTableNode& hit = *Generator().children[0]->children[0];
    EXPECT_FLOAT_EQ(hit.priceSlope, 20.0f);  // (20 - 10) * (300 - 100) / (20 - 10)^2
    // Same formula with the requirement levels: 10 * (25 - 5) / 10^2.
    EXPECT_FLOAT_EQ(hit.requirementSlope, 2.0f);
    EXPECT_FLOAT_EQ(hit.minProp, 10.0f);
    EXPECT_FLOAT_EQ(hit.minPrice, 100.0f);
    EXPECT_FLOAT_EQ(hit.minRequirement, 5.0f);
    const ItemBaseRecord* a = ItemGenerator::FindBaseRecord("a");
    // The argument is a difference in prop, multiplied by the slope: 5 * 20 here, and 5 * 2 for
    // the requirement below.
    EXPECT_FLOAT_EQ(a->PriceDelta(5.0f), 100.0f) << "the record answers with its group's slope";
    EXPECT_FLOAT_EQ(a->RequirementDelta(5.0f), 10.0f);
    const ItemTableNode& shot = *Generator().children[0]->children[1];
    // Only c is left once v is set aside, and one point gives no slope; the minimums are still
    // taken from it.
    EXPECT_EQ(shot.priceSlope, 0.0f);  // one answering child
    EXPECT_FLOAT_EQ(shot.minPrice, 50.0f);
    const ItemBaseRecord* v = ItemGenerator::FindBaseRecord("v");
    EXPECT_TRUE(v->unique);
    // The range after UNIQUE in "attrConst" gives the attribute counts, lowest and highest.
    EXPECT_EQ(v->attrCountMin, 1);
    EXPECT_EQ(v->attrCountMax, 2);
}

TEST_F(ItemGeneratorTest, SpellBonusCells) {
    ASSERT_TRUE(Load(Group("WEAPON_MAGIC_STAFF", "1") + Record("count", "1", {{"spellBonus", "2"}}) +
                     Record("two", "1", {{"spellBonus", "fir[1-3]-50 ice[2]"}}) +
                     Record("ranged", "1", {{"spellBonus", "1-2 fir[4] bad fir[5]-20"}}) +
                     Record("none", "1")));
    const ItemBaseRecord* count = ItemGenerator::FindBaseRecord("count");
    EXPECT_TRUE(count->spellBonuses.empty());
    // A count with no entries to choose from is reduced to 0.
    EXPECT_EQ(count->bonusCountMax, 0);

    const ItemBaseRecord* two = ItemGenerator::FindBaseRecord("two");
    ASSERT_EQ(two->spellBonuses.size(), 2u);
    // Without a leading count the cell means exactly one bonus.
    EXPECT_EQ(two->bonusCountMin, 1);
    EXPECT_EQ(two->bonusCountMax, 1);
    const SpellBonusEntry& fire = *two->spellBonuses[0];
    // An entry reads code[low-high]-weight: "fir[1-3]-50" has values 1 to 3 and weight 50. In
    // "ice[2]" the one value serves as both ends and the weight defaults to 100, making the
    // record's total 150.
    EXPECT_EQ(fire.code, MakeTag4("fir"));
    EXPECT_EQ(fire.valueLow, 1);
    EXPECT_EQ(fire.valueHigh, 3);
    EXPECT_EQ(fire.weight, 50);
    const SpellBonusEntry& ice = *two->spellBonuses[1];
    EXPECT_EQ(ice.valueLow, 2);
    EXPECT_EQ(ice.valueHigh, 2);
    EXPECT_EQ(ice.weight, 100);
    EXPECT_EQ(two->spellBonusWeight, 150);

    // Entries of one code share the first as their head, which sums their weights.
    const ItemBaseRecord* ranged = ItemGenerator::FindBaseRecord("ranged");
    // "1-2" is read as the count and "bad", which has no brackets, is dropped, leaving the two fir
    // entries.
    ASSERT_EQ(ranged->spellBonuses.size(), 2u);
    EXPECT_EQ(ranged->bonusCountMax, 2);
    EXPECT_EQ(ranged->spellBonuses[1]->head, ranged->spellBonuses[0].get());
    // 100 by default for fir[4] plus 20 for fir[5]. The sum is kept on the first entry only, which
    // the later one reaches through head.
    EXPECT_EQ(ranged->spellBonuses[0]->codeWeight, 120);
    // Without entries of the item magic table no bonus scores, so none is given.
    int32_t out[3] = {1, 2, 3};
    EXPECT_EQ(ranged->RollSpellBonuses(out), 0);
    EXPECT_EQ(out[0] | out[1] | out[2], 0);
    EXPECT_EQ(ItemGenerator::FindBaseRecord("none")->RollSpellBonuses(out), 0);
}

TEST_F(ItemGeneratorTest, MissingColumnsAndUnsafePaths) {
    LogCapture log;
    // Without a required column nothing loads, and the log names the table and the column.
    std::string header = Header();
    // The tabs in the search text make it match the whole column name. Renaming the column rather
    // than removing it keeps the number of columns, so the rows still line up.
    header.replace(header.find("\tdur\t"), 5, "\tdurx\t");
    EXPECT_FALSE(Load(Group("RING", "1") + Record("a", "1"), header));
    // A refused table leaves no partial tree behind.
    EXPECT_TRUE(Generator().children.empty());
    EXPECT_NE(LogCapture::Text().find("data\\items\\t.txt(1): the item table has no \"dur\" column"),
              std::string::npos)
        << LogCapture::Text();
    // A table without "fine" reads its records with empty fine cells.
    header = Header();
    header.replace(header.find("\tfine\t"), 6, "\tfinex\t");
    EXPECT_TRUE(Load(Group("RING", "1") + Record("a", "1"), header));
    EXPECT_NE(ItemGenerator::FindBaseRecord("a"), nullptr);
    EXPECT_FALSE(ItemGenerator::LoadTable("data\\items\\none.txt"));

    // Paths that leave the data folder, or are too long, are refused with the table and line.
    Generator().folder = "data\\items\\";
    ASSERT_TRUE(Load(Group("RING", "1") + Record("..\\..\\..\\escape.item", "1") + Record("ok.item", "1") +
                     Record((std::string(250, 'x') + ".item").c_str(), "1")));
    EXPECT_EQ(Generator().baseRecords.size(), 1u);
    EXPECT_EQ(Generator().baseRecords[0]->path, "data\\items\\ok.item");
    EXPECT_NE(LogCapture::Text().find("data\\items\\t.txt(3): item file \"data\\items\\..\\..\\..\\escape.item\" refused"),
              std::string::npos)
        << LogCapture::Text();
    EXPECT_NE(LogCapture::Text().find("data\\items\\t.txt(5): item file"), std::string::npos);
}

TEST_F(ItemGeneratorTest, ConfigSectionInFileOrder) {
    // Real item files are needed here because prototypes are made from them. The table spells the
    // name "Gold.item", while the file is named in lower case like the stored path.
    folder.Write("data/items/gold.item", "(itemType GOLD)\n(property 1 2)\n");
    folder.Write("data/items/kit.item", "(itemType MEDKIT)\n");
    folder.Write("data/items/t.txt", Header() + Group("GOLD", "1") + Record("Gold.item", "1") + Group("MEDKIT", "1") +
                                         Record("kit.item", "1") + Group("WEAPON", "1") + Record("w", "1"));
    // Starts from a value other than the 3.5 in the section, so the later check shows that
    // "durWarning" was really applied.
    ScopedValue<float> warning(itemDurabilityWarning, 5.0f);
    LogCapture log;
    // The order of the lists matters: "reqMin", "reqDef" and "dirName" must be read before
    // "properties", which loads the table at once using the minimums, defaults and folder known by
    // then.
    ReadConfig("(reqMin STR 10 DEX 15)\n(reqDef WEAPON D)\n(reqDef ALL K)\n(dirName DATA\\Items)\n"
               "(durWarning 3.5)\n(gold 1 2) stray\n(properties data\\items\\t.txt)\n(unknown 1)\n"
               "(random (CHEST 40 2) stray (BOSS 90 3))\n");
    // The folder is stored in lower case and given a closing backslash, so a file name can be
    // appended directly.
    EXPECT_EQ(Generator().folder, "data\\items\\");
    EXPECT_EQ(itemRequirementMinimum[1], 15);
    ASSERT_EQ(Generator().requirementDefaults.size(), 2u);  // a second "reqDef" appends
    // ALL is kept as written, but no item type has every group: the designer is told where.
    EXPECT_EQ(Generator().requirementDefaults[1].typeMask, kItemTypeGroupBits);
    EXPECT_EQ(Generator().requirementDefaults[1].attribute, 2);
    // Compares the entire log, so the stray words and the unknown list must pass without any
    // message of their own.
    EXPECT_EQ(LogCapture::Text(), "warning: data\\config\\c.txt, line 4: reqDef ALL K does nothing: no item type has "
                                  "every group\n");
    EXPECT_FLOAT_EQ(itemDurabilityWarning, 3.5f);
    EXPECT_FLOAT_EQ(Generator().goldParameters[1], 2.0f);
    EXPECT_FLOAT_EQ(Generator().goldParameters[2], 20.0f);
    // Words between the lists are passed by, at the top and among the drop classes.
    EXPECT_EQ(ItemGenerator::DropClassTable()[1].chance, 40);
    EXPECT_EQ(ItemGenerator::DropClassTable()[7].chance, 90);
    EXPECT_EQ(ItemGenerator::DropClassTable()[7].countHigh, 3);
    // "reqDef" came before "properties", so the weapon record took the dexterity minimum.
    EXPECT_EQ(ItemGenerator::FindBaseRecord("w")->reqDexterity, 15);

    // The prototypes come from the first record of each exact type; no mana kit record, no prototype.
    Item* gold = Generator().goldPrototype.get();
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(Generator().medKitPrototype, nullptr);
    EXPECT_EQ(Generator().manaKitPrototype, nullptr);
    EXPECT_EQ(ItemGenerator::CreateManaKit(), nullptr);
    // The caller owns the created item. The amount goes into the new copy alone, so the prototype
    // still has the 1 that its file's "property" gives.
    std::unique_ptr<Item> coins(ItemGenerator::CreateGold(77));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->valueRange.low, 77.0f);
    EXPECT_EQ(gold->valueRange.low, 1.0f);
    std::unique_ptr<Item> kit(ItemGenerator::CreateMedKit());
    EXPECT_NE(kit, nullptr);

    // A second section replaces the tree, and with it the prototypes, which pointed at its records:
    // they are made anew from the records read again.
    ReadConfig("(properties data\\items\\t.txt)\n");
    ASSERT_NE(Generator().goldPrototype, nullptr);
    // The record is looked up again because the earlier load's records are gone; a prototype kept
    // from before would fail this comparison.
    EXPECT_EQ(Generator().goldPrototype->baseRecord, ItemGenerator::FindBaseRecord("gold.item"));
    ASSERT_NE(Generator().medKitPrototype, nullptr);
    EXPECT_EQ(Generator().medKitPrototype->baseRecord, ItemGenerator::FindBaseRecord("kit.item"));
    // Drops the prototypes, after which creating gold returns null instead of an item, just as a
    // missing mana kit record does.
    ItemGenerator::Destroy();
    EXPECT_EQ(Generator().goldPrototype, nullptr);
    EXPECT_EQ(ItemGenerator::CreateGold(5), nullptr);
}

TEST_F(ItemGeneratorTest, SavedCountsAfterAReset) {
    ASSERT_TRUE(Load(Group("RING", "1") + Record("a", "1") + Record("b", "1") + Record("c", "1")));
    ItemGenerator::FindBaseRecord("a")->generatedCount = 3;
    ItemGenerator::FindBaseRecord("c")->generatedCount = 1;
    TestChunkWriter writer;
    // The writer needs an open list to write into, so the "item" list that WriteSave makes becomes
    // child 0 of "root".
    writer.BeginList("root", 0);
    ItemGenerator::WriteSave(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    Chunk* list = saved->Child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->NameString(), "item");
    // Record b, with a count of 0, is not written. Each entry holds the name first and the count
    // second.
    ASSERT_EQ(list->Count(), 2u);  // records with a count only
    ChunkReader fields(list->Child(0));
    EXPECT_STREQ(fields.GetString(nullptr, false), "a");
    fields.Next();
    EXPECT_EQ(fields.GetInt(0, false), 3);

    // A later game made b; loading the save clears every count first, then applies the save's.
    ItemGenerator::FindBaseRecord("b")->generatedCount = 1;
    ItemGenerator::FindBaseRecord("a")->generatedCount = 9;
    ItemGenerator::ResetCounts();
    ItemGenerator::ReadSave(list);
    EXPECT_EQ(ItemGenerator::FindBaseRecord("a")->generatedCount, 3);
    EXPECT_EQ(ItemGenerator::FindBaseRecord("b")->generatedCount, 0);
    EXPECT_EQ(ItemGenerator::FindBaseRecord("c")->generatedCount, 1);

    // Lists naming unknown records, or not "prop", are skipped.
    TestChunkWriter other;
    other.BeginList("item", 0);
    // Three kinds of odd list: an unknown name, a wrong tag around a known name, and a "prop" with
    // no fields at all. If the tag were ignored, a would become 4.
    other.BeginList("prop", 0);
    other.AddString("name", "zzz");
    other.AddInt("gen", 4);
    other.EndList(false);
    other.BeginList("xxxx", 0);
    other.AddString("name", "a");
    other.AddInt("gen", 4);
    other.EndList(false);
    other.BeginList("prop", 0);
    other.EndList(false);
    other.EndList(false);
    ChunkTree odd = other.Take();
    // Here the outermost list is the "item" list itself, so it is passed directly instead of
    // through a child. That a keeps its 3 also shows that reading does not clear counts by itself.
    ItemGenerator::ReadSave(odd.get());
    EXPECT_EQ(ItemGenerator::FindBaseRecord("a")->generatedCount, 3);
}

}  // namespace generator_tests
}  // namespace
