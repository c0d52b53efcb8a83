// The location's map picture on the Null backend: a generated 7 x 5 terrain (and a placed model)
// drawn from above into a render target, the picture's size, the two passes' device states, and the
// device as it was afterwards.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/device_surfaces.h"
#include "app/draw/render_state_string.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "level/level_object_manager.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "platform/render/direct_draw.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/file_size_limit.h"
#include "support/render_device_probe.h"
#include "support/temp_folder.h"
#include "support/terrain_shape.h"
#include "world/location/location.h"
#include "world/null_scene_fixture.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// One draw of pre-transformed vertices with the states it was made under.
struct MapDraw {
    std::vector<ScreenVertex> vertices;
    uint32_t texture0;
    float mipBias;
    bool alphaTest;
    uint32_t alphaRef, zWrite, srcBlend;
    Viewport viewport;
};

class MapRecordingBackend : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        if (call.fvf == kScreenVertexFormat && call.vertices) {
            MapDraw r{};
            const auto* v = reinterpret_cast<const ScreenVertex*>(call.vertices);
            r.vertices.assign(v, v + call.vertexCount);
            r.texture0 = state.stageTextures[0];
            r.mipBias = std::bit_cast<float>(state.stageStates[0][D3DTSS_MIPMAPLODBIAS]);
            r.alphaTest = state.renderStates[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
            r.alphaRef = state.renderStates[D3DRENDERSTATE_ALPHAREF];
            r.zWrite = state.renderStates[D3DRENDERSTATE_ZWRITEENABLE];
            r.srcBlend = state.renderStates[D3DRENDERSTATE_SRCBLEND];
            r.viewport = state.viewport;
            draws.push_back(std::move(r));
        }
        NullBackend::Draw(call, state);
    }
    std::vector<MapDraw> draws;
};

// 7 x 5 cells from (-175, -125) to (175, 125), the ground rising from -100 at x = -175 to 250 at
// x = 175, every cell with a ground texture.
class MapImageTest : public NullSceneTest<MapRecordingBackend> {
protected:
    MapImageTest() : NullSceneTest(SharedVertexBuffers::kScreen) {}
    void SetUp() override {
        NullSceneTest::SetUp();
        AttachDirectDraw(*device);
        ASSERT_TRUE(ShapeTerrain(location, 7, 5, [](float x, float) { return x + 75.0f; }));
        ImageDesc image;
        void* block = ImageCreate(image, pixelFormatA8R8G8B8, 4, 4, 1, true);
        for (int i = 0; i < 2; ++i) {
            textures[i].handle = device->CreateTexture(0, image, 1, 0);
            tiles[i].texture = &textures[i];
        }
        std::free(block);
        for (TerrainRect* rect : location.rects) rect->layers[0] = &tiles[0];
        for (TerrainVertex* v : location.vertexBlocks) v->colour = 0xFF102030u;
        backend->draws.clear();
    }
    void TearDown() override {
        for (TerrainRect* rect : location.rects) rect->layers[0] = rect->layers[1] = nullptr;
        DetachDirectDraw(*device);
    }

    // Width and height from the TGA header; 0, 0 when there is no file.
    static std::pair<int, int> PictureSize(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        uint8_t header[18] = {};
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
        return {header[12] | header[13] << 8, header[14] | header[15] << 8};
    }
    // The ground draws (nine vertices of one cell) in the order drawn.
    std::vector<const MapDraw*> Cells() const {
        std::vector<const MapDraw*> out;
        for (const MapDraw& d : backend->draws)
            if (d.vertices.size() == 9) out.push_back(&d);
        return out;
    }

    Texture textures[2];
    TileTexture tiles[2];
    TempFolder folder;
};

// The picture is a power of two of cells wide and high at the pixels per cell; the range's first
// cell lies at the picture's corner.
TEST_F(MapImageTest, PictureSizeFollowsTheCellRange) {
    struct Case {
        const char* name;
        bool useRect;
        int32_t rect[4];
        int pixelsPerCell;
        int width, height;
        int columns, rows;
    } cases[] = {
        {"a.tga", true, {1, 1, 5, 3}, 8, 64, 32, 5, 3},
        {"b.tga", false, {}, 0, 64, 64, 7, 5},              // below 1: 8 pixels per cell
        {"c.tga", true, {-4, 2, 0, 40}, 3, 6, 12, 1, 3},    // clipped to column 0, rows 2 .. 4
    };
    for (const Case& c : cases) {
        backend->draws.clear();
        const std::string path = (folder / c.name).string();
        EXPECT_TRUE(location.RenderMapImage(path.c_str(), c.pixelsPerCell, 3, c.useRect ? c.rect : nullptr)) << c.name;
        EXPECT_EQ(PictureSize(path), std::make_pair(c.width, c.height)) << c.name;
        const auto cells = Cells();
        ASSERT_EQ(cells.size(), static_cast<size_t>(c.columns * c.rows)) << c.name;
        const int pixels = c.pixelsPerCell < 1 ? 8 : c.pixelsPerCell;
        EXPECT_FLOAT_EQ(cells[0]->vertices[0].x, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(cells[0]->vertices[0].y, 0.0f) << c.name;
        // The last cell's far corner (vertex 8 in row order) ends the range.
        EXPECT_NEAR(cells.back()->vertices[8].x, static_cast<float>(c.columns * pixels), 1e-3f) << c.name;
        EXPECT_NEAR(cells.back()->vertices[8].y, static_cast<float>(c.rows * pixels), 1e-3f) << c.name;
        EXPECT_EQ(cells[0]->viewport.width, static_cast<uint32_t>(c.width)) << c.name;
        EXPECT_EQ(cells[0]->viewport.height, static_cast<uint32_t>(c.height)) << c.name;
    }
}

// A map picture that cannot be written leaves none: the old one would show the location as it was.
TEST_F(MapImageTest, APictureThatCannotBeWrittenLeavesNoOldOne) {
    const std::string path = (folder / "map.tga").string();
    ASSERT_TRUE(location.RenderMapImage(path.c_str(), 8, 3, nullptr));
    ASSERT_GT(std::filesystem::file_size(path), 1024u);
    bool written;
    {
        const FileSizeLimit small(1024);  // files cannot grow past 1 KB
        written = location.RenderMapImage(path.c_str(), 8, 3, nullptr);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the old map picture stays";
}

// Without a rectangle on the grid nothing is drawn or written, and the device stays as it was.
TEST_F(MapImageTest, ARectangleBesideTheGridWritesNothing) {
    const int32_t rect[4] = {8, 0, 12, 4};
    const std::string path = (folder / "none.tga").string();
    const int textureCount = RenderDeviceProbe::TextureCount(*device);
    EXPECT_FALSE(location.RenderMapImage(path.c_str(), 8, 3, rect));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(backend->draws.empty());
    EXPECT_EQ(RenderDeviceProbe::TextureCount(*device), textureCount);
}

// Opaque ground first (no blending, depth written, no alpha test, sharper mip levels), then the
// layers blended over it with the alpha test at 2; the device's target, view and bias come back.
TEST_F(MapImageTest, PassesSetTheirStatesAndTheDeviceIsRestored) {
    location.RectAt(2, 2)->layers[1] = &tiles[1];
    const Viewport viewport = device->GetViewport();
    const float scaleX = device->viewportTransform.scaleX;
    const int textureCount = RenderDeviceProbe::TextureCount(*device);
    const std::string path = (folder / "map.tga").string();
    ASSERT_TRUE(location.RenderMapImage(path.c_str(), 8, 3, nullptr));

    ASSERT_EQ(backend->draws.size(), 36u) << "35 cells, one layer";
    const MapDraw& ground = backend->draws.front();
    EXPECT_FLOAT_EQ(ground.mipBias, -1.5f);
    EXPECT_FALSE(ground.alphaTest);
    EXPECT_EQ(ground.zWrite, 1u);
    EXPECT_EQ(ground.srcBlend, static_cast<uint32_t>(D3DBLEND_ONE));
    const MapDraw& layer = backend->draws.back();
    EXPECT_EQ(layer.texture0, device->BackendTexture(textures[1].handle));
    EXPECT_TRUE(layer.alphaTest);
    EXPECT_EQ(layer.alphaRef, 2u);
    EXPECT_EQ(layer.zWrite, 0u);
    EXPECT_EQ(layer.srcBlend, static_cast<uint32_t>(D3DBLEND_SRCALPHA));

    // Depth runs from the highest ground (0) to the lowest (1).
    EXPECT_FLOAT_EQ(ground.vertices[0].z, 1.0f) << "x = -175, the lowest point";
    EXPECT_EQ(ground.vertices[0].colour, 0xFF102030u) << "flag 2: the vertex colours";

    DirectDrawSurface7* target = nullptr;
    ASSERT_EQ(GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(target, GetDeviceSurface('B'));
    target->Release();
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(*device, 0, D3DTSS_MIPMAPLODBIAS), 0u);
    EXPECT_EQ(device->GetViewport().width, viewport.width);
    EXPECT_EQ(device->viewportTransform.scaleX, scaleX);
    EXPECT_EQ(RenderDeviceProbe::TextureCount(*device), textureCount) << "the render target is released";
    EXPECT_FALSE(device->GetRenderState(D3DRENDERSTATE_ALPHATESTENABLE));
}

// A layer is drawn in the ground's colours (the vertices' with flag 2, else white) also on a rect that
// no view has drawn: the picture shows every road and shore, not only those the camera saw.
TEST_F(MapImageTest, LayersTakeTheGroundColoursOfRectsNoViewDrew) {
    location.RectAt(2, 2)->layers[1] = &tiles[1];
    for (const int flags : {3, 1}) {
        backend->draws.clear();
        const std::string path = (folder / "layers.tga").string();
        ASSERT_TRUE(location.RenderMapImage(path.c_str(), 8, flags, nullptr)) << flags;
        const MapDraw& layer = backend->draws.back();
        ASSERT_EQ(layer.texture0, device->BackendTexture(textures[1].handle)) << flags;
        for (const ScreenVertex& v : layer.vertices)
            EXPECT_EQ(v.colour, (flags & 2) ? 0xFF102030u : 0xFFFFFFFFu) << flags;
    }
}

// Flag 1 adds the placed models (opaque, then alpha-tested at 63, then blended) and flag 2 keeps
// the ground's vertex colours; the models' heights widen the depth range.
TEST_F(MapImageTest, FlagsChooseModelsAndVertexColours) {
    // A triangle at local height 0, placed 500 up.
    auto* model = new PlacedModel;
    model->instance = std::make_unique<AnimatedModel>();
    SubMesh* piece = model->instance->AppendSubMesh(3);
    const Vec3 corners[3] = {{0, 0, 0}, {50, 0, 0}, {0, 0, 50}};
    for (int i = 0; i < 3; ++i) piece->vertices[i] = {corners[i].x, corners[i].y, corners[i].z, 0, 1, 0, 0xFF00FF00u, 0, 0};
    const uint16_t indices[3] = {0, 1, 2};
    piece->SetIndices(indices, 3);
    TextureRef holder;
    piece->SetMaterial(holder);
    piece->contentFlags = kContentOpaque | 8;
    location.levelObjects->Register(model);
    model->boxMin = {0, 500, 0};
    model->boxMax = {50, 500, 50};
    model->instance->worldMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 500, 0}};
    model->instance->worldMatrixValid = true;

    struct Case {
        int flags;
        size_t modelDraws;
        uint32_t groundColour;
    } cases[] = {{3, 2, 0xFF102030u}, {2, 0, 0xFF102030u}, {1, 2, 0xFFFFFFFFu}, {0, 0, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        backend->draws.clear();
        const std::string path = (folder / "flags.tga").string();
        ASSERT_TRUE(location.RenderMapImage(path.c_str(), 8, c.flags, nullptr)) << c.flags;
        std::vector<const MapDraw*> models;
        for (const MapDraw& d : backend->draws)
            if (d.vertices.size() == 3) models.push_back(&d);
        ASSERT_EQ(models.size(), c.modelDraws) << c.flags;
        EXPECT_EQ(Cells().front()->vertices[0].colour, c.groundColour) << c.flags;
        EXPECT_FLOAT_EQ(Cells().front()->vertices[0].z, 1.0f) << c.flags;
        EXPECT_FLOAT_EQ(Cells().front()->vertices[8].z, 550.0f / 600.0f) << "height -50 between 500 and -100";
        if (c.modelDraws == 0) continue;
        // Opaque in the first pass; the blended pass writes depth again.
        EXPECT_FALSE(models[0]->alphaTest);
        EXPECT_EQ(models[1]->zWrite, 1u);
        EXPECT_EQ(models[1]->alphaRef, 2u);
        // (0, 0) in the world lies 175 and 125 units from the picture's corner.
        EXPECT_FLOAT_EQ(models[0]->vertices[0].x, 175.0f * 8.0f / 50.0f);
        EXPECT_FLOAT_EQ(models[0]->vertices[0].y, 125.0f * 8.0f / 50.0f);
        EXPECT_FLOAT_EQ(models[0]->vertices[0].z, 0.0f) << "the top of the range";
    }
    location.levelObjects->Unregister(model, true);
}

// The frame update carries a request out once and resets it.
TEST_F(MapImageTest, ARequestIsCarriedOutByTheNextUpdate) {
    const std::string path = (folder / "request.tga").string();
    location.mapImageRequest = static_cast<char*>(std::malloc(path.size() + 1));
    std::memcpy(location.mapImageRequest, path.c_str(), path.size() + 1);
    location.mapImagePixelsPerCell = 4;
    location.mapImageFlags = 4 | 2;
    location.mapImageRect[0] = 0;
    location.mapImageRect[1] = 0;
    location.mapImageRect[2] = 2;
    location.mapImageRect[3] = 0;
    location.Update();
    EXPECT_EQ(PictureSize(path), std::make_pair(16, 8));
    EXPECT_EQ(location.mapImageRequest, nullptr);
    EXPECT_EQ(location.mapImageFlags, 3);
}

}  // namespace
