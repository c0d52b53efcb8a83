// The navigation map: its grid of cells, packed quad ids, the rebuild from drawn terrains with a
// bridge, a cliff and a wall, the queries over stacked quads, and the navigation file written and
// read back, whole, cut short or damaged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level/nav_fixture.h"
#include "level/navigation_map.h"
#include "support/log_capture.h"
#include "support/nav_quads.h"
#include "support/temp_folder.h"

namespace {

using nav_test::AddSlab;
using nav_test::MakeTerrain;

// Opened as binary so that no line ending is translated and sizes and offsets match the file. A
// file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NavigationMapTest : public ::testing::Test {
protected:
    NavigationMap& map() { return *location.navigationMap; }

    std::vector<NavQuad*> Quads() {
        std::vector<NavQuad*> out;
        for (NavCell* cell : map().cells)
            for (NavQuad* quad : cell->quads) out.push_back(quad);
        return out;
    }
    // The index picks among the quads stacked in one cell. A point off the grid or an index past
    // the stack gives null.
    NavQuad* QuadAt(float x, float z, int index = 0) {
        NavCell* cell = map().CellAt(x, z);
        return cell && index < cell->quads.count ? cell->quads[index] : nullptr;
    }
    std::string File(const char* name) { return (folder / name).string(); }

    TempFolder folder{"navmap"};
    Location location;
};

TEST_F(NavigationMapTest, CellsOfPointsAroundTheGrid) {
    Location empty;
    EXPECT_EQ(empty.navigationMap->CellIndexAt(0, 0, nullptr, nullptr), -2) << "no grid";
    MakeTerrain(location, {".....", ".....", ".....", ".....", "....."});  // 4 x 4 cells of 25 over -50 .. 50
    ASSERT_EQ(map().cells.count, 16);
    // The index is the row times 4 plus the column, each the offset from -50 divided by 25 and cut
    // to a whole number. For (-26, 26) that is 24 / 25 = 0 and 76 / 25 = 3, so 12. At x -75.1 the
    // quotient passes -1 and the point is outside, answered by -1; -2 is kept for a map without a
    // grid.
    const struct {
        float x, z;
        int32_t index;
    } kCases[] = {
        {-50, -50, 0},    {-50.1f, -40, 0},  // less than a cell below the low edge still truncates to 0
        {-74.9f, -50, 0}, {-75.1f, -50, -1}, {49.9f, 49.9f, 15}, {50, 0, -1}, {0, 0, 10}, {-26, 26, 12},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_EQ(map().CellIndexAt(c.x, c.z, nullptr, nullptr), c.index);
        EXPECT_EQ(map().CellAt(c.x, c.z), c.index >= 0 ? map().cells[c.index] : nullptr);
    }
}

// A packed id holds the index within the cell from bit 24, the column from bit 12 and the row
// below that. The point (30, 10) is in column 3, row 1, and the floor is the second quad there,
// hence index 1.
TEST_F(NavigationMapTest, PackedIdsNameQuadsByCellAndIndex) {
    MakeTerrain(location, {".....", ".....", "....."});
    AddSlab(location, {-50, 90, -25}, {50, 100, 25}, 4);  // a floor over everything: two quads per cell
    map().Rebuild(nullptr);
    ASSERT_EQ(map().QuadCount(), 16);
    NavQuad* upper = QuadAt(30, 10, 1);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->PackedId(), (1 << 24) | (3 << 12) | 1);
    for (NavQuad* quad : Quads()) EXPECT_EQ(map().QuadFromPackedId(quad->PackedId()), quad);
    // In order: a third quad in a cell of two, the index of a quad outside any list, a fifth
    // column of four, a third row of two, and all bits set. Each part has to be checked against
    // the grid before it is used.
    for (int32_t bad : {(2 << 24) | (3 << 12) | 1, (255 << 24) | (3 << 12) | 1, (0 << 24) | (4 << 12), 2, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(map().QuadFromPackedId(bad), nullptr);
    }
    NavQuad loose;
    // An index of 255 sets the top bit and makes the id negative, so it is shifted as unsigned to
    // keep the sign from spreading into the result.
    EXPECT_EQ(static_cast<uint32_t>(loose.PackedId()) >> 24, 255u) << "a quad outside any cell list";
}

// 5 x 3 heights give 4 x 2 cells with one quad each: 8 quads, 16 triangles and 15 vertices, since
// neighbours share their corners. The position is made before the rebuild to show that it is moved
// onto the new network.
TEST_F(NavigationMapTest, FlatGroundBecomesLinkedQuadsHalfAUnitAbove) {
    MakeTerrain(location, {".....", ".....", "....."});
    AreaPos* pos = map().area.CreatePos();
    pos->point = {10, 70, -10};
    map().Rebuild(nullptr);
    EXPECT_EQ(map().QuadCount(), 8);
    EXPECT_EQ(map().area.triangles.count, 16);
    EXPECT_EQ(map().area.walkableCount, 16);
    EXPECT_EQ(map().area.vertices.count, 15);
    for (const Vec3& v : map().area.vertices) EXPECT_EQ(v.y, 0.5f);
    for (NavQuad* quad : Quads()) {
        SCOPED_TRACE(quad->PackedId());
        EXPECT_EQ(quad->lowX != nullptr, quad->cell->cellX > 0);
        EXPECT_EQ(quad->highZ != nullptr, quad->cell->cellZ < 1);
        if (quad->lowX) {
            EXPECT_EQ(quad->lowX->highX, quad);
            // Side 0 of triangle B is the quad's low-x edge, and triangle A of the neighbour lies
            // beyond it. Code that crosses between quads depends on this fixed order.
            const AreaTriangle& b = map().area.triangles[quad->triangleB];
            EXPECT_EQ(b.neighbours[0], &map().area.triangles[quad->lowX->triangleA]) << "across the low-x side";
        }
        // -1 has all bits set, so it shares a bit with any search mask and the ground is open to
        // everyone.
        EXPECT_EQ(map().area.triangles[quad->triangleA].passageFlags, -1) << "no environment zone";
    }
    EXPECT_EQ(pos->point.y, 0.5f) << "positions are set down on the new network";
    EXPECT_EQ(pos->triangle->quad, QuadAt(10, -10));
    EXPECT_FLOAT_EQ(map().WalkableSurface(0), 8 * 625.0f);
}

TEST_F(NavigationMapTest, ABridgeStacksCarriedQuadsOverTheGround) {
    MakeTerrain(location, {".....", ".....", "....."});
    nav_test::Slab* bridge = AddSlab(location, {-25, 90, -25}, {25, 100, 25}, 4);
    map().Rebuild(nullptr);
    EXPECT_EQ(map().QuadCount(), 8 + 4);
    ASSERT_EQ(map().carriers.count, 1);
    EXPECT_EQ(map().carriers[0]->objectId, bridge->id);
    EXPECT_EQ(map().carriers[0]->quads.count, 4);

    // Looking down from y 50 finds the ground and from 200 the bridge, while from -10 there is
    // nothing below. The nearest search looks both ways: from y 80 the bridge is 20.5 away and the
    // ground 79.5, and from -10 the ground above is found.
    const struct {
        float y;
        bool below;
        float found;  // -1: none
    } kCases[] = {{50, true, 0.5f}, {200, true, 100.5f}, {-10, true, -1}, {80, false, 100.5f}, {-10, false, 0.5f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.y << (c.below ? " below" : " nearest"));
        // The height goes in as the question and comes back as the answer; when nothing is found
        // it must keep its value.
        float y = c.y;
        NavQuad* quad = nullptr;
        const bool found = c.below ? map().QuadBelowHeight(5, y, 5, quad) : map().QuadNearestHeight(5, y, 5, quad);
        EXPECT_EQ(found, c.found >= 0);
        EXPECT_EQ(y, c.found >= 0 ? c.found : c.y);
        if (found) {
            EXPECT_EQ(quad->carrier != nullptr, c.found > 50);
        }
    }
    Vec3 point;
    NavQuad* quad = nullptr;
    ASSERT_TRUE(map().NearestWalkablePoint(Vec3{5, 95, 5}, &point, nullptr, &quad));
    EXPECT_EQ(quad->carrier, bridge);
    // A point on the line between the two triangles of a quad belongs to neither for certain, so
    // it comes back moved slightly aside, from x 10 to 10.05.
    ASSERT_TRUE(map().NearestWalkablePoint(Vec3{10, 2, 10}, &point, nullptr, &quad)) << "on the diagonal";
    EXPECT_FLOAT_EQ(point.x, 10.05f);
    EXPECT_EQ(quad->carrier, nullptr);

    map().RemoveCarrier(bridge->id);
    EXPECT_EQ(map().carriers.count, 0);
    for (NavQuad* q : Quads()) EXPECT_EQ(q->carrier, nullptr);
}

// Without a start, all walkable ground gets quads; with one, only what connects to it. Both grids
// have 6 x 2 = 12 cells. The cliff spoils the two columns that touch it, leaving 8 quads, 4 of
// them on the start's side. The wall takes one column, leaving 10, of which the 6 left of it are
// reached.
TEST_F(NavigationMapTest, GroundUnreachableFromTheStartGetsNoQuads) {
    const struct {
        const char* what;
        std::vector<std::string> heights;
        bool wall;
        int all, reached;
    } kCases[] = {
        {"a cliff", {"...#...", "...#...", "...#..."}, false, 8, 4},
        {"a wall", {".......", ".......", "......."}, true, 10, 6},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Location here;
        MakeTerrain(here, c.heights);
        // Cuts the quarters whose middle is at x 12.5 from the ground.
        if (c.wall) AddSlab(here, {5, -10, -25}, {20, 50, 25}, 1);
        NavigationMap& m = *here.navigationMap;
        m.Rebuild(nullptr);
        EXPECT_EQ(m.QuadCount(), c.all);
        const Vec3 start{-60, 0, 0};
        m.Rebuild(&start);
        EXPECT_EQ(m.QuadCount(), c.reached);
        EXPECT_EQ(m.area.triangles.count, 2 * c.reached);
        for (NavCell* cell : m.cells)
            for (NavQuad* quad : cell->quads) EXPECT_LT(quad->centre.x, 0.0f);
    }
}

TEST_F(NavigationMapTest, WrittenAndReadBackTheMapIsTheSame) {
    MakeTerrain(location, {".....", ".1...", "....."});
    nav_test::Slab* bridge = AddSlab(location, {-25, 90, -25}, {25, 100, 25}, 4);
    map().Rebuild(nullptr);
    // These values differ from what a rebuild sets, so the byte comparison below would show a
    // field that is lost in writing or reading.
    QuadAt(-40, -10)->SetBlocked(1);
    map().area.triangles[3].exclusionFlags = 6;
    map().area.triangles[4].passageFlags = 1;
    map().area.triangles[5].groundType = -3;
    ASSERT_TRUE(map().Write(File("a.area").c_str()));

    Location other;
    MakeTerrain(other, {".....", ".1...", "....."});
    nav_test::Slab* moved = AddSlab(other, {-25, 90, -25}, {25, 100, 25}, 4);
    moved->fileId = bridge->id;  // the location file keeps the writer's runtime ids as file ids
    NavigationMap& copy = *other.navigationMap;
    ASSERT_TRUE(copy.Read(File("a.area").c_str()));
    EXPECT_EQ(copy.QuadCount(), map().QuadCount());
    ASSERT_EQ(copy.carriers.count, 1);
    EXPECT_EQ(copy.carriers[0]->objectId, moved->id);
    EXPECT_EQ(copy.carriers[0]->quads.count, 4);
    EXPECT_EQ(copy.carriers[0]->quads[0]->carrier, moved);
    EXPECT_TRUE(copy.CellAt(-40, -10)->quads[0]->IsBlocked());
    // Reading does not work out the triangle centres; they stay at zero.
    for (const AreaTriangle& t : copy.area.triangles) EXPECT_EQ(t.centre.x + t.centre.y + t.centre.z, 0.0f);
    for (NavCell* cell : copy.cells)
        for (NavQuad* quad : cell->quads) {
            EXPECT_TRUE(!quad->lowX || quad->lowX->highX == quad);
            EXPECT_TRUE(!quad->lowZ || quad->lowZ->highZ == quad);
        }
    ASSERT_TRUE(copy.Write(File("b.area").c_str()));
    // The carrier block ends the file: records are written from their last quad, so a round trip
    // turns each record's order around.
    const std::string a = ReadBytes(folder / "a.area"), b = ReadBytes(folder / "b.area");
    // The block is a 4-byte count, 8 bytes at the head of the one record and four quad ids of 4
    // bytes. It is left out of the comparison because the order of its ids turns around.
    const size_t carrierBlock = a.size() - (4 + 8 + 4 * 4);
    ASSERT_EQ(b.size(), a.size());
    EXPECT_EQ(b.substr(0, carrierBlock), a.substr(0, carrierBlock));
    std::vector<NavQuad*> written(map().carriers[0]->quads.begin(), map().carriers[0]->quads.end());
    // Cells and indices are the same in both maps, so a packed id from the first finds the
    // matching quad in the copy, where the pointers themselves would not compare.
    for (NavQuad*& quad : written) quad = copy.QuadFromPackedId(quad->PackedId());
    std::reverse(written.begin(), written.end());
    EXPECT_EQ(std::vector<NavQuad*>(copy.carriers[0]->quads.begin(), copy.carriers[0]->quads.end()), written);
}

// Offsets of a written 1 x 1 map: 8 triangles, 9 vertices, no index pairs, four cells of one quad.
constexpr size_t kCells = 4 + 4 + 8 * 12 + 4 + 9 * 12 + 4 + 8 * 24 + 8 * 13;

TEST_F(NavigationMapTest, DamagedFilesAreRefusedNamingTheFile) {
    MakeTerrain(location, {"...", "...", "..."});
    map().Rebuild(nullptr);
    ASSERT_TRUE(map().Write(File("good.area").c_str()));
    const std::string good = ReadBytes(folder / "good.area");
    ASSERT_EQ(good.size(), kCells + 4 * 11 + 4);
    // Overwrites one 4-byte number in a copy of the good file. Offset 0 is the walkable count, 4
    // the triangle count, 8 the first corner index and 104 the vertex count, after 8 bytes of
    // counts and 8 triangles of 12 bytes.
    auto withInt = [&](size_t at, int32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // A file may end between two blocks or cells and is then read as far as it goes; an end inside
    // one is refused. Indices start at 0, so 8 is the first missing triangle and 9 the first
    // missing vertex.
    const struct {
        const char* what;
        std::string bytes;
        bool reads;
        int quads;
    } kCases[] = {
        {"whole", good, true, 4},
        {"ends after the first cell", good.substr(0, kCells + 11), true, 1},
        {"ends after the area block", good.substr(0, kCells), true, 0},
        {"ends inside a cell", good.substr(0, kCells + 11 + 5), false, 0},
        {"ends inside the triangles", good.substr(0, 50), false, 0},
        {"triangle count beyond the file", withInt(4, 1000000), false, 0},
        {"walkable count above the triangles", withInt(0, 9), false, 0},
        {"negative vertex count", withInt(104, -1), false, 0},
        {"corner past the vertices", withInt(8, 9), false, 0},
        {"quad naming a missing triangle", withInt(kCells + 1, 8), false, 0},
        {"carrier count beyond the file", withInt(kCells + 44, 3) + std::string(4, '\0'), false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "t.area", std::ios::binary) << c.bytes;
        LogCapture log;
        EXPECT_EQ(map().Read(File("t.area").c_str()), c.reads);
        EXPECT_EQ(map().QuadCount(), c.quads);
        if (!c.reads) {
            EXPECT_NE(log.Text().find("t.area\": navigation file refused"), std::string::npos) << log.Text();
        }
    }
    // The last refused file left the map empty, so it is rebuilt first. Unlike a damaged file, a
    // missing one must be noticed before the old network is cleared.
    map().Rebuild(nullptr);
    EXPECT_FALSE(map().Read(File("missing.area").c_str()));
    EXPECT_EQ(map().QuadCount(), 4) << "a missing file leaves the map as it was";
}

// The network cleared for a navigation file that is refused leaves no walker of the map a path (over
// the network, or a bridge it carried), nor a triangle of it to stand on, whether it stood on the
// network or nowhere.
TEST_F(NavigationMapTest, AClearedNetworkLeavesNoWalkerAPathOverIt) {
    MakeTerrain(location, {".....", ".....", "....."});
    map().Rebuild(nullptr);
    // Held by a smart pointer so that the buffer is freed even when an ASSERT leaves the test
    // early.
    const std::unique_ptr<PathBuffer, void (*)(PathBuffer*)> owned(PathBuffer::Create(4), &PathBuffer::Free);
    PathBuffer* path = owned.get();
    for (const float x : {10.0f, 35.0f}) {
        NavQuad* quad = QuadAt(x, -10.0f);
        ASSERT_NE(quad, nullptr);
        path->Append(PathPoint{x, 0.5f, -10.0f, &map().area.triangles[quad->triangleA]});
    }
    AreaPos* standing = map().area.CreatePos();
    AreaPos* loose = map().area.CreatePos();
    for (AreaPos* pos : {standing, loose}) pos->StartPath(path->points[0], path);
    // One of the two positions is attached to the network and the other merely follows the path,
    // so clearing has to reach both. Path points hold pointers to triangles, which are gone once
    // the network is cleared.
    map().area.AttachPos(standing);
    std::ofstream(folder / "bad.area", std::ios::binary) << "damaged";
    LogCapture log;
    EXPECT_FALSE(map().Read(File("bad.area").c_str()));
    ASSERT_EQ(map().area.triangles.count, 0);
    for (AreaPos* pos : {standing, loose}) {
        EXPECT_EQ(pos->path, nullptr);
        EXPECT_EQ(pos->triangle, nullptr);
        EXPECT_EQ(pos->PeekPoint(1), nullptr);
    }
}

// The rebuild leaves one quad in the cell, so 254 more make 255, the largest count that fits the
// single byte a cell has for it. One more is refused, and the good file already under that name
// must keep its bytes.
TEST_F(NavigationMapTest, ACellOfMoreThan255QuadsIsNotWritten) {
    MakeTerrain(location, {"...", "...", "..."});
    map().Rebuild(nullptr);
    ASSERT_TRUE(map().Write(File("m.area").c_str()));
    const std::string before = ReadBytes(folder / "m.area");
    for (int i = 0; i < 254; ++i) PlaceNavQuad(location, Vec3{-10, 0, -10});
    ASSERT_EQ(map().CellAt(-10, -10)->quads.count, 255);
    EXPECT_TRUE(map().Write(File("full.area").c_str())) << "255 quads still fit";
    PlaceNavQuad(location, Vec3{-10, 0, -10});
    LogCapture log;
    EXPECT_FALSE(map().Write(File("m.area").c_str()));
    EXPECT_NE(log.Text().find("m.area\": navigation cell (0, 0) holds 256 quads"), std::string::npos) << log.Text();
    EXPECT_EQ(ReadBytes(folder / "m.area"), before) << "the previous file stays";
}

// A quad counts as visited when its stamp equals that of the current search. After the largest
// int32 the numbering restarts at 1, and the quads are set back to 0 so that an old stamp cannot
// match a later search.
TEST_F(NavigationMapTest, TheSearchStampWrapsAndClearsEveryQuad) {
    MakeTerrain(location, {"...", "...", "..."});
    map().Rebuild(nullptr);
    map().searchStamp = 0x7FFFFFFE;
    EXPECT_EQ(map().NextSearchStamp(), 0x7FFFFFFF);
    for (NavQuad* quad : Quads()) quad->stamp = 0x7FFFFFFF;
    EXPECT_EQ(map().NextSearchStamp(), 1);
    for (NavQuad* quad : Quads()) EXPECT_EQ(quad->stamp, 0);
    EXPECT_EQ(map().NextSearchStamp(), 2);
}

}  // namespace
