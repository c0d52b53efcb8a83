// RING0..3.tga: 64 x 64 32-bit white rings with eight runes (short bars across the ring) and a faint
// inner glow; each frame turns the runes a 32nd of a turn, so the four loop seamlessly (the runes
// repeat every 8th of a turn). The effect's colour tints them.
// SMOKE0..1.tga: 64 x 64 32-bit light grey puffs whose alpha is a sum of waves that repeat across
// the picture both ways, so the texture tiles around a tube and along it; the second frame shifts
// the waves.

#include "effect_frames.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kRingSize = 64;
constexpr int kSmokeSize = 64;

template <int Frame>
uint32_t RingPixel(int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f - kRingSize / 2.0f;
    const float cy = static_cast<float>(y) + 0.5f - kRingSize / 2.0f;
    const float radius = std::sqrt(cx * cx + cy * cy);
    // The band of the ring, soft at its edges.
    const float band = std::fmax(0.0f, 1.0f - std::fabs(radius - 25.0f) / 3.5f);
    // Runes: where the angle is near one of eight marks, turned by the frame.
    const float turn = std::atan2(cy, cx) / kTwoPi * 8.0f - static_cast<float>(Frame) / 4.0f;
    const float fromMark = std::fabs(turn - std::round(turn));
    const float rune = fromMark < 0.12f && std::fabs(radius - 25.0f) < 6.0f ? 1.0f : 0.0f;
    const float glow = radius < 22.0f ? 0.18f * radius / 22.0f : 0.0f;
    return WithAlpha(std::fmax(std::fmax(0.75f * band, rune), glow), 0x00FFFFFFu);
}

template <int Frame>
uint32_t SmokePixel(int x, int y) {
    const float u = static_cast<float>(x) / kSmokeSize, v = static_cast<float>(y) / kSmokeSize;
    const float shift = static_cast<float>(Frame) * 1.7f;
    const float waves = 0.55f + 0.25f * std::sin(kTwoPi * (2.0f * u + 3.0f * v) + shift) +
                        0.15f * std::sin(kTwoPi * (5.0f * u - 2.0f * v) + 2.0f * shift) +
                        0.10f * std::sin(kTwoPi * (7.0f * v) - shift);
    return WithAlpha(waves * 0.9f, 0x00E0E0E0u);
}

struct Frame {
    const char* name;
    int size;
    uint32_t (*pixel)(int, int);
};

constexpr Frame kFrames[] = {
    {"ring0.tga", kRingSize, RingPixel<0>},   {"ring1.tga", kRingSize, RingPixel<1>},
    {"ring2.tga", kRingSize, RingPixel<2>},   {"ring3.tga", kRingSize, RingPixel<3>},
    {"smoke0.tga", kSmokeSize, SmokePixel<0>}, {"smoke1.tga", kSmokeSize, SmokePixel<1>},
};

}  // namespace

bool WriteEffectFrames(const char* folder) {
    for (const Frame& frame : kFrames) {
        const std::string path = std::string(folder) + "/" + frame.name;
        if (!WriteSquareImage(path.c_str(), frame.size, frame.pixel)) {
            std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
