// The demo worm drawn on headless GL: its skin over a grey ground, and its flat shadow, the edge mesh
// of its own skin flattened along a slanting light and blended dark over the ground beside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/draw_colours.h"
#include "app/textures/texture_manager.h"
#include "demo_models.h"
#include "foundation/draw/basic_draw.h"
#include "support/data_folder.h"
#include "foundation/draw/texture_ref.h"
#include "gl_test_util.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/pixels.h"

namespace {

constexpr uint32_t kWormSky = 0xFF203040u;

constexpr uint32_t kGround = 0xFFB0B0B0u;
constexpr uint32_t kShadow = 0x80000000u;

class GlWormTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        textureManager.device = device.get();
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        vertexColour = 0xFFFFFFFFu;
        const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        folder.Write("data\\models\\demo\\worm\\worm.mdl", ReadFile(repository / "data/models/demo/worm/worm.mdl"));
        for (const DemoModel& model : DemoModels()) {
            if (std::string(model.path).find("worm/") != std::string::npos)
                folder.Write("data/" + std::string(model.path), model.make());
        }
    }
    void TearDown() override {
        worm.reset();
        FreeShadowIndexBuffer();
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
    }

    // The ground: a grey square at y = 0 around the worm.
    void DrawGround() {
        int start = 0;
        SharedVertex* v = LockSharedVertices(4, &start);
        ASSERT_NE(v, nullptr);
        const Vec3 corners[4] = {{-40, 0, -40}, {-40, 0, 60}, {80, 0, 60}, {80, 0, -40}};
        for (int i = 0; i < 4; ++i) SetVertex(v[i], corners[i], kGround);
        UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLEFAN, start, 4);
    }
    static int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

    DataFolder folder;
    SkeletalModelManager manager;
    std::unique_ptr<SkeletalModelInstance> worm;
};

TEST_F(GlWormTest, SkinShowsAndItsFlatShadowDarkensTheGroundBesideIt) {
    std::string error;
    worm = manager.CreateInstance("data\\models\\demo\\worm\\worm.mdl", &error);
    ASSERT_NE(worm, nullptr) << error;
    worm->BuildEdgeMesh();
    ASSERT_NE(worm->edgeMesh, nullptr);
    // The skin is one closed tube: every edge between exactly two faces.
    const EdgeMesh& mesh = *worm->edgeMesh;
    EXPECT_EQ(mesh.edgeCount * 2, mesh.faceCount * 3);

    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kWormSky, 1.0f, 0);
    // From above and in front of the worm, which lies along x from -1.5 to 38.5 with its back at
    // y = 8.
    ApplyPerspective(d, Vec3{18, 30, 36}, Vec3{0, -30, -34}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth,
                     kHeight);
    d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    d.SetTexture(0, 0);
    SetCulling(true);
    d.SetWorldMatrix(identityMatrix);
    DrawGround();
    SetCulling(false);

    const Mat34 world = worm->GetWorldMatrix();
    worm->Render(world, 63);

    // The flat shadow as a shadow pass draws it: untextured, blended, over the ground without writing
    // depth; the light falls steeply toward +z.
    const Vec3 light{0.2f, -1, 1.5f};
    ASSERT_TRUE(worm->UpdateProjectedShadow(world, light, 0.1f));
    d.SetTexture(0, 0);
    SetCulling(true);
    d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.SetWorldMatrix(identityMatrix);
    ASSERT_TRUE(worm->RenderProjectedShadow(kShadow));
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);

    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    // The worm's back shows its pink skin.
    const uint32_t back = WorldPixel(pixels, {18, 8, 0});
    EXPECT_GT(Channel(back, 16), Channel(back, 8) + 30) << std::hex << back;
    // On the ground in front of it, where the light throws its shadow, the grey is darkened (one
    // layer of the flattened tube halves it, two quarter it); farther out it is untouched.
    for (float x : {10.0f, 18.0f, 26.0f}) {
        const uint32_t shade = WorldPixel(pixels, {x + 1, 0, 8});
        for (int shift : {16, 8, 0}) EXPECT_LT(Channel(shade, shift), 0xB0 * 6 / 10) << x << std::hex << " " << shade;
        EXPECT_EQ(WorldPixel(pixels, {x, 0, 24}), kGround) << x;
    }
    EXPECT_EQ(WorldPixel(pixels, {18, 0, -14}), kGround);
}

}  // namespace
