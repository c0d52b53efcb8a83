// datatool trn check and trn roundtrip on small locations written by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datatool_fixture.h"

namespace {

class TrnCommand : public DatatoolDataTest {
protected:
    TrnCommand() : DatatoolDataTest("trn") {}
};

constexpr const char* kLocation =
    "(size 2 3)\n"
    "(cam 0 100 100 0 -1 -1 (tracePos 0 0 0) (dirLen 290) (rxry -0.6864 0))\n"
    "(times (time (type DAY)) (time (type NIGHT)) (actTime 1))\n"
    "(enviro [3 1 \"fog\" 808080 0 0])\n"
    "(objects (obj DEV_POINT (id 2) (name \"_paths\") (pos 0 0 0 0)))\n";

TEST_F(TrnCommand, CheckCountsWhatTheLocationHolds) {
    Write("l\\a.trn", kLocation);
    std::string out, err;
    ASSERT_EQ(Run({"check", "data/l/a.trn"}, out, err), 0) << err;
    EXPECT_EQ(out.substr(0, out.find(",\"quads\"")),
              "{\"cellsX\":2,\"cellsZ\":3,\"vertices\":35,\"rects\":6,\"tiles\":0,\"levelObjects\":0,\"markers\":1,"
              "\"dynamicObjects\":0")
        << out;
    EXPECT_NE(out.find(",\"timeEnvironments\":2,\"current\":1,\"presets\":1,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"water\":false,\"fogMap\":false}\n"), std::string::npos) << out;

    EXPECT_EQ(Run({"check", "data/l/missing.trn"}, out, err), 2);
    EXPECT_NE(err.find("missing.trn"), std::string::npos) << err;
    Write("l\\short.trn", "(size 2 2)\n(bkg 0 1)\n");
    EXPECT_EQ(Run({"check", "data/l/short.trn"}, out, err), 2);
    EXPECT_NE(err.find("short.trn"), std::string::npos) << err;
    for (const auto& args : {std::vector<std::string>{"check"}, {"shot", "data/l/a.trn"}, {"check", "a", "b"}})
        EXPECT_EQ(Run(args, out, err), kDatatoolUsageError);
}

TEST_F(TrnCommand, RoundtripListsEveryFileAndCleansUp) {
    Write("l\\a.trn", kLocation);
    Write("l\\a.events", "(ev 1)\n");
    std::string out, err;
    ASSERT_EQ(Run({"roundtrip", "data/l/a.trn"}, out, err), 0) << err << out;
    EXPECT_EQ(out,
              "{\"identical\":true,\"files\":[{\"name\":\"a.trn\",\"identical\":true},"
              "{\"name\":\"a.col\",\"identical\":true},{\"name\":\"a.area\",\"identical\":true},"
              "{\"name\":\"a.events\",\"identical\":true},{\"name\":\"a_time1.col\",\"identical\":true}]}\n");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        EXPECT_EQ(entry.path().filename().string().rfind("roundtrip.", 0), std::string::npos) << entry.path();

    EXPECT_EQ(Run({"roundtrip", "data/l/none.trn"}, out, err), 2);
    EXPECT_EQ(out, "");
}

}  // namespace
