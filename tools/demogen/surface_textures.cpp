// demogen_surfaces RIPPLES FLAKE: writes the lake's ripple map (data\fx\water\bump1) and the
// weather's snowflake (data\bitmap\fx\particle).
//
// RIPPLES: 64 x 64 32-bit, tiling both ways, as the water's bump stage reads it: red is the
// horizontal offset (du) and green the vertical (dv), each a signed byte. The offsets are the slopes
// of a few crossing waves, so the reflection they move looks like a rippled surface, never more
// than a fifth of the byte's range so the mirror image stays readable.
// FLAKE: 32 x 32 32-bit, a white disc whose alpha falls off softly towards its rim.

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "demo_image.h"

namespace {

constexpr int kRippleSize = 64;
constexpr int kFlakeSize = 32;

// One wave across the map: whole periods along x and y, so the map tiles.
struct Wave {
    int kx, ky;
    float amplitude, phase;
};
constexpr Wave kWaves[] = {{3, 1, 1.0f, 0.0f}, {-1, 4, 0.7f, 1.3f}, {5, -2, 0.4f, 2.1f}, {2, 6, 0.25f, 0.6f}};

// The wave height's slope along x and y at a point, each about -1 .. 1.
void Slope(float u, float v, float& dx, float& dy) {
    dx = dy = 0.0f;
    float total = 0.0f;
    for (const Wave& w : kWaves) {
        const float c = w.amplitude * std::cos(kTwoPi * (w.kx * u + w.ky * v) + w.phase);
        dx += c * w.kx;
        dy += c * w.ky;
        total += w.amplitude * std::sqrt(static_cast<float>(w.kx * w.kx + w.ky * w.ky));
    }
    dx /= total;
    dy /= total;
}

uint8_t SignedByte(float value) { return static_cast<uint8_t>(static_cast<int8_t>(std::lround(value))); }

uint32_t RipplePixel(int x, int y) {
    float dx, dy;
    Slope(static_cast<float>(x) / kRippleSize, static_cast<float>(y) / kRippleSize, dx, dy);
    constexpr float kReach = 26.0f;  // a fifth of the signed byte
    const uint32_t du = SignedByte(kReach * dx), dv = SignedByte(kReach * dy);
    return 0xFF000000u | du << 16 | dv << 8;
}

uint32_t FlakePixel(int x, int y) {
    const float half = kFlakeSize / 2.0f;
    const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float level = r >= 1.0f ? 0.0f : std::pow(1.0f - r * r, 1.5f);
    return WithAlpha(level, 0x00FFFFFFu);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demogen_surfaces RIPPLES FLAKE\n");
        return 2;
    }
    if (!WriteSquareImage(argv[1], kRippleSize, RipplePixel)) {
        std::fprintf(stderr, "demogen_surfaces: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!WriteSquareImage(argv[2], kFlakeSize, FlakePixel)) {
        std::fprintf(stderr, "demogen_surfaces: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
