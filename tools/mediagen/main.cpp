// mediagen SOUNDS_DIR: writes the demo content's sounds into SOUNDS_DIR (data/sounds).
//
// click.wav     16-bit mono, 22050 Hz: a 40 ms tick, a 2 kHz tone that dies away.
// hum_loop.wav  16-bit stereo, 44100 Hz: one second of a low hum whose tones fit the second in whole
//               cycles, so it loops without a seam; the right side is a little brighter.
// beep8.wav     8-bit mono, 11025 Hz: a 250 ms 880 Hz beep with short fades.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// sample(frame, channel) gives -1 .. 1.
bool WriteWav(const std::string& path, int channels, int rate, int bits, int frames,
              const std::function<double(int, int)>& sample) {
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    const uint32_t dataBytes = blockAlign * static_cast<uint32_t>(frames);
    std::vector<uint8_t> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    PutLe(file, 36 + dataBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);  // PCM
    PutLe(file, static_cast<uint32_t>(channels), 2);
    PutLe(file, static_cast<uint32_t>(rate), 4);
    PutLe(file, static_cast<uint32_t>(rate) * blockAlign, 4);
    PutLe(file, blockAlign, 2);
    PutLe(file, static_cast<uint32_t>(bits), 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLe(file, dataBytes, 4);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const double value = std::fmax(-1.0, std::fmin(1.0, sample(frame, channel)));
            if (bits == 8) {
                file.push_back(static_cast<uint8_t>(std::lround(128.0 + value * 127.0)));
            } else {
                PutLe(file, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0))), 2);
            }
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

double Click(int frame, int) {
    const double t = frame / 22050.0;
    return 0.6 * std::sin(2 * kPi * 2000 * t) * std::exp(-t / 0.008);
}

double Hum(int frame, int channel) {
    const double t = frame / 44100.0;
    const double tremolo = 0.85 + 0.15 * std::sin(2 * kPi * 2 * t);
    const double bright = channel == 0 ? 0.12 : 0.2;
    return tremolo * (0.35 * std::sin(2 * kPi * 110 * t) + bright * std::sin(2 * kPi * 220 * t) +
                      0.05 * std::sin(2 * kPi * 330 * t));
}

double Beep(int frame, int) {
    constexpr int kFrames = 11025 / 4;
    constexpr int kFade = 110;  // 10 ms
    const double fade = std::fmin(1.0, std::fmin(frame, kFrames - 1 - frame) / static_cast<double>(kFade));
    return 0.5 * fade * std::sin(2 * kPi * 880 * frame / 11025.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mediagen SOUNDS_DIR\n");
        return 64;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        int channels, rate, bits, frames;
        double (*sample)(int, int);
    } sounds[] = {
        {"click.wav", 1, 22050, 16, 22050 * 40 / 1000, Click},
        {"hum_loop.wav", 2, 44100, 16, 44100, Hum},
        {"beep8.wav", 1, 11025, 8, 11025 / 4, Beep},
    };
    for (const auto& s : sounds) {
        const std::string path = dir + "/" + s.name;
        if (!WriteWav(path, s.channels, s.rate, s.bits, s.frames, s.sample)) {
            std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
