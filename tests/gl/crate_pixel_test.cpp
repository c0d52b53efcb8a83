// The demo crate drawn the way a one-model object draws it: loaded through the model cache with its
// textures and material file, opaque materials first, then the blended label, read back from the GL
// back buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "demo_models.h"
#include "foundation/draw/basic_draw.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/draw/texture_ref.h"
#include "gl_test_util.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"

namespace {

constexpr uint32_t kBackground = 0xFF203040u;
constexpr uint32_t kLabelInk = 0xFF201810u;

class GlCrateTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        textureManager.device = device.get();
        folder.Write("data\\models\\demo\\crate.mdl", MakeDemoCrate());
        folder.Write("data\\models\\demo\\crate.mat", MakeDemoCrateMaterials());
        folder.Write("data\\models\\demo\\crate_side.tga", MakeCrateSideTexture());
        folder.Write("data\\models\\demo\\crate_lid.tga", MakeCrateLidTexture());
        folder.Write("data\\models\\demo\\crate_label.tga", MakeCrateLabelTexture());
    }
    void TearDown() override {
        if (model) meshModelCache.Release(model);  // gives the textures back while the device lives
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
    }
    // The pixel a point of the crate (in model units) lands on.
    uint32_t PixelAt(const std::vector<uint32_t>& pixels, Vec3 p) {
        p.Scale(kScale);
        return WorldPixel(pixels, p);
    }
    static void ExpectColour(uint32_t argb, uint32_t expected, const char* where) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((argb >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 6)
                << where << std::hex << " 0x" << argb;
    }

    static constexpr float kScale = 50.0f;  // a one-model object's scale
    DataFolder folder;
    MeshModel* model = nullptr;
};

TEST_F(GlCrateTest, FacesShowTheirTexturesAndTheLabelBlendsOverTheFront) {
    model = meshModelCache.Get("data\\models\\demo\\crate.mdl");
    ASSERT_EQ(model->error, "");
    ASSERT_EQ(model->meshCount, 3);

    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    // Seen from the front, a little to the right and from above.
    ApplyPerspective(d, Vec3{20, 75, 70}, Vec3{-20, -50, -70}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth,
                     kHeight);
    d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    const Mat34 placed = {{{kScale, 0, 0, 0, kScale, 0, 0, 0, kScale}}, {0, 0, 0}};
    MeshRenderOptions options;
    options.group = kMeshGroupOpaque;
    model->Render(&placed, options);
    // The caller enables blending for the blended group and says so in the cached key.
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, 5);
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, 6);
    cachedStateKey = kStateKeyBlend | 0x00560000u;
    options.group = kMeshGroupBlended;
    model->Render(&placed, options);
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);

    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    // The front (+z) beside the label, on a plank; the same beside the arrow under the clear part of
    // the label; the arrow's shaft; the lid.
    ExpectColour(PixelAt(pixels, {0.4f, 0.625f, 0.5f}), kCratePlank, "front");
    ExpectColour(PixelAt(pixels, {-0.24f, 0.66f, 0.51f}), kCratePlank, "through the label");
    // Texel (9, 13) of the label: the wide part of the arrow's head, where a label drawn upside down
    // would show its narrow shaft.
    ExpectColour(PixelAt(pixels, {-0.122f, 0.531f, 0.51f}), kLabelInk, "label");
    ExpectColour(PixelAt(pixels, {-0.25f, 1.0f, -0.25f}), kCrateLid, "lid");
    EXPECT_EQ(pixels[0], kBackground);
    EXPECT_EQ(pixels[kWidth * kHeight - 1], kBackground);
}

}  // namespace
