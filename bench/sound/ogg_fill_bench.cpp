// Ogg Vorbis fill: decoding a four-second 44.1 kHz stereo file from the start to its end in the
// pieces a music stream refills (two thirds of a second), through MusicStream (open on the virtual file
// system, the loop rules, silence after the end), against a bare ov_fopen / ov_read loop on the same
// file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "ogg_writer.h"
#include "platform/path_resolver.h"
#include "platform/sound/sound_result.h"
#include "sound/music_stream.h"
#include "sound/sound_globals.h"
#include "support/manual_clock_backend.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 4;
constexpr uint32_t kSegment = 117600;  // a stream's segment at this format

// The file, written once into a data root of its own; its host path.
const std::string& FilePath() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_ogg_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        SetDataRoot(pattern);
        std::vector<float> samples;
        for (int i = 0; i < kRate * kSeconds; ++i) {
            const double t = static_cast<double>(i) / kRate;
            samples.push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 1760 * t)));
            samples.push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 2640 * t)));
        }
        const std::string file = (std::filesystem::path(pattern) / "data" / "bench.ogg").string();
        std::ofstream(file, std::ios::binary) << EncodeOggVorbis(2, kRate, samples);
        return file;
    }();
    return path;
}

void OggFill_ours(benchmark::State& state) {
    FilePath();
    auto device = SoundDevice::Create(std::make_unique<ManualClockBackend>());
    directSound = device.get();
    std::vector<uint8_t> segment(kSegment);
    int64_t bytes = 0;
    for (auto _ : state) {
        MusicStream stream(0);
        if (stream.Open("data\\bench.ogg") != kSoundOk) state.SkipWithError("open");
        stream.loopsLeft = 1;
        while (!stream.endOfData) stream.Fill(segment.data(), kSegment);
        bytes += stream.decodedBytes;
        benchmark::DoNotOptimize(segment.data());
    }
    directSound = nullptr;
    state.SetBytesProcessed(bytes);
}

void OggFill_ref(benchmark::State& state) {
    const std::string& path = FilePath();
    std::vector<char> segment(kSegment);
    int64_t bytes = 0;
    for (auto _ : state) {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0) state.SkipWithError("open");
        for (uint32_t done = 0;;) {
            int link = 0;
            const long got = ov_read(&file, segment.data() + done, static_cast<int>(kSegment - done), 0, 2, 1, &link);
            if (got <= 0) break;
            bytes += got;
            done = (done + static_cast<uint32_t>(got)) % kSegment;
        }
        ov_clear(&file);
        benchmark::DoNotOptimize(segment.data());
    }
    state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(OggFill_ours)->Name("OggFill/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(OggFill_ref)->Name("OggFill/ref")->Unit(benchmark::kMillisecond);
