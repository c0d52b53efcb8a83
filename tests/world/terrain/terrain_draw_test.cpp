// Terrain drawing on the Null backend's trace: a generated 2 x 2 terrain whose rects draw their
// ground, layers, depth tint and water in the passes, the editor overlays, the map image, the
// geometry count, and the ground decals and quad index table that share the terrain's buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/device_surfaces.h"
#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "app/shell/shell_state.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "models/mesh/mesh_instance.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "support/terrain_shape.h"
#include "world/location/location.h"
#include "world/location/quad_index.h"
#include "world/terrain/terrain_ground_store.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/tile_instance.h"

namespace {

// Last copies raw bytes of the recorded draw into this layout, so the order and size of the fields
// must match the water vertices exactly. The mirrored water surface has two texture pairs, and
// reading it as SharedVertex would put every vertex after the first at the wrong offset.
struct WaterVertex {  // sharedVertexBuffer2
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u0, v0, u1, v1;
};

// Every node of the tree as seen in the current pass.
void SetSeen(TerrainNode* node, int8_t value) {
    // Children are passed down unchecked, so an empty child slot ends here.
    if (!node) return;
    // Both entries get the same value, so the outcome does not depend on which of them a pass
    // reads.
    node->visibility[0] = node->visibility[1] = value;
    // The cast is valid only once IsBranch has answered yes. A rect ends the recursion, so calling
    // this on a rect changes that rect alone and leaves its parents as they were.
    if (node->IsBranch())
        for (TerrainNode* child : static_cast<TerrainBranch*>(node)->children) SetSeen(child, value);
}

// 2 x 2 cells from (-50, -50) to (50, 50), the ground falling from 0 at x = -50 to -200 at x = 50;
// water at 0.
class TerrainDrawTest : public testing::Test {
protected:
    void SetUp() override {
        // Cells are 50 units wide with vertices every 25, so the heights along x are 0, -50, -100,
        // -150 and -200. The tint, map and decal tests work their numbers out from this slope. A
        // failure here skips the test body.
        ASSERT_TRUE(ShapeTerrain(location, 2, 2, [](float x, float) { return -2.0f * (x + 50.0f); }));
        SetSeen(&location.terrainRoot, 2);
        // Columns and rows run from 0 to 4, so column x 16 + row is different for each vertex and
        // stays within the low byte: column 2, row 3 gives 0xFF000023. A vertex drawn in the wrong
        // place therefore shows up by its colour.
        for (TerrainVertex* v : location.vertexBlocks) v->colour = 0xFF000000u | static_cast<uint32_t>(v->column * 16 + v->row);
        for (int i = 0; i < 4; ++i) {
            ImageDesc image;
            void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
            textures[i].handle = dev.device->CreateTexture(0, image, 1, 0);
            // The pixel block belongs to this loop and has to last until CreateTexture has read
            // the image.
            std::free(block);
            tiles[i].texture = &textures[i];
        }
        // Nine different u values, so that the ground test can tell which texture pair went with
        // which vertex.
        for (int k = 0; k < 9; ++k) Rect(0, 0)->baseUVs[k][0] = 0.1f * static_cast<float>(k);
        // The shared tables the texture library fills when it loads.
        tileUVQuadPlain = RectUVQuad(0, 1, 0, 1, 0);
        tileUVGridPlain = MakeUVGrid(tileUVQuadPlain);
        // The inset ranges keep these grids apart from the plain one, which spans 0 to 1, and each
        // rotation has its own grid. A layer drawn with the wrong grid then fails the comparison.
        for (int r = 0; r < 4; ++r) tileUVGrids[r] = MakeUVGrid(RectUVQuad(0.1f, 0.9f, 0.2f, 0.8f, r));
        // Setting up the textures and buffers may leave lines of its own, and a test's first Draws
        // should hold the test's drawing alone.
        dev.backend->trace.clear();
    }
    void TearDown() override {
        // A tile is a local of the test body and is gone by now, while the location is a member
        // and is destroyed after this.
        for (TerrainRect* rect : location.rects) rect->tile = nullptr;
        gameTime = 0.0;
    }
    // Rects are stored row by row, two to a row: column 1, row 0 is index 1, and column 0, row 1
    // is index 2.
    TerrainRect* Rect(int column, int row) { return location.rects[static_cast<size_t>(row * 2 + column)]; }
    // The text has to match the backend's trace letter for letter, since whole lines are compared.
    // The texture is the backend's own number, as Handle gives it, with 0 for an untextured draw.
    std::string DrawLine(int fvf, int vertices, int indices, int texture) {
        char line[160];
        std::snprintf(line, sizeof line, "draw type=4 fvf=0x%x vertices=%d indices=%d texture0=%d", fvf, vertices,
                      indices, texture);
        return line;
    }
    // Takes the lines that begin with "draw" and empties the whole trace, so a second call sees
    // only what came in between. Tests also call it for the emptying alone. The recorded vertices
    // and indices are not touched, so Last still works afterwards.
    std::vector<std::string> Draws() {
        std::vector<std::string> out;
        for (const std::string& line : dev.backend->trace)
            if (line.rfind("draw", 0) == 0) out.push_back(line);
        dev.backend->trace.clear();
        return out;
    }
    // The vertices of the latest draw only, even when several draws were recorded. The count comes
    // from the byte size, so V must be the layout that draw used. A render that draws nothing may
    // leave the previous draw's data here, which is why such cases are checked through Draws.
    template <typename V>
    std::vector<V> Last() {
        std::vector<V> out(dev.backend->lastVertices.size() / sizeof(V));
        std::memcpy(out.data(), dev.backend->lastVertices.data(), out.size() * sizeof(V));
        return out;
    }
    // Turns the device's texture handle into the number that the backend writes in its trace.
    int Handle(int i) const { return static_cast<int>(dev.device->BackendTexture(textures[i].handle)); }

    // Declared first, so it is built before everything that uses the device and destroyed after
    // it.
    NullDevice dev;
    Location location;
    Texture textures[4];
    TileTexture tiles[4];
    // Last, so that they are put back before the location and the device go.
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, dev.device.get()};
    // A test may switch reflection on and leave it so; the earlier value comes back with the
    // fixture.
    ScopedValue<bool> reflectionInUse{waterReflection, false};
    SharedVertexBuffers buffers{*dev.device, SharedVertexBuffers::kAll};
};

TEST_F(TerrainDrawTest, GroundPassDrawsTheBaseLayerInVertexColours) {
    Rect(0, 0)->layers[0] = &tiles[0];
    Rect(0, 0)->layers[1] = &tiles[1];
    // Bit 1 selects the ground pass. Layer 1 is set as well, but it belongs to the pass of bit 8
    // and must not appear here.
    location.terrainRoot.Render(1);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x152, 9, 24, Handle(0))}) << "the others have no base layer";
    const auto v = Last<SharedVertex>();
    TerrainRect* rect = Rect(0, 0);
    for (int k = 0; k < 9; ++k) {
        // Draws go row by row, while the rect's own list has another order with the centre last.
        // kRowOrder maps one to the other: position 4 of the draw is vertices[8].
        const TerrainVertex* vertex = rect->vertices[TerrainRect::kRowOrder[k]];
        EXPECT_EQ(v[k].x, vertex->position.x) << k;
        EXPECT_EQ(v[k].y, vertex->position.y) << k;
        // The normal points straight up although the ground slopes.
        EXPECT_EQ(v[k].ny, 1.0f);
        EXPECT_EQ(v[k].colour, vertex->colour) << k;
        EXPECT_EQ(rect->colours[k], vertex->colour) << "kept for the layer pass";
        EXPECT_FLOAT_EQ(v[k].u, 0.1f * static_cast<float>(k));
    }
    const std::vector<uint16_t> triangles(cellTriangles, cellTriangles + 24);
    EXPECT_EQ(dev.backend->lastIndices, triangles);

    SetSeen(Rect(0, 0), 0);
    location.terrainRoot.Render(1);
    EXPECT_TRUE(Draws().empty()) << "a rect out of view draws nothing";
    SetSeen(&location.terrainRoot, 0);
    // The rect itself is seen again but its parent is not, which shows that the walk stops at the
    // branch.
    SetSeen(Rect(0, 0), 2);
    location.terrainRoot.Render(1);
    EXPECT_TRUE(Draws().empty()) << "nor does anything under a branch out of view";

    // A dynamic light nearby lights the nine colours again; the baked vertex colours stay.
    SetSeen(&location.terrainRoot, 2);
    LightManager lights;
    Light light;
    // The light hangs 20 above the middle of the cell in x and z, where the ground is at -50. The
    // centre is thus 70 units away, well inside the range of 200.
    InitPointLight(&light, Vec3{-25.0f, 20.0f, -25.0f}, 0xFFFFFFFFu, 200.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    lights.AddLight(&light, kLightDynamic);
    location.lightManager = &lights;
    rect->Render(1);
    // The manager is a local, so the location must let go of it before the test ends.
    location.lightManager = nullptr;
    // The centre's baked colour is column 1, row 1, so its low byte is 0x11. White light has to
    // raise that byte in the drawn copy while the vertex keeps its own.
    EXPECT_GT(Last<SharedVertex>()[4].colour & 0xFF, rect->vertices[8]->colour & 0xFF);
    EXPECT_EQ(rect->colours[4], Last<SharedVertex>()[4].colour);
    EXPECT_EQ(lights.selection.count, 0) << "the selection is cleared after the rect";
    // The light is destroyed before the manager, being declared after it, so it is taken out
    // first.
    lights.RemoveLight(&light);
}

// The ground keeps its vertices between frames: rects drawn one after another with one texture are
// one draw, a change of texture or a tile between them starts another, and only vertices whose
// position, colour or texture pair changed are written again.
TEST_F(TerrainDrawTest, GroundPassBatchesRectsOfOneTextureAndRewritesOnlyWhatChanged) {
    for (TerrainRect* rect : location.rects) rect->layers[0] = &tiles[0];
    location.terrainRoot.Render(1);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x152, 36, 96, Handle(0))}) << "four cells, one draw";
    ASSERT_NE(location.groundStore, nullptr);
    // The counter runs on from frame to frame, so the later checks compare totals: 36 now, 36
    // after an unchanged frame, 40 after four rewrites.
    EXPECT_EQ(location.groundStore->verticesWritten, 36u);
    // Every cell's nine vertices with its eight triangles, wherever the cell lies in the draw.
    const auto all = Last<SharedVertex>();
    std::vector<bool> seen(4, false);
    for (size_t cell = 0; cell < 4; ++cell) {
        // Vertex 4 of a group of nine is the cell's centre, and no two cells share a centre, so
        // its x and z tell which rect the group belongs to.
        const SharedVertex& centre = all[cell * 9 + 4];
        for (int i = 0; i < 4; ++i) {
            const TerrainRect* rect = location.rects[static_cast<size_t>(i)];
            if (centre.x != rect->positions[4].x || centre.z != rect->positions[4].z) continue;
            seen[static_cast<size_t>(i)] = true;
            for (int k = 0; k < 9; ++k) {
                EXPECT_EQ(all[cell * 9 + k].y, rect->positions[k].y);
                EXPECT_EQ(all[cell * 9 + k].colour, rect->colours[k]);
                EXPECT_EQ(all[cell * 9 + k].ny, 1.0f);
            }
        }
    }
    EXPECT_EQ(seen, std::vector<bool>(4, true));
    std::vector<uint16_t> triangles;
    // A cell's vertices start at index x 9, so the corners of rect 2 are counted from 18.
    for (const TerrainRect* rect : location.rects)
        for (uint16_t corner : cellTriangles) triangles.push_back(static_cast<uint16_t>(rect->index * 9 + corner));
    std::vector<uint16_t> drawn = dev.backend->lastIndices;
    // Both lists are sorted because the cells may come in any order within the draw.
    std::vector<uint16_t> sortedDrawn = drawn, sortedExpected = triangles;
    std::sort(sortedDrawn.begin(), sortedDrawn.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedDrawn, sortedExpected);

    location.terrainRoot.Render(1);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(location.groundStore->verticesWritten, 36u) << "nothing changed: nothing written";
    // The cells share this vertex in the terrain, but the drawn data holds nine vertices per cell,
    // so one change means four writes.
    location.VertexAt(2, 2)->colour = 0xFF123456u;  // the middle vertex, a corner of every cell
    location.terrainRoot.Render(1);
    Draws();
    EXPECT_EQ(location.groundStore->verticesWritten, 40u) << "one vertex of each cell";
    for (const SharedVertex& v : Last<SharedVertex>()) {
        if (v.x == 0.0f && v.z == 0.0f) {
            EXPECT_EQ(v.colour, 0xFF123456u);
        }
    }

    // Another texture, or a tile, between rects of one texture splits the draw in their order.
    Rect(1, 0)->layers[0] = &tiles[1];
    location.terrainRoot.Render(1);
    // The row of cells with z below 0 comes first: its first cell, then the one with the other
    // texture. The two cells of the next row still share a texture and join into 18 vertices and
    // 48 indices.
    const auto split = Draws();
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0], DrawLine(0x152, 9, 24, Handle(0)));
    EXPECT_EQ(split[1], DrawLine(0x152, 9, 24, Handle(1)));
    EXPECT_EQ(split[2], DrawLine(0x152, 18, 48, Handle(0)));
    EXPECT_EQ(renderDevice->stageTextures[0], textures[0].handle) << "the last rect's texture stays set";

    TileInstance tile;
    MeshInstance mesh;
    SubMesh* piece = mesh.AppendSubMesh(3);
    const Vec3 points[3] = {{0, 0, -50}, {50, 0, -50}, {50, 0, 0}};
    for (int i = 0; i < 3; ++i) SetVertex(piece->vertices[i], points[i], 0xFF102030u);
    const uint16_t triangle[3] = {0, 1, 2};
    piece->SetIndices(triangle, 3);
    // Called once the vertices and indices are in place, since it works on the mesh's content.
    mesh.RefreshContentFlags(true);
    tile.bent = &mesh;
    Rect(1, 0)->tile = &tile;
    location.terrainRoot.Render(1);
    const auto tiled = Draws();
    ASSERT_EQ(tiled.size(), 3u);
    EXPECT_NE(tiled[1].find("vertices=3 indices=3"), std::string::npos) << "the tile between the two runs: " << tiled[1];
    EXPECT_EQ(tiled[2], DrawLine(0x152, 18, 48, Handle(0)));
    // The tile and mesh are locals. The rect drops the tile, and the tile drops the mesh, which is
    // destroyed before it.
    Rect(1, 0)->tile = nullptr;
    tile.bent = nullptr;
}

TEST_F(TerrainDrawTest, LayerPassDrawsLayersUntilTheFirstGapAndTintsUnderWater) {
    // The tint starts at level minus offset, here -15, and reaches full strength one tint depth
    // below that, at -115.
    location.waterLevel = 0.0f;
    location.waterTintOffset = 15.0f;
    location.waterTintDepth = 100.0f;
    TerrainRect* rect = Rect(0, 0);
    rect->layers[0] = &tiles[0];
    rect->layers[2] = &tiles[2];
    rect->Render(8);
    EXPECT_TRUE(Draws().empty()) << "layer 1 empty on dry ground: nothing, though layer 2 is set";

    rect->layers[1] = &tiles[1];
    // The rotation picks the texture grid, so layer 2 must come out with tileUVGrids[1].
    rect->layerRotation[2] = 1;
    rect->Render(8 | 0x400);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(0x152, 9, 24, Handle(1)), DrawLine(0x152, 9, 24, Handle(2))}));
    const auto layer = Last<SharedVertex>();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(layer[k].u, tileUVGrids[1][k].u);
        EXPECT_EQ(layer[k].v, tileUVGrids[1][k].v);
    }

    // The cell falls from 0 at x = -50 to -100 at x = 0: tint from -15 down to -115.
    rect->layers[1] = rect->layers[2] = nullptr;
    // A non-null value that points at no object: it marks the cell as having water and must never
    // be followed. It is cleared before the test ends.
    rect->waterSource = reinterpret_cast<LevelObject*>(1);
    rect->UpdateBounds();
    // With bits 8 and 0x400 together only the tint comes out; the water surface test passes 0x400
    // alone.
    rect->Render(8 | 0x400);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x152, 9, 24, 0)}) << "the tint only, untextured, no surface";
    const auto tint = Last<SharedVertex>();
    EXPECT_EQ(tint[0].colour, 0x0028424Du) << "y 0: above the tint";
    // The strength is cut, not rounded, to a byte: 0.985 x 0.35 x 255 = 87.9 gives 0x57, and at y
    // -100 0.985 x 0.85 x 255 = 213.5 gives 0xD5.
    EXPECT_EQ(tint[1].colour, 0x5728424Du) << "y -50: 0.985 x 35 / 100";
    EXPECT_EQ(tint[2].colour, 0xD528424Du) << "y -100: 0.985 x 85 / 100";
    EXPECT_EQ(tint[4].u, tileUVGridPlain[4].u);

    // The tint now runs from 0 to -50, so the three vertices of the first row lie at its top, at
    // its bottom and 50 units below it.
    location.waterTintOffset = 0.0f;
    location.waterTintDepth = 50.0f;
    rect->Render(8);
    const auto deeper = Last<SharedVertex>();
    EXPECT_EQ(deeper[0].colour, 0x0028424Du) << "exactly at the tint's top: 0";
    EXPECT_EQ(deeper[1].colour, 0xFB28424Du) << "one tint depth down: 0.985";
    EXPECT_EQ(deeper[2].colour, 0xFB28424Du) << "and no more below";

    location.waterTintDepth = 0.0f;
    rect->Render(8);
    EXPECT_EQ(Last<SharedVertex>()[2].colour, 0x0028424Du) << "no tint depth: no tint rather than a division by zero";
    // The cell's lowest ground is at -100, far above a tint that starts at -500.
    location.waterLevel = -500.0f;
    Draws();
    rect->Render(8);
    EXPECT_TRUE(Draws().empty()) << "a cell wholly above the tint draws nothing";
    rect->waterSource = nullptr;
}

TEST_F(TerrainDrawTest, ATileTakesTheGroundPassAndItsLowPiecesTheTint) {
    TileInstance tile;
    MeshInstance mesh;
    SubMesh* piece = mesh.AppendSubMesh(3);
    // One triangle whose corners lie at -10 and -60, giving two different tint depths.
    const Vec3 points[3] = {{-50, -10, -50}, {0, -60, -50}, {0, -60, 0}};
    for (int i = 0; i < 3; ++i) SetVertex(piece->vertices[i], points[i], 0xFF102030u);
    const uint16_t triangle[3] = {0, 1, 2};
    piece->SetIndices(triangle, 3);
    mesh.RefreshContentFlags(true);
    tile.bent = &mesh;
    TerrainRect* rect = Rect(0, 0);
    rect->tile = &tile;
    rect->layers[0] = &tiles[0];
    rect->layers[1] = &tiles[1];

    // The rect has a base layer too, but the tile takes its place in the ground pass.
    rect->Render(1);
    const auto ground = Draws();
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_NE(ground[0].find("vertices=3 indices=3"), std::string::npos) << "the tile alone: " << ground[0];
    rect->Render(8);
    EXPECT_TRUE(Draws().empty()) << "a tiled cell on dry ground has no layers to draw";

    location.waterTintOffset = 0.0f;
    location.waterTintDepth = 100.0f;
    rect->waterSource = reinterpret_cast<LevelObject*>(1);
    // The tint reuses the tile's own triangle, hence 3 vertices and 3 indices instead of the
    // cell's 9 and 24.
    rect->Render(8);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x152, 3, 3, 0)});
    const auto tint = Last<SharedVertex>();
    EXPECT_EQ(tint[0].colour, 0x1928424Du) << "0.985 x 10 / 100";
    EXPECT_EQ(tint[1].x, 0.0f);
    EXPECT_EQ(piece->vertices[0].colour, 0xFF102030u) << "the tile keeps its own colours";
    // The tile's lowest corner is at -60, so a tint starting at -70 lies below all of it.
    location.waterLevel = -70.0f;
    rect->Render(8);
    EXPECT_TRUE(Draws().empty()) << "no piece reaches below the tint's top";
    rect->waterSource = nullptr;
    tile.bent = nullptr;
}

TEST_F(TerrainDrawTest, WaterSurfaceFadesWithDistanceOrMirrors) {
    TerrainRect* rect = Rect(1, 1);  // corners (0, 0) .. (50, 50)
    rect->waterSource = reinterpret_cast<LevelObject*>(1);
    location.waterLevel = -20.0f;
    // The eye sits exactly on the surface's corner at (0, 0), so the distance there is 0.
    location.camera.Eye() = {0.0f, -20.0f, 0.0f};
    rect->Render(0x400);
    auto v = Last<SharedVertex>();
    ASSERT_EQ(v.size(), 4u);
    // Finds a corner by position, so the order of the four does not matter. It captures v by
    // reference and therefore reads the new vertices once v is assigned again. A missing corner is
    // reported as a failure and the test goes on.
    auto alphaAt = [&](float x, float z) -> uint32_t {
        for (const SharedVertex& p : v)
            if (p.x == x && p.z == z) return p.colour;
        ADD_FAILURE() << "no corner at " << x << ", " << z;
        return 0;
    };
    for (const SharedVertex& p : v) EXPECT_EQ(p.y, -20.0f);
    EXPECT_EQ(alphaAt(0, 0), 0x7F081818u) << "0.5 at the eye";
    // The alpha rises evenly from 0.5 at the eye to 0.8 at 750 units: 0.5 + 0.3 x 50 / 750 = 0.52,
    // and 0.52 x 255 = 132.6 is cut to 0x84.
    EXPECT_EQ(alphaAt(50, 0), 0x84081818u) << "0.52: 50 units away";
    // More than 1000 units from the corner, past the end of the fade.
    location.camera.Eye() = {-1000.0f, 500.0f, 0.0f};
    rect->Render(0x400);
    v = Last<SharedVertex>();
    EXPECT_EQ(alphaAt(0, 0), 0xCC081818u) << "0.8 from 750 units on";

    waterReflection = true;
    // The first texture pair scrolls with time: for column 1 at time 10, u is 0.3 + 0.8 = 1.1.
    // TearDown sets the clock back to 0.
    gameTime = 10.0;
    Draws();
    rect->Render(0x400);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x252, 4, 6, 0)});
    EXPECT_EQ(dev.backend->lastIndices, (std::vector<uint16_t>{2, 1, 0, 3, 2, 0}));
    const auto mirrored = Last<WaterVertex>();
    ASSERT_EQ(mirrored.size(), 4u);
    const Vec3 corner2 = {50.0f, -20.0f, 50.0f};
    EXPECT_EQ(mirrored[2].x, corner2.x);
    EXPECT_EQ(mirrored[2].y, corner2.y);
    EXPECT_EQ(mirrored[2].colour, 0xB2AAD6EFu);
    EXPECT_FLOAT_EQ(mirrored[2].u0, 2.0f * 0.15f + 0.8f) << "(column + 1) x 0.15 + time x 0.08";
    EXPECT_FLOAT_EQ(mirrored[2].v0, 2.0f * 0.15f + 0.2f);
    Mat34 projection;
    // The expected pair is worked out from the same device matrix and corner position that the
    // surface uses.
    ProjectWithDeviceMatrix(projection, dev.device->reflectMatrix);
    float u = 0.0f, w = 0.0f;
    ProjectToTexture(u, w, corner2, projection);
    EXPECT_FLOAT_EQ(mirrored[2].u1, u) << "the reflection's pair is vertex data";
    EXPECT_FLOAT_EQ(mirrored[2].v1, w);
    rect->waterSource = nullptr;
}

TEST_F(TerrainDrawTest, OverlaysAndCounts) {
    location.terrainRoot.RenderOverlay(1);
    // A side is drawn as two lines, one for each half. Four cells draw two sides each, 16 lines;
    // the two cells of the last column add 4 and the two of the last row another 4.
    EXPECT_EQ(Draws().size(), 24u) << "four sides a cell, the last column and row closing the grid";
    location.terrainRoot.RenderOverlay(0);
    EXPECT_TRUE(Draws().empty());
    location.cellsX = 3;  // as if a third column followed: the low-x side of column 1 is drawn last
    Rect(1, 0)->RenderOverlay(1);
    // Put back at once, because the location really has two columns.
    location.cellsX = 2;
    EXPECT_EQ(Draws().size(), 4u);
    const auto line = Last<SharedVertex>();
    EXPECT_EQ(line[0].colour, 0xFFFFFF88u) << "column 1 of 3 lies on the line through the middle";
    EXPECT_EQ(line[0].y, Rect(1, 0)->vertices[3]->position.y + 0.5f) << "raised above the ground";
    Rect(0, 0)->RenderOverlay(1);
    EXPECT_EQ(Last<SharedVertex>()[0].colour, 0xFFFFFFFFu);
    Draws();
    // Bits 2 and 4 ask for the centre lines and the normals, four draws each.
    Rect(0, 0)->RenderOverlay(2 | 4);
    EXPECT_EQ(Draws().size(), 8u) << "four centre lines and the normals of vertices 0, 4, 7, 8";

    location.terrainTextureLibrary = nullptr;
    TerrainRect* rect = Rect(0, 0);
    // Two bits per quarter, with quarter 0 lowest: 1 in bits 0 and 1, 3 in bits 2 and 3, 2 in bits
    // 6 and 7. Quarter 2 stays 0. Only the values 1 and 2 are drawn, hence two draws.
    rect->quarterMarks = 1 | (2 << 6) | (3 << 2);  // quarter 0 blocked, 3 walkable, 1 the unused value 3
    rect->SetQuarterZone(1, 3);
    rect->SetQuarterZone(2, 4);
    // Zones count from 1 and presets from 0, so zone 3 uses presets[2].
    location.enviroPresets.presets[2].enabled = 1;
    location.enviroPresets.presets[2].displayColour = 0xFF123456u;
    rect->RenderOverlay(8);
    EXPECT_EQ(Draws().size(), 2u);
    rect->RenderOverlay(16);
    EXPECT_EQ(Draws().size(), 1u) << "zone 4's preset is not enabled";
    // The preset's colour is kept, but its alpha is replaced by 0xAA.
    EXPECT_EQ(Last<SharedVertex>()[0].colour, 0xAA123456u);

    const struct {
        int layers;
        bool water;
        int32_t vertices, triangles;
    } kCases[] = {{0, false, 0, 0}, {1, false, 9, 8}, {3, true, 31, 26}};
    for (const auto& c : kCases) {
        for (int i = 0; i < 4; ++i) rect->layers[i] = i < c.layers ? &tiles[i] : nullptr;
        rect->waterSource = c.water ? reinterpret_cast<LevelObject*>(1) : nullptr;
        // Starting from 1 shows that the counts are added to the caller's totals and do not
        // replace them.
        int32_t vertices = 1, triangles = 1;
        rect->CountGeometry(vertices, triangles);
        EXPECT_EQ(vertices, 1 + c.vertices) << c.layers;
        EXPECT_EQ(triangles, 1 + c.triangles) << c.layers;
    }
    // Layers 0 and 2 remain, and counting stops at the gap just as drawing does: 9 + 4 = 13.
    rect->layers[1] = nullptr;
    int32_t vertices = 0, triangles = 0;
    location.terrainRoot.CountGeometry(vertices, triangles);
    EXPECT_EQ(vertices, 13) << "one layer before the gap, and the water";
    rect->waterSource = nullptr;
}

TEST_F(TerrainDrawTest, MapImageFromAbove) {
    TerrainRect* rect = Rect(0, 0);
    rect->layers[0] = &tiles[0];
    // The map's corner is (-50, -50), its height range runs from 0 down to -200, and its scale is
    // 2 pixels to a unit.
    rect->DrawToMap(1, -50.0f, -50.0f, 0.0f, -200.0f, 2.0f, false);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x144, 9, 24, Handle(0))});
    auto v = Last<ScreenVertex>();
    // Vertex 8 in row order is the cell's far corner at (0, -100, 0), not its centre.
    EXPECT_EQ(v[8].x, 100.0f) << "(0 + 50) x 2";
    EXPECT_EQ(v[8].y, 100.0f);
    EXPECT_FLOAT_EQ(v[8].z, 0.5f) << "-100 halfway between top and bottom";
    EXPECT_EQ(v[8].rhw, 1.0f);
    EXPECT_EQ(v[8].colour, 0xFFFFFFFFu) << "white without vertex colours";

    rect->layers[1] = &tiles[1];
    rect->waterSource = reinterpret_cast<LevelObject*>(1);
    location.waterLevel = -40.0f;
    rect->DrawToMap(8, -50.0f, -50.0f, 0.0f, -200.0f, 2.0f, true);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(0x144, 9, 24, Handle(1)), DrawLine(0x144, 9, 24, 0)}));
    v = Last<ScreenVertex>();
    // The tint lies flat on the water, not on the ground: 40 of the 200 units down is 0.2.
    EXPECT_FLOAT_EQ(v[8].z, 0.2f) << "at the water level";
    EXPECT_EQ(v[8].colour, 0x9928424Du);
    // Drawing the map writes the rect's colours as well, the same array that the ground pass
    // fills.
    EXPECT_EQ(rect->colours[8], 0x9928424Du);
    rect->waterSource = nullptr;

    TileUV shifted[9];
    // Moves the outer coordinates towards the middle by 0.06, so 0 becomes 0.06 and 1 becomes
    // 0.94.
    ShiftBlendUVs(tileUVGridPlain.data(), 0.06f, shifted);
    EXPECT_FLOAT_EQ(shifted[0].u, 0.06f);
    EXPECT_FLOAT_EQ(shifted[0].v, 0.06f);
    EXPECT_FLOAT_EQ(shifted[8].u, 0.94f);
    EXPECT_FLOAT_EQ(shifted[4].u, 0.5f);
    EXPECT_FLOAT_EQ(shifted[1].u, 0.5f) << "the middle column stays";
}

TEST_F(TerrainDrawTest, GroundDecalsFollowTheTerrain) {
    // The sizes are full widths: 10 units around -30 reach from -35 to -25. The 1.0 lifts the
    // decal above the ground, which is at -50 at its far corner, so that corner lies at -49.
    location.DrawGroundDecal({-30.0f, 0.0f, -30.0f}, 1.0f, 10.0f, 10.0f, 0xFF00FF00u, -1000.0f, nullptr);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x152, 4, 6, 0)}) << "under 25 units: one cell of the cut";
    auto v = Last<SharedVertex>();
    EXPECT_FLOAT_EQ(v[3].y, location.TerrainHeightAt(-25.0f, -25.0f) + 1.0f);
    EXPECT_FLOAT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(dev.backend->lastIndices, (std::vector<uint16_t>{0, 3, 1, 0, 2, 3}));

    // The decal runs from x = -30 to 30. Three cuts give five columns of two points, 10 vertices,
    // and four cells of 6 indices.
    location.DrawGroundDecal({0.0f, 0.0f, 10.0f}, 0.0f, 60.0f, 10.0f, 0xFF00FF00u, -1000.0f, nullptr);
    EXPECT_EQ(Draws(), std::vector<std::string>{DrawLine(0x152, 10, 24, 0)}) << "cut at -25, 0 and 25";
    const float tolerance = 100.0f;
    // The ground falls from -40 at x = -30 to -160 at x = 30. The same decal was drawn just before
    // with no tolerance given, so a null pointer means no limit.
    location.DrawGroundDecal({0.0f, 0.0f, 10.0f}, 0.0f, 60.0f, 10.0f, 0xFF00FF00u, -1000.0f, &tolerance);
    EXPECT_TRUE(Draws().empty()) << "120 units of height spread under a tolerance of 100";

    location.DrawGroundDecal({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 10.0f, 0xFF00FF00u, 0.0f, nullptr);
    location.DrawGroundDecal({0.0f, 0.0f, 0.0f}, 0.0f, 10.0f, -1.0f, 0xFF00FF00u, 0.0f, nullptr);
    // Cut every 25 units, 6500 gives 261 points a side, and 261 x 261 = 68121 is more than the
    // 65536 that 16-bit indices can number.
    location.DrawGroundDecal({0.0f, 0.0f, 0.0f}, 0.0f, 6500.0f, 6500.0f, 0xFF00FF00u, 0.0f, nullptr);
    EXPECT_TRUE(Draws().empty()) << "no extent, or more points than 16-bit indices reach: nothing";
}

TEST(QuadIndexTable, EveryQuadFourVerticesOn) {
    // The table is filled by this call and needs no device, so the test does without the fixture.
    BuildQuadIndexTable();
    EXPECT_EQ(std::vector<uint16_t>(quadIndexTable, quadIndexTable + 12),
              (std::vector<uint16_t>{2, 1, 0, 3, 2, 0, 6, 5, 4, 7, 6, 4}));
    // The last quad uses vertices 65532 to 65535, the very end of the 16-bit range. Its second
    // triangle is 3, 2, 0 counted from 65532, which gives these two values.
    EXPECT_EQ(quadIndexTable[kQuadIndexCount - 3], 65535);
    EXPECT_EQ(quadIndexTable[kQuadIndexCount - 1], 65532);
}

}  // namespace
