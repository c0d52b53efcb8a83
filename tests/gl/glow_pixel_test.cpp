// The demo effects drawn on headless GL as the location's draw groups draw them: the halo (last
// group: blended, no depth test), a warm disc that fades toward its rim over a black screen; and
// the sparks (blended group without culling), warm points over the ground below a black sky.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/frame_loop.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "fx/core/create_effect.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/glow_effect.h"
#include "fx/particles/particle_effect.h"
#include "fx/particles/particle_manager.h"
#include "gl_test_util.h"
#include "platform/path_resolver.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/random_table_aside.h"
#include "world/location/location.h"

namespace {

class GlDemoEffectTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        previousRoot = DataRoot();
        SetDataRoot(repository.string());
        ClearPathCache();
        textureManager.device = device.get();
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    }
    void TearDown() override {
        textureManager.Clear();
        textureManager.device = nullptr;
        frameTime = 0.0;
        SetDataRoot(previousRoot);
        ClearPathCache();
        GlDrawTest::TearDown();
    }

    std::filesystem::path repository;
    std::string previousRoot;
};

TEST_F(GlDemoEffectTest, HaloShowsAsAWarmDiscFadingToItsRim) {
    if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "halo.tga"))
        GTEST_SKIP() << "data/fx/demo/halo.tga is made by the build's demo_content target";
    Location location;
    FxHost lamp;
    lamp.location = &location;
    location.camera.eye = {0, 0, 100};
    std::unique_ptr<Effect> halo = CreateEffect("data\\fx\\demo\\halo.glow");
    ASSERT_NE(halo, nullptr);
    halo->owner = &lamp;
    ASSERT_TRUE(halo->LoadFile("data\\fx\\demo\\halo.glow"));
    halo->Start();

    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // A 60 degree view from (0, 0, 100) toward the origin: 48 units there are about 27 pixels.
    ApplyPerspective(d, Vec3{0, 0, 100}, Vec3{0, 0, -1}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
    // What the last draw group sets: blending over the scene, no depth test, the texture's alpha
    // times the colour's.
    ASSERT_EQ(ApplyBlendString("sa 1-sa"), 1);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    frameTime = 0.25;  // fully faded in
    halo->Render(GlowEffect::kRenderGroups, 0);

    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kWidth + x]; };
    auto red = [](uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
    const uint32_t centre = at(32, 32);
    EXPECT_GE(red(centre), 200) << std::hex << centre;
    EXPECT_GT(red(centre), static_cast<int>(centre & 0xFF)) << "warm: more red than blue";
    EXPECT_LT(red(at(39, 32)), red(centre));
    EXPECT_GT(red(at(39, 32)), 0);
    EXPECT_EQ(at(2, 2) & 0xFFFFFFu, 0u);
    EXPECT_EQ(at(32, 50) & 0xFFFFFFu, 0u) << "beyond the rim";
}

TEST_F(GlDemoEffectTest, SparksShowAsWarmPointsBelowABlackSky) {
    if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "spark.tga"))
        GTEST_SKIP() << "data/fx/demo/spark.tga is made by the build's demo_content target";
    // The sparks fly at random: from the runtime's first state, whatever ran before.
    RandomTableAside tableAside;
    CrtSeed(1);
    Location location;
    FxHost forge;
    forge.location = &location;
    std::unique_ptr<Effect> sparks = CreateEffect("data\\fx\\demo\\sparks.part");
    ASSERT_NE(sparks, nullptr);
    sparks->owner = &forge;
    ASSERT_TRUE(sparks->LoadFile("data\\fx\\demo\\sparks.part"));
    sparks->SetPosition(Vec3{0, 0, 0});
    sparks->Start();
    frameTime = 0.05;
    for (int i = 0; i < 20; ++i) sparks->Update();

    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // From (0, 40, 150) toward -z: the sparks rise less than 90 units, the top of the view is at
    // about 125.
    ApplyPerspective(d, Vec3{0, 40, 150}, Vec3{0, 0, -1}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    sparks->Render(ParticleEffect::kRenderGroups, 0);

    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    int warm = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y) * kWidth + x];
            const int red = static_cast<int>((c >> 16) & 0xFF), blue = static_cast<int>(c & 0xFF);
            if (red >= 100 && red > blue + 30) ++warm;
            if (y < 8) {
                EXPECT_EQ(c & 0xFFFFFFu, 0u) << x << "," << y << ": nothing flies that high";
            }
        }
    }
    EXPECT_GT(warm, 10);
    sparks.reset();
    EXPECT_TRUE(particleManager.entries.empty());
}

}  // namespace
