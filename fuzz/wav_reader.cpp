// The WAV reader on arbitrary bytes: it must describe only data that is there (two full reads, with a
// rewind between, agree with the sizes it reports), and what it accepts as playable PCM must mix.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sound/manual_clock_backend.h"
#include "platform/sound/sound_result.h"
#include "sound/wave_file.h"

namespace fuzz_wav_reader {

namespace {

// Collects everything from the current position until a read gives 0 bytes, so piece must be at
// least 1. The check on got comes before the insert, which would otherwise run past the buffer.
std::vector<uint8_t> ReadAll(WaveFile& wave, uint32_t piece) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(piece);
    for (;;) {
        uint32_t got = 0;
        if (wave.Read(piece, buffer.data(), &got) != kSoundOk) std::abort();
        if (got == 0) return out;
        if (got > piece) std::abort();
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
}

// The device and its clock are made once and shared by all inputs. The caller passes at least one
// whole block of data.
void Mix(const WaveFormat& format, const std::vector<uint8_t>& data) {
    static ManualClockBackend* clock = nullptr;
    static std::unique_ptr<SoundDevice> device = CreateManualClockDevice(clock);
    // Cut down to whole blocks: 10 bytes with a blockAlign of 4 give 8.
    const uint32_t bytes = static_cast<uint32_t>(data.size() - data.size() % format.blockAlign);
    auto buffer = device->CreateBuffer(format, bytes);
    if (!buffer) return;
    SoundLock lock;
    if (buffer->Lock(0, bytes, lock) != kSoundOk) std::abort();
    std::memcpy(lock.first.data(), data.data(), lock.first.size());
    buffer->Unlock(lock);
    buffer->Play(data.size() % 2 == 0);
    clock->Advance(700);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    WaveFile wave;
    // An empty input is passed as a non-null pointer with length 0.
    if (wave.OpenMemory(size ? data : reinterpret_cast<const uint8_t*>(""), static_cast<int32_t>(size)) != kSoundOk)
        return 0;
    if (wave.riffSizeInFile > size - 8 || wave.dataSize > size || wave.dataLeft != wave.dataSize) std::abort();
    if (wave.extraBytes.size() != wave.format.extraSize) std::abort();
    // The piece is 1 to 997 bytes, depending on the input's size: 1000 bytes give 1 + 3 = 4. The
    // second pass uses 4096, so the same data must come out however the reads are cut.
    const std::vector<uint8_t> first = ReadAll(wave, 1 + size % 997);
    if (first.size() != wave.dataSize) std::abort();
    // The first pass ended at the end of the data, so without the rewind the second would have
    // nothing to compare.
    if (wave.Reset() != kSoundOk) std::abort();
    if (ReadAll(wave, 4096) != first) std::abort();
    if (IsPlayablePcm(wave.format) && first.size() >= wave.format.blockAlign) Mix(wave.format, first);
    return 0;
}

}  // namespace fuzz_wav_reader
