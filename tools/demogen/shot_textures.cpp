// demogen_shots DIR: writes the textures of the demo shot, bolt and crosses into DIR.
//
// TRACER.tga: 32 x 32 32-bit white streak: a soft band across the picture (v, the beam's width)
// whose alpha is full at the left edge (u 0, the end the tracer flies to) and falls to a faint tail
// at the right. The shot's colour tints it.
// BOLT.tga: 32 x 32 32-bit band of the same kind, even along its length: a narrow white-hot core
// with a pale blue glow around it, for every link of the demo bolt.
// BLINK0..3.tga: 64 x 64 32-bit white glints standing in the lower three quarters of the picture
// (the cross stands on its position, v 1 at its foot): a round core with a long upright ray and a
// short crossing one; the frames grow and shrink the glint, so that run backwards they pulse.
// RAINDROP.tga: 32 x 32 32-bit pale blue-white streak: a narrow band down the picture (u across the
// drop) whose alpha is full at the foot (v 1, the picture's bottom, the point the drop falls with)
// and fades to nothing at the top.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kBeamSize = 32;
constexpr int kBlinkSize = 64;

uint32_t Argb(float alpha, float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// 0 at the band's edges, 1 along its middle (v across the beam).
float Across(int y, int size) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
    return std::fmax(0.0f, 1.0f - std::fabs(v));
}

uint32_t TracerPixel(int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / kBeamSize;
    const float band = Across(y, kBeamSize);
    return Argb(band * band * (0.25f + 0.75f * (1.0f - u) * (1.0f - u)), 1.0f, 1.0f, 1.0f);
}

uint32_t BoltPixel(int, int y) {
    const float band = Across(y, kBeamSize);
    const float core = std::pow(band, 6.0f);  // white-hot only near the middle
    return Argb(std::fmin(1.0f, 0.55f * band + core), 0.6f + 0.4f * core, 0.75f + 0.25f * core, 1.0f);
}

template <int Frame>
uint32_t BlinkPixel(int x, int y) {
    static constexpr float kScale[4] = {1.0f, 0.8f, 0.6f, 0.8f};
    const float s = kScale[Frame];
    // The glint's centre stands at three fifths of the height from the foot (the picture's bottom).
    const float cx = (static_cast<float>(x) + 0.5f - kBlinkSize / 2.0f) / (kBlinkSize / 2.0f);
    const float cy = (static_cast<float>(y) + 0.5f - kBlinkSize * 0.4f) / (kBlinkSize / 2.0f);
    const float radius = std::sqrt(cx * cx + cy * cy);
    const float core = std::fmax(0.0f, 1.0f - radius / (0.3f * s));
    const float halo = 0.45f * std::pow(std::fmax(0.0f, 1.0f - radius / (0.75f * s)), 2.0f);
    const float upright = std::fmax(0.0f, 1.0f - std::fabs(cx) / (0.07f * s)) *
                          std::fmax(0.0f, 1.0f - std::fabs(cy) / (0.8f * s));
    const float crossing = std::fmax(0.0f, 1.0f - std::fabs(cy) / (0.06f * s)) *
                           std::fmax(0.0f, 1.0f - std::fabs(cx) / (0.55f * s));
    return Argb(std::fmax(std::fmax(std::sqrt(core), halo), std::fmax(upright, crossing)), 1.0f, 1.0f, 1.0f);
}

uint32_t RaindropPixel(int x, int y) {
    const float band = Across(x, kBeamSize);
    const float v = (static_cast<float>(y) + 0.5f) / kBeamSize;
    return Argb(band * band * v * v, 0.8f, 0.9f, 1.0f);
}

struct Picture {
    const char* name;
    int size;
    uint32_t (*pixel)(int, int);
};

constexpr Picture kPictures[] = {
    {"tracer.tga", kBeamSize, TracerPixel},     {"bolt.tga", kBeamSize, BoltPixel},
    {"blink0.tga", kBlinkSize, BlinkPixel<0>}, {"blink1.tga", kBlinkSize, BlinkPixel<1>},
    {"blink2.tga", kBlinkSize, BlinkPixel<2>}, {"blink3.tga", kBlinkSize, BlinkPixel<3>},
    {"raindrop.tga", kBeamSize, RaindropPixel},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_shots DIR\n");
        return 64;
    }
    for (const Picture& picture : kPictures) {
        const std::string path = std::string(argv[1]) + "/" + picture.name;
        if (!WriteSquareImage(path.c_str(), picture.size, picture.pixel)) {
            std::fprintf(stderr, "demogen_shots: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
