// The demo location's sounds: the rain loop, a hiss of falling drops with the patter of nearer ones,
// whose end runs into its start so that it loops without a click; and the goblin's voice.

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

// A 16-bit mono PCM WAV file of the samples.
std::string MonoWav(const std::vector<int16_t>& samples) {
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
    return MonoWav(samples);
}

std::string DemoGoblinVoiceWav() {
    // Six quick syllables: a high, rasping buzz whose pitch jumps from one to the next, each rising
    // and falling in loudness, with a short gap between them.
    constexpr float kSyllable = 0.16f, kGap = 0.05f;
    const float pitches[] = {330.0f, 410.0f, 290.0f, 450.0f, 370.0f, 260.0f};
    std::vector<int16_t> samples;
    float phase = 0.0f;
    for (const float pitch : pitches) {
        const int length = static_cast<int>(kSyllable * kRate), gap = static_cast<int>(kGap * kRate);
        for (int i = 0; i < length; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(length);
            phase += pitch * (1.0f + 0.15f * t) / kRate;
            phase -= std::floor(phase);
            const float saw = 2.0f * phase - 1.0f;
            const float mouth = std::sin(3.14159265f * t);
            samples.push_back(static_cast<int16_t>(std::lround(0.5f * saw * mouth * 30000.0f)));
        }
        samples.insert(samples.end(), static_cast<size_t>(gap), 0);
    }
    return MonoWav(samples);
}
