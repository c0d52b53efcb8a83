// Mixing: eight looped 16-bit stereo buffers at the output rate, 1024 frames a pass (one SDL callback),
// against eight SDL_MixAudioFormat calls over the same samples.
// WAV reading: opening a one-second 44.1 kHz stereo file held in memory and reading all its data in
// the pieces a channel refills (a third of a second), against SDL_LoadWAV_RW on the same bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/sound_result.h"
#include "sound/wave_file.h"
#include "support/manual_clock_backend.h"

namespace {

// Compares the sound code with SDL on two jobs, mixing looped buffers and reading a WAV image from
// memory. Noise feeds both jobs with repeatable samples, so each side works on identical data.
// Preparing buffers and the image happens before the timed loops, while opening, reading and
// freeing a WAV are part of each iteration.
constexpr int kBuffers = 8;
constexpr int kFrames = 44100;      // one second per buffer
constexpr int kPassFrames = 1024;

// Returns interleaved stereo, hence two samples per frame. The same seed gives the same samples,
// and the unsigned arithmetic wraps by definition.
std::vector<int16_t> Noise(int seed) {
    std::vector<int16_t> samples(2 * kFrames);
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<int16_t>(static_cast<int32_t>(state >> 16) / 4);  // a quarter of full scale: sums rarely clip
    }
    return samples;
}

// The derived fields must agree with the others: blockAlign is 2 channels x 2 bytes = 4, and the
// byte rate is 44,100 x 4 = 176,400.
WaveFormat Stereo16() {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = 2;
    f.samplesPerSecond = 44100;
    f.bitsPerSample = 16;
    f.blockAlign = 4;
    f.averageBytesPerSecond = 176400;
    return f;
}

void Mix_ours(benchmark::State& state) {
    auto device = SoundDevice::Create(std::make_unique<ManualClockBackend>());
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    for (int i = 0; i < kBuffers; ++i) {
        const std::vector<int16_t> samples = Noise(i);
        auto buffer = device->CreateBuffer(Stereo16(), 4 * kFrames);
        SoundLock lock;
        // Locks the whole buffer from its start, 4 bytes for each of the 44,100 frames; the copy
        // is then bounded by the size of the span the lock returns.
        buffer->Lock(0, 4 * kFrames, lock);
        std::memcpy(lock.first.data(), samples.data(), lock.first.size());
        buffer->Unlock(lock);
        buffer->Play(true);
        // Keeps the buffer alive through the loop. The vector is declared after the device, so the
        // buffers are destroyed before it.
        buffers.push_back(std::move(buffer));
    }
    std::vector<int16_t> out(2 * kPassFrames);
    for (auto _ : state) {
        device->Mix(out.data(), kPassFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames, counted once however many buffers go into them; the reference
    // counts the same way.
    state.SetItemsProcessed(state.iterations() * kPassFrames);
}

void Mix_ref(benchmark::State& state) {
    std::vector<std::vector<int16_t>> sources;
    for (int i = 0; i < kBuffers; ++i) sources.push_back(Noise(i));
    std::vector<int16_t> out(2 * kPassFrames);
    int position = 0;
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what is already in the output, so each pass has to start from
        // silence.
        std::memset(out.data(), 0, out.size() * sizeof(int16_t));
        for (const std::vector<int16_t>& source : sources)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(source.data() + 2 * position), AUDIO_S16SYS,
                               4 * kPassFrames, SDL_MIX_MAXVOLUME);
        // Wrapping at 43,076 keeps a whole pass inside the source: the highest position, 43,075,
        // ends at frame 44,099 of 44,100. After 43,008 the next position is 44,032 - 43,076 = 956.
        position = (position + kPassFrames) % (kFrames - kPassFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPassFrames);
}

std::string WaveImage() {
    const std::vector<int16_t> samples = Noise(0);
    const uint32_t dataBytes = 4 * kFrames;
    std::string out = "RIFF";
    // Appends the low bytes first, as RIFF requires: 176,400 in four bytes becomes 10 B1 02 00 in
    // hexadecimal.
    auto le = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    };
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // samples.
    le(36 + dataBytes, 4);
    out += "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(2, 2);
    le(44100, 4);
    le(176400, 4);
    le(4, 2);
    le(16, 2);
    out += "data";
    le(dataBytes, 4);
    out.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return out;
}

void WaveRead_ours(benchmark::State& state) {
    const std::string image = WaveImage();
    constexpr uint32_t kPiece = 58800;  // a channel's segment at this format
    for (auto _ : state) {
        WaveFile wave;
        if (wave.OpenMemory(image.data(), static_cast<int32_t>(image.size())) != kSoundOk) state.SkipWithError("open");
        auto data = std::make_unique_for_overwrite<uint8_t[]>(wave.dataSize);  // as SDL's malloc
        uint32_t done = 0, got = 0;
        // The loop ends on a read that yields nothing. 176,400 bytes make three full pieces of
        // 58,800, so a fourth, empty read finishes it.
        do {
            wave.Read(kPiece, data.get() + done, &got);
            done += got;
        } while (got > 0);
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}

void WaveRead_ref(benchmark::State& state) {
    const std::string image = WaveImage();
    for (auto _ : state) {
        SDL_AudioSpec format;
        Uint8* data = nullptr;
        Uint32 length = 0;
        SDL_RWops* source = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
        // The 1 makes SDL close source itself, on failure too. The decoded data belongs to the
        // caller and is freed below within the timing, as ours frees its own.
        if (!SDL_LoadWAV_RW(source, 1, &format, &data, &length)) state.SkipWithError("load");
        benchmark::DoNotOptimize(data);
        SDL_FreeWAV(data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}

}  // namespace

BENCHMARK(Mix_ours)->Name("Mix/ours");
BENCHMARK(Mix_ref)->Name("Mix/ref");
BENCHMARK(WaveRead_ours)->Name("WaveRead/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(WaveRead_ref)->Name("WaveRead/ref")->Unit(benchmark::kMicrosecond);
