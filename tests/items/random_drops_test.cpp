// Random drops: definitions as read, their numbers at a level, the candidates of a pool, and what a
// pool's draws make.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "items/random_drops.h"
#include "level/dynamic_object_factory.h"
#include "support/data_folder.h"
#include "support/random_table_aside.h"
#include "support/scoped_value.h"

namespace {

// Runs a definition's text through the same parser and cursor that files use. The node list is
// freed before returning, so the definition must hold plain values and nothing that points into
// the list.
RandomItemDef Parsed(const char* text) {
    std::string tokens;
    size_t position = 0;
    ParconList* list = ParconParseString(true, text, &position, tokens);
    RandomItemDef definition;
    definition.present = 2;  // kept: the shop's count
    ParconCursor cursor(list);
    definition.Parse(cursor);
    ParconFreeNodeList(list);
    return definition;
}

TEST(RandomItemDef, ParseReadsEveryKeyedList) {
    // The chance and the count come first by position, then keyed lists in any number. The unknown
    // key "other" is passed over without upsetting the rest.
    const RandomItemDef d = Parsed(
        "C 50 [2 4] (itemProb 80) (itemFine 50) (attrFine 50 [10 60]) (gold [5 10] 20) (medKitProb 10) "
        "(manaKitProb 5 7) (attrProb 20 40) (itemType WEAPON) (subType ARMOUR_HELMET) (subType RING) (other 1)");
    EXPECT_EQ(d.chance, 50);
    EXPECT_EQ(d.countLow, 2);
    EXPECT_EQ(d.countHigh, 4);
    EXPECT_EQ(d.itemProb, 80);
    EXPECT_EQ((std::vector<int>{d.itemFineLow0, d.itemFineHigh0, d.itemFineLow1, d.itemFineHigh1}),
              (std::vector<int>{50, 50, 50, 50}));  // a number N is (N, N); a missing B repeats A
    EXPECT_EQ((std::vector<int>{d.attrFineLow0, d.attrFineHigh0, d.attrFineLow1, d.attrFineHigh1}),
              (std::vector<int>{0, 50, 10, 60}));  // a number N is (0, N)
    // The first value is for the low end of the level scale and the second for the high end: [5
    // 10] gives a pair, and the single 20 becomes (20, 20).
    EXPECT_EQ((std::vector<int>{d.goldLow0, d.goldHigh0, d.goldLow1, d.goldHigh1}), (std::vector<int>{5, 10, 20, 20}));
    EXPECT_EQ((std::vector<int>{d.medKitProb0, d.medKitProb1, d.manaKitProb0, d.manaKitProb1}),
              (std::vector<int>{10, 10, 5, 7}));
    EXPECT_EQ(d.attrProb0, 20);
    EXPECT_EQ(d.attrProb1, 40);
    EXPECT_EQ(d.itemType, kItemWeapon);
    // Repeated subType entries add up. The helmet puts in only its most specific bit; its full
    // mask also has the ARMOUR bit and would shut out all armour.
    EXPECT_EQ(d.excludedTypes, kItemHelmet | kItemRing);  // one bit each
    EXPECT_EQ(d.present, 2);

    // A single count stands for both ends, a list that does not begin with a key is skipped, and
    // itemProb is 100 when not given.
    const RandomItemDef plain = Parsed("N 100 3 ([1])");
    EXPECT_EQ(plain.countLow, 3);
    EXPECT_EQ(plain.countHigh, 3);
    EXPECT_EQ(plain.itemProb, 100);

    RandomItemDef copy;
    copy.present = 9;
    // CopyFrom takes the definition's values but leaves the target's own present count alone.
    copy.CopyFrom(d);
    EXPECT_EQ(copy.goldLow1, 20);
    EXPECT_EQ(copy.present, 9);
}

TEST(RandomItemDef, ValuesAtMixesTheLevelsAndTakesPresentOffTheCounts) {
    RandomItemDef d = Parsed("S 70 [2 4] (gold [5 10] 20) (itemFine [10 20] [30 40]) (attrProb 10 15) (medKitProb 3 4)");
    d.present = 3;
    DropPool pool;
    // At 0.5 each number lies halfway between its two level values: gold low is (5 + 20) / 2 and
    // fineLow (10 + 30) / 2. The present count of 3 then comes off both counts, so 2 to 4 becomes
    // -1 to 1 and the lower end is raised to 0.
    d.ValuesAt(0.5f, &pool);
    EXPECT_EQ(pool.chance, 70);
    EXPECT_EQ(pool.countLow, 0);  // not below 0
    EXPECT_EQ(pool.countHigh, 1);
    EXPECT_EQ(pool.goldLow, 12);  // 12.5, fraction dropped
    EXPECT_EQ(pool.goldHigh, 15);
    EXPECT_FLOAT_EQ(pool.fineLow, 20.0f);
    EXPECT_FLOAT_EQ(pool.fineHigh, 30.0f);
    // 12.5 and, below, 3.5 lose their fractions like the gold; only the fine range stays in
    // floats.
    EXPECT_EQ(pool.attrProb, 12);
    EXPECT_EQ(pool.medKitProb, 3);
}

// Records made by hand in the generator's name-ordered list.
class DropPoolTest : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the generator has dropped its pointers
    // by the time the records are freed.
    void TearDown() override { ItemGenerator::Clear(); }
    // The generator's list gets a plain pointer and the fixture keeps ownership. Records are
    // appended as they come, so tests must add them in name order to keep the list sorted.
    ItemBaseRecord* Add(const char* name, uint32_t mask, float probability, float fineLow) {
        auto record = std::make_unique<ItemBaseRecord>();
        record->name = name;
        record->typeMask = mask;
        record->probability = probability;
        record->fineLow = fineLow;
        ItemGenerator::Instance().baseRecords.push_back(record.get());
        records.push_back(std::move(record));
        return records.back().get();
    }
    // Gives each candidate as name:cumulative weight, so one comparison checks the choice, the
    // order and the weights.
    std::vector<std::string> Names(const DropPool& pool) const {
        std::vector<std::string> names;
        for (const DropPool::Candidate& candidate : pool.candidates)
            names.push_back(candidate.record->name + ":" + std::to_string(candidate.cumulativeWeight));
        return names;
    }
    std::vector<std::unique_ptr<ItemBaseRecord>> records;
};

TEST_F(DropPoolTest, PreparePoolTakesTheRecordsThatFit) {
    Add("a_sword", kItemWeapon | kItemMelee, 0.5f, 30.0f);
    Add("b_any", kItemWeapon, 0.25f, -1.0f);
    Add("c_never", kItemWeapon, 0.0f, 30.0f);
    ItemBaseRecord* unique = Add("d_unique", kItemWeapon, 0.1f, 30.0f);
    unique->unique = true;
    Add("e_fine", kItemWeapon, 0.1f, 90.0f);
    ItemBaseRecord* late = Add("f_late", kItemWeapon, 0.1f, 30.0f);
    late->whenLow = 10.0f;
    Add("g_ring", kItemRing, 0.1f, 30.0f);
    Add("h_tiny", kItemWeapon, 0.000001f, 30.0f);

    const RandomItemDef d = Parsed("N 100 1 (itemFine [20 40])");
    DropPool pool;
    // A weight is the probability times 100000, added to the sum so far: 50000, then 75000 for
    // b_any. h_tiny comes to less than 1, so it is listed but adds nothing. A fineLow of -1 fits
    // any range, 90 lies outside 20 to 40, a zero probability is left out, and f_late begins at
    // level 10.
    ItemGenerator::PreparePool(&pool, d, 1.0f, true, true);
    EXPECT_EQ(Names(pool), (std::vector<std::string>{"a_sword:50000", "b_any:75000", "d_unique:85000", "g_ring:95000",
                                                     "h_tiny:95000"}));
    EXPECT_EQ(pool.totalWeight, 95000u);

    ItemGenerator::PreparePool(&pool, d, 20.0f, false, false);  // level windows ignored, no unique
    EXPECT_EQ(pool.candidates.size(), 5u);
    EXPECT_EQ(pool.candidates[2].record->name, "f_late");
    // The unique record has now been made once, so it is left out even with uniques allowed. The
    // sword falls to the excluded melee bit, the ring to the item type and f_late to its level,
    // which leaves two records.
    unique->generatedCount = 1;
    ItemGenerator::PreparePool(&pool, Parsed("N 100 1 (itemFine [20 40]) (itemType WEAPON) (subType WEAPON_HIT)"),
                               1.0f, true, true);
    EXPECT_EQ(Names(pool), (std::vector<std::string>{"b_any:25000", "h_tiny:25000"}));
}

TEST_F(DropPoolTest, PickPassesOverUsedUniqueRecords) {
    ItemBaseRecord* unique = Add("a", kItemWeapon, 0.5f, -1.0f);
    unique->unique = true;
    Add("b", kItemWeapon, 0.5f, -1.0f);
    DropPool pool;
    ItemGenerator::PreparePool(&pool, Parsed("N 100 1"), 1.0f, false, true);
    // A roll picks the first candidate whose cumulative weight reaches it: a covers 1 to 50000 and
    // b 50001 to 100000.
    EXPECT_EQ(PickDropCandidate(pool, 1)->record->name, "a");
    EXPECT_EQ(PickDropCandidate(pool, 50001)->record->name, "b");
    // The pool was prepared before the record was used up, so the pick has to check again and move
    // on to the next candidate. A roll beyond the total finds none.
    unique->generatedCount = 1;
    EXPECT_EQ(PickDropCandidate(pool, 1)->record->name, "b");
    EXPECT_EQ(PickDropCandidate(pool, 100001), nullptr);
}

// A base table of gold, kits, a sword and a unique axe, with real item files.
class GenerateDropTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterItemKinds();
    }
    void SetUp() override {
        folder.Write("data/items/gold.item", "(itemType GOLD)\n");
        folder.Write("data/items/medkit.item", "(itemType MEDKIT)\n");
        folder.Write("data/items/manakit.item", "(itemType MANAKIT)\n");
        folder.Write("data/items/sword.item", "(itemType WEAPON_HIT_SWORD1)\n");
        folder.Write("data/items/axe.item", "(itemType WEAPON_HIT_AXE1)\n");
        // type, file, prob, then attrConst in the 13th of the 17 columns.
        const auto row = [](const char* type, const char* file, const char* attrConst = "") {
            return std::string(type) + "\t" + file + "\t1\t\t\t\t\t\t\t\t\t\t" + attrConst + "\t\t\t\t\n";
        };
        // Each group begins with a row that has a type and no file; the file rows after it leave
        // the type empty and belong to that group.
        folder.Write("data/items/t.txt",
                     "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\tattrConst\twhen\t"
                     "fine\tdistFact\tspellBonus\n" +
                         row("GOLD", "") + row("", "gold.item") + row("MEDKIT", "") + row("", "medkit.item") +
                         row("MANAKIT", "") + row("", "manakit.item") + row("WEAPON", "") + row("", "sword.item") +
                         row("", "axe.item", "UNIQUE"));
        folder.Write("data/config/c.txt", "(items (dirName data\\items) (properties data\\items\\t.txt))\n");
        Parcon parcon;
        ASSERT_TRUE(parcon.Load("data\\config\\c.txt", true));
        ParconCursor cursor(parcon.root->items[1].AsList());
        ItemGenerator::ReadConfig(cursor);
        sword = ItemGenerator::FindBaseRecord("sword.item");
        axe = ItemGenerator::FindBaseRecord("axe.item");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use both
        // records without checking them.
        ASSERT_NE(sword, nullptr);
        ASSERT_NE(axe, nullptr);
        ASSERT_TRUE(axe->unique);
        pool.chance = 100;
        pool.countLow = pool.countHigh = 1;
        pool.itemProb = 100;
        pool.goldLow = 5;
        pool.goldHigh = 9;
        // The numbers are running totals: the axe takes rolls 1 to 30 and the sword 31 to 100.
        pool.candidates = {{axe, 30}, {sword, 100}};
        pool.totalWeight = 100;
    }
    void TearDown() override {
        // The test owns the generated items. They go first, as they still point to base records
        // that the generator's Clear takes away.
        for (Item* item : out) delete item;
        ItemGenerator::Clear();
        PrototypeCache::ClearAll();
    }
    // The random sequence replays these draws of RandomInt(1, 100), over and over.
    void Rolls(std::initializer_list<int> rolls) {
        randomTable.values.clear();
        // Maps a roll from 1..100 to a fraction from 0 to 1: 1 becomes 0, 100 becomes 1, and 12
        // becomes 11 / 99, which RandomInt(1, 100) turns back into 12.
        for (int roll : rolls) randomTable.values.push_back(static_cast<float>(roll - 1) / 99.0f);
        randomTable.count = static_cast<int32_t>(randomTable.values.size());
        randomTable.cursor = 0;
    }
    // Counts what was made by kind. A kind that never came up has no entry, so comparing with a
    // whole map also proves that nothing else dropped.
    std::map<std::string, int> Made() const {
        std::map<std::string, int> made;
        for (Item* item : out) {
            if (item->typeMask & kItemGold) ++made["gold"];
            if (item->typeMask & kItemMedKit) ++made["med"];
            if (item->typeMask & kItemManaKit) ++made["mana"];
            if (item->baseRecord == sword) ++made["sword"];
            if (item->baseRecord == axe) ++made["axe"];
        }
        return made;
    }

    DataFolder folder;
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    RandomTableAside aside;
    ItemBaseRecord* sword = nullptr;
    ItemBaseRecord* axe = nullptr;
    DropPool pool;
    std::vector<Item*> out;
};

TEST_F(GenerateDropTest, ChanceAndCountDecideWhetherAnythingDrops) {
    pool.countLow = pool.countHigh = 0;
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 1, -1), 0);
    pool.countHigh = 1;
    // With a chance of 0 even the lowest roll, 1, fails.
    pool.chance = 0;
    Rolls({1});
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 1, -1), 0);
    EXPECT_TRUE(out.empty());
    pool.chance = 100;
    Rolls({90});  // no chance roll: this is the candidate roll, the sword
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 1, 4), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->baseRecord, sword);
    EXPECT_EQ(out[0]->generatorGroup, 4);
    EXPECT_EQ(sword->generatedCount, 1);
}

TEST_F(GenerateDropTest, KitRollsSplitMedManaAndItems) {
    pool.medKitProb = 10;
    pool.manaKitProb = 5;
    // The kits share one roll: 1 to 10 is a medkit, 11 to 15 a manakit, and the rest an item. So
    // 12 gives mana, 10 gives a medkit, and 16 goes on to a second roll, where 90 picks the sword.
    Rolls({12});
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 0, -1), 1);
    Rolls({16, 90});
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 0, -1), 1);
    Rolls({10});
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 0, -1), 1);
    EXPECT_EQ(Made(), (std::map<std::string, int>{{"mana", 1}, {"sword", 1}, {"med", 1}}));
}

TEST_F(GenerateDropTest, GoldIsNotCountedAndUniqueRecordsAreMadeOnce) {
    pool.itemProb = 0;
    pool.countLow = pool.countHigh = 3;
    Rolls({50});
    // With itemProb 0 each of the three draws makes gold. Gold uses up a draw but is left out of
    // the returned count, hence 0.
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 1, -1), 0);
    ASSERT_EQ(Made(), (std::map<std::string, int>{{"gold", 3}}));
    for (Item* gold : out) {
        EXPECT_GE(gold->valueRange.low, 5.0f);
        EXPECT_LE(gold->valueRange.low, 9.0f);
    }

    pool.itemProb = 100;
    Rolls({20});  // lands on the axe every time
    // The first draw makes the axe; the other two land on it again, find it used and pass on to
    // the sword. The gold of the first call is still in the list.
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 1, -1), 3);
    EXPECT_EQ(Made(), (std::map<std::string, int>{{"gold", 3}, {"axe", 1}, {"sword", 2}}));
    EXPECT_EQ(axe->generatedCount, 1);
}

// Over a fixed random sequence the draws follow the pool's shares.
TEST_F(GenerateDropTest, HistogramFollowsTheShares) {
    // An empty table turns the replay off, so the numbers come from the runtime generator, and the
    // fixed seed makes every run the same.
    randomTable.count = 0;
    CrtSeed(12345);
    pool.itemProb = 80;
    pool.medKitProb = 10;
    pool.manaKitProb = 5;
    // As a unique record it would drop just once and its share would go to the sword.
    axe->unique = false;  // a plain record with 30% of the weight
    const int draws = 4000;
    pool.countLow = pool.countHigh = draws;
    const int counted = ItemGenerator::GenerateDrop(&out, &pool, 1, -1);
    std::map<std::string, int> made = Made();
    EXPECT_EQ(counted, draws - made["gold"]);
    EXPECT_NEAR(made["gold"], 0.20 * draws, 0.03 * draws);
    // Shares multiply along the order of the rolls: 80% are not gold and 10% of those are medkits,
    // so about 320 of 4000. The kits leave 85%, which the axe and the sword split 30 to 70, about
    // 816 and 1904.
    EXPECT_NEAR(made["med"], 0.80 * 0.10 * draws, 0.02 * draws);
    EXPECT_NEAR(made["mana"], 0.80 * 0.05 * draws, 0.02 * draws);
    EXPECT_NEAR(made["axe"], 0.80 * 0.85 * 0.30 * draws, 0.03 * draws);
    EXPECT_NEAR(made["sword"], 0.80 * 0.85 * 0.70 * draws, 0.03 * draws);
}

// Weights past the runtime generator's 32768 numbers are reached as well.
TEST_F(GenerateDropTest, LargeTotalWeightsReachEveryCandidate) {
    randomTable.count = 0;
    CrtSeed(99);
    // The axe owns rolls 50001 to 100000. A single number below 32768 could never get there and
    // all draws would be swords; with the full range about half of the 2000 are axes.
    pool.candidates = {{sword, 50000}, {axe, 100000}};
    pool.totalWeight = 100000;
    axe->unique = false;
    const int draws = 2000;
    pool.countLow = pool.countHigh = draws;
    EXPECT_EQ(ItemGenerator::GenerateDrop(&out, &pool, 1, -1), draws);
    EXPECT_NEAR(Made()["axe"], draws / 2, draws / 20);
}

}  // namespace
