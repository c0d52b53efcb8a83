// datatool area dump: a small location written with its rebuilt navigation network, then a second
// rebuild written, read back and written again: both print the same figures, read without loading
// anything but the grid size; area route across a generated location round a cliff.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datatool_fixture.h"
#include "level/nav_fixture.h"
#include "level/navigation_map.h"
#include "platform/path_resolver.h"

namespace {

class AreaCommand : public DatatoolDataTest {
protected:
    AreaCommand() : DatatoolDataTest("area") {}

    // A failed run is reported but does not stop the test; the caller then compares whatever was
    // printed.
    std::string Dump(const std::string& trn) {
        std::string out, err;
        EXPECT_EQ(Run({"dump", trn}, out, err), 0) << err;
        return out;
    }
    // The navigation map's Read and Write get a full path on disk here, while the command gets
    // paths relative to the root, starting at data.
    std::string Host(const char* name) { return (folder / "data" / name).string(); }
};

TEST_F(AreaCommand, PrintsTheSameForARebuildAndForOneReadBack) {
    // A cliff at x 25 cuts off the east; a low platform, carried by its object, joins the ground.
    const std::vector<std::string> heights(5, "....#..");
    // The size must agree with the height rows: 7 by 5 points enclose 6 by 4 cells, twice the 3
    // and 2 given here.
    const std::string trn = "(size 3 2)\n(objects (obj \"BASE\" (id 2) (name \"_paths\") (pos -60 0 0)))\n";
    Write("loc.trn", trn);
    Write("again.trn", trn);
    // Same position as the _paths object in the location text, handed directly to Rebuild.
    const Vec3 paths{-60, 0, 0};
    std::string expected;
    // Kept outside the block because the platform's location is destroyed before the reader needs
    // this id.
    int32_t platformId = 0;
    {
        Location location;
        nav_test::MakeTerrain(location, heights);
        platformId = nav_test::AddSlab(location, {-50, 0, -25}, {0, 10, 25}, 4)->id;
        NavigationMap& map = *location.navigationMap;
        map.Rebuild(&paths);
        map.CellAt(-60, -40)->quads[0]->SetBlocked(1);
        ASSERT_TRUE(map.Write(Host("loc.area").c_str()));
        // Must stop the test on failure, since carriers[0] is read below.
        ASSERT_EQ(map.carriers.count, 1);
        int quads = 0, cells = 0, lowX = 0, lowZ = 0;
        // Counts the expected figures from the map in memory, so the dump is checked against the
        // network itself. Each quad stands for two triangles, hence 2 * quads in both triangle
        // figures.
        for (NavCell* cell : map.cells) {
            cells += cell->quads.count > 0;
            for (NavQuad* quad : cell->quads) {
                ++quads;
                lowX += quad->lowX != nullptr;
                lowZ += quad->lowZ != nullptr;
                EXPECT_LT(quad->centre.x, 25.0f) << "the east is unreachable";
            }
        }
        auto n = [](int value) { return std::to_string(value); };
        expected = "{\"cellsX\":6,\"cellsZ\":4,\"triangles\":" + n(2 * quads) + ",\"walkable\":" + n(2 * quads) +
                   ",\"vertices\":" + n(map.area.vertices.count) + ",\"indexPairs\":0,\"quads\":" + n(quads) +
                   ",\"cellsWithQuads\":" + n(cells) + ",\"maxQuadsInCell\":1,\"blockedQuads\":1,\"lowXLinks\":" +
                   n(lowX) + ",\"lowZLinks\":" + n(lowZ) + ",\"oneWayTriangleLinks\":0,\"carrierRecords\":1,"
                   "\"carriedQuads\":" + n(map.carriers[0]->quads.count) + "}\n";

        // The block is set again after the second rebuild because the expected text, shared by
        // both dumps, counts one blocked quad.
        map.Rebuild(&paths);
        map.CellAt(-60, -40)->quads[0]->SetBlocked(1);
        ASSERT_TRUE(map.Write(Host("again.area").c_str()));
    }
    {
        Location reader;
        nav_test::MakeTerrain(reader, heights);
        // The location file keeps the writer's runtime ids as the objects' file ids.
        nav_test::AddSlab(reader, {-50, 0, -25}, {0, 10, 25}, 4)->fileId = platformId;
        ASSERT_TRUE(reader.navigationMap->Read(Host("again.area").c_str()));
        // Overwrites the file just read, so the second dump shows what survived reading and
        // writing rather than the rebuild's own output.
        ASSERT_TRUE(reader.navigationMap->Write(Host("again.area").c_str()));
    }
    EXPECT_EQ(Dump("data\\loc.trn"), expected);
    EXPECT_EQ(Dump("data/again.trn"), expected) << "carrier records count though the tool loads no object";
}

TEST_F(AreaCommand, RefusalsExitTwoAndUsageSixtyFour) {
    Write("nosize.trn", "(objects)\n");
    Write("noarea.trn", "(size 1 1)\n");
    Write("bad.trn", "(size 1 1)\n");
    // The explicit length 8 keeps the zero bytes, which would otherwise end the string at the
    // second byte. The last four bytes, ff ff 00 00, are 65535 in little-endian order, and no
    // triangle data follows them.
    Write("bad.area", std::string("\x01\x00\x00\x00\xff\xff\x00\x00", 8));
    const struct {
        const char* path;
        const char* message;
    } kCases[] = {
        {"data\\nosize.trn", "data\\nosize.trn\": no \"size\" list"},
        {"data\\noarea.trn", "data\\noarea.area\": cannot be opened"},
        {"data\\bad.trn", "data\\bad.area\": the triangle count 65535 does not fit the file"},
        {"data\\none.trn", "data\\none.trn"},
    };
    for (const auto& c : kCases) {
        std::string out, err;
        EXPECT_EQ(Run({"dump", c.path}, out, err), 2) << c.path;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // A missing path and an unknown action are both usage errors, even when the location file
    // named exists.
    std::string out, err;
    EXPECT_EQ(Run({"dump"}, out, err), kDatatoolUsageError);
    EXPECT_EQ(Run({"list", "data\\bad.trn"}, out, err), kDatatoolUsageError);
}

TEST_F(AreaCommand, RouteGoesRoundACliff) {
    // A cliff from the low-z edge up to z 25 splits the west from the east except along the top.
    Write("route.trn", "(size 4 2)\n");
    {
        Location location;
        // Points are 25 apart, so nine columns span x -100 to 100 and the # column lies at x 0.
        // The first three rows are z -50, -25 and 0; the gap starts with the row at z 25.
        nav_test::MakeTerrain(location, {"....#....", "....#....", "....#....", ".........", "........."});
        location.navigationMap->Rebuild(nullptr);
        ASSERT_TRUE(location.navigationMap->Write(Host("route.area").c_str()));
    }
    std::string out, err;
    // The four numbers are the start's x and z, then the goal's x and z.
    ASSERT_EQ(Run({"route", "data/route.trn", "-80", "-40", "80", "-40"}, out, err), 0) << err;
    ASSERT_EQ(out.rfind("{\"route\":[[", 0), 0u) << out;
    std::vector<float> numbers;
    // Collects every number in the JSON without a parser: where strtof consumes nothing, one
    // character is skipped. From "[-80," it skips the bracket, takes -80 and resumes at the comma.
    for (const char* p = out.c_str(); *p;) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        if (end != p) {
            numbers.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    // Points are x, y, z triples, so nine numbers make three points. These checks come first
    // because the indexing below relies on them.
    ASSERT_GE(numbers.size(), 9u) << "start, at least one turn, goal";
    ASSERT_EQ(numbers.size() % 3, 0u);
    EXPECT_NEAR(numbers[0], -80.0f, 1.0f);
    EXPECT_NEAR(numbers[2], -40.0f, 1.0f);
    EXPECT_NEAR(numbers[numbers.size() - 3], 80.0f, 1.0f);
    EXPECT_NEAR(numbers[numbers.size() - 1], -40.0f, 1.0f);
    // Start and goal both have z -40, so a straight line would stay there; only a detour past the
    // cliff's end brings a point above 25.
    float highestZ = -1000.0f;
    for (size_t i = 2; i < numbers.size(); i += 3) highestZ = std::max(highestZ, numbers[i]);
    EXPECT_GT(highestZ, 25.0f) << "round the cliff's end";

    // x 500 is far outside the terrain. Finding no route is a valid answer: exit code 0 and null.
    EXPECT_EQ(Run({"route", "data/route.trn", "-80", "-40", "500", "0"}, out, err), 0);
    EXPECT_EQ(out, "{\"route\":null}\n") << "goal off the network";
    // A coordinate that is not a number and a missing fourth coordinate are both refused as usage
    // errors.
    EXPECT_EQ(Run({"route", "data/route.trn", "-80", "x", "80", "-40"}, out, err), kDatatoolUsageError);
    EXPECT_EQ(Run({"route", "data/route.trn", "-80", "-40", "80"}, out, err), kDatatoolUsageError);
}

}  // namespace
