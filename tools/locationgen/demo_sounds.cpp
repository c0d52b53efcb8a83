// The demo location's rain loop: a hiss of falling drops with the patter of nearer ones, whose end
// runs into its start so that it loops without a click.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_location.h"

namespace {

constexpr int kRate = 22050;

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string DemoRainLoopWav() {
    const int count = 4 * kRate, fade = kRate / 4;
    std::vector<float> raw(static_cast<size_t>(count + fade));
    uint32_t seed = 0x2545F491u;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    float hiss = 0.0f, patter = 0.0f, drop = 0.0f;
    for (float& sample : raw) {
        hiss += 0.35f * (noise() - hiss);
        // Now and then a near drop: a short burst that dies away quickly.
        if (noise() > 0.9985f) drop = 0.5f + 0.5f * std::fabs(noise());
        drop *= 0.995f;
        patter += 0.6f * (noise() * drop - patter);
        sample = 0.45f * hiss + 0.8f * patter;
    }
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float value = raw[static_cast<size_t>(i)];
        if (i < fade) {
            const float t = static_cast<float>(i) / static_cast<float>(fade);
            value = value * t + raw[static_cast<size_t>(count + i)] * (1.0f - t);
        }
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, value)) * 24000.0f));
    }
    return DemoMonoWav(samples);
}

std::string DemoMonoWav(const std::vector<int16_t>& samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    for (int16_t s : samples) Put(out, static_cast<uint16_t>(s), 2);
    return out;
}
