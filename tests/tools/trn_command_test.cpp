// datatool trn check and trn roundtrip on small locations written by the test.

#include <gtest/gtest.h>

#include <chrono>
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

// A check that finds the note of an interrupted write reads the files as they are, says so, and leaves
// every file, the note too, as it found them: it was asked only to read.
TEST_F(TrnCommand, CheckLeavesAnInterruptedWriteAsItIs) {
    Write("l\\a.trn", kLocation);
    Write("l\\a.trn.veltor|AbC123", "(size 4 4)\n");
    Write("l\\a.trn.veltor-set", "veltor file set\nr a.trn.veltor|AbC123\n");
    std::string out, err;
    ASSERT_EQ(Run({"check", "data/l/a.trn"}, out, err), 0) << err;
    EXPECT_NE(out.find("{\"cellsX\":2,\"cellsZ\":3,"), std::string::npos) << out;
    EXPECT_NE(err.find("a write of its file set was interrupted and is not finished here"), std::string::npos) << err;
    EXPECT_EQ(folder.Read("data/l/a.trn"), kLocation);
    EXPECT_EQ(folder.Read("data/l/a.trn.veltor|AbC123"), "(size 4 4)\n");
    EXPECT_EQ(folder.Read("data/l/a.trn.veltor-set"), "veltor file set\nr a.trn.veltor|AbC123\n");
}

// A size line asking for more terrain than a location can hold (2047 x 2047 cells would take 9 GB) is
// refused before anything is made, naming the file and the line: the check ends at once.
TEST_F(TrnCommand, CheckRefusesATerrainTooLargeToHoldAtOnce) {
    Write("l\\huge.trn", "(music \"tune\")\n(size 2047 2047)\n");
    std::string out, err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"check", "data/l/huge.trn"}, out, err), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(err.find("a terrain of 2047 x 2047 cells cannot be loaded"), std::string::npos) << err;
    EXPECT_NE(err.find("file \"data\\l\\huge.trn\", line 2"), std::string::npos) << err;
    EXPECT_EQ(out, "");
}

// The location's objects are made by every kind the game registers: characters, items, magic and
// event objects. An object of no known kind is left out with a warning naming the file, the line and
// the object.
TEST_F(TrnCommand, CheckMakesTheObjectsOfEveryGameKindAndWarnsOfThoseItDrops) {
    Write("l\\a.trn", kLocation);
    Write("actors\\imp.actor", "(name imp)\n");
    Write("actors\\imp.demon", "(name imp)\n");
    Write("items\\ring.item", "(name ring)\n(itemType RING)\n");
    Write("items\\sword.weapon", "(name sword)\n(itemType WEAPON)\n");
    Write("objects\\barrel.todestroy", "(name barrel)\n");
    Write("objects\\thing.nothing", "(name thing)\n");
    const char* const objects[] = {"data\\actors\\imp.actor", "data\\actors\\imp.demon", "data\\items\\ring.item",
                                   "data\\items\\sword.weapon", "data\\objects\\barrel.todestroy",
                                   "data\\objects\\thing.nothing"};
    std::string list;
    int id = 0;
    for (const char* object : objects)
        list += std::string(" (obj \"") + object + "\"\n  (id " + std::to_string(++id) + ")\n  (pos 10 0 10)\n )\n";
    Write("l\\a.dyn", list);
    std::string out, err;
    ASSERT_EQ(Run({"check", "data/l/a.trn"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"dynamicObjects\":5,"), std::string::npos) << out << err;
    EXPECT_NE(err.find("a.dyn\", line 21: warning: dynamic object \"data\\objects\\thing.nothing\""), std::string::npos)
        << err;
    for (const char* object : objects) {
        if (std::string(object).find("nothing") == std::string::npos) {
            EXPECT_EQ(err.find(object), std::string::npos) << object << " was dropped: " << err;
        }
    }
}

// The demo location's twenty-six objects (the magic items on the grass, the camp's beacon, the burning
// torch by the south gateway, the gate guard on the beach and the five barrels of the yard among them)
// are all made.
TEST(TrnCommandDemo, CheckMakesEveryObjectOfTheDemoLocation) {
    const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.dyn"))
        GTEST_SKIP() << "the demo location is made by the build's demo_location target";
    std::string out, err;
    ASSERT_EQ(RunSubcommand(repository.string(), "trn", {"check", "data/levels/demo/demo.trn"}, out, err), 0) << err;
    EXPECT_NE(out.find("\"dynamicObjects\":26,"), std::string::npos) << out;
    EXPECT_EQ(err.find("warning: dynamic object"), std::string::npos) << err;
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
