// demogen_sky DATA: writes the demo sky and weather content under the data folder DATA.
//
// sky/demo_sky.tga     64 x 64 opaque: a sky for a cylinder-mapped layer, deep blue at the top of
//                      the picture (the zenith side) to pale haze at the bottom (the horizon).
// sky/demo_clouds.tga  256 x 256 white clouds, grey where they are thick, whose alpha is a soft
//                      fractal noise that tiles both ways, for a transparent, slowly turning layer
//                      that spans the whole dome: fine enough that a texel stays small on screen.
// sky/demo_sky_plane.tga, demo_sky_plane_night.tga  256 x 256 opaque, tiling both ways: the sky as the
//                      lake mirrors it, clouds over blue by day and dim clouds over deep blue by night.
// sky/demo_sheen.tga, demo_sheen_night.tga  64 x 64: the sky as a polished surface (a model with
//                      (reflect)) gleams with it, a bright glint in the middle fading to the sky's
//                      blue at the rim; by day a warm white sun, by night a pale moon over deep blue.
//                      Its alpha (0.3 in the glint, 0.06 at the rim) lays it thinly over the model's
//                      own paint: a hint of shine.
// sounds/enviro/piorun_1.wav .. piorun_3.wav  16-bit mono, 22050 Hz: three thunderclaps, a crack
//                      followed by a rumble that dies away, each of its own length and depth.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_image.h"

namespace {

constexpr int kSize = 64;
constexpr int kCloudSize = 256;
constexpr int kRate = 22050;

uint32_t SkyPixel(int, int y) {
    const float t = static_cast<float>(y) / (kSize - 1);  // 0 at the top
    auto mix = [t](int top, int bottom) {
        return static_cast<uint32_t>(std::lround(static_cast<float>(top) + t * static_cast<float>(bottom - top)));
    };
    return 0xFF000000u | mix(0x20, 0xB8) << 16 | mix(0x48, 0xD0) << 8 | mix(0xA8, 0xE8);
}

// Value noise on a lattice of `cell` pixels that wraps at kCloudSize, smoothly interpolated.
float LatticeNoise(int x, int y, int cell, uint32_t seed) {
    const int lattice = kCloudSize / cell;
    auto value = [&](int i, int j) {
        uint32_t h = static_cast<uint32_t>((i % lattice + lattice) % lattice) * 73856093u ^
                     static_cast<uint32_t>((j % lattice + lattice) % lattice) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xFFFF) / 65535.0f;
    };
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const int i = x / cell, j = y / cell;
    const float tx = smooth(static_cast<float>(x % cell) / static_cast<float>(cell));
    const float ty = smooth(static_cast<float>(y % cell) / static_cast<float>(cell));
    const float top = value(i, j) + (value(i + 1, j) - value(i, j)) * tx;
    const float bottom = value(i, j + 1) + (value(i + 1, j + 1) - value(i, j + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Cloud cover 0 .. 1: broad banks from the coarse octaves, ragged edges from the fine ones.
float CloudDensity(int x, int y) {
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    for (int cell = 64, octave = 0; cell >= 4; cell /= 2, ++octave) {
        sum += amplitude * LatticeNoise(x, y, cell, 7u + static_cast<uint32_t>(octave));
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

uint32_t CloudPixel(int x, int y) {
    const float d = CloudDensity(x, y);
    const float t = std::fmax(0.0f, std::fmin(1.0f, (d - 0.40f) / 0.18f));
    const float cover = t * t * (3.0f - 2.0f * t);
    // Thick cloud is darker underneath.
    const float shade = std::fmax(0.0f, std::fmin(1.0f, (d - 0.55f) / 0.15f));
    auto channel = [shade](int bright, int dark) {
        return static_cast<uint32_t>(std::lround(static_cast<float>(bright) + shade * static_cast<float>(dark - bright)));
    };
    return WithAlpha(cover * 0.9f, channel(0xF6, 0xC4) << 16 | channel(0xF6, 0xC8) << 8 | channel(0xFA, 0xD4));
}

// The mirrored sky: the clouds' cover laid over a plain sky colour, opaque, as the water's reflection
// draws it without blending.
uint32_t SkyPlaneMix(int x, int y, const int sky[3], const int cloud[3]) {
    const float d = CloudDensity(x, y);
    const float t = std::fmax(0.0f, std::fmin(1.0f, (d - 0.40f) / 0.18f));
    const float cover = t * t * (3.0f - 2.0f * t) * 0.9f;
    uint32_t pixel = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const float value = static_cast<float>(sky[c]) + cover * static_cast<float>(cloud[c] - sky[c]);
        pixel |= static_cast<uint32_t>(std::lround(value)) << (16 - 8 * c);
    }
    return pixel;
}

uint32_t SkyPlanePixel(int x, int y) {
    static const int sky[3] = {0x58, 0x88, 0xC8}, cloud[3] = {0xF2, 0xF4, 0xF8};
    return SkyPlaneMix(x, y, sky, cloud);
}

uint32_t NightSkyPlanePixel(int x, int y) {
    static const int sky[3] = {0x0C, 0x12, 0x2A}, cloud[3] = {0x38, 0x3E, 0x58};
    return SkyPlaneMix(x, y, sky, cloud);
}

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteMonoWav(const std::string& path, const std::vector<int16_t>& samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    for (int16_t s : samples) Put(out, static_cast<uint16_t>(s), 2);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

// Noise through two low-pass stages: a bright crack at the start that darkens into a rumble, with a
// few swells as the echoes come back.
std::vector<int16_t> Thunder(int number) {
    const float seconds = 1.4f + 0.5f * static_cast<float>(number);
    const int count = static_cast<int>(seconds * kRate);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(number);
    float low = 0.0f, lower = 0.0f;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        const float t = static_cast<float>(i) / kRate;
        const float cutoff = 0.02f + 0.5f * std::exp(-t * 8.0f);
        low += cutoff * (noise - low);
        lower += 0.5f * cutoff * (low - lower);
        const float swell = 1.0f + 0.6f * std::sin(kTwoPi * t * (0.8f + 0.3f * static_cast<float>(number)));
        const float envelope = std::fmin(1.0f, t / 0.01f) * std::exp(-t * 2.2f / seconds * 2.0f) * swell;
        const float value = (0.5f * low + 2.5f * lower) * envelope;
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, value)) * 30000.0f));
    }
    return samples;
}

// A glint of the given colour in the middle of the picture, fading to the sky at the rim: the middle
// is where a surface facing the viewer mirrors the light behind him. The picture lies over the
// surface's own paint by its alpha, a little in the glint and hardly at all at the rim, so that the
// paint shows through and the sheen reads as a hint of shine, not as a coat of the sky's colour.
uint32_t SheenMix(int x, int y, const int glint[3], const int sky[3]) {
    constexpr float kGlintAlpha = 0.3f, kRimAlpha = 0.06f;
    const float dx = (static_cast<float>(x) + 0.5f) / kSize - 0.5f, dy = (static_cast<float>(y) + 0.5f) / kSize - 0.5f;
    const float r = std::fmin(1.0f, std::sqrt(dx * dx + dy * dy) * 2.0f);
    const float t = (1.0f - r) * (1.0f - r);
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const float value = static_cast<float>(sky[c]) + t * static_cast<float>(glint[c] - sky[c]);
        rgb |= static_cast<uint32_t>(std::lround(value)) << (16 - 8 * c);
    }
    return WithAlpha(kRimAlpha + t * (kGlintAlpha - kRimAlpha), rgb);
}

uint32_t SheenPixel(int x, int y) {
    static const int glint[3] = {0xFF, 0xF4, 0xDC}, sky[3] = {0x60, 0x90, 0xD0};
    return SheenMix(x, y, glint, sky);
}

uint32_t NightSheenPixel(int x, int y) {
    static const int glint[3] = {0xC8, 0xD4, 0xF0}, sky[3] = {0x10, 0x18, 0x38};
    return SheenMix(x, y, glint, sky);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_sky DATA\n");
        return 2;
    }
    const std::string data = argv[1];
    const struct {
        const char* name;
        int size;
        uint32_t (*pixel)(int, int);
    } images[] = {{"/sky/demo_sky.tga", kSize, SkyPixel},
                  {"/sky/demo_clouds.tga", kCloudSize, CloudPixel},
                  {"/sky/demo_sky_plane.tga", kCloudSize, SkyPlanePixel},
                  {"/sky/demo_sky_plane_night.tga", kCloudSize, NightSkyPlanePixel},
                  {"/sky/demo_sheen.tga", kSize, SheenPixel},
                  {"/sky/demo_sheen_night.tga", kSize, NightSheenPixel}};
    for (const auto& image : images) {
        const std::string path = data + image.name;
        if (!WriteSquareImage(path.c_str(), image.size, image.pixel)) {
            std::fprintf(stderr, "demogen_sky: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    for (int number = 1; number <= 3; ++number) {
        const std::string path = data + "/sounds/enviro/piorun_" + std::to_string(number) + ".wav";
        if (!WriteMonoWav(path, Thunder(number))) {
            std::fprintf(stderr, "demogen_sky: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
