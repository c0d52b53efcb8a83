// The terrain authoring tools: the older terrain description format, and copying a location into a
// grid of another size, shifted by whole cells.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/data_folder.h"
#include "support/fatal_text.h"
#include "level/level_object_manager.h"
#include "models/objects/dev_markers.h"
#include "support/log_capture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// The ground height at a world point on a vertex, or -1 when no vertex is there.
float HeightAt(const Location& location, float x, float z) {
    for (const TerrainVertex* v : location.vertexBlocks)
        if (v->position.x == x && v->position.z == z) return v->position.y;
    return -1.0f;
}

TEST(LocationImportTest, ImportReadsTheOlderFormat) {
    DataFolder data;
    LogCapture log;
    Location location;
    EXPECT_FALSE(location.ImportTerrain("data\\old\\none.txt", 0, 0));
    data.Write("data\\old\\land.txt",
               "(vert 0 0 0 99 0)\n"  // before the grid: no vertex
               "(size 4 4)\n"
               "(vert 0 0 0 10 1)\n"
               "(vert 1 0 0 30 0)\n"
               "(vert 25 0 0 5 0)\n"  // past the 25 corners
               "(fog 100 900)\n"
               "(bkgColor 255 0 0 7) stray\n"  // a word between the lists is passed by
               "(lightColor 0 255 0)\n");
    ASSERT_TRUE(location.ImportTerrain("data\\old\\land.txt", 0, 0));
    EXPECT_EQ(location.loading, 0);
    ASSERT_EQ(location.cellsX, 4);
    EXPECT_FLOAT_EQ(location.cornerVertices[0]->baseHeight, 10.0f + escarpmentStep);
    EXPECT_FLOAT_EQ(location.cornerVertices[1]->position.y, 30.0f);
    // The side vertex between the first two corners follows them.
    EXPECT_FLOAT_EQ(location.vertexBlocks[1]->position.y, 0.5f * (location.cornerVertices[0]->position.y + 30.0f));
    EXPECT_FLOAT_EQ(location.backgroundColour.r, 1.0f);
    EXPECT_FLOAT_EQ(location.backgroundColour.g, 0.0f);
    EXPECT_FLOAT_EQ(location.lightColour.r, 0.0f);
    EXPECT_FLOAT_EQ(location.lightColour.g, 1.0f);
    EXPECT_FLOAT_EQ(location.baseFogEnd, 900.0f);
    ASSERT_NE(location.filePath, nullptr);

    Location wide;
    ASSERT_TRUE(wide.ImportTerrain("data\\old\\land.txt", 6, 0));
    EXPECT_EQ(wide.cellsX, 6) << "the caller's override";
    EXPECT_EQ(wide.cellsZ, 4);
}

class LocationCopyTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(source.CreateTerrainGrid(10, 10, "src.trn"));
        source.SetNames("data\\levels\\src\\src.trn");
        // A marked corner: grid (4, 6) = world (-150, -100) on the 10 x 10 grid.
        TerrainCornerVertex* corner = static_cast<TerrainCornerVertex*>(source.VertexAt(4, 6));
        corner->baseHeight = 40.0f;
        corner->paintedType = 3;
        corner->RefreshHeight(false);
        marker = new DevPoint;
        source.levelObjects->Register(marker);
        marker->SetPosition({-140.0f, 0.0f, -90.0f});
        source.camera.eye = {10.0f, 300.0f, 20.0f};
    }
    DataFolder data;
    LogCapture log;
    Location source;
    DevPoint* marker = nullptr;
};

TEST_F(LocationCopyTest, CopiesKeepWorldPlacesPlusTheMove) {
    const struct {
        const char* control;
        int cells;
        float shiftX;
    } kCases[] = {
        {"(size)\n", 10, 0.0f},              // the source's size
        {"(size 14 14)\n", 14, 0.0f},        // larger: indices shift by 2 cells, places stay
        {"(size)\n(move 1 0)\n", 10, 50.0f},  // one cell along x
        {"(size) stray\n(move 1 0)\n", 10, 50.0f},  // a word between the lists is passed by
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.control);
        data.Write("data\\copy.txt", c.control);
        Location copy;
        ASSERT_TRUE(copy.CopyTerrainFrom(source, "data\\copy.txt"));
        EXPECT_EQ(copy.cellsX, c.cells);
        EXPECT_FLOAT_EQ(HeightAt(copy, -150.0f + c.shiftX, -100.0f), 40.0f);
        EXPECT_FLOAT_EQ(HeightAt(copy, -100.0f + c.shiftX, -100.0f), 0.0f);
        EXPECT_FLOAT_EQ(copy.camera.eye.x, 10.0f + c.shiftX);
        ASSERT_EQ(copy.levelObjects->markers.count + copy.levelObjects->objects.count, 1);
        LevelObjectList& list = copy.levelObjects->markers.count ? copy.levelObjects->markers : copy.levelObjects->objects;
        Vec3 at;
        list[0]->GetPosition(at);
        EXPECT_FLOAT_EQ(at.x, -140.0f + c.shiftX);
        EXPECT_FLOAT_EQ(at.z, -90.0f);
        EXPECT_STREQ(copy.baseName, source.baseName);
    }
}

TEST_F(LocationCopyTest, WhatFallsOutsideIsDroppedButObjectsAreCloned) {
    data.Write("data\\copy.txt", "(size 4 4)\n(move -3 0)\n");
    Location copy;
    ASSERT_TRUE(copy.CopyTerrainFrom(source, "data\\copy.txt"));
    EXPECT_EQ(copy.cellsX, 4);
    // The marked corner lands at grid 4 + 2 (-3 - 3) = -8: outside.
    for (const TerrainVertex* v : copy.vertexBlocks) EXPECT_FLOAT_EQ(v->position.y, 0.0f);
    EXPECT_EQ(copy.levelObjects->markers.count + copy.levelObjects->objects.count, 1);
    EXPECT_FALSE(copy.CopyTerrainFrom(source, "data\\none.txt"));
}

// A move of any size a number holds, however far beyond the grid, copies nothing of the terrain and
// is no error; the objects are cloned, somewhere beside the grid.
TEST_F(LocationCopyTest, AMoveFarBeyondTheGridCopiesNoTerrain) {
    for (const char* move : {"2147483647 2147483647", "-2147483648 -2147483648", "2147483647 -2147483648",
                             "99999999999 -99999999999"}) {
        SCOPED_TRACE(move);
        data.Write("data\\copy.txt", std::string("(size 32 32)\n(move ") + move + ")\n");
        Location copy;
        ASSERT_TRUE(copy.CopyTerrainFrom(source, "data\\copy.txt"));
        EXPECT_EQ(copy.cellsX, 32);
        for (const TerrainVertex* v : copy.vertexBlocks) ASSERT_FLOAT_EQ(v->position.y, 0.0f);
        ASSERT_EQ(copy.levelObjects->markers.count + copy.levelObjects->objects.count, 1);
        LevelObjectList& list = copy.levelObjects->markers.count ? copy.levelObjects->markers : copy.levelObjects->objects;
        Vec3 at;
        list[0]->GetPosition(at);
        EXPECT_GT(std::fabs(at.x), 50.0f * 32);
        EXPECT_GT(std::fabs(at.z), 50.0f * 32);
        EXPECT_TRUE(std::isfinite(copy.camera.eye.x));
    }
}

// The control file's size is held to the limits a location file's is, and refused the same way,
// naming the file and the line.
TEST_F(LocationCopyTest, ASizeThatIsNoGridIsRefusedNamingTheFileAndTheLine) {
    const struct {
        const char* control;
        const char* error;
    } kCases[] = {
        {"(size 3000 3000)\n", "a terrain of 3000 x 3000 cells cannot be loaded"},
        {"(size 257 256)\n", "a terrain of 257 x 256 cells cannot be loaded"},
        {"(move 1 1)\n(size 0 4)\n", "a terrain of 0 x 4 cells cannot be loaded"},
        {"(size 4 -4)\n", "a terrain of 4 x -4 cells cannot be loaded"},
        {"(size 4.5 4)\n", "the size \"4.5\" is no whole number of cells"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.control);
        data.Write("data\\copy.txt", c.control);
        Location copy;
        const std::string text = FatalText([&] { copy.CopyTerrainFrom(source, "data\\copy.txt"); });
        EXPECT_NE(text.find(std::string("Location::CopyTerrainFrom() : ") + c.error), std::string::npos) << text;
        const int line = c.control[1] == 'm' ? 2 : 1;
        EXPECT_NE(text.find("file \"data\\copy.txt\", line " + std::to_string(line)), std::string::npos) << text;
        EXPECT_EQ(copy.loading, 0);
    }
}

}  // namespace
