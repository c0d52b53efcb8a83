// The sky dome and the rain drawn on headless GL as a location draws them: a camera inside a dome of
// one hemisphere-mapped layer sees the layer's texture everywhere, and rain streaks in front of it
// show their bright colour over the sky.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "support/sky_layer_texture.h"
#include "foundation/image_test_util.h"
#include "gl_test_util.h"
#include "world/sky/sky_dome.h"
#include "world/sky/weather.h"

namespace {

constexpr uint32_t kNightBackground = 0xFF000000u;
constexpr uint32_t kWeatherSky = 0xFF3060C0u;

// A 4 x 4 true-colour TGA in one colour, top row first.
std::string SkyTga() {
    Bytes b = MakeTgaHeader(2, 4, 4, 24, 0x20);
    for (int i = 0; i < 16; ++i) Append(b, {static_cast<uint8_t>(kWeatherSky), static_cast<uint8_t>(kWeatherSky >> 8), static_cast<uint8_t>(kWeatherSky >> 16)});
    return std::string(b.begin(), b.end());
}

class SkyWeatherGlTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        textureManager.device = device.get();
        folder.Write("data\\sky\\plain.tga", SkyTga());
    }
    void TearDown() override {
        dome.Unbuild();
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
    }
    static void ExpectColour(uint32_t argb, uint32_t expected, const char* where) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((argb >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 8)
                << where << std::hex << " 0x" << argb;
    }
    // Clears, looks from the origin up and ahead, and draws the dome and the rain.
    std::vector<uint32_t> Draw(Weather& weather) {
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kNightBackground, 1.0f, 0);
        ApplyPerspective(d, Vec3{0, 0, 0}, Vec3{0, 1, 1}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
        d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        dome.Render({0, 0, 0}, false);
        ApplyBlendString("sa 1-sa");
        weather.Render();
        ApplyBlendString("1 0");
        return Colours(d);
    }

    DataFolder folder;
    SkyDome dome;
};

TEST_F(SkyWeatherGlTest, DomeShowsItsLayerAndRainShinesOverIt) {
    auto* layer = new SkyLayer(&dome);
    SetLayerTexture(*layer, "data\\sky\\plain");
    layer->mapping = SkyLayer::kHemisphere;
    layer->rows = 6;
    layer->columns = 24;
    layer->bottomFadeRows = 0;
    dome.layers.Append(layer);
    dome.Build();
    ASSERT_TRUE(layer->TextureLoaded());

    Weather weather;
    weather.SetRain(0.0f, 100.0f, 6.0f, 0xFFFFFFFFu);
    weather.Start(false);
    // One streak straight ahead, from (0, 3, 6) up to (0, 9, 6).
    RainDrop& drop = weather.drops[0];
    drop.alive = 1;
    drop.position = {0.0f, 3.0f, 6.0f};
    drop.streak = {0.0f, 6.0f, 0.0f};
    weather.alive = 1;
    weather.head = 1;

    std::vector<uint32_t> pixels = Draw(weather);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    ExpectColour(pixels[2 * kWidth + 2], kWeatherSky, "top left");
    ExpectColour(pixels[(kHeight - 3) * kWidth + kWidth - 3], kWeatherSky, "bottom right");
    // The bright point sits between the faint ends: the white shines strongly over the blue.
    const uint32_t bright = WorldPixel(pixels, {0.0f, 3.0f + 0.85f * 6.0f, 6.0f});
    EXPECT_GT((bright >> 16) & 0xFF, 0xA0u) << std::hex << bright;
    EXPECT_GT((bright >> 8) & 0xFF, 0xB0u) << std::hex << bright;
    EXPECT_GE(bright & 0xFF, 0xC0u) << std::hex << bright;
    ExpectColour(WorldPixel(pixels, {2.0f, 8.1f, 6.0f}), kWeatherSky, "beside the streak");

    dome.alpha = 0.0f;
    weather.Stop();
    pixels = Draw(weather);
    EXPECT_EQ(pixels[2 * kWidth + 2], kNightBackground) << "a dome alpha of 0 hides the sky";
    EXPECT_EQ(WorldPixel(pixels, {0.0f, 3.0f + 0.85f * 6.0f, 6.0f}), kNightBackground) << "stopped rain is not drawn";
}

}  // namespace
