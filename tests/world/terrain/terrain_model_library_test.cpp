// The terrain model library: reading .mdls files (part modes, alternates, groups and their cells,
// height steps), lookups by id, by corners under rotation and by variant, cells of turned groups,
// alternate textures and shared atlases.

#include <gtest/gtest.h>

#include <string>

#include "support/fatal_text.h"
#include "world/terrain_library_fixture.h"
#include "world/terrain/terrain_tile_id.h"

namespace {

const char kLibrary[] =
    "(type 2\n"
    "  (forceTxr 5)\n"
    "  (mdl esc_0-0-2-2_0.mdl 1 [0 3] [esc_face_2 esc_face_1])\n"
    "  (mdl esc_0-0-2-2_1.mdl)\n"
    "  (mdl other_0-0-2-2_1.mdl [])\n"
    "  (mdl esc_0-4-4-4_0.mdl [\"2\" [3 7] [5 -1]] 6 esc_rock_9)\n"
    "  (mdl flat_0-0-0-0_0.mdl [] [] [])\n"
    "  (mdls 3 2 2 (mdl big_0-0-2-2_0.mdl) (mdl) (mdl big_2-2-4-4_0.mdl))\n"
    "  (mdls 5 1 1 (mdl x_0-0-0-0_0.mdl) (other 1 2) (y) (mdl y_0-0-0-0_1.mdl))\n"
    "  (mdls 4 0 2 (mdl never_0-0-0-0_0.mdl))\n"
    "  (mdl weird.mdl [9 [8 1] -1])\n"
    "  text (other 1 2))\n"
    "(type 1)\n"
    "(type 3 (mdls 6 2 3 (mdl c_0-0-0-0_0) (mdl c_0-0-0-0_1) (mdl c_0-0-0-0_2) (mdl c_0-0-0-0_3)\n"
    "                    (mdl c_0-0-0-0_4) (mdl c_0-0-0-0_5)))\n"
    "(other 4)\n";

// Load writes a text to a file and reads it through the library like any other file, so the log
// and the error texts carry real file names and line numbers. Model and Parts then give the tests
// a way to reach a model by name and to compare its part modes as one string.
class TerrainModelLibraryTest : public TerrainLibraryTest {
protected:
    void Load(const std::string& text) {
        data.Write("data\\Terrain_Mdl\\m.mdls", text);
        models.Load("data\\Terrain_Mdl\\m.mdls");
    }
    // Searches the single models of a type before those in its groups and returns the first match,
    // or null. The library keeps ownership, so the pointer is good only while the library holds
    // that model.
    TileModel* Model(const char* name) {
        for (auto& type : models.types) {
            for (auto& model : type->models)
                if (model->name == name) return model.get();
            for (auto& group : type->groups)
                for (auto& model : group->models)
                    if (model->name == name) return model.get();
        }
        return nullptr;
    }
    static std::string Parts(const TileModel* model) {
        std::string text;
        for (int16_t mode : model->partModes) text += std::to_string(mode) + " ";
        return text;
    }
};

TEST_F(TerrainModelLibraryTest, ReadsModelsPartsAndAlternates) {
    Load(kLibrary);
    std::string numbers;
    for (auto& type : models.types) numbers += std::to_string(type->number) + " ";
    // The file lists 2, 1, 3; the library keeps its types in rising order.
    EXPECT_EQ(numbers, "1 2 3 ");
    const TileModelType* type = models.FindType(2);
    EXPECT_EQ(type->forceTxr, 5);
    EXPECT_EQ(models.FindType(1)->forceTxr, 0);

    // The first argument gives a part 32767 unless a pair names the value, and the second gives
    // -1. So 1 followed by [0 3] sets part 1 to 32767 and parts 0 and 3 to -1, while the pair [3
    // 7] sets part 3 to 7. An alternate's key is the number that ends its name, and the alternates
    // are sorted by it. Options count as present as soon as anything follows the name, even an
    // empty list.
    struct Case {
        const char* name;
        int32_t id;
        int32_t baseLevel;
        const char* parts;
        int hasOptions;
        const char* alternates;
    } cases[] = {
        {"esc_0-0-2-2_0.mdl", PackTerrainTileId(2, 0, 0, 0, 2, 2, 0), 0, "-1 32767 0 -1 0 0 0 0 ", 1,
         "1:esc_face_1 2:esc_face_2 "},
        {"esc_0-0-2-2_1.mdl", PackTerrainTileId(2, 0, 0, 0, 2, 2, 1), 0, "0 0 0 0 0 0 0 0 ", 0, ""},
        {"other_0-0-2-2_1.mdl", PackTerrainTileId(2, 0, 0, 0, 2, 2, 1), 0, "0 0 0 0 0 0 0 0 ", 1, ""},
        {"esc_0-4-4-4_0.mdl", PackTerrainTileId(2, 0, 0, 4, 4, 4, 0), 0, "0 0 32767 7 0 -1 -1 0 ", 1, "9:esc_rock_9 "},
        {"flat_0-0-0-0_0.mdl", PackTerrainTileId(2, 0, 0, 0, 0, 0, 0), 0, "0 0 0 0 0 0 0 0 ", 1, ""},
        {"big_2-2-4-4_0.mdl", PackTerrainTileId(2, 3, 2, 2, 4, 4, 0), 2, "0 0 0 0 0 0 0 0 ", 0, ""},
        {"weird.mdl", 0, 0, "0 0 0 0 0 0 0 0 ", 1, ""},
    };
    for (const Case& c : cases) {
        const TileModel* model = Model(c.name);
        ASSERT_NE(model, nullptr) << c.name;
        // The id is packed from the type, group, four corners and variant, the last five read from
        // the name. A name without them, such as weird.mdl, gets id 0.
        EXPECT_EQ(model->id, c.id) << c.name;
        EXPECT_EQ(model->baseLevel, c.baseLevel) << c.name;
        EXPECT_EQ(Parts(model), c.parts) << c.name;
        EXPECT_EQ(model->hasOptions, c.hasOptions) << c.name;
        std::string alternates;
        for (const TileModelTexture& t : model->alternates) alternates += std::to_string(t.key) + ":" + t.name + " ";
        EXPECT_EQ(alternates, c.alternates) << c.name;
        EXPECT_EQ(model->path, std::string("data\\Terrain_Mdl\\") + c.name);
        EXPECT_EQ(model->weight, 100);
    }
    // Equal ids are both kept; part numbers past the eight parts are reported and ignored, and the
    // parts of a larger mesh past them keep the model texture.
    EXPECT_EQ(type->models.size(), 6u);
    EXPECT_EQ(Model("esc_0-0-2-2_0.mdl")->PartMode(3), kTilePartFixed);
    EXPECT_EQ(Model("esc_0-0-2-2_0.mdl")->PartMode(8), kTilePartModelTexture);
    EXPECT_EQ(Model("esc_0-0-2-2_0.mdl")->PartMode(-1), kTilePartModelTexture);
    for (const char* part : {"line 11: \"weird.mdl\": part 9 does not exist", "line 11: \"weird.mdl\": part 8",
                             "line 11: \"weird.mdl\": part -1"})
        EXPECT_NE(LogCapture::Text().find(part), std::string::npos) << part << "\n" << LogCapture::Text();

    // Height steps fold every non-zero corner of singles and group models; none gives 1.
    EXPECT_EQ(type->heightStep, 2);
    EXPECT_EQ(models.HeightStep(2), 2);
    // Type 3 has zero corners throughout, so its stored step stays 0. The lookup turns that into 1
    // and answers the same for a type that does not exist.
    EXPECT_EQ(models.FindType(3)->heightStep, 0);
    EXPECT_EQ(models.HeightStep(3), 1);
    EXPECT_EQ(models.HeightStep(99), 1);
}

TEST_F(TerrainModelLibraryTest, GroupsFillCellsInRowOrder) {
    Load(kLibrary);
    const TileModelGroup* group = models.FindGroup(2, 3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->width, 2);
    EXPECT_EQ(group->height, 2);
    // A list of the name alone leaves its cell empty: cells 0 and 2 hold models, 1 and 3 nothing.
    EXPECT_EQ(group->CellAt(0, 0, 0), Model("big_0-0-2-2_0.mdl"));
    EXPECT_EQ(group->CellAt(1, 0, 0), nullptr);
    // A cell's index is z * width + x, so the third entry, at index 2, lands at (0, 1).
    EXPECT_EQ(group->CellAt(0, 1, 0), Model("big_2-2-4-4_0.mdl"));
    EXPECT_EQ(group->CellAt(1, 1, 0), nullptr);
    EXPECT_EQ(Model("big_0-0-2-2_0.mdl")->group, group);

    // Past the block a model is kept but has no cell; other lists use none.
    const TileModelGroup* small = models.FindGroup(2, 5);
    // The block has one cell, which the first model takes. The second model is still kept, and the
    // two other lists count for nothing.
    EXPECT_EQ(small->models.size(), 2u);
    EXPECT_EQ(small->CellAt(0, 0, 0), Model("x_0-0-0-0_0.mdl"));
    EXPECT_EQ(models.FindGroup(2, 4), nullptr);  // refused: no cells
    EXPECT_NE(LogCapture::Text().find("m.mdls, line 10: group 4 of type 2 is 0 x 2 cells"), std::string::npos)
        << LogCapture::Text();
    // The models listed in a refused block are dropped with it.
    EXPECT_EQ(Model("never_0-0-0-0_0.mdl"), nullptr);
    EXPECT_EQ(models.FindGroup(2, 9), nullptr);
    EXPECT_EQ(models.FindGroup(8, 3), nullptr);

    // Cell (x, z) of a 2 x 3 block turned by r quarter turns.
    const TileModelGroup* block = models.FindGroup(3, 6);
    ASSERT_EQ(block->cells.size(), 6u);
    struct Case {
        int32_t x, z, r;
        // The indices run 0 1, 2 3, 4 5 by rows. One turn makes the block 3 wide and 2 high and
        // reads (x, z) from the stored cell (1 - z, x), so (1, 0) comes from (1, 1), index 3, and
        // (0, 2) falls outside. Turns count modulo 4, so 7 acts like 3.
        int cell;  // -1: none
    } cases[] = {{0, 0, 2, 5}, {1, 0, 0, 1}, {1, 0, 1, 3}, {1, 0, 2, 4}, {1, 0, 3, 2}, {1, 0, 7, 2},
                 {2, 0, 0, -1}, {0, 0, 1, 1}, {0, 2, 1, -1}, {0, 3, 0, -1}, {-1, 0, 0, -1}};
    for (const Case& c : cases) {
        const TileModel* expected = c.cell < 0 ? nullptr : block->cells[static_cast<size_t>(c.cell)];
        EXPECT_EQ(block->CellAt(c.x, c.z, c.r), expected) << c.x << "," << c.z << " r" << c.r;
    }
}

TEST_F(TerrainModelLibraryTest, FindsByIdCornersAndVariant) {
    Load(kLibrary);
    EXPECT_EQ(models.Find(PackTerrainTileId(2, 0, 0, 0, 2, 2, 0)), Model("esc_0-0-2-2_0.mdl"));
    EXPECT_EQ(models.Find(PackTerrainTileId(2, 3, 2, 2, 4, 4, 0)), Model("big_2-2-4-4_0.mdl"));
    // The group is part of the id, so the same corners under another group number find nothing.
    EXPECT_EQ(models.Find(PackTerrainTileId(2, 9, 2, 2, 4, 4, 0)), nullptr);
    EXPECT_EQ(models.Find(PackTerrainTileId(7, 0, 0, 0, 2, 2, 0)), nullptr);
    const TileModel* equal = models.Find(PackTerrainTileId(2, 0, 0, 0, 2, 2, 1));
    // Two models share this id, and the lookup promises neither of them in particular.
    EXPECT_TRUE(equal == Model("esc_0-0-2-2_1.mdl") || equal == Model("other_0-0-2-2_1.mdl"));

    // Corners 0 and 1 high are the stored corners 2 and 3 high turned twice.
    uint8_t rotation = 9;
    const TileModel* found = models.FindByCorners(2, 2, 2, 0, 0, &rotation);
    ASSERT_NE(found, nullptr);
    // Both variants of the shape are acceptable, so the test limits the variant instead of naming
    // one model.
    EXPECT_EQ(TerrainTileId::Variant(found->id) <= 1, true);
    EXPECT_EQ(rotation, 2);
    // Group models are never picked by corners.
    EXPECT_EQ(models.FindByCorners(2, 2, 2, 4, 4, &rotation), nullptr);
    EXPECT_EQ(models.FindByCorners(5, 0, 0, 0, 0, &rotation), nullptr);

    const int32_t first = PackTerrainTileId(2, 0, 0, 0, 2, 2, 0);
    // The shape 0-0-2-2 has three models in this order: esc variant 0, esc variant 1, other
    // variant 1. Stepping goes through them and wraps at both ends.
    EXPECT_EQ(models.NextVariant(first), Model("esc_0-0-2-2_1.mdl"));
    // The id belongs to two models. The step starts from the first of them, so it leads to the
    // second.
    EXPECT_EQ(models.NextVariant(PackTerrainTileId(2, 0, 0, 0, 2, 2, 1)), Model("other_0-0-2-2_1.mdl"));
    EXPECT_EQ(models.PreviousVariant(first), Model("other_0-0-2-2_1.mdl"));
    // An id that no model has stands at the first of its shape.
    EXPECT_EQ(models.NextVariant(PackTerrainTileId(2, 0, 0, 0, 2, 2, 5)), Model("esc_0-0-2-2_1.mdl"));
    EXPECT_EQ(models.PreviousVariant(PackTerrainTileId(2, 0, 0, 0, 2, 2, 5)), Model("other_0-0-2-2_1.mdl"));
    const int32_t single = PackTerrainTileId(2, 0, 0, 4, 4, 4, 0);
    // A shape with a single model steps to itself in both directions.
    EXPECT_EQ(models.NextVariant(single), Model("esc_0-4-4-4_0.mdl"));
    EXPECT_EQ(models.PreviousVariant(single), Model("esc_0-4-4-4_0.mdl"));
    // No model has the corners 1 1 1 1, so there is nothing to step to.
    EXPECT_EQ(models.NextVariant(PackTerrainTileId(2, 0, 1, 1, 1, 1, 0)), nullptr);
}

TEST_F(TerrainModelLibraryTest, AlternateTexturesAndAtlases) {
    Load(kLibrary);
    Texture* face = Model("esc_0-0-2-2_0.mdl")->FindAlternateTexture(2);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name, "data\\terrain_mdl\\esc_face_2");
    EXPECT_EQ(face->refCount, 1);
    EXPECT_EQ(textureManager.pending.count, 0);  // loaded at once
    EXPECT_EQ(Model("esc_0-0-2-2_0.mdl")->FindAlternateTexture(3), nullptr);
    // The lookup handed out a reference that the caller must give back. Kept here, the texture
    // would still be registered when the registry is counted below.
    textureManager.ReleaseTexture(face);

    data.Write("data\\Terrain_Mdl\\Wide.tga", TgaFile(1024, 2));
    data.Write("data\\Terrain_Mdl\\half.tga", TgaFile(512, 2));
    // A slot is one tile wide, so the atlas of 1024 has 1024 / 128 = 8 slots.
    tileTextureSize = 128;
    TileAtlas* wide = models.AcquireAtlas("data\\Terrain_Mdl\\wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->slots, 8);
    EXPECT_EQ(models.AcquireAtlas("DATA\\TERRAIN_MDL\\WIDE"), wide);  // the file name, any case
    EXPECT_EQ(wide->refs, 2);
    // The atlas holds one reference to its texture, however many users the atlas has.
    EXPECT_EQ(wide->texture->refCount, 1);
    // The texture manager skipping a level reports half the width: the slots stay whole tiles.
    textureManager.mipSkip = 1;
    TileAtlas* half = models.AcquireAtlas("data\\Terrain_Mdl\\half");
    ASSERT_NE(half, nullptr);
    // With one level skipped, a width of 512 stands for 1024, which makes 8 slots. Divided as
    // reported it would give 4.
    EXPECT_EQ(half->slots, 8);
    EXPECT_EQ(models.atlases.size(), 2u);
    EXPECT_EQ(models.AcquireAtlas("data\\Terrain_Mdl\\missing"), nullptr);
    // A failed request leaves no empty entry behind.
    EXPECT_EQ(models.atlases.size(), 2u);
    EXPECT_EQ(textureManager.registry.count, 2);

    // The first release takes the count from 2 to 1 and the atlas stays. The second one removes it
    // and lets its texture go.
    models.ReleaseAtlas(wide);
    EXPECT_EQ(models.atlases.size(), 2u);
    models.ReleaseAtlas(wide);
    EXPECT_EQ(models.atlases.size(), 1u);
    EXPECT_EQ(textureManager.registry.count, 1);
    models.atlasNames = {"a", "b"};
    // The second atlas is still in use at this point; clearing drops it and its texture regardless
    // of the count.
    models.Clear();
    EXPECT_TRUE(models.atlases.empty());
    EXPECT_TRUE(models.atlasNames.empty());
    EXPECT_EQ(textureManager.registry.count, 0);
}

TEST_F(TerrainModelLibraryTest, UnreadableFilesAreTheReadersError) {
    EXPECT_NE(FatalText([&] { models.Load("data\\Terrain_Mdl\\none.mdls"); }).find("data\\Terrain_Mdl\\none.mdls"),
              std::string::npos);
    // The block has a number and a width but no height, so the reader stops with the name of the
    // list and its line.
    const std::string missing = FatalText([&] { Load("(type 1\n  (mdls 2 3))\n"); });
    EXPECT_NE(missing.find("Nazwa listy: mdls\nLinia: 2"), std::string::npos) << missing;
    // The first and last places being equal means the line is given once; the check before it has
    // shown that it is there.
    EXPECT_EQ(missing.find("Linia:"), missing.rfind("Linia:")) << missing;  // said once
    // Paths start in data\Terrain_Mdl, so three steps up leave the data folder while one step
    // stays inside it. The first model and the first alternate are therefore dropped, and the rest
    // is still read.
    Load("(type 1 (mdl ..\\..\\..\\up_0-0-0-0_0.mdl) (mdl ok_0-0-0-0_0.mdl [] [] [..\\..\\..\\alt_1 ..\\alt_2])))");
    EXPECT_EQ(models.FindType(1)->models.size(), 1u);
    EXPECT_EQ(Model("ok_0-0-0-0_0.mdl")->alternates.size(), 1u);
    EXPECT_NE(LogCapture::Text().find("\"..\\..\\..\\up_0-0-0-0_0.mdl\" lies outside the data folders"),
              std::string::npos);
}

}  // namespace
