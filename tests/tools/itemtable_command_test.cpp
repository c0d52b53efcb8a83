// datatool itemtable: the item generator's tree after a config's "items" sections.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

// Checks the JSON tree that datatool itemtable prints for a config's item table. Each test writes
// its own tables and config into the fixture's data directory, or reads the project's committed
// ones, then runs the command and compares its output and exit code. A table that yields no entry
// is not a failure: the run still exits with 0 and reports the table on standard error.
class ItemTableCommand : public DatatoolDataTest {
protected:
    ItemTableCommand() : DatatoolDataTest("itemtable") {}
};

TEST_F(ItemTableCommand, PrintsGroupsAndRecordsInTableOrder) {
    Write("items/t.txt",
          "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\tattrConst\twhen\tfine\t"
          "distFact\tspellBonus\n"
          "RING\t\t1\t\t\t\t\t\t\t\t\t\t\t\t10 20\t2\n"
          "\tPlain.item\t1\t4 8\t\t30\t40\t20\t\t25\t120\t\t\t3 9\t\t\t\n"
          "\tbest.item\t1\t9\t\t\t\t\t\t5\t900\t\tUNIQUE 1-2\t\t\t\tfir[1-3]-50\n");
    // This config has no spells section, yet the spellBonus cell of best.item still counts as one
    // bonus in the output.
    Write("config.txt", "(items (reqMin S 20 D 20 K 20) (dirName data\\items) (properties data\\items\\t.txt))\n");
    std::string out, err;
    ASSERT_EQ(Run({"--config", "data/config.txt"}, out, err), 0) << err;
    // The root carries no figures of its own, while the group sums up its records: minProp 6 is
    // the middle of plain.item's 4 to 8, below best.item's 9. Two records of prob 1 share the
    // group's chance, 0.5 each, and its fine range 10 to 20 is spread over them, 10 for the first
    // and 20 for the second. An empty when cell becomes 0 to 1000. minRequirement stays 50
    // although best.item has reqLevel 0.
    EXPECT_EQ(out,
              "{\"type\":\"0x00000000\",\"prob\":1,\"fine\":[0,0],\"distFact\":0,\"minProp\":0,\"minPrice\":0,"
              "\"priceSlope\":0,\"minRequirement\":0,\"requirementSlope\":0,\"children\":["
              "{\"type\":\"0x10000000\",\"prob\":1,\"fine\":[10,20],\"distFact\":2,\"minProp\":6,\"minPrice\":120,"
              "\"priceSlope\":0,\"minRequirement\":50,\"requirementSlope\":0,\"children\":["
              "{\"name\":\"plain.item\",\"type\":\"0x10000000\",\"prob\":0.5,\"fine\":[10,10],\"prop\":[4,8],"
              "\"price\":120,\"dur\":25,\"req\":[30,40,20],\"reqLevel\":50,\"when\":[3,9],\"unique\":false,"
              "\"attrCount\":[0,0],\"bonusCount\":[0,0]},"
              "{\"name\":\"best.item\",\"type\":\"0x10000000\",\"prob\":0.5,\"fine\":[20,20],\"prop\":[9,9],"
              "\"price\":900,\"dur\":5,\"req\":[0,0,0],\"reqLevel\":0,\"when\":[0,1000],\"unique\":true,"
              "\"attrCount\":[1,2],\"bonusCount\":[1,1]}]}]}\n");
}

TEST_F(ItemTableCommand, TheDemoTable) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "itemtable", {"--config", "data\\config\\config.txt"}, out, err), 0)
        << err;
    // The quotes are part of the searched text, so a longer name that merely contains one of these
    // does not match.
    for (const char* name : {"\"gold.item\"", "\"medkit.item\"", "\"manakit.item\"", "\"sword.weapon\"",
                             "\"staff.weapon\"", "\"ring.item\"", "\"coin.item\""})
        EXPECT_NE(out.find(name), std::string::npos) << name;
}

TEST_F(ItemTableCommand, TablesThatGiveNoEntrySaySoWithTheirFile) {
    // The game loads such tables without a word; the tool names each one that gave nothing.
    const std::string header =
        "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\twhen\tdistFact\n";
    // The two flags say whether the item table and the spell table must be reported as empty. A
    // group row alone does not count as an entry; a record under it does.
    const struct {
        const char* what;
        std::string items, magic;
        bool itemsEmpty, magicEmpty;
    } cases[] = {
        {"empty files", "", "", true, true},
        {"garbage", "\x01\x02 no columns\n\n", "(((\n", true, true},
        {"headers only", header, "name\tcode\n", true, true},
        {"a group without records", header + "RING\t\t1\n", "name\n", true, true},
        {"one record each", header + "RING\t\t1\n\tring.item\t1\n", "name\tcode\tprice\tMANA\nfire\tfir\t40\t10 2\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are overwritten on every pass, so no case sees the rows of the one before.
        Write("items/t.txt", c.items);
        Write("items/m.txt", c.magic);
        Write("config.txt", "(spells data\\items\\m.txt)\n(items (dirName data\\items) (properties data\\items\\t.txt))\n");
        std::string out, err;
        ASSERT_EQ(Run({"--config", "data/config.txt"}, out, err), 0) << err;
        // The comparison works both ways: the message must be there for an empty table and must be
        // absent for a filled one, as in the last case.
        EXPECT_EQ(err.find("datatool itemtable: \"data\\items\\t.txt\": 0 entries\n") != std::string::npos, c.itemsEmpty)
            << err;
        EXPECT_EQ(err.find("datatool itemtable: \"data\\items\\m.txt\": 0 entries\n") != std::string::npos, c.magicEmpty)
            << err;
    }
}

TEST_F(ItemTableCommand, UsageAndUnreadableConfigs) {
    std::string out, err;
    // No a.txt is written here, so getting the usage code and not the 2 of an unreadable config
    // shows that the arguments are judged before the config is opened.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--config"}, {"--config", "a.txt", "b.txt"}, {"--seed", "x", "--config", "a.txt"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << args.size();
    EXPECT_EQ(Run({"--config", "data/none.txt"}, out, err), 2);
    EXPECT_NE(err.find("none.txt"), std::string::npos) << err;
}

}  // namespace
