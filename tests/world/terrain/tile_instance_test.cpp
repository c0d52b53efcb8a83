// Placed terrain tiles on the generated two-part model: bending onto a cell's corners, atlas slots,
// texture sets, part textures projected over the cell, ray picks and the edge-normal fix.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "world/mdl2_fixture.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "world/terrain_library_fixture.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/tile_instance.h"

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

Vec3 PositionOf(const SubMesh* piece, int32_t i) {
    const MeshVertex& v = piece->vertices[i];
    return {v.x, v.y, v.z};
}
Vec3 NormalOf(const SubMesh* piece, int32_t i) {
    const MeshVertex& v = piece->vertices[i];
    return {v.nx, v.ny, v.nz};
}

class TileInstanceTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        TerrainLibraryTest::SetUp();
        Write();
    }
    void TearDown() override {
        terrainTextureLibrary.Clear();
        TerrainLibraryTest::TearDown();
    }
    void Write(float uLow = 0.25f, float uHigh = 0.75f) {
        mdl2_fixture::WriteTileLibraries(data, uLow, uHigh);
        models.Load(mdl2_fixture::kLibraryPath);
        terrainTextureLibrary.Load(mdl2_fixture::kTexturePath);
    }
    TileModel* Model(const char* name) { return mdl2_fixture::FindModel(models, name); }
    TileTexture* Terrain(int32_t type, const char* name) { return mdl2_fixture::FindTexture(type, name); }
    // A cell from x 100 to 150 and z 200 to 250 with the given corner heights and normals up.
    void Corners(float h0, float h1, float h2, float h3) {
        points[0] = {100, h0, 200};
        points[1] = {150, h1, 200};
        points[2] = {150, h2, 250};
        points[3] = {100, h3, 250};
        for (Vec3& n : normals) n = {0, 1, 0};
    }
    std::unique_ptr<TileInstance> PlaceTile(const char* name, int32_t rotation = 0, TerrainRect* cell = nullptr) {
        auto tile = std::make_unique<TileInstance>();
        tile->Place(Model(name), rotation, points, normals, cell);
        return tile;
    }
    static SubMesh* Part(const TileInstance& tile, int32_t part) { return tile.bent->GetAt(part); }

    Vec3 points[4];
    Vec3 normals[4];
    TerrainRect cell{0, 2, 4, nullptr};
};

TEST_F(TileInstanceTest, FlatCellIsScaledTurnedCentredAndLifted) {
    Corners(7, 7, 7, 7);
    // Ground vertex 0 is the model's (-x, -z) corner; each quarter turn moves it on by one corner
    // backwards (a turn of -90 degrees carries +z onto +x).
    const int landsOn[4] = {0, 3, 2, 1};
    for (int rotation = 0; rotation < 4; ++rotation) {
        auto tile = PlaceTile("tile_0-0-0-0_0.mdl", rotation);
        const std::string what = "rotation " + std::to_string(rotation);
        ExpectNear(tile->centre, {125, 7, 225}, what);
        ASSERT_EQ(tile->PartCount(), 2);
        const SubMesh* ground = Part(*tile, 0);
        for (int i = 0; i < 4; ++i) {
            const Vec3& corner = points[(landsOn[rotation] + i) % 4];
            ExpectNear(PositionOf(ground, i), corner, what + " ground vertex " + std::to_string(i));
            ExpectNear(NormalOf(ground, i), {0, 1, 0}, what);
        }
        // The cap: a quarter of the cell across, lifted by 0.2 x 50 over the corners.
        const SubMesh* cap = Part(*tile, 1);
        const Vec3& corner = points[landsOn[rotation]];
        ExpectNear(PositionOf(cap, 0), {(corner.x + 125) / 2, 17, (corner.z + 225) / 2}, what + " cap");
        ExpectNear(tile->boundsMin, {100, 7, 200}, what);
        ExpectNear(tile->boundsMax, {150, 17, 250}, what);
    }
    EXPECT_TRUE(meshModelCache.models.empty());  // every tile gave its mesh back
}

TEST_F(TileInstanceTest, SlopedCornersBlendHeightsAndNormals) {
    Corners(0, 10, 30, 20);
    normals[0] = {0.6f, 0.8f, 0};  // the others stay up
    auto tile = PlaceTile("tile_0-0-0-0_0.mdl");
    const SubMesh* ground = Part(*tile, 0);
    for (int i = 0; i < 4; ++i) ExpectNear(PositionOf(ground, i), points[i], "corner " + std::to_string(i));
    ExpectNear(NormalOf(ground, 0), normals[0], "at P0 the normal is N0's");
    ExpectNear(NormalOf(ground, 2), {0, 1, 0}, "at P2 the normal is N2's");
    // Cap vertex 0 at x 112.5, z 212.5: weights 9/16, 3/16, 1/16, 3/16 over heights 0, 10, 30, 20.
    const SubMesh* cap = Part(*tile, 1);
    ExpectNear(PositionOf(cap, 0), {112.5f, 10 + 7.5f, 212.5f}, "cap");
    Vec3 n = NormalOf(cap, 0);
    EXPECT_GT(n.x, 0.05f);  // leans toward N0
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, kEps);
    // The cap's far corner stands 0.2 x 50 over a blended height of 22.5.
    ExpectNear(tile->boundsMax, {150, 32.5f, 250}, "bounds");

    // Bent again onto new heights: positions follow, texture coordinates and textures stay.
    TileAtlas* atlas = nullptr;
    data.Write("data\\Terrain_Mdl\\atlas.tga", TgaFile(64, 2));
    tileTextureSize = 8;
    atlas = models.AcquireAtlas("data\\Terrain_Mdl\\atlas");
    ASSERT_NE(atlas, nullptr);
    tile->SetAtlasSlot(atlas, 1);
    const float u = Part(*tile, 0)->vertices[1].u;
    Corners(5, 5, 5, 5);
    tile->Bend(points, normals, nullptr);
    EXPECT_NEAR(PositionOf(Part(*tile, 0), 1).y, 5, kEps);
    EXPECT_EQ(Part(*tile, 0)->vertices[1].u, u);
    EXPECT_EQ(Part(*tile, 0)->material.texture, atlas->texture);
    EXPECT_EQ(tile->atlas, atlas);
    tile.reset();
    EXPECT_EQ(atlas->refs, 1);
    models.ReleaseAtlas(atlas);
}

TEST_F(TileInstanceTest, AtlasSlotsAndTextureSets) {
    Corners(0, 0, 0, 0);
    data.Write("data\\Terrain_Mdl\\atlas.tga", TgaFile(64, 2));
    tileTextureSize = 8;
    TileAtlas* atlas = models.AcquireAtlas("data\\Terrain_Mdl\\atlas");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->slots, 8);

    // Part 0 is the only model-texture part: its u range 0.25..0.75 is the model's.
    auto tile = PlaceTile("tile_0-0-1-1_0.mdl", 0, &cell);
    EXPECT_EQ(Model("tile_0-0-1-1_0.mdl")->uMin, 0.25f);
    EXPECT_EQ(Model("tile_0-0-1-1_0.mdl")->uMax, 0.75f);
    Texture* ownTexture = Part(*tile, 0)->material.texture;
    ASSERT_NE(ownTexture, nullptr);
    const float capU = Part(*tile, 1)->vertices[1].u;

    tile->SetAtlasSlot(atlas, 3);
    EXPECT_EQ(tile->atlas, atlas);
    EXPECT_EQ(tile->atlasSlot, 3);
    EXPECT_EQ(atlas->refs, 2);
    const SubMesh* ground = Part(*tile, 0);
    EXPECT_EQ(ground->material.texture, atlas->texture);
    const float slotU[4] = {0.375f, 0.5f, 0.5f, 0.375f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ground->vertices[i].u, slotU[i], kEps) << i;
    EXPECT_EQ(Part(*tile, 1)->vertices[1].u, capU);  // the terrain-texture part is not the atlas's

    // The same atlas again, another slot, while the tile holds its only reference: the atlas is
    // not freed on the way.
    models.ReleaseAtlas(atlas);
    tile->SetAtlasSlot(atlas, 7);
    EXPECT_EQ(atlas->refs, 1);
    EXPECT_EQ(models.atlases.size(), 1u);
    EXPECT_NEAR(ground->vertices[1].u, 1.0f, kEps);
    EXPECT_EQ(models.AcquireAtlas("data\\Terrain_Mdl\\atlas"), atlas);
    // A slot outside the atlas: the tile leaves it, the parts stay as they are.
    tile->SetAtlasSlot(atlas, 8);
    EXPECT_EQ(tile->atlas, nullptr);
    EXPECT_EQ(atlas->refs, 1);
    EXPECT_NEAR(ground->vertices[1].u, 1.0f, kEps);

    tile->SetAtlasSlot(atlas, 3);
    tile->ApplyTextureSet(3, false);  // an atlas stays unless forced
    EXPECT_EQ(tile->atlas, atlas);
    EXPECT_NEAR(ground->vertices[0].u, 0.375f, kEps);
    tile->ApplyTextureSet(3, true);
    EXPECT_EQ(tile->atlas, nullptr);
    EXPECT_EQ(tile->atlasSlot, 0);
    EXPECT_EQ(atlas->refs, 1);
    EXPECT_NEAR(ground->vertices[0].u, 0.25f, kEps);
    EXPECT_NEAR(ground->vertices[1].u, 0.75f, kEps);
    // Type 3 has the alternate "tile_alt_3", which the part holds a reference to.
    Texture* alternate = ground->material.texture;
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(std::string(alternate->BareName()), "tile_alt_3");
    EXPECT_EQ(alternate->refCount, 1);
    EXPECT_TRUE(ground->material.holdsRef);
    // Type 4 has none: the model's own texture again.
    tile->ApplyTextureSet(4, false);
    EXPECT_EQ(ground->material.texture, ownTexture);
    models.ReleaseAtlas(atlas);
}

TEST_F(TileInstanceTest, AtlasOfModelWithoutURangeUsesSlotLeftEdge) {
    Write(0.5f, 0.5f);
    Corners(0, 0, 0, 0);
    data.Write("data\\Terrain_Mdl\\atlas.tga", TgaFile(64, 2));
    tileTextureSize = 8;
    TileAtlas* atlas = models.AcquireAtlas("data\\Terrain_Mdl\\atlas");
    ASSERT_NE(atlas, nullptr);
    auto tile = PlaceTile("tile_0-0-1-1_0.mdl");
    tile->SetAtlasSlot(atlas, 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Part(*tile, 0)->vertices[i].u, 0.375f) << i;
    tile.reset();
    models.ReleaseAtlas(atlas);
}

TEST_F(TileInstanceTest, PartTexturesProjectedOverTheCell) {
    Corners(0, 0, 0, 0);
    // Cap vertex 1 lies at x 137.5, z 212.5: a quarter and three quarters into the cell.
    struct Case {
        const char* what;
        TileTexture* layer;
        uint8_t layerRotation;
        uint8_t gridCell;
        bool withCell;
        float u, v;
        Texture* shows;
    } cases[] = {
        {"plain terrain texture", Terrain(3, "sand_1-1-1-1_0"), 0, 0, true, 0.75f, 0.25f,
         Terrain(3, "sand_1-1-1-1_0")->texture},
        // Piece (1, 0) of the 4 x 4 grid turned once: u runs 0.5 down to 0.25, v 0..0.25, and the
        // axes are exchanged.
        {"grid turned once", Terrain(3, "sandgrid_0"), 1, 0x02, true, 0.4375f, 0.1875f,
         Terrain(3, "sandgrid_0")->texture},
        {"no cell", Terrain(3, "sand_1-1-1-1_0"), 0, 0, false, 0.75f, 0.25f, nullptr},
    };
    for (const Case& c : cases) {
        cell.layers[0] = c.layer;
        cell.layerRotation[0] = c.layerRotation;
        cell.gridCell = c.gridCell;
        auto tile = PlaceTile("tile_0-0-1-1_0.mdl", 0, c.withCell ? &cell : nullptr);
        const SubMesh* cap = Part(*tile, 1);
        EXPECT_NEAR(cap->vertices[1].u, c.u, kEps) << c.what;
        EXPECT_NEAR(cap->vertices[1].v, c.v, kEps) << c.what;
        EXPECT_EQ(cap->material.texture, c.shows) << c.what;
        EXPECT_NEAR(Part(*tile, 0)->vertices[1].u, 0.75f, kEps) << c.what;  // model texture untouched
    }

    // Without options nothing is projected, whatever the part modes say.
    Model("tile_0-0-1-1_0.mdl")->hasOptions = 0;
    auto plain = PlaceTile("tile_0-0-1-1_0.mdl", 0, &cell);
    EXPECT_EQ(Part(*plain, 1)->vertices[1].u, 1.0f);
    EXPECT_EQ(Part(*plain, 1)->vertices[1].v, 0.0f);
}

TEST_F(TileInstanceTest, TextureTypePartsTakeAndStepTheirOwnTexture) {
    Corners(0, 0, 0, 0);
    cell.layers[0] = Terrain(3, "sand_1-1-1-1_0");
    // Part 1 has terrain type 2: a random whole grass texture, only when placed on a cell.
    auto loose = PlaceTile("tile_0-0-1-1_1.mdl");
    EXPECT_EQ(loose->partTextures[1], nullptr);
    auto tile = PlaceTile("tile_0-0-1-1_1.mdl", 0, &cell);
    TileTexture* own = tile->partTextures[1];
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Type(), 2);
    EXPECT_EQ(tile->partTextures[0], nullptr);
    SubMesh* cap = Part(*tile, 1);
    EXPECT_EQ(cap->material.texture, own->texture);

    // A new terrain texture redoes only the parts without one of their own.
    cell.layers[0] = Terrain(3, "sandgrid_0");
    tile->ProjectPartTextures(&cell, true);
    EXPECT_EQ(cap->material.texture, own->texture);

    Texture* fallback = Terrain(3, "sand_1-1-1-1_0")->texture;
    tile->NextPartTextures(fallback);
    TileTexture* next = tile->partTextures[1];
    EXPECT_NE(next, own);
    EXPECT_EQ(next->Type(), 2);
    EXPECT_EQ(cap->material.texture, next->texture);
    tile->PreviousPartTextures(fallback);
    EXPECT_EQ(tile->partTextures[1], own);
    EXPECT_EQ(Part(*tile, 0)->material.texture, Part(*loose, 0)->material.texture);  // mode 0: untouched

    // A terrain-texture part has no entry of its own and shows the cell's texture.
    auto follower = PlaceTile("tile_0-0-1-1_0.mdl", 0, &cell);
    follower->NextPartTextures(fallback);
    EXPECT_EQ(Part(*follower, 1)->material.texture, fallback);
}

TEST_F(TileInstanceTest, RayPickFindsTheNearestBentTriangle) {
    Corners(7, 7, 7, 7);
    auto tile = PlaceTile("tile_0-0-0-0_0.mdl");
    struct Case {
        const char* what;
        Vec3 from, to;
        float best;
        bool hits;
        float y;
    } cases[] = {
        {"through the cap", {124, 100, 226}, {124, -100, 226}, 1e10f, true, 17},
        {"beside the cap onto the ground", {105, 100, 215}, {105, -100, 215}, 1e10f, true, 7},
        {"a nearer hit known already", {124, 100, 226}, {124, -100, 226}, 50 * 50, false, 0},
        {"outside the cell", {90, 100, 226}, {90, -100, 226}, 1e10f, false, 0},
    };
    for (const Case& c : cases) {
        Vec3 hit = {0, 0, 0};
        float best = c.best;
        EXPECT_EQ(tile->RayPick(c.from, c.to, &hit, &best), c.hits) << c.what;
        if (!c.hits) continue;
        EXPECT_NEAR(hit.y, c.y, kEps) << c.what;
        EXPECT_NEAR(best, (100 - c.y) * (100 - c.y), 0.5f) << c.what;
    }
    Vec3 untouched = {1, 2, 3};
    EXPECT_TRUE(tile->RayPick({124, 100, 226}, {124, -100, 226}, &untouched, nullptr));
    ExpectNear(untouched, {1, 2, 3}, "without a distance the hit point is not written");
    EXPECT_FALSE(TileInstance().RayPick({124, 100, 226}, {124, -100, 226}, &untouched, nullptr));
}

TEST(TileEdgeNormals, BandAlongTheOuterEdgesIsStraightened) {
    // Positions span x and z from 0 to 40 over both meshes, so the band is 1 unit wide.
    struct Case {
        const char* what;
        Vec3 position, normal, fixed;
    } cases[] = {
        {"corner", {0.5f, 0, 0.5f}, {0.6f, 0.8f, 0}, {0, 1, 0}},
        {"x edge", {0.5f, 3, 20}, {0.48f, 0.6f, 0.64f}, {0, 0.6f, 0.8f}},
        {"far x edge, toward -z", {39.5f, 0, 20}, {0.48f, 0.6f, -0.64f}, {0, 0.6f, -0.8f}},
        {"z edge", {20, 0, 39.5f}, {-0.48f, 0.6f, 0.64f}, {-0.8f, 0.6f, 0}},
        {"inside", {20, 0, 20}, {0.48f, 0.6f, 0.64f}, {0.48f, 0.6f, 0.64f}},
        {"on the band's inner line", {1, 0, 20}, {0.48f, 0.6f, 0.64f}, {0.48f, 0.6f, 0.64f}},
    };
    MeshModel model;
    model.meshes = new Mesh;
    model.meshes->next = new Mesh;
    model.meshCount = 2;
    Mesh& first = *model.meshes;
    for (const Case& c : cases) {
        first.positions.push_back(c.position);
        first.normals.push_back(c.normal);
    }
    first.vertexCount = static_cast<int32_t>(first.positions.size());
    first.frameCount = 1;
    Mesh& extent = *model.meshes->next;
    extent.positions = {{40, 0, 40}, {0, 0, 0}};
    extent.normals = {{0, 1, 0}, {0, 1, 0}};
    extent.vertexCount = 2;
    extent.frameCount = 1;

    for (int pass = 0; pass < 2; ++pass) {  // a second run changes nothing
        TileInstance::FixTileEdgeNormals(&model);
        for (size_t i = 0; i < std::size(cases); ++i)
            ExpectNear(first.normals[i], cases[i].fixed, std::string(cases[i].what) + " pass " + std::to_string(pass));
    }
}

}  // namespace
