// The effect viewer on headless GL: the demo spark's instance runs in a location's effect list for a
// second and the picture shows it, a bright blue-white spot on black; the demo smoke trail, carried
// round a circle, shows as a tube along the part it passed lately; the demo torch's light lights
// the viewer's floor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/data_folder.h"
#include "fx_view.h"
#include "platform/path_resolver.h"

namespace {

// The 32-bit pixels of a TGA file as ARGB, top row first.
std::vector<uint32_t> TgaPixels(const std::filesystem::path& path, int* width) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 18 || bytes[16] != 32) return {};
    *width = bytes[12] | bytes[13] << 8;
    const int height = bytes[14] | bytes[15] << 8;
    const bool topFirst = (bytes[17] & 0x20) != 0;
    const size_t start = 18 + bytes[0];
    if (bytes.size() < start + static_cast<size_t>(*width) * height * 4) return {};
    std::vector<uint32_t> pixels;
    for (int row = 0; row < height; ++row) {
        const int y = topFirst ? row : height - 1 - row;
        for (int x = 0; x < *width; ++x) {
            const uint8_t* p = &bytes[start + (static_cast<size_t>(y) * *width + x) * 4];
            pixels.push_back(static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
        }
    }
    return pixels;
}

class FxViewTest : public testing::Test {
protected:
    void SetUp() override {
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        previousRoot = DataRoot();
        SetDataRoot(repository.string());
        ClearPathCache();
    }
    void TearDown() override {
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    // The demo's textures are made by the build's demo_content target.
    bool DemoTexturesMade() const { return std::filesystem::exists(repository / "data" / "fx" / "demo" / "halo.tga"); }
    // Runs the viewer on the effect file for the frames and reads the picture into pixels.
    void View(const std::string& path, const char* frames) {
        const std::filesystem::path picture = output.dir / "view.tga";
        std::ostringstream errors;
        ASSERT_EQ(RunFxView({path, "--frames", frames, "--out", picture.string()}, errors), 0) << errors.str();
        pixels = TgaPixels(picture, &width);
        ASSERT_EQ(pixels.size(), 256u * 256u);
    }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    std::filesystem::path repository;
    std::string previousRoot;
    DataFolder output;  // a scratch folder for the pictures; SetUp points the data root elsewhere
    std::vector<uint32_t> pixels;
    int width = 0;
};

TEST_F(FxViewTest, DrawsTheSparkAfterASecond) {
    if (!DemoTexturesMade()) GTEST_SKIP() << "data/fx/demo/halo.tga is made by the build";
    ASSERT_NO_FATAL_FAILURE(View("data/fx/demo/spark.glow", "30"));
    const uint32_t centre = At(128, 128);
    EXPECT_GE(centre & 0xFF, 180u) << std::hex << centre;
    EXPECT_GT(centre & 0xFF, (centre >> 16) & 0xFF) << "blue over red: the spark's own colour";
    EXPECT_EQ(At(5, 5) & 0xFFFFFFu, 0u);
    EXPECT_EQ(At(128, 200) & 0xFFFFFFu, 0u) << "the floor, with no light on it";
}

TEST_F(FxViewTest, TheTorchLightsTheFloorBelowIt) {
    if (!DemoTexturesMade()) GTEST_SKIP() << "data/fx/demo/halo.tga is made by the build";
    ASSERT_NO_FATAL_FAILURE(View("data/fx/demo/torch.cont", "60"));
    const uint32_t floor = At(128, 215);  // a little in front of the torch
    EXPECT_GE((floor >> 16) & 0xFF, 60u) << std::hex << floor;
    EXPECT_GT((floor >> 16) & 0xFF, floor & 0xFF) << "lit in the torch's warm colour";
}

// The smoke trail carried round a circle for two seconds: a grey tube over the part of the circle
// passed in the last 1.2 seconds, nothing where it passed before, nothing in the middle.
TEST_F(FxViewTest, DrawsTheSmokeTrailAlongItsPath) {
    if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "smoke0.tga"))
        GTEST_SKIP() << "data/fx/demo/smoke0.tga is made by the build's demo_content target";
    const std::filesystem::path picture = output.dir / "trail.tga";
    std::ostringstream errors;
    ASSERT_EQ(RunFxView({"data/fx/demo/smoke.trail", "--path", "circle", "--frames", "60", "--out", picture.string()},
                        errors),
              0)
        << errors.str();
    int width = 0;
    const std::vector<uint32_t> pixels = TgaPixels(picture, &width);
    ASSERT_EQ(pixels.size(), 256u * 256u);
    // The brightest pixel within 3 of a point (the smoke's texture has dark patches).
    auto brightest = [&](int x, int y) {
        uint32_t best = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const uint32_t p = pixels[static_cast<size_t>(y + dy) * width + x + dx];
                if ((p & 0xFF) > (best & 0xFF)) best = p;
            }
        return best;
    };
    // Where the circle (tilted 30 degrees) passed 0.5 s, 0.8 s and 1.5 s before the last frame, and
    // its middle.
    const uint32_t lately = brightest(127, 192), earlier = brightest(58, 162);
    EXPECT_GE(lately & 0xFF, 30u) << std::hex << lately;
    EXPECT_EQ((lately >> 16) & 0xFF, lately & 0xFF) << "grey";
    EXPECT_GE(earlier & 0xFF, 8u) << "older and fainter, still there: " << std::hex << earlier;
    EXPECT_LT(earlier & 0xFF, lately & 0xFF);
    EXPECT_EQ(brightest(128, 31) & 0xFFFFFFu, 0u) << "its points have aged away";
    EXPECT_EQ(brightest(128, 128) & 0xFFFFFFu, 0u);
}

TEST_F(FxViewTest, BadArgumentsAndMissingEffects) {
    const std::string out = (output.dir / "x.tga").string();
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{}, kFxViewUsageError},
        {{"data/fx/demo/spark.glow"}, kFxViewUsageError},  // no --out
        {{"data/fx/demo/spark.glow", "--frames", "0", "--out", out}, kFxViewUsageError},
        {{"data/fx/demo/spark.glow", "--frames", "3x", "--out", out}, kFxViewUsageError},
        {{"a.glow", "b.glow", "--out", out}, kFxViewUsageError},
        {{"data/fx/demo/spark.glow", "--path", "square", "--out", out}, kFxViewUsageError},
        {{"data/fx/demo/spark.glow", "--eye", "0,1", "--out", out}, kFxViewUsageError},
        {{"data/fx/demo/spark.glow", "--eye", "0,0,0", "--out", out}, kFxViewUsageError},
        {{"data/fx/demo/missing.glow", "--out", out}, kFxViewFailed},
    };
    for (const auto& c : cases) {
        std::ostringstream errors;
        EXPECT_EQ(RunFxView(c.args, errors), c.code);
        EXPECT_FALSE(errors.str().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The demo shock wave seen from above after 40 frames: a pale blue ring about the effect, nothing
// in its middle.
TEST_F(FxViewTest, DrawsTheShockWaveAsARing) {
    if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "wave0.tga"))
        GTEST_SKIP() << "data/fx/demo/wave0.tga is made by the build's demo_content target";
    const std::filesystem::path picture = output.dir / "shock.tga";
    std::ostringstream errors;
    ASSERT_EQ(RunFxView({"data/fx/demo/shock.swave", "--eye", "0,160,90", "--frames", "40", "--out", picture.string()},
                        errors),
              0)
        << errors.str();
    int size = 0;
    const std::vector<uint32_t> shock = TgaPixels(picture, &size);
    ASSERT_EQ(shock.size(), 256u * 256u);
    int lit = 0;
    for (uint32_t p : shock)
        if ((p & 0xFF) >= 60 && (p & 0xFF) > ((p >> 16) & 0xFF)) ++lit;
    EXPECT_GE(lit, 800) << "a blue ring";
    EXPECT_EQ(shock[128 * 256 + 128] & 0xFFFFFFu, 0u) << "its middle";
}

// The demo bolt, which the viewer gives no end point, strikes the origin from 40 units above: a pale
// blue jagged line down the middle of the upper half of the picture, black at the sides.
TEST_F(FxViewTest, DrawsTheBoltStrikingFromAbove) {
    if (!std::filesystem::exists(repository / "data" / "fx" / "demo" / "bolt.tga"))
        GTEST_SKIP() << "data/fx/demo/bolt.tga is made by the build's demo_content target";
    ASSERT_NO_FATAL_FAILURE(View("data/fx/demo/bolt.shot2", "30"));
    // The brightest pixel of a row near the middle column (the links wander a few units aside).
    auto brightest = [&](int y) {
        uint32_t best = 0;
        for (int x = 96; x <= 160; ++x)
            if ((At(x, y) & 0xFF) > (best & 0xFF)) best = At(x, y);
        return best;
    };
    for (int y = 50; y <= 120; y += 10) {
        const uint32_t p = brightest(y);
        EXPECT_GE(p & 0xFF, 120u) << "row " << y << ": " << std::hex << p;
        EXPECT_GE(p & 0xFF, (p >> 16) & 0xFF) << "blue over red";
    }
    EXPECT_EQ(brightest(20) & 0xFFFFFFu, 0u) << "nothing above the bolt's top";
    EXPECT_EQ(At(20, 80) & 0xFFFFFFu, 0u);
    EXPECT_EQ(At(236, 80) & 0xFFFFFFu, 0u);
}

}  // namespace

namespace {

// The swarm after two seconds: the spark at the worm's root in the middle, the lights of the other
// bones further right along the worm; the worm itself is not drawn.
TEST_F(FxViewTest, DrawsTheSwarmAlongTheWorm) {
    if (!DemoTexturesMade() ||
        !std::filesystem::exists(repository / "data" / "models" / "demo" / "worm" / "worm_skeleton.raw"))
        GTEST_SKIP() << "the demo textures and the worm are made by the build";
    ASSERT_NO_FATAL_FAILURE(View("data/fx/demo/swarm.bunch", "60"));
    EXPECT_GE(At(128, 128) & 0xFF, 120u) << std::hex << At(128, 128);
    uint32_t brightest = 0;
    for (int y = 100; y < 156; ++y)
        for (int x = 160; x < 256; ++x) brightest = std::max(brightest, At(x, y) & 0xFF);
    EXPECT_GE(brightest, 120u) << "a light further along the worm";
    EXPECT_EQ(At(40, 128) & 0xFFFFFFu, 0u) << "nothing left of the root";
}

}  // namespace
