// datatool itemroll: items of one base record rolled as drops roll them, with their names. The
// record's fine 30 gives the window 0..40, so LIFE's third tier (fine 90) never comes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

// Runs datatool itemroll over a small data tree and compares the rolled items, printed as one JSON
// line per item. The fixture's constructor writes the item table, one base item, two affixes, a
// spell table and the name strings, and config.txt ties the tables together by their data paths.
// The tests call Run for that tree, or RunSubcommand with the project's root for the committed
// data, and check the returned exit code and the two captured streams.
class ItemRollCommand : public DatatoolDataTest {
protected:
    ItemRollCommand() : DatatoolDataTest("itemroll") {
        // Cells meet their headers by tab count: RING's row puts "LI MA-50", the codes of the two
        // affixes below, under attr, and the amulet's row has price 100, attrConst 1-2 and fine
        // 30. One tab more or less moves a value into another column.
        Write("items/t.txt",
              "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\tattrConst\twhen\tfine\t"
              "distFact\tspellBonus\n"
              "RING\t\t1\t\t\t\t\t\t\t\t\tLI MA-50\t\t\t\t\t\n"
              "\tamulet.item\t1\t\t\t\t\t\t\t\t100\t\t1-2\t\t30\t\t\n");
        Write("items/amulet.item", "(name Amulet)\n(itemType RING)\n(price 100)\n");
        Write("items/a.txt",
              "(affix pre LIFE \"LI\" (price 2) (fine 0 40) (prob 10) [(val 1 5)] [(val 6 9)] [(val 50 60) (fine 90)])\n"
              "(affix suf MANA \"MA\" (price 3) [(val 1 4) (fine 20) (prob 10)])\n");
        Write("items/m.txt", "name\tcode\tprice\tMANA\nfireball\tfir\t40\t10 2\n");
        Write("config.txt",
              "(spells data\\items\\m.txt)\n"
              "(items (dirName data\\items) (affixes data\\items\\a.txt) (properties data\\items\\t.txt))\n");
        Write("local/en/strings_errors.txt", "");
        Write("local/en/strings_edit.txt", "");
        // The number in a key is the affix's tier, counted from 1: Sturdy names LIFE values 1 to
        // 5, Hale 6 to 9. The third tier needs no string as long as it cannot be rolled.
        Write("local/en/strings.txt",
              "preM.LIFE_1 = \"Sturdy\"\npreM.LIFE_2 = \"Hale\"\nsuf.MANA_1 = \"of Focus\"\n");
    }
};

TEST_F(ItemRollCommand, RollsNamedItemsOfTheRecord) {
    std::string out, err;
    ASSERT_EQ(Run({"--config", "data/config.txt", "--lang", "en", "--seed", "5", "--count", "4", "--record",
                   "amulet.item"},
                  out, err),
              0)
        << err;
    // propertyValue sums each value times its affix's price: LIFE 8 at 2 and MANA 4 at 3 give 16 +
    // 12 = 28. The lines belong to seed 5, so a change in the number or order of random draws
    // changes them.
    EXPECT_EQ(out,
              "{\"name\":\"Hale amulet\",\"properties\":[[0,7]],\"bonuses\":[],\"propertyValue\":14}\n"
              "{\"name\":\"Sturdy amulet\",\"properties\":[[0,5]],\"bonuses\":[],\"propertyValue\":10}\n"
              "{\"name\":\"Sturdy amulet\",\"properties\":[[0,2]],\"bonuses\":[],\"propertyValue\":4}\n"
              "{\"name\":\"Hale amulet of Focus\",\"properties\":[[0,8],[1,4]],\"bonuses\":[],"
              "\"propertyValue\":28}\n");
}

TEST_F(ItemRollCommand, TheDemoRing) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "itemroll",
                            {"--config", "data\\config\\config.txt", "--count", "5", "--record", "ring.item"}, out, err),
              0)
        << err;
    // No seed is passed, and the check is on the number of lines, which must equal --count, not on
    // what was rolled.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
}

TEST_F(ItemRollCommand, UsageAndUnknownRecords) {
    std::string out, err;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"--record", "amulet.item"},
             {"--config", "data/config.txt"},
             {"--config", "data/config.txt", "--record", "amulet.item", "--count", "x"},
             {"--config", "data/config.txt", "--record", "amulet.item", "--fine", "1"},
             {"--config", "data/config.txt", "--record", "amulet.item", "--fine", "1", "a"},
             {"--config", "data/config.txt", "--record", "amulet.item", "extra"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << args.size();
    // A well-formed command whose record or config cannot be found exits with 2, apart from the
    // usage code above.
    EXPECT_EQ(Run({"--config", "data/config.txt", "--record", "none.item"}, out, err), 2);
    EXPECT_NE(err.find("none.item"), std::string::npos) << err;
    EXPECT_EQ(Run({"--config", "data/none.txt", "--record", "amulet.item"}, out, err), 2);
}

}  // namespace
