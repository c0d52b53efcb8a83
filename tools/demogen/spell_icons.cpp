// demogen_spells ICONS.tga: the demo spells' icons on one 128 x 128 32-bit sheet, each 64 x 64: the
// fireball (top left), the healing cross (top right) and the same two dimmed for "cannot be cast now"
// (bottom left, bottom right). Each icon sits on a dark round plate.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "demo_image.h"

namespace {

constexpr int kSheetSize = 128;
constexpr int kIcon = 64;

uint32_t Rgb(float r, float g, float b) {
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A ball of fire inside the plate: white-yellow in the middle, red at the rim, its flames licking
// upwards.
uint32_t FireballPixel(float cx, float cy) {
    const float r = std::hypot(cx, cy);
    const float flame = std::hypot(cx - 0.3f * cy, cy) * (cy < 0.0f ? 0.7f : 1.0f) + 0.08f * std::sin(9.0f * std::atan2(cy, cx));
    const float heat = 1.0f - flame / 17.0f;
    if (heat > 0.0f && r < 27.0f) return WithAlpha(1.0f, Rgb(1.0f, 0.25f + 0.75f * heat, 0.1f + 0.9f * heat * heat));
    if (r < 30.0f) return WithAlpha(1.0f, Rgb(0.12f, 0.06f, 0.04f));
    return 0;
}

// A green cross of light on its plate.
uint32_t HealPixel(float cx, float cy) {
    const float ax = std::fabs(cx), ay = std::fabs(cy);
    if ((ax < 6.0f && ay < 20.0f) || (ay < 6.0f && ax < 20.0f)) {
        const float glow = 1.0f - std::fmin(ax, ay) / 8.0f;
        return WithAlpha(1.0f, Rgb(0.3f + 0.6f * glow, 0.9f, 0.35f + 0.5f * glow));
    }
    if (std::hypot(cx, cy) < 30.0f) return WithAlpha(1.0f, Rgb(0.04f, 0.1f, 0.06f));
    return 0;
}

uint32_t Dimmed(uint32_t pixel) {
    const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    const uint32_t grey = (r + g + b) / 6;
    return (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}

uint32_t SheetPixel(int x, int y) {
    const float cx = static_cast<float>(x % kIcon) + 0.5f - kIcon / 2.0f;
    const float cy = static_cast<float>(y % kIcon) + 0.5f - kIcon / 2.0f;
    const uint32_t pixel = x < kIcon ? FireballPixel(cx, cy) : HealPixel(cx, cy);
    return y < kIcon ? pixel : Dimmed(pixel);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_spells ICONS.tga\n");
        return 64;
    }
    if (!WriteSquareImage(argv[1], kSheetSize, SheetPixel)) {
        std::fprintf(stderr, "demogen_spells: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
