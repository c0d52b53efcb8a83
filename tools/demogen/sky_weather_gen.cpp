// demogen_sky DATA: writes the demo sky and weather content under the data folder DATA.
//
// sky/demo_sky.tga     64 x 64 opaque: a sky for a cylinder-mapped layer, deep blue at the top of
//                      the picture (the zenith side) to pale haze at the bottom (the horizon).
// sky/demo_clouds.tga  64 x 64 white clouds whose alpha is a soft noise that tiles both ways, for a
//                      transparent, slowly turning layer.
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
constexpr int kRate = 22050;

uint32_t SkyPixel(int, int y) {
    const float t = static_cast<float>(y) / (kSize - 1);  // 0 at the top
    auto mix = [t](int top, int bottom) {
        return static_cast<uint32_t>(std::lround(static_cast<float>(top) + t * static_cast<float>(bottom - top)));
    };
    return 0xFF000000u | mix(0x20, 0xB8) << 16 | mix(0x48, 0xD0) << 8 | mix(0xA8, 0xE8);
}

// A smooth periodic bump pattern: a few sine waves whose periods divide the picture, so it tiles.
float CloudDensity(int x, int y) {
    const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
    const float d = 0.45f * std::sin(kTwoPi * (2.0f * u + 0.3f)) * std::sin(kTwoPi * (v + 0.1f)) +
                    0.30f * std::sin(kTwoPi * (5.0f * u + 3.0f * v)) +
                    0.20f * std::sin(kTwoPi * (3.0f * u - 4.0f * v + 0.7f)) +
                    0.10f * std::sin(kTwoPi * (11.0f * u + 7.0f * v));
    return d;
}

uint32_t CloudPixel(int x, int y) { return WithAlpha(1.6f * (CloudDensity(x, y) - 0.05f), 0x00F4F4FAu); }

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_sky DATA\n");
        return 2;
    }
    const std::string data = argv[1];
    const struct {
        const char* name;
        uint32_t (*pixel)(int, int);
    } images[] = {{"/sky/demo_sky.tga", SkyPixel}, {"/sky/demo_clouds.tga", CloudPixel}};
    for (const auto& image : images) {
        const std::string path = data + image.name;
        if (!WriteSquareImage(path.c_str(), kSize, image.pixel)) {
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
