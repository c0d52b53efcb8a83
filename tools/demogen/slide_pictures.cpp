// demogen_slides DIR: writes the pictures of the demo's introduction slide show
// (gui/slides/intro.img) into DIR.
//
// INTRO0.tga: 256 x 256 opaque dawn: a sky from deep violet at the top to warm orange at the
// horizon, a white sun disc with a soft glow half risen over dark green hills.
// INTRO1.tga: 256 x 256 opaque night: a blue sky with scattered stars over a silver lake, its far
// shore a dark band.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kSize = 256;

uint32_t Rgb(float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// 0 at the top row, 1 at the bottom one.
float Down(int y) { return (static_cast<float>(y) + 0.5f) / kSize; }

uint32_t DawnPixel(int x, int y) {
    const float v = Down(y), u = (static_cast<float>(x) + 0.5f) / kSize;
    const float hill = 0.68f + 0.05f * std::sin(u * kTwoPi * 1.5f);
    if (v > hill) return Rgb(0.05f, 0.18f + 0.1f * (1.0f - v), 0.08f);
    const float dx = u - 0.5f, dy = v - 0.66f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 0.09f) return Rgb(1.0f, 1.0f, 1.0f);
    const float glow = std::fmax(0.0f, 1.0f - distance / 0.35f);
    return Rgb(0.25f + 0.75f * v + 0.3f * glow, 0.08f + 0.45f * v * v + 0.3f * glow, 0.35f - 0.25f * v + 0.1f * glow);
}

uint32_t NightPixel(int x, int y) {
    const float v = Down(y), u = (static_cast<float>(x) + 0.5f) / kSize;
    if (v > 0.62f && v < 0.66f) return Rgb(0.02f, 0.03f, 0.06f);  // the far shore
    if (v >= 0.66f) {
        const float ripple = 0.5f + 0.5f * std::sin(v * 180.0f + std::sin(u * 20.0f));
        return Rgb(0.3f + 0.25f * ripple, 0.35f + 0.25f * ripple, 0.5f + 0.25f * ripple);
    }
    // A star wherever a fixed hash of the pixel falls in its top fraction.
    const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    if (hash % 97u == 0u) return Rgb(0.95f, 0.95f, 1.0f);
    return Rgb(0.02f, 0.04f + 0.1f * v, 0.15f + 0.25f * v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_slides DIR\n");
        return 64;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        uint32_t (*pixel)(int, int);
    } pictures[] = {{"/intro0.tga", DawnPixel}, {"/intro1.tga", NightPixel}};
    for (const auto& picture : pictures) {
        const std::string path = dir + picture.name;
        if (!WriteSquareImage(path.c_str(), kSize, picture.pixel)) {
            std::fprintf(stderr, "demogen_slides: %s: cannot write the file\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
