// demogen_waves DIR: writes the frame textures of the demo shock wave (data\fx\demo\shock.swave) and
// the demo beam (data\fx\demo\beam.tube) into DIR.
//
// WAVE0..3.tga: 64 x 64 32-bit white bands for a ring: across the picture (v, from the inner edge
// to the outer) the alpha rises to a bright front near the outer edge and drops off behind it;
// along the picture (u, round the ring) it ripples with waves that repeat across it, so the texture
// tiles round the ring. Each frame moves the ripples a quarter of their length, so the four loop.
// BEAM0..1.tga: 64 x 64 32-bit pale streaks that tile both ways, so the texture wraps round a tube
// and scrolls along it; the second frame shifts the streaks.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kWaveSize = 64;
constexpr int kBeamSize = 64;

template <int Frame>
uint32_t WavePixel(int x, int y) {
    const float u = (static_cast<float>(x) + 0.5f) / kWaveSize;
    const float v = (static_cast<float>(y) + 0.5f) / kWaveSize;
    // v 1 is the inner edge, v 0 the outer: the front a little inside the outer edge.
    const float front = std::exp(-std::pow((v - 0.2f) / 0.12f, 2.0f));
    const float wake = 0.35f * std::fmax(0.0f, 1.0f - v) * std::fmax(0.0f, v - 0.05f) * 4.0f;
    const float shift = static_cast<float>(Frame) / 4.0f;
    const float ripple = 0.75f + 0.15f * std::sin(kTwoPi * (3.0f * u + shift)) +
                         0.10f * std::sin(kTwoPi * (5.0f * u - 2.0f * shift + v));
    return WithAlpha((front + wake) * ripple, 0x00FFFFFFu);
}

template <int Frame>
uint32_t BeamPixel(int x, int y) {
    const float u = static_cast<float>(x) / kBeamSize, v = static_cast<float>(y) / kBeamSize;
    const float shift = static_cast<float>(Frame) * 2.1f;
    const float streaks = 0.5f + 0.3f * std::sin(kTwoPi * 4.0f * u + shift) +
                          0.2f * std::sin(kTwoPi * (7.0f * u + 2.0f * v) - shift);
    return WithAlpha(streaks, 0x00F0F8FFu);
}

struct Frame {
    const char* name;
    int size;
    uint32_t (*pixel)(int, int);
};

constexpr Frame kFrames[] = {
    {"wave0.tga", kWaveSize, WavePixel<0>}, {"wave1.tga", kWaveSize, WavePixel<1>},
    {"wave2.tga", kWaveSize, WavePixel<2>}, {"wave3.tga", kWaveSize, WavePixel<3>},
    {"beam0.tga", kBeamSize, BeamPixel<0>}, {"beam1.tga", kBeamSize, BeamPixel<1>},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_waves DIR\n");
        return 2;
    }
    for (const Frame& frame : kFrames) {
        const std::string path = std::string(argv[1]) + "/" + frame.name;
        if (!WriteSquareImage(path.c_str(), frame.size, frame.pixel)) {
            std::fprintf(stderr, "demogen_waves: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
