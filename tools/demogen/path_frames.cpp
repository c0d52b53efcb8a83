// demogen_path DIR: the frames of a path spell's route ribbon, DIR/path0.tga .. path3.tga, 32 x 32
// 32-bit. Across the ribbon (v) a soft band of pale blue light, brightest in the middle and clear at
// the edges; along it (u) a row of chevrons pointing toward decreasing u, the way the ribbon's
// texture runs toward the route's end. Each frame moves the chevrons' glow a quarter of the way on.
// Besides, the target mark a path spell may show at the route's end in place of the ribbon: the
// ground's ring, DIR/mark0.tga .. mark3.tga (a violet ring with six notches that turn a twenty-fourth
// of a turn a frame), and the column standing on it, DIR/beacon0.tga .. beacon3.tga (a violet shaft
// of light, clear at its sides, whose brightness climbs it frame by frame).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kSize = 32;
constexpr int kFrames = 4;
constexpr float kPi = 3.14159265f;

template <int kFrame>
uint32_t PathPixel(int x, int y) {
    const float across = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;  // -0.5 .. 0.5
    const float band = std::fmax(0.0f, 1.0f - std::fabs(across) * 2.2f);
    // Two chevrons a tile: a V whose point lies toward x = 0.
    const float along = std::fmod((static_cast<float>(x) + 0.5f) / kSize * 2.0f + std::fabs(across) * 1.2f, 1.0f);
    const float chevron = std::exp(-std::pow((along - 0.5f) / 0.12f, 2.0f));
    const float pulse = 0.75f + 0.25f * std::cos(2.0f * kPi * (static_cast<float>(x) / kSize - kFrame / 4.0f));
    const float light = std::fmin(1.0f, band * (0.35f + 0.65f * chevron * pulse));
    const auto channel = [&](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmin(1.0f, v))); };
    const uint32_t rgb = channel(0.55f + 0.45f * light) << 16 | channel(0.7f + 0.3f * light) << 8 | channel(1.0f);
    return WithAlpha(light, rgb);
}

// The ground ring: a band between radii 0.3 and 0.45 of the tile, broken by six notches.
template <int kFrame>
uint32_t MarkPixel(int x, int y) {
    const float cx = (static_cast<float>(x) + 0.5f) / kSize - 0.5f, cy = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
    const float r = std::hypot(cx, cy);
    const float ring = std::fmax(0.0f, 1.0f - std::fabs(r - 0.375f) / 0.075f);
    const float turn = std::atan2(cy, cx) * 3.0f / kPi + kFrame / 4.0f;  // six notches a turn
    const float notch = std::fabs(turn - std::round(turn)) < 0.12f ? 0.2f : 1.0f;
    const float light = ring * notch;
    const auto channel = [&](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmin(1.0f, v))); };
    return WithAlpha(light, channel(0.75f + 0.25f * light) << 16 | channel(0.45f + 0.4f * light) << 8 | channel(1.0f));
}

// The standing column: bright in the middle across, clear at the sides; a wave of light climbs it.
template <int kFrame>
uint32_t BeaconPixel(int x, int y) {
    const float across = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
    const float up = (static_cast<float>(y) + 0.5f) / kSize;
    const float shaft = std::fmax(0.0f, 1.0f - std::fabs(across) * 3.0f);
    const float wave = 0.6f + 0.4f * std::cos(2.0f * kPi * (up * 2.0f - kFrame / 4.0f));
    const float light = shaft * wave;
    const auto channel = [&](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmin(1.0f, v))); };
    return WithAlpha(light, channel(0.8f + 0.2f * light) << 16 | channel(0.55f + 0.45f * light) << 8 | channel(1.0f));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_path DIR\n");
        return 64;
    }
    const struct {
        const char* name;
        uint32_t (*frames[kFrames])(int, int);
    } kSets[] = {{"path", {PathPixel<0>, PathPixel<1>, PathPixel<2>, PathPixel<3>}},
                 {"mark", {MarkPixel<0>, MarkPixel<1>, MarkPixel<2>, MarkPixel<3>}},
                 {"beacon", {BeaconPixel<0>, BeaconPixel<1>, BeaconPixel<2>, BeaconPixel<3>}}};
    for (const auto& set : kSets)
        for (int i = 0; i < kFrames; ++i) {
            const std::string path = std::string(argv[1]) + "/" + set.name + std::to_string(i) + ".tga";
            if (!WriteSquareImage(path.c_str(), kSize, set.frames[i])) {
                std::fprintf(stderr, "demogen_path: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
