// demogen_backdrop DIR: writes the source images of the title screen's pre-rendered backdrop
// (gui/backdrop/title.txt) into DIR, as the program looks for them when it builds the tile file
// data\gui\backdrop\title.bkg: the picture title.tga and its depth image title_g.tga, both 512 x 384.
//
// The picture: a night before a gate. A dark sky with stars and a moon, a far mountain ridge, a
// low gate with its opening in the middle, two standing stones at the sides and the ground
// growing lighter towards the viewer; blue throughout, so the title's gold text and its blue panel
// stand out over it. The depth image holds each pixel's depth index in all three colour bytes (the
// program reads the first): 0 for the sky, more the nearer a thing stands, up to 250 at the
// ground's nearest row; the description keeps all 256 levels (background -h).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kWidth = 512, kHeight = 384;
constexpr float kHorizon = 0.62f;

uint32_t Rgb(float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// What stands at a pixel: its colour and depth index.
struct Point {
    uint32_t colour;
    int depth;
};

float Across(int x) { return (static_cast<float>(x) + 0.5f) / kWidth; }
float Down(int y) { return (static_cast<float>(y) + 0.5f) / kHeight; }

bool InStone(float u, float v, float left) { return u >= left && u < left + 0.08f && v >= 0.3f && v < 0.86f; }

Point At(int x, int y) {
    const float u = Across(x), v = Down(y);
    // The standing stones, nearest of all but the ground before them; lit on their inner edge.
    for (float left : {0.12f, 0.80f}) {
        if (InStone(u, v, left)) {
            const bool lit = left < 0.5f ? u > left + 0.065f : u < left + 0.015f;
            const float shade = lit ? 0.12f : 0.0f;
            return {Rgb(0.16f + shade, 0.18f + shade, 0.3f + shade), 200};
        }
    }
    // The gate: two posts and a lintel, its opening showing what lies behind.
    const bool gatePosts = v >= 0.40f && v < kHorizon && ((u >= 0.40f && u < 0.44f) || (u >= 0.56f && u < 0.60f));
    const bool lintel = v >= 0.36f && v < 0.41f && u >= 0.38f && u < 0.62f;
    if (gatePosts || lintel) return {Rgb(0.1f, 0.11f, 0.2f), 120};
    if (v >= kHorizon) {
        const float near = (v - kHorizon) / (1.0f - kHorizon);
        return {Rgb(0.03f + 0.04f * near, 0.05f + 0.05f * near, 0.13f + 0.1f * near),
                64 + static_cast<int>(std::lround(186.0f * near))};
    }
    const float ridge = 0.5f + 0.06f * std::sin(u * kTwoPi * 1.3f) + 0.03f * std::sin(u * kTwoPi * 3.7f + 1.0f);
    if (v >= ridge) return {Rgb(0.05f, 0.07f, 0.15f), 32};
    const float mx = (u - 0.88f) * (static_cast<float>(kWidth) / kHeight), my = v - 0.2f;
    if (mx * mx + my * my < 0.045f * 0.045f) return {Rgb(0.9f, 0.9f, 0.8f), 0};
    // A star wherever a fixed hash of the pixel falls in its top fraction.
    const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    if (hash % 131u == 0u) return {Rgb(0.9f, 0.9f, 1.0f), 0};
    return {Rgb(0.02f, 0.03f + 0.08f * v, 0.1f + 0.3f * v), 0};
}

uint32_t PicturePixel(int x, int y) { return At(x, y).colour; }

uint32_t DepthPixel(int x, int y) {
    const uint32_t d = static_cast<uint32_t>(At(x, y).depth);
    return 0xFF000000u | d << 16 | d << 8 | d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_backdrop DIR\n");
        return 64;
    }
    const std::string dir = argv[1];
    const std::string picture = dir + "/title.tga", depth = dir + "/title_g.tga";
    if (!WriteImage(picture.c_str(), kWidth, kHeight, PicturePixel) || !WriteImage(depth.c_str(), kWidth, kHeight, DepthPixel)) {
        std::fprintf(stderr, "demogen_backdrop: %s or %s: cannot write the file\n", picture.c_str(), depth.c_str());
        return 1;
    }
    return 0;
}
