// datatool config: the configuration file as the session reads it, printed as one line of JSON, and
// the refusals and errors it reports with the file and line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data_command_test.h"

namespace {

// Prepared configuration files are loaded byte for byte by this helper and copied into a temporary
// data root, where the command reads them. One fixture must give the complete JSON line and no
// messages. The other mixes values that are refused with a setting that lacks its value, to
// separate what is merely reported from what ends the run. A missing fixture would yield an empty
// string here, not an error.
std::string Fixture(const char* name) {
    std::ifstream file(std::filesystem::path(VELTOR_TEST_DATA_DIR) / "game" / "config" / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ConfigCommandTest : public DataCommandTest {
protected:
    ConfigCommandTest() : DataCommandTest("config") {}
};

TEST_F(ConfigCommandTest, PrintsWhatTheFileSets) {
    data.Write("data\\config\\config.txt", Fixture("full.txt"));
    // The path is given with forward slashes although the file was written with backslashes: both
    // must lead to the same file. In the expected text, floats carry up to nine digits, so 0.99
    // appears as 0.99000001, and the raw string ends with the line break the command prints.
    ASSERT_EQ(Run({"data/config/config.txt"}), 0) << err;
    // The quit action takes no TRN kind; the unknown drop class word is skipped; readMin -1 gives 0.
    EXPECT_EQ(out, R"({"start":[1,"title"],"beginGame":[5,null],"quit":[0,"never"],"beginTrn":"data\\levels\\town\\town.trn","base":["town_square","gate"],"portalTime":0.5,"saveDir":"saves","readMin":0,"readSpeed":0.25,"dayTime":[2,0.75],"version":16909060,"maxLights":[6,6],"stunTime":3,"balance":{"experience":[1500,1.25],"armour":0.99000001,"levelForceFactor":1.07500005,"enemyForceAdd":0.100000001,"enemyForcePow":1.02499998,"enemyHpProgress":1,"enemyDamProgress":0.800000012,"farFactor":2,"fightDistFactor":0.140000001,"fightDistFactor2":0.000699999975,"fightSpellDistFactor2":0.000349999988,"expLevelBonus":2,"expHpBonus":7,"expHpFactor":0.119999997,"expDamBonus":3,"expDamFactor":0.75,"correctEnemy":[1,2,3,4,5],"expMod":[1,1,0.699999988,0.850000024,1,1.5,2,3.5,8],"levelMod":[0,0,-2,-1,0,1,2,3,5]}}
)");
    EXPECT_EQ(err, "");
}

TEST_F(ConfigCommandTest, RefusalsAreLoggedAndAMissingValueFailsWithFileAndLine) {
    data.Write("data\\config\\config.txt", Fixture("bad.txt"));
    // Both refusals and the later missing value must appear in one run, which shows that a refusal
    // does not stop the reading. The missing value does: exit 2, and nothing on standard output.
    EXPECT_EQ(Run({"data\\config\\config.txt"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("data\\config\\config.txt, line 3: saveDir \"/tmp/elsewhere\" refused"), std::string::npos) << err;
    EXPECT_NE(err.find("data\\config\\config.txt, line 4: dayTime \"ANY\" is not SUNRISE, DAY, SUNSET or NIGHT"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("portalTime"), std::string::npos) << err;
    // The position is matched loosely, as a colon and the number 5, because this message is worded
    // differently from the two above.
    EXPECT_NE(err.find(": 5"), std::string::npos) << "the line of the list without its value: " << err;

    EXPECT_EQ(Run({"data\\config\\missing.txt"}), 2);
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
    EXPECT_EQ(Run({}), 64);
}

}  // namespace
