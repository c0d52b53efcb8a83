// datatool drops: a drop class's pool for a level, then a histogram of its draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

// Builds a small item table, its item files and a configuration with one drop class, then runs the
// drops subcommand against them. The tests check the pool reported for a level, the histogram of
// draws and the exit codes for bad arguments. One test uses the project's own demo configuration
// instead.
class DropsCommand : public DatatoolDataTest {
protected:
    DropsCommand() : DatatoolDataTest("drops") {
        // Fills the type, file and prob columns, with prob always 1, and leaves the rest blank.
        const auto row = [](const char* type, const char* file) {
            return std::string(type) + "\t" + file + "\t1\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";
        };
        // A row with a type and no file opens a group, and the rows after it with a blank type
        // name that group's files. RING therefore holds both the amulet and the circlet.
        Write("items/t.txt",
              "type\tfile\tprob\tprop\tspeed\treqStr\treqDex\treqKn\trange\tdur\tprice\tattr\tattrConst\twhen\tfine\t"
              "distFact\tspellBonus\n" +
                  row("GOLD", "") + row("", "gold.item") + row("MEDKIT", "") + row("", "medkit.item") + row("RING", "") +
                  row("", "amulet.item") + row("", "circlet.item"));
        Write("items/gold.item", "(itemType GOLD)\n");
        Write("items/medkit.item", "(itemType MEDKIT)\n");
        Write("items/amulet.item", "(itemType RING)\n");
        Write("items/circlet.item", "(itemType RING)\n");
        // The class admits only RING items, so of the four item files two remain as candidates.
        Write("config.txt",
              "(items (dirName data\\items) (properties data\\items\\t.txt)\n"
              "   (random (NORMAL 100 2 (itemProb 50) (itemType RING) (gold 10) (medKitProb 20))))\n");
    }
};

TEST_F(DropsCommand, PrintsThePoolAndItsDraws) {
    std::string out, err;
    // The class is given as N although the configuration calls it NORMAL. The seed is fixed
    // because the checks below need both rings to turn up within 50 draws.
    ASSERT_EQ(Run({"--config", "data/config.txt", "--seed", "3", "--class", "N", "--level", "5", "--draws", "50"}, out,
                  err),
              0)
        << err;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the total weight itself is left open.
    ASSERT_EQ(out.rfind("{\"class\":4,\"level\":5,\"candidates\":2,\"totalWeight\":", 0), 0u) << out;
    EXPECT_NE(out.find("\"draws\":50,\"gold\":["), std::string::npos) << out;
    EXPECT_NE(out.find("\"items\":[[\"amulet.item\","), std::string::npos) << out;
    EXPECT_NE(out.find("[\"circlet.item\","), std::string::npos) << out;
}

TEST_F(DropsCommand, TheDemoConfig) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "drops",
                            {"--config", "data\\config\\config.txt", "--class", "NORMAL", "--level", "5", "--draws",
                             "100"},
                            out, err),
              0)
        << err;
    // Two opening brackets mean that at least one item was drawn; an empty list would have none
    // inside.
    EXPECT_NE(out.find("\"items\":[["), std::string::npos) << out;
}

TEST_F(DropsCommand, UsageErrors) {
    std::string out, err;
    // In turn: no arguments, no draw count, an unknown class, a level that is not a number, and a
    // surplus argument.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"--config", "data/config.txt", "--class", "N", "--level", "5"},
             {"--config", "data/config.txt", "--class", "NOSUCH", "--level", "5", "--draws", "1"},
             {"--config", "data/config.txt", "--class", "N", "--level", "x", "--draws", "1"},
             {"--config", "data/config.txt", "--class", "N", "--level", "5", "--draws", "1", "extra"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << args.size();
    // Here the arguments are well formed, but the configuration file does not exist.
    EXPECT_EQ(Run({"--config", "data/none.txt", "--class", "N", "--level", "5", "--draws", "1"}, out, err), 2);
}

}  // namespace
