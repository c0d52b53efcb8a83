// The demo terrain libraries in data/, made by tools/modelgen as the build runs: every texture and
// model they name loads, every corner shape of grass and sand finds a tile, every escarpment piece
// climbs one level, and the atlas strip has its eight slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "world/terrain_library_fixture.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/terrain_vertex.h"

namespace {

class DemoTerrainTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(root / "data" / "Terrain_Mdl" / "default.mdls"))
            GTEST_SKIP() << "the demo terrain libraries are made by the build's demo_models target";
        SetDataRoot(root.string());
        ClearPathCache();
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
        models.Load("data\\Terrain_Mdl\\default.mdls");
    }
};

TEST_F(DemoTerrainTest, TexturesCoverEveryShapeAndLoad) {
    EXPECT_EQ(LogCapture::Text().find("line"), std::string::npos) << LogCapture::Text();
    ASSERT_GE(textures.types.size(), 3u);
    EXPECT_EQ(textures.FirstPlainType(), 1);
    for (Texture* forced : textures.forcedTextures) {
        ASSERT_NE(forced, nullptr);
        EXPECT_NE(forced->handle, 0) << forced->name;
    }
    // Grass and sand (the road, the beaches) have a tile for every non-empty corner set under some
    // rotation, so that they run across cells as one band.
    for (const int32_t type : {1, 3})
        for (int32_t flags = 1; flags < 16; ++flags) {
            uint8_t rotation = 0;
            const TileTexture* tile =
                textures.FindByCorners(type, flags & 1, flags & 2, flags & 4, flags & 8, &rotation, nullptr, 0, 0);
            EXPECT_NE(tile, nullptr) << "type " << type << ", corner set " << flags;
        }
    bool sheet = false, grid = false;
    for (auto& type : textures.types) {
        type->EnsureLoaded();
        for (auto& entry : type->entries) {
            ASSERT_NE(entry->texture, nullptr) << entry->name;
            EXPECT_NE(entry->texture->handle, 0) << entry->name;
            sheet |= entry->sheet != 0 && !entry->IsGrid();
            grid |= entry->IsGrid();
            EXPECT_NE(entry->id, 0) << entry->name;
        }
    }
    EXPECT_TRUE(sheet);
    EXPECT_TRUE(grid);
}

TEST_F(DemoTerrainTest, ModelsLoadWithTheirPartsAndTextures) {
    EXPECT_EQ(LogCapture::Text().find("line"), std::string::npos) << LogCapture::Text();
    const TileModelType* type = models.FindType(1);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->heightStep, 1);
    const TileModelGroup* group = models.FindGroup(1, 1);
    ASSERT_NE(group, nullptr);
    for (int32_t z = 0; z < 2; ++z)
        for (int32_t x = 0; x < 2; ++x) EXPECT_NE(group->CellAt(x, z, 0), nullptr) << x << "," << z;

    // Placed on a cell, a piece is scaled by the cell's size: one escarpment level is this high in it.
    const float level = escarpmentStep / kTerrainCellSize;
    auto check = [&](const TileModel& model) {
        EXPECT_NE(model.id, 0) << model.name;
        MeshModel* mesh = meshModelCache.Get(model.path.c_str());
        EXPECT_EQ(mesh->error, "") << model.name;
        // From the foot at its base level to the crest one level higher, where the ground of the
        // upper level meets it.
        float low = 1e9f, high = -1e9f;
        for (const Mesh* m = mesh->meshes; m; m = m->next)
            for (int32_t i = 0; i < m->vertexCount; ++i) {
                low = std::min(low, m->Position(i).y);
                high = std::max(high, m->Position(i).y);
            }
        EXPECT_NEAR(low, static_cast<float>(model.baseLevel) * level, 0.02f) << model.name;
        EXPECT_NEAR(high, static_cast<float>(model.baseLevel + 1) * level, 0.1f) << model.name;
        EXPECT_GE(mesh->meshCount, 2) << model.name;
        EXPECT_LE(mesh->meshCount, kTileModelParts) << model.name;
        for (const Mesh* m = mesh->meshes; m; m = m->next) {
            ASSERT_NE(m->material.texture, nullptr) << model.name;
            EXPECT_NE(m->material.texture->handle, 0) << model.name << " " << m->material.texture->name;
        }
        for (const TileModelTexture& alternate : model.alternates) {
            Texture* texture = model.FindAlternateTexture(alternate.key);
            ASSERT_NE(texture, nullptr) << alternate.name;
            EXPECT_NE(texture->handle, 0) << alternate.name;
            textureManager.ReleaseTexture(texture);
        }
        meshModelCache.Release(mesh);
    };
    for (auto& model : type->models) check(*model);
    for (auto& model : group->models) check(*model);
    // The straight step stands on corners 2 and 3; turned twice it stands on 0 and 1.
    uint8_t rotation = 9;
    const TileModel* step = models.FindByCorners(1, 1, 1, 0, 0, &rotation);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->name.substr(0, 10), "esc_0-0-1-");
    EXPECT_EQ(rotation, 2);

    TileAtlas* atlas = models.AcquireAtlas("data\\Terrain_Mdl\\escatlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->slots, 8);
    models.ReleaseAtlas(atlas);
}

}  // namespace
