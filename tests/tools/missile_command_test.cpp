// datatool missile: a missile definition as the game creates it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "datatool_run.h"

namespace {

// Checks the one-line JSON that datatool missile prints for a missile definition. One test writes
// a definition and compares the whole line, another looks for chosen fields of the committed arrow
// and fire bolt, and the last separates usage errors from files that cannot be read or parsed.
class MissileCommand : public DatatoolDataTest {
protected:
    MissileCommand() : DatatoolDataTest("missile") {}
};

TEST_F(MissileCommand, PrintsTheDefinitionFields) {
    Write("items/missiles/bolt.missile",
          "(ang)\n(speed 300)\n(maxLife 4)\n(damageRange 25)\n(layer frost 1.5)\n(puncture 2)\n(visOnWeapon 0)\n"
          "(targetType HERO)\n(streak 40 10 1)\n");
    std::string out, err;
    ASSERT_EQ(Run({"data/items/missiles/bolt.missile"}, out, err), 0) << err;
    // A single speed fills both ends of its range, and (ang) without numbers gives 25 to 25.
    // maxDist 1000 and damage 5 stand for keys that the definition leaves out. HERO sets one bit
    // of the target mask, 262144 being 2 to the power 18.
    EXPECT_EQ(out,
              "{\"speed\":[300,300],\"angles\":[25,25],\"maxDist\":1000,\"maxLife\":4,\"damage\":5,"
              "\"damageRange\":25,\"layer\":\"frost\",\"layerTime\":1.5,\"puncture\":2,\"visOnWeapon\":0,"
              "\"targetMask\":262144,\"launchFlags\":3,\"streak\":[40,10,1],\"fx\":[0,0,0,0,0]}\n");
}

TEST_F(MissileCommand, TheDemoArrowAndFireBolt) {
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "missile", {"data/items/missiles/arrow.missile"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"angles\":[10,20]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"layer\":null"), std::string::npos) << out;
    EXPECT_NE(out.find("\"fx\":[1,1,1,1,0]"), std::string::npos) << out;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "missile", {"data/items/missiles/firebolt.missile"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"streak\":[60,15,1]"), std::string::npos) << out;
    EXPECT_NE(out.find("\"fx\":[2,0,0,0,2]"), std::string::npos) << out;
}

TEST_F(MissileCommand, UsageAndUnreadableFiles) {
    // Unlike ang above, speed must have a value, so this definition fails to parse.
    Write("items/missiles/broken.missile", "(speed)\n");
    std::string out, err;
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--seed"}, {"a.missile", "b.missile"}, {"--x"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(Run({"data/items/missiles/none.missile"}, out, err), 2);
    EXPECT_EQ(Run({"data/items/missiles/broken.missile"}, out, err), 2);
    EXPECT_NE(err.find("broken.missile"), std::string::npos) << err;
}

}  // namespace
