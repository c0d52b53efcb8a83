// Ogg Vorbis files on arbitrary bytes: the decoder must hand out only whole frames within what was
// asked, and a music stream playing the file (looped twice, then again endlessly) must keep filling
// its buffer and end or go on without hanging, whatever the file holds.
// libvorbisfile 1.3.7 loses an 8-byte list when it opens some damaged chained files; its opens run
// with leak checking off so that only the library's own loss is let through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sanitizer/lsan_interface.h>

#include "app/shell/console.h"
#include "platform/path_resolver.h"
#include "platform/sound/manual_clock_backend.h"
#include "platform/sound/sound_event.h"
#include "platform/sound/sound_result.h"
#include "sound/music_stream.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_globals.h"

namespace fuzz_ogg_stream {

namespace {

constexpr uint32_t kMostDecoded = 4u << 20;  // enough to pass every page of a small input

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_ogg_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

ManualClockBackend* clock = nullptr;

void SetUpSound() {
    static std::unique_ptr<SoundDevice> device = CreateManualClockDevice(clock);
    directSound = device.get();
    if (!soundEvents[0]) {
        CreateSoundEventPair(0);
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
    }
}

// False when the bytes are not Ogg Vorbis.
bool Decode(const uint8_t* data, size_t size) {
    OggDecoder decoder;
    int32_t opened;
    {
        __lsan::ScopedDisabler libraryLeak;
        opened = decoder.OpenMemory(data, static_cast<int32_t>(size));
    }
    if (opened != OggDecoder::kOpened) return false;
    if (decoder.channels < 1 || decoder.rate < 0) std::abort();
    const uint32_t frame = static_cast<uint32_t>(decoder.channels) * 2;
    const uint32_t piece = 1 + static_cast<uint32_t>(size % 9973);
    std::vector<uint8_t> buffer(piece);
    for (uint32_t total = 0; total < kMostDecoded;) {
        const uint32_t got = decoder.Decode(buffer.data(), piece);
        if (got > piece || got % frame != 0) std::abort();
        if (got == 0) break;
        total += got;
    }
    decoder.Rewind();
    decoder.Decode(buffer.data(), piece);
    decoder.TotalSamples();
    decoder.TotalSeconds();
    return true;
}

void Play(const uint8_t* data, size_t size) {
    std::ofstream(Folder() / "data" / "a.ogg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    SetUpSound();
    MusicStream stream(0);
    int32_t opened;
    {
        __lsan::ScopedDisabler libraryLeak;
        opened = stream.Open("data\\a.ogg");
    }
    if (opened != kSoundOk) return;
    for (int32_t loops : {2, -1}) {
        if (stream.Play(loops, 0) != kSoundOk) std::abort();
        if (stream.decodedBytes > stream.bufferSize) std::abort();
        // Four segments' worth of refills, as the sound thread would make them.
        for (int i = 0; i < 4 && stream.playing; ++i) {
            const uint64_t frames = uint64_t{stream.segmentSize / stream.format.blockAlign} * 44100 / stream.format.samplesPerSecond;
            clock->Advance(static_cast<int>(frames + 1));
            for (int r; (r = WaitForAny(soundEvents, 2, 0)) == 0 || r == 1;) r == 0 ? stream.OnSegment() : stream.OnEnd();
        }
        stream.Stop();
        stream.decoder->Rewind();
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const uint8_t empty = 0;
    if (size == 0) data = &empty;
    if (Decode(data, size)) Play(data, size);
    return 0;
}

}  // namespace fuzz_ogg_stream
