// The packed tile model and tile texture ids, the file names they are parsed from, and quarter
// turns of corner sets.

#include "world/terrain/terrain_tile_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const int32_t v[4]) {
    return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]);
}

TEST(TerrainTileId, PackingMasksAndAccessorsNeverGoNegative) {
    EXPECT_EQ(PackTerrainTileId(3, 0, 0, 1, 1, 0, 2), (3 << 27) | (1 << 13) | (1 << 9) | 2);
    // Each value is cut to its width, nothing is range-checked.
    EXPECT_EQ(PackTerrainTileId(33, 65, 16, 17, 0, 0, 34), PackTerrainTileId(1, 1, 0, 1, 0, 0, 2));

    const int32_t top = PackTerrainTileId(31, 63, 15, 14, 13, 12, 31);
    ASSERT_LT(top, 0);
    EXPECT_EQ(TerrainTileId::Type(top), 31);
    EXPECT_EQ(TerrainTileId::Group(top), 63);
    EXPECT_EQ(TerrainTileId::Variant(top), 31);
    int32_t corners[4];
    TerrainTileId::Corners(top, corners);
    EXPECT_EQ(Text(corners), "15 14 13 12");

    struct Shift {
        int32_t r;
        const char* back;
        const char* on;
    } shifts[] = {{0, "15 14 13 12", "15 14 13 12"},
                  {1, "14 13 12 15", "12 15 14 13"},
                  {-1, "12 15 14 13", "14 13 12 15"},
                  {6, "13 12 15 14", "13 12 15 14"}};
    for (const Shift& s : shifts) {
        TerrainTileId::CornersShiftedBack(top, corners, s.r);
        EXPECT_EQ(Text(corners), s.back) << s.r;
        TerrainTileId::CornersShiftedOn(top, corners, s.r);
        EXPECT_EQ(Text(corners), s.on) << s.r;
    }
    // The set a library tries for rotation r of a wanted set is the wanted set shifted on.
    const int32_t wanted[4] = {0, 1, 1, 0};
    RotateCornerSet(wanted, 3, corners);
    EXPECT_EQ(Text(corners), "1 1 0 0");
}

TEST(TerrainTileId, ModelNamesAreReadFromTheRight) {
    struct Case {
        const char* name;
        int32_t id;       // with type 3, group 5
        int32_t baseLevel;  // -1: not written
    } cases[] = {
        {"rock_0-1-1-0_2", PackTerrainTileId(3, 5, 0, 1, 1, 0, 2), 0},
        {"data\\Terrain_Mdl\\cliff_2-3-4-5_1.mdl", PackTerrainTileId(3, 5, 2, 3, 4, 5, 1), 2},
        // Only the numbers count: another base and dots before the extension change nothing.
        {"my.old_rock_0-1-1-0_2.x", PackTerrainTileId(3, 5, 0, 1, 1, 0, 2), 0},
        {"a_ 7- 3-+2-4_x", PackTerrainTileId(3, 5, 7, 3, 2, 4, 0), 2},
        {"rock_0-1-1_2", 0, -1},
        {"rock-0-1-1-0_2", 0, -1},
        {"rock_0-1-1-0", 0, -1},
        {"rock", 0, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        uint8_t base = 99;
        EXPECT_EQ(ParseTileModelName(3, 5, c.name, &base), c.id) << c.name;
        EXPECT_EQ(base, c.baseLevel < 0 ? 99 : c.baseLevel) << c.name;
        EXPECT_EQ(ParseTileModelName(3, 5, c.name, nullptr), c.id) << c.name;
    }
}

TEST(TerrainTextureId, PackingNamesAndTheGridBit) {
    const int32_t id = PackTerrainTextureId(5000, 1, 0, 7, 0, 0x1005);
    EXPECT_EQ(TerrainTextureId::Type(id), 5000 & 0xfff);
    EXPECT_EQ(id & 0xfff, 5);
    int32_t flags[4];
    TerrainTextureId::CornerFlags(id, flags);
    EXPECT_EQ(Text(flags), "1 0 1 0");
    EXPECT_FALSE(TerrainTextureId::IsGrid(id));
    const int32_t grid = TerrainTextureId::SetGrid(id, true);
    EXPECT_TRUE(TerrainTextureId::IsGrid(grid));
    EXPECT_EQ(TerrainTextureId::SetGrid(grid, false), id);
    // The 15 bits written make a negative id for the top types; the type read back stays 12 bits.
    EXPECT_EQ(TerrainTextureId::Type(PackTerrainTextureId(0x7fff, 0, 0, 0, 0, 0)), 0xfff);

    struct Case {
        const char* name;
        bool whole;
        int32_t id;  // with type 9
    } cases[] = {
        {"grass_7", true, PackTerrainTextureId(9, 1, 1, 1, 1, 7)},
        {"txr\\grass_1-0-2-0_3.tga", false, PackTerrainTextureId(9, 1, 0, 1, 0, 3)},
        {"grass_1-0-2-0_3", true, PackTerrainTextureId(9, 1, 1, 1, 1, 3)},  // the corner list is ignored
        {"grass_0-0-0-0_4100", false, PackTerrainTextureId(9, 0, 0, 0, 0, 4)},
        {"grass_7", false, 0},
        {"grass", true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTileTextureName(9, c.name, c.whole), c.id) << c.name;
}

}  // namespace
