// Brush stamps: copying painted corners and cell layers, the .brush text form, and what reading
// refuses or leaves unset.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/formats/parcon.h"
#include "support/fatal_text.h"
#include "world/terrain_library_fixture.h"
#include "world/location/location.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// Two locations of the same size share one texture library: the source is painted and the target
// receives what a stamp restores. SetUp paints the corners and then builds the layers of each
// rect, and Copy moves a square around the middle corner into a stamp. The tests then write, load
// and restore that stamp, or work on its text and entries directly, and compare the outcome with
// the source or with fixed values.
class TerrainGridMapTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        data.Write("data\\Terrain_Txr\\t.txrs", kThreeTypeTextures);
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\t.txrs", false));
        for (Location* l : {&source, &target}) {
            ASSERT_TRUE(l->CreateTerrainGrid(4, 4, "stamp.trn"));
            // Each of the 4 cells spans two vertex steps, so a side has 2 * 4 + 1 = 9 vertices and
            // 5 cell corners.
            ASSERT_EQ(l->verticesX, 9);
            l->terrainTextureLibrary = &textures;
        }
        // A varied painting: every corner its own mix of the three types.
        const int16_t kinds[3] = {5, 7, 9};
        // The type index grows by 2 along c and by 1 along r, modulo 3. The corners (0,0), (1,0),
        // (0,1) and (1,1) get 5, 9, 7 and 5, so each cell sees all three types.
        for (int r = 0; r <= 4; ++r)
            for (int c = 0; c <= 4; ++c) {
                Corner(source, c, r)->paintedType = kinds[(c * 2 + r) % 3];
                Corner(source, c, r)->imposedType = static_cast<int16_t>(c == r ? 9 : 0);
            }
        // Layers are built after the whole grid is painted, so that no rect is built while one of
        // its corners still lacks its type.
        for (TerrainRect* rect : source.rects) source.BuildPatchLayers(rect, true);
    }
    // Cell corners sit at the even vertices. The cast holds for these alone, so c and r must count
    // corners and not vertices.
    static TerrainCornerVertex* Corner(Location& l, int c, int r) {
        return static_cast<TerrainCornerVertex*>(l.VertexAt(2 * c, 2 * r));
    }
    // Copies the stamp around corner (2, 2) the way the editor does: vertices, then cells.
    void Copy(TerrainGridMap& map) {
        // Vertices run from -r to r inclusive but cells stop at r - 1, as a cell is named by its
        // low corner. The order matters: a cell is stored as set only if its four corners are
        // already set in the stamp. With half size 2 the copy covers the whole grid, corners 0 to
        // 4.
        const int r = map.halfSize;
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) map.StoreVertex(dx, dz, *Corner(source, 2 + dx, 2 + dz));
        for (int dz = -r; dz < r; ++dz)
            for (int dx = -r; dx < r; ++dx) map.StoreCell(dx, dz, *source.RectAt(2 + dx, 2 + dz));
    }
    // The file is read as raw bytes and the carriage returns are dropped, so the expected text can
    // use plain line feeds.
    std::string ReadHostFile(const char* name) {
        std::ifstream in(data.dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string bytes = text.str();  // text-mode line ends, as the game's text files have them
        std::erase(bytes, '\r');
        return bytes;
    }

    Location source, target;
};

TEST_F(TerrainGridMapTest, StampsSurviveWriteLoadAndRestore) {
    // A stamp holds (2r + 1) squared vertices and (2r) squared cells: half size 2 gives 25 and 16,
    // and half size 0 gives a single vertex and no cell.
    const struct {
        int32_t halfSize, type;
        size_t vertices, cells;
    } kCases[] = {{0, 1, 1, 0}, {1, 2, 9, 4}, {2, 0x11, 25, 16}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "half size " << c.halfSize);
        TerrainGridMap map(c.halfSize, c.type);
        ASSERT_EQ(map.vertexEntries.size(), c.vertices);
        ASSERT_EQ(map.cellEntries.size(), c.cells);
        Copy(map);
        ASSERT_TRUE(map.Write("data\\stamp.brush"));

        TerrainGridMap loaded(1, 0);
        loaded.CellEntry(0, 0)->set = 1;  // loading resizes and starts from nothing
        ASSERT_TRUE(loaded.Load("data\\stamp.brush"));
        ASSERT_EQ(loaded.halfSize, c.halfSize);
        EXPECT_EQ(loaded.type, c.type);
        ASSERT_EQ(loaded.cellEntries.size(), c.cells);
        // The text form names no location, so the loaded stamp is given the one it will be
        // restored into.
        loaded.location = &target;
        const int r = c.halfSize;
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                TerrainCornerVertex* corner = Corner(target, 2 + dx, 2 + dz);
                ASSERT_TRUE(loaded.RestoreVertex(dx, dz, *corner));
                EXPECT_EQ(corner->paintedType, Corner(source, 2 + dx, 2 + dz)->paintedType);
                EXPECT_EQ(corner->imposedType, Corner(source, 2 + dx, 2 + dz)->imposedType);
            }
        for (int dz = -r; dz < r; ++dz)
            for (int dx = -r; dx < r; ++dx) {
                TerrainRect* from = source.RectAt(2 + dx, 2 + dz);
                TerrainRect* to = target.RectAt(2 + dx, 2 + dz);
                ASSERT_TRUE(loaded.RestoreCell(dx, dz, *to));
                for (int i = 0; i < 4; ++i) {
                    // The layers can be compared directly because both locations use the same
                    // texture library.
                    EXPECT_EQ(to->layers[i], from->layers[i]) << dx << "," << dz << " layer " << i;
                    // The rotation of an empty layer carries no meaning and is not compared.
                    if (from->layers[i]) {
                        EXPECT_EQ(to->layerRotation[i], from->layerRotation[i]);
                    }
                }
                EXPECT_EQ(to->gridCell, from->gridCell);
            }
        // These are the first offsets outside the stamp: vertices end at r and cells at r - 1. The
        // refusal depends on the offset, since the corner and rect passed in are valid.
        EXPECT_FALSE(loaded.RestoreVertex(r + 1, 0, *Corner(target, 0, 0)));
        EXPECT_FALSE(loaded.RestoreCell(r, 0, *target.RectAt(0, 0)));
    }
}

TEST_F(TerrainGridMapTest, CellsNeedAllFourCornersSet) {
    TerrainGridMap map(1, 0);
    // All corners but (1, 1) are stored. Cell (dx, dz) uses the corners from (dx, dz) to (dx + 1,
    // dz + 1), so the gap touches cell (0, 0) alone.
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 1 || dz != 1) map.StoreVertex(dx, dz, *Corner(source, 2 + dx, 2 + dz));
    for (int dz = -1; dz < 1; ++dz)
        for (int dx = -1; dx < 1; ++dx) map.StoreCell(dx, dz, *source.RectAt(2 + dx, 2 + dz));
    EXPECT_EQ(map.CellEntry(-1, -1)->set, 1);
    EXPECT_EQ(map.CellEntry(0, -1)->set, 1);
    EXPECT_EQ(map.CellEntry(-1, 0)->set, 1);
    EXPECT_EQ(map.CellEntry(0, 0)->set, 0);  // its far corner is missing
    // With half size 1 the cells run from -1 to 0 and the vertices from -1 to 1; an offset beyond
    // that gives null.
    EXPECT_EQ(map.CellEntry(1, 0), nullptr);
    EXPECT_EQ(map.VertexEntry(2, 0), nullptr);
}

TEST_F(TerrainGridMapTest, WritesTextWithBase32Identifiers) {
    TerrainGridMap map(1, 3);
    map.VertexEntry(-1, -1)->set = 1;
    map.VertexEntry(-1, -1)->paintedType = 5;
    map.VertexEntry(-1, -1)->imposedType = -2;
    // Cells are written row by row with x running fastest, so (0, -1) is the second list of the
    // four.
    TerrainGridMap::CellRecord& cell = *map.CellEntry(0, -1);
    cell.set = 1;
    cell.gridCell = 0x21;
    // Texture identifiers are written in base 32: 63 is 1 * 32 + 31, hence 1v, and 1024 is 32 *
    // 32, hence 100. The grid cell stays decimal, so 0x21 appears as 33.
    cell.textureIds[0] = 63;
    cell.textureIds[1] = 1024;
    cell.rotations[0] = 3;
    ASSERT_TRUE(map.Write("data\\b.brush"));
    // A cell list holds nine values: the grid cell, then an identifier and a rotation for each of
    // the four layers. Unset entries are still written, as empty lists, because an entry's place
    // in the file is its position in the stamp.
    EXPECT_EQ(ReadHostFile("data/b.brush"),
              "(size 1)\n(type 3)\n(v\n [5 -2]\n []\n []\n []\n []\n []\n []\n []\n []\n)\n"
              "(r\n []\n [33 1v 3 100 0 0 0 0 0]\n []\n []\n)\n");
}

TEST_F(TerrainGridMapTest, ReadingFillsInOrderAndLeavesShortEntriesUnset) {
    data.Write("data\\r.brush",
               "(type 4)\n(size 1)\n(other 1 2)\n"
               "(v [1 2] [3] [] [7 8 9])\n"
               "(r [17 1v 1 a 2 0 0 0 0] [1 2 3 4] [] [0 10 0 0 0 0 0 0 0] [5 1 1 1 1 1 1 1 1] [6 1 1 1 1 1 1 1 1])\n");
    // The size in the file, not the one given here, decides how many entries there are. It may
    // follow the type, and lists with other names are passed over.
    TerrainGridMap map(0, 0);
    ASSERT_TRUE(map.Load("data\\r.brush"));
    EXPECT_EQ(map.type, 4);
    ASSERT_EQ(map.halfSize, 1);
    const TerrainGridMap::VertexRecord& v0 = map.vertexEntries[0];
    EXPECT_EQ(v0.set, 1);
    EXPECT_EQ(v0.paintedType, 1);
    EXPECT_EQ(v0.imposedType, 2);
    // The short list still uses up its place, so the values after it do not move forward.
    EXPECT_EQ(map.vertexEntries[1].set, 0);  // one value is not a vertex
    // Two values are enough for a vertex, and the third one is ignored.
    EXPECT_EQ(map.vertexEntries[3].set, 1);
    for (size_t i = 4; i < map.vertexEntries.size(); ++i) EXPECT_EQ(map.vertexEntries[i].set, 0) << i;
    const TerrainGridMap::CellRecord& c0 = map.cellEntries[0];
    EXPECT_EQ(c0.set, 1);
    EXPECT_EQ(c0.gridCell, 17);
    EXPECT_EQ(c0.textureIds[0], 63);
    EXPECT_EQ(c0.rotations[0], 1);
    // The letter a is the base 32 digit for 10.
    EXPECT_EQ(c0.textureIds[1], 10);
    EXPECT_EQ(c0.rotations[1], 2);
    EXPECT_EQ(map.cellEntries[1].set, 0);  // four values are not a cell
    // The text 10 is read in base 32 and gives 32.
    EXPECT_EQ(map.cellEntries[3].textureIds[0], 32);
    EXPECT_EQ(map.cellEntries[3].gridCell, 0);  // the lists beyond the stamp change nothing
}

TEST_F(TerrainGridMapTest, RefusesImpossibleSizesNamingTheFile) {
    // The two large values do not fit a 32-bit count once doubled, so the range has to be checked
    // before any entry count is worked out from the size.
    for (const char* size : {"-1", "257", "2147483647", "-2147483648"}) {
        SCOPED_TRACE(size);
        data.Write("data\\bad.brush", std::string("(type 1)\n\n(size ") + size + ")\n(v [1 1])\n");
        TerrainGridMap map(2, 0);
        const std::string text = FatalText([&] { map.Load("data\\bad.brush"); });
        EXPECT_NE(text.find("data\\bad.brush\", line 3"), std::string::npos) << text;
        EXPECT_NE(text.find("half size"), std::string::npos) << text;
        // The size is refused before the stamp is resized, so the old one stays.
        EXPECT_EQ(map.halfSize, 2);
    }
    // The largest size allowed gives 2 * 256 + 1 = 513 vertices a side. A file with no vertex or
    // cell lists still loads.
    data.Write("data\\edge.brush", "(size 256)\n");
    TerrainGridMap map(0, 0);
    ASSERT_TRUE(map.Load("data\\edge.brush"));
    EXPECT_EQ(map.vertexEntries.size(), 513u * 513u);
    // A file that is not there is an ordinary false result, unlike a bad size, which is fatal.
    EXPECT_FALSE(map.Load("data\\missing.brush"));
}

}  // namespace
