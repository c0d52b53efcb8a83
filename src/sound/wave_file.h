#pragma once
// Reads WAV files (RIFF form "WAVE") through the virtual file system: the wave format of the "fmt "
// chunk, then the bytes of the "data" chunk in pieces, rewound as often as a looped sound needs.
// Sizes in the headers are trusted only as far as the file reaches.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/pak_stream.h"
#include "platform/sound/wave_format.h"

class WaveFile {
public:
    static constexpr size_t kMaxPath = 255;

    WaveFile() = default;
    ~WaveFile() { Close(); }
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // The game path of a sound name: a name that begins with "data" (exact letters) is a path
    // already; any other lies in "data\sounds\".
    static std::string PathOf(const char* name);

    // Opens the sound name (PathOf) and reads its format; 0, or kSoundFail when the file is missing,
    // unsafe (it would leave the data roots), not a WAV file, or its path exceeds kMaxPath characters.
    int32_t Open(const char* name);
    // The same over a WAV file image in memory, which must outlive the reader.
    int32_t OpenMemory(const void* bytes, int32_t size);
    // Back to the first byte of the data; 0 or kSoundFail.
    int32_t Reset();
    // Copies up to count bytes of the data that are left to destination; bytesRead receives how many
    // (0 at the end). 0, or kSoundFail when the file cannot be read.
    int32_t Read(uint32_t count, uint8_t* destination, uint32_t* bytesRead);
    void Close();

    WaveFormat format;
    std::vector<uint8_t> extraBytes;  // format-specific bytes of non-PCM formats (format.extraSize)
    uint32_t riffSize = 0;            // the RIFF header's size field as stored
    uint32_t riffSizeInFile = 0;      // that size, cut to the file's length less 8
    uint32_t dataSize = 0;            // bytes of the data chunk present in the file
    uint32_t dataLeft = 0;            // of those, not read yet

private:
    int32_t ReadHeaders();
    bool FindChunk(const char* id, uint32_t& offset, uint32_t& size);
    bool ReadAt(uint32_t offset, void* destination, uint32_t count);

    PakStream file;
    uint32_t dataOffset = 0;
};
