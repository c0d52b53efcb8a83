// The terrain texture library: reading .txrs files, lookups by id, by corners under rotation and by
// weight, variant stepping, the UV quads of plain tiles, sheets and grids, and textures registered
// when a type is first used.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/fatal_text.h"
#include "world/terrain_library_fixture.h"
#include "world/terrain/terrain_tile_id.h"

namespace {

// Feeds small library texts to the terrain texture library and checks the entries, lookups and UV
// coordinates that come out. The fixture writes a text to disk and loads it, so parsing, sorting
// by id and error lines are covered by the same path as real files. Lookups by corners turn a
// stored shape until it fits and then draw among its variants by weight; the UV functions turn the
// texture's points by the same rotation. The margin and tile size are globals that outlast a load,
// and the UV tables are built from them, so expected quads depend on the last uvMargin read.
const char kTextureLibrary[] =
    "# demo\n"
    "(type 7 SAND (txr sand_1-1-1-1_0))\n"
    "(uvMargin 2 128)\n"
    "(forcePath data\\over_a data\\over_b)\n"
    "(type 1 GRASS\n"
    "  (txr grass_1-1-1-1_0 300)\n"
    "  (txr grass_1-1-1-1_1)\n"
    "  (txr grass_1-1-0-0_0)\n"
    "  (txr meadow_3 [4 4 1])\n"
    "  (txrs slabs_2 [2 3])\n"
    "  ignored (other 1))\n"
    "(type 2 (uvMargin 1 32) (txrs rocks_0 [2 2]))\n"
    "(type 3 grass)\n"
    "(type 4 METAL)\n";

class TerrainTextureLibraryTest : public TerrainLibraryTest {
protected:
    void Load(const std::string& text, bool registerTextures = false) {
        data.Write("data\\Terrain_Txr\\t.txrs", text);
        // The result is stored instead of asserted, because some tests load faulty text on
        // purpose.
        loaded = textures.Load("data\\Terrain_Txr\\t.txrs", registerTextures);
    }
    TileTexture* Entry(int32_t type, const char* name) {
        // Searches by name and leaves the textures alone: unlike FindByCorners it does not make
        // the type load them. It returns null for an unknown type or name.
        if (TileTextureType* t = textures.FindType(type))
            for (auto& entry : t->entries)
                if (entry->name == name) return entry.get();
        return nullptr;
    }

    bool loaded = false;
};

void ExpectQuad(const TileUVQuad& quad, const std::vector<float>& expected, const char* what) {
    for (size_t i = 0; i < 4; ++i) {
        // The expected list holds u and v in turn for the four corners, so it needs 8 values.
        EXPECT_FLOAT_EQ(quad[i].u, expected[2 * i]) << what << " point " << i;
        EXPECT_FLOAT_EQ(quad[i].v, expected[2 * i + 1]) << what << " point " << i;
    }
}

TEST_F(TerrainTextureLibraryTest, ReadsTypesEntriesAndLayouts) {
    Load(kTextureLibrary);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(textures.folder, "data\\Terrain_Txr\\");
    EXPECT_EQ(textures.forcedPaths[0], "data\\over_a");
    EXPECT_EQ(textures.forcedPaths[1], "data\\over_b");
    EXPECT_EQ(textures.forcedTextures[0], nullptr);  // nothing registered on request

    std::string numbers;
    std::map<int32_t, int32_t> materials;
    for (auto& type : textures.types) {
        numbers += std::to_string(type->number) + " ";
        materials[type->number] = type->groundMaterial;
    }
    EXPECT_EQ(numbers, "1 2 3 4 7 ");
    // The material comes from the word after the type number: type 2 has none and gets 0. The
    // match is case sensitive, so "grass" in small letters gives -1 where GRASS gives 3.
    EXPECT_EQ(materials, (std::map<int32_t, int32_t>{{1, 3}, {2, 0}, {3, -1}, {4, 9}, {7, 1}}));

    // Margin and size as they stood when each type began, replaced by the type's own list.
    EXPECT_EQ(textures.FindType(7)->uvMargin, 0.0f);
    // Type 7 stands before the uvMargin line and keeps 0 and 1. Type 1 follows it and takes 2 and
    // 128.
    EXPECT_EQ(textures.FindType(7)->tileSize, 1.0f);
    EXPECT_EQ(textures.FindType(1)->uvMargin, 2.0f);
    EXPECT_EQ(textures.FindType(1)->tileSize, 128.0f);
    EXPECT_EQ(textures.FindType(2)->uvMargin, 1.0f);
    EXPECT_EQ(textures.FindType(2)->tileSize, 32.0f);
    // The list inside type 2 holds for that type alone; the globals still carry the values from
    // the file's top level.
    EXPECT_EQ(tileUVMargin, 2.0f);
    EXPECT_EQ(tileTextureSize, 128.0f);

    // Sorted by id: the two-corner shape first, the variants of the full shape, the grid last.
    std::string order;
    for (auto& entry : textures.FindType(1)->entries) order += entry->name + " ";
    EXPECT_EQ(order, "grass_1-1-0-0_0 grass_1-1-1-1_0 grass_1-1-1-1_1 meadow_3 slabs_2 ");
    const TileTexture* meadow = Entry(1, "meadow_3");
    // A name without corner digits counts as the full shape 1-1-1-1, and its last number, 3,
    // becomes the variant.
    EXPECT_EQ(meadow->id, PackTerrainTextureId(1, 1, 1, 1, 1, 3));
    // The layout [4 4 1] is packed one byte each: 4 columns, 4 rows, column shift 1, and row shift
    // 0 as it is not given.
    EXPECT_EQ(meadow->sheet, 0x04040100u);
    const TileTexture* slabs = Entry(1, "slabs_2");
    // The grid mark is part of the id, which is why slabs_2 sorts behind meadow_3 despite its
    // lower variant number.
    EXPECT_EQ(slabs->id, TerrainTextureId::SetGrid(PackTerrainTextureId(1, 1, 1, 1, 1, 2), true));
    EXPECT_TRUE(slabs->IsGrid());
    EXPECT_EQ(slabs->Type(), 1);
    EXPECT_EQ(Entry(1, "grass_1-1-1-1_0")->weight, 300);
    EXPECT_EQ(Entry(1, "grass_1-1-1-1_1")->weight, 100);
    EXPECT_EQ(textures.FirstPlainType(), 1);

    // A type with grids only has no plain texture; a missing file leaves the library empty.
    Load("(type 2 (txrs rocks_0 [2 2]))");
    EXPECT_EQ(textures.FirstPlainType(), -1);
    // A failed load still drops what was there before, so the lookups below must cope with an
    // empty library.
    EXPECT_FALSE(textures.Load("data\\Terrain_Txr\\none.txrs", false));
    EXPECT_TRUE(textures.types.empty());
    EXPECT_FALSE(textures.forcedPaths[0].has_value());
    EXPECT_EQ(textures.FirstPlainType(), -1);
    EXPECT_EQ(textures.FindByCorners(1, 1, 1, 1, 1, nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(TerrainTextureLibraryTest, RefusesBadEntriesWithTheirLine) {
    // A layout needs at least 1 column and must fit a byte, so 0 and 256 are refused. From
    // data\Terrain_Txr three steps up leave the data folder, while one step up stays inside it.
    // Each refusal skips that entry and reading goes on, so the last two entries are kept.
    Load("(type 1\n"
         "  (txr bad_0 [0 4])\n"
         "  (txr bad_1 [4 256])\n"
         "  (txr ..\\..\\..\\etc_1-1-1-1_0)\n"
         "  (txr ..\\shared_1-1-1-1_1)\n"
         "  (txr good_1-1-1-1_0))\n"
         "(uvMargin 2 0)\n");
    std::string order;
    for (auto& entry : textures.FindType(1)->entries) order += entry->name + " ";
    EXPECT_EQ(order, "good_1-1-1-1_0 ..\\shared_1-1-1-1_1 ");
    const std::string& text = LogCapture::Text();
    for (const char* expected : {"t.txrs, line 2: \"bad_0\": a layout needs", "t.txrs, line 3: \"bad_1\"",
                                 "t.txrs, line 4: \"..\\..\\..\\etc_1-1-1-1_0\" lies outside the data folders",
                                 "t.txrs, line 7: uvMargin with a tile size of 0; the size stays 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(tileUVMargin, 2.0f);
    // The margin of the faulty line is taken all the same; just the size 0 is turned down.
    EXPECT_EQ(tileTextureSize, 1.0f);

    // A missing required value is the reader's error, now with the line of the list it was in.
    const std::string missing = FatalText([&] { Load("(type 1\n  (txr))\n"); });
    EXPECT_NE(missing.find("Plik: data\\Terrain_Txr\\t.txrs"), std::string::npos) << missing;
    EXPECT_NE(missing.find("Nazwa listy: txr\nLinia: 2"), std::string::npos) << missing;
    EXPECT_NE(FatalText([&] { Load("(uvMargin 1\n)"); }).find("Linia: 1"), std::string::npos);
}

TEST_F(TerrainTextureLibraryTest, FindsByCornersUnderRotationAndByWeight) {
    Load(kTextureLibrary);
    uint8_t rotation = 9;
    TileUVQuad quad;
    // Only corners 0 and 1 are stored: corners 1 and 2 take three quarter turns.
    TileTexture* edge = textures.FindByCorners(1, 0, 1, 1, 0, &rotation, &quad, 0, 0);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->name, "grass_1-1-0-0_0");
    // At rotation r, point i shows texture corner (i + r) % 4. With r = 3, points 1 and 2 show
    // corners 0 and 1, the two that the stored shape has set.
    EXPECT_EQ(rotation, 3);
    // The margin of 2 on a size of 128 insets the UVs by 2 / 128 = 1/64 on each side.
    const float q = 1.0f / 64, p = 63.0f / 64;
    ExpectQuad(quad, {q, p, q, q, p, q, p, p}, "rotation 3");
    EXPECT_EQ(textures.FindByCorners(1, 0, 0, 0, 0, &rotation, nullptr, 0, 0), nullptr);
    EXPECT_EQ(textures.FindByCorners(99, 1, 1, 1, 1, &rotation, nullptr, 0, 0), nullptr);

    // The full shape draws among its variants by weight (300 : 100 : 100); never the grid.
    std::map<std::string, int> picks;
    for (int i = 0; i < 1000; ++i) picks[textures.FindByCorners(1, 1, 1, 1, 1, &rotation, nullptr, 0, 0)->name]++;
    EXPECT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks.count("slabs_2"), 0u);
    // The share of 300 in 500 is 0.6, so about 600 of 1000 draws. The limits lie 80 to either
    // side, some five standard deviations, so chance hardly ever breaks them.
    EXPECT_GT(picks["grass_1-1-1-1_0"], 520);
    EXPECT_LT(picks["grass_1-1-1-1_0"], 680);

    // An exact id is found even for a grid; an id not stored falls back to its corners.
    TileTexture* slabs = Entry(1, "slabs_2");
    EXPECT_EQ(textures.FindTexture(slabs->id, &rotation, nullptr, 0, 0), slabs);
    rotation = 0;
    // Variant 77 is not stored, so the corners decide. Corners 2 and 3 are set, which the shape
    // with 0 and 1 reaches after two quarter turns.
    TileTexture* byCorners = textures.FindTexture(PackTerrainTextureId(1, 0, 0, 1, 1, 77), &rotation, nullptr, 0, 0);
    ASSERT_NE(byCorners, nullptr);
    EXPECT_EQ(byCorners->name, "grass_1-1-0-0_0");
    EXPECT_EQ(rotation, 2);
    EXPECT_EQ(textures.FindTexture(PackTerrainTextureId(50, 1, 1, 1, 1, 0), &rotation, nullptr, 0, 0), nullptr);
}

TEST_F(TerrainTextureLibraryTest, VariantsWrapAndGridsStayPut) {
    Load(kTextureLibrary);
    TileTexture* first = Entry(1, "grass_1-1-1-1_0");
    TileTexture* second = Entry(1, "grass_1-1-1-1_1");
    TileTexture* meadow = Entry(1, "meadow_3");
    EXPECT_EQ(textures.NextVariant(first), second);
    EXPECT_EQ(textures.NextVariant(second), meadow);
    // The ring holds the plain entries of one shape in id order. The grid has the same corners but
    // stays outside, and a shape with one entry steps to itself.
    EXPECT_EQ(textures.NextVariant(meadow), first);
    EXPECT_EQ(textures.PreviousVariant(first), meadow);
    TileTexture* edge = Entry(1, "grass_1-1-0-0_0");
    EXPECT_EQ(textures.NextVariant(edge), edge);
    EXPECT_EQ(textures.PreviousVariant(edge), edge);
    TileTexture* slabs = Entry(1, "slabs_2");
    EXPECT_EQ(textures.NextVariant(slabs), slabs);
    TileTexture stranger;
    // An equal id is not enough: the entry itself has to be in the library, or there is no next
    // one.
    stranger.id = first->id;
    EXPECT_EQ(textures.NextVariant(&stranger), nullptr);
    EXPECT_EQ(textures.NextVariant(nullptr), nullptr);
}

TEST_F(TerrainTextureLibraryTest, QuadsOfTilesSheetsAndGrids) {
    Load(kTextureLibrary);
    const float q = 1.0f / 64, p = 63.0f / 64;
    ExpectQuad(tileUVQuads[0], {q, q, p, q, p, p, q, p}, "table 0");
    ExpectQuad(tileUVQuads[1], {p, q, p, p, q, p, q, q}, "table 1");
    ExpectQuad(tileUVQuads[2], {p, p, q, p, q, q, p, q}, "table 2");
    ExpectQuad(tileUVQuads[3], {q, p, q, q, p, q, p, p}, "table 3");
    ExpectQuad(tileUVQuadPlain, {0, 0, 1, 0, 1, 1, 0, 1}, "plain");
    // The nine grid points run row by row: corner 0, the middle of that edge, corner 1, then the
    // middle row with the centre at 4.
    EXPECT_FLOAT_EQ(tileUVGrids[0][1].u, 0.5f);  // between corners 0 and 1
    EXPECT_FLOAT_EQ(tileUVGrids[0][1].v, q);
    EXPECT_FLOAT_EQ(tileUVGrids[0][4].u, 0.5f);  // the centre
    EXPECT_FLOAT_EQ(tileUVGrids[0][4].v, 0.5f);
    EXPECT_FLOAT_EQ(tileUVGridPlain[5].u, 1.0f);  // between corners 1 and 2
    EXPECT_FLOAT_EQ(tileUVGridPlain[5].v, 0.5f);

    // A sheet repeats unturned; the column shift moves each band of rows one piece on.
    TileUVQuad quad;
    // Column 0, row 4 of a 4 by 4 sheet: row 4 starts the second band, so the shift of 1 moves u
    // from 0 to 0.25, and v begins at 4 / 4 = 1. Values above 1 are kept, since the sheet repeats.
    // Rotation 2 changes nothing.
    Entry(1, "meadow_3")->UVQuad(2, 0, 4, quad);
    ExpectQuad(quad, {0.25f, 1, 0.5f, 1, 0.5f, 1.25f, 0.25f, 1.25f}, "sheet with column shift");
    TileTexture rowShifted;
    rowShifted.sheet = 0x04040002;
    // Column 5 lies in the second band of columns, so the shift of 2 moves row 1 to 3: u starts at
    // 5 / 4 = 1.25 and v at 3 / 4.
    rowShifted.UVQuad(0, 5, 1, quad);
    ExpectQuad(quad, {1.25f, 0.75f, 1.5f, 0.75f, 1.5f, 1, 1.25f, 1}, "sheet with row shift");

    // A grid's piece (a, b) under each rotation, on 2 columns and 3 rows.
    const TileTexture* slabs = Entry(1, "slabs_2");
    const float t = 1.0f / 3, tt = 2.0f / 3;
    struct GridCase {
        int32_t r;
        std::vector<float> quad;
    } grids[] = {{0, {0, t, 0.5f, t, 0.5f, tt, 0, tt}},
                 {1, {0.5f, 0, 0.5f, t, 0, t, 0, 0}},
                 {2, {1, tt, 0.5f, tt, 0.5f, t, 1, t}},
                 {3, {0.5f, 1, 0.5f, tt, 1, tt, 1, 1}}};
    for (const GridCase& g : grids) {
        // The rotation turns the whole grid, so it also changes which piece is read. Piece (0, 1)
        // reads column 0, row 1 unturned; column 2 - 1 - 1 = 0, row 0 at rotation 1; column 1, row
        // 1 at 2; column 1, row 3 - 1 - 0 = 2 at 3.
        slabs->GridUVQuad(0, 1, g.r, quad);
        ExpectQuad(quad, g.quad, ("grid rotation " + std::to_string(g.r)).c_str());
    }
    // An entry without a grid layout must leave the caller's quad as it was, here the one from the
    // last grid case.
    TileUVQuad untouched = quad;
    Entry(1, "grass_1-1-1-1_0")->GridUVQuad(0, 1, 0, quad);
    ExpectQuad(quad, {untouched[0].u, untouched[0].v, untouched[1].u, untouched[1].v, untouched[2].u, untouched[2].v,
                      untouched[3].u, untouched[3].v},
               "no layout");

    // Rectangles for projection: exchanged by rotation for tiles and grids, never for sheets.
    struct RectCase {
        const TileTexture* entry;
        int32_t r, a, b;
        // A start above its end means that the texture runs backwards along that axis. Rotation 7
        // is not reduced to 3 but treated as unturned.
        float u0, u1, v0, v1;
    } rects[] = {{Entry(1, "grass_1-1-1-1_0"), 0, 0, 0, q, p, q, p},
                 {Entry(1, "grass_1-1-1-1_0"), 1, 0, 0, p, q, q, p},
                 {Entry(1, "grass_1-1-1-1_0"), 2, 0, 0, p, q, p, q},
                 {Entry(1, "grass_1-1-1-1_0"), 3, 0, 0, q, p, p, q},
                 {Entry(1, "grass_1-1-1-1_0"), 7, 0, 0, q, p, q, p},
                 {slabs, 1, 0, 1, 0.5f, 0, 0, t},
                 {Entry(1, "meadow_3"), 3, 0, 4, 0.25f, 0.5f, 1, 1.25f}};
    for (const RectCase& c : rects) {
        float u0, u1, v0, v1;
        c.entry->UVRect(c.r, c.a, c.b, &u0, &u1, &v0, &v1);
        EXPECT_FLOAT_EQ(u0, c.u0) << c.entry->name << " r" << c.r;
        EXPECT_FLOAT_EQ(u1, c.u1) << c.entry->name << " r" << c.r;
        EXPECT_FLOAT_EQ(v0, c.v0) << c.entry->name << " r" << c.r;
        EXPECT_FLOAT_EQ(v1, c.v1) << c.entry->name << " r" << c.r;
    }
    float u0, u1, v0, v1;
    // The byte packs the piece, with b in its low digit: 0x01 is piece (0, 1), so the result
    // matches the slabs case above.
    slabs->UVRectOfCellByte(1, 0x01, &u0, &u1, &v0, &v1);
    EXPECT_FLOAT_EQ(u0, 0.5f);
    EXPECT_FLOAT_EQ(v1, t);

    // A zero margin leaves the size unread and the quads whole.
    Load("(uvMargin 0 banana)");
    // The size 128 is left over from the first load. With margin 0 the word banana is not read as
    // a number, so it causes no error.
    EXPECT_EQ(tileTextureSize, 128.0f);
    ExpectQuad(tileUVQuads[1], {1, 0, 1, 1, 0, 1, 0, 0}, "no margin");
}

TEST_F(TerrainTextureLibraryTest, TexturesOfATypeLoadTogetherOnFirstUse) {
    data.Write("data\\over_a.tga", TgaFile(4, 4));
    data.Write("data\\Terrain_Txr\\grass_1-1-1-1_0.tga", TgaFile(8, 8));
    data.Write("data\\Terrain_Txr\\sand_1-1-1-1_0.tga", TgaFile(8, 8));
    Load(kTextureLibrary, true);
    ASSERT_NE(textures.forcedTextures[0], nullptr);
    EXPECT_NE(textures.forcedTextures[0]->handle, 0);
    EXPECT_EQ(textures.forcedTextures[1]->handle, 0);  // no file: registered, drawn untextured
    // At this point just the two forced textures are registered; entries of the types wait for a
    // lookup.
    EXPECT_EQ(textureManager.registry.count, 2);
    EXPECT_EQ(Entry(1, "grass_1-1-1-1_0")->texture, nullptr);

    ASSERT_NE(textures.FindByCorners(1, 1, 1, 1, 1, nullptr, nullptr, 0, 0), nullptr);
    for (auto& entry : textures.FindType(1)->entries) ASSERT_NE(entry->texture, nullptr) << entry->name;
    EXPECT_NE(Entry(1, "grass_1-1-1-1_0")->texture->handle, 0);
    EXPECT_EQ(Entry(1, "grass_1-1-1-1_1")->texture->handle, 0);
    EXPECT_EQ(Entry(1, "grass_1-1-1-1_0")->texture->name, "data\\terrain_txr\\grass_1-1-1-1_0");
    EXPECT_EQ(Entry(7, "sand_1-1-1-1_0")->texture, nullptr);  // another type waits for its own use
    // The lookup registered all five entries of type 1, those without a file and the grid
    // included: 2 + 5 = 7.
    EXPECT_EQ(textureManager.registry.count, 7);

    textures.Clear();
    // Purge comes after Clear, once the library has let go of its textures; then none is left in
    // the registry.
    textureManager.Purge();
    EXPECT_EQ(textureManager.registry.count, 0);
}

}  // namespace
