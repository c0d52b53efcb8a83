/*
 * Parses a RIFF/WAVE stream from a file or from memory and serves its sample data in pieces. Both
 * ways of opening close the old stream and then share ReadHeaders, which checks the form, reads
 * the format and ends in Reset. Reset finds the data chunk and places the stream at its first
 * byte, from where Read goes on in sequence, counting down dataLeft. A failure while opening
 * closes the reader again, so no half-read format is left behind.
 */
#include "sound/wave_file.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/sound_result.h"

namespace {

constexpr uint32_t kFormStart = 12;  // after "RIFF", its size and the form type

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::string WaveFile::PathOf(const char* name) {
    const std::string text = name ? name : "";
    // Only the first four letters are tested: "a.wav" becomes "data\sounds\a.wav", while
    // "database.wav" stays as it is.
    return text.rfind("data", 0) == 0 ? text : "data\\sounds\\" + text;
}

int32_t WaveFile::Open(const char* name) {
    Close();
    const std::string path = PathOf(name);
    if (path.size() > kMaxPath) return kSoundFail;
    if (file.Open(path.c_str(), 'r') != 0) return kSoundFail;
    return ReadHeaders();
}

int32_t WaveFile::OpenMemory(const void* bytes, int32_t size) {
    Close();
    file.OpenMemory(bytes, size);
    if (file.status != Stream::kUsable) return kSoundFail;
    return ReadHeaders();
}

int32_t WaveFile::ReadHeaders() {
    uint8_t header[kFormStart];
    const int32_t length = file.Size();
    if (length < static_cast<int32_t>(kFormStart) || !ReadAt(0, header, kFormStart) ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        Close();
        return kSoundFail;
    }
    riffSize = Le32(header + 4);
    // The length is at least 12 here, so taking off 8 cannot wrap. A size field of 5000 in a
    // 1000-byte file is cut to 992.
    riffSizeInFile = std::min(riffSize, static_cast<uint32_t>(length) - 8);

    uint32_t offset = 0, size = 0;
    uint8_t fields[16];
    if (!FindChunk("fmt ", offset, size) || size < 16 || !ReadAt(offset, fields, 16)) {
        Close();
        return kSoundFail;
    }
    format.formatTag = Le16(fields);
    format.channels = Le16(fields + 2);
    format.samplesPerSecond = Le32(fields + 4);
    format.averageBytesPerSecond = Le32(fields + 8);
    format.blockAlign = Le16(fields + 12);
    format.bitsPerSample = Le16(fields + 14);
    format.extraSize = 0;
    extraBytes.clear();
    // A chunk of 16 or 17 bytes has no room for the count of extra bytes, so such a format keeps
    // extraSize 0.
    if (format.formatTag != kWaveFormatPcm && size >= 18) {
        // Other formats carry their own bytes after the record; they must lie inside the chunk.
        uint8_t extra[2];
        // The record and the count take 18 bytes, so a 50-byte chunk can hold at most 32 extra
        // ones.
        if (!ReadAt(offset + 16, extra, 2) || Le16(extra) > size - 18) {
            Close();
            return kSoundFail;
        }
        format.extraSize = Le16(extra);
        extraBytes.resize(format.extraSize);
        if (!ReadAt(offset + 18, extraBytes.data(), format.extraSize)) {
            Close();
            return kSoundFail;
        }
    }
    if (Reset() != kSoundOk) {
        Close();
        return kSoundFail;
    }
    return kSoundOk;
}

int32_t WaveFile::Reset() {
    uint32_t offset = 0, size = 0;
    if (file.status != Stream::kUsable || !FindChunk("data", offset, size)) return kSoundFail;
    dataOffset = offset;
    // A size beyond the end of the file would make refills fail in mid-sound.
    dataSize = std::min(size, static_cast<uint32_t>(file.Size()) - offset);
    dataLeft = dataSize;
    // The chunk search has moved the stream, and Read does not seek by itself, so this must come
    // after the search.
    file.Seek(static_cast<int32_t>(offset));
    return file.status == Stream::kUsable ? kSoundOk : kSoundFail;
}

int32_t WaveFile::Read(uint32_t count, uint8_t* destination, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (file.status != Stream::kUsable) return kSoundFail;
    // The cut to dataLeft keeps chunks that follow the data from being read as sound. At the end
    // the count is 0 and the call succeeds with no bytes, even without a destination.
    count = std::min(count, dataLeft);
    if (count == 0) return kSoundOk;
    if (!destination) return kSoundFail;
    file.Read(destination, static_cast<int32_t>(count));
    if (file.status != Stream::kUsable) return kSoundFail;
    dataLeft -= count;
    if (bytesRead) *bytesRead = count;
    return kSoundOk;
}

void WaveFile::Close() {
    file.Close();
    format = WaveFormat();
    extraBytes.clear();
    riffSize = riffSizeInFile = dataSize = dataLeft = dataOffset = 0;
}

// Finds a chunk of the RIFF form by its id, searching from the form type on and no further than the
// form's size, cut to the file; offset and size describe the chunk's body.
bool WaveFile::FindChunk(const char* id, uint32_t& offset, uint32_t& size) {
    // The RIFF size counts from byte 8, after the id and the size field itself.
    const uint64_t end = uint64_t{8} + riffSizeInFile;
    uint64_t at = kFormStart;
    while (at + 8 <= end) {
        uint8_t header[8];
        if (!ReadAt(static_cast<uint32_t>(at), header, 8)) return false;
        const uint32_t chunkSize = Le32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            offset = static_cast<uint32_t>(at + 8);
            size = chunkSize;
            return true;
        }
        // A body of 5 bytes moves on by 8 + 5 + 1 = 14. The 64-bit position keeps a huge chunk
        // size from wrapping back to an earlier chunk and looping.
        at += 8 + uint64_t{chunkSize} + (chunkSize & 1);  // chunks are padded to even sizes
    }
    return false;
}

// Checks the range before moving the stream, so a header that points past the end is just a false
// result. After a failed read the error is cleared, and the result alone tells the caller.
bool WaveFile::ReadAt(uint32_t offset, void* destination, uint32_t count) {
    const int32_t length = file.Size();
    if (length < 0 || uint64_t{offset} + count > static_cast<uint64_t>(length)) return false;
    file.Seek(static_cast<int32_t>(offset));
    file.Read(destination, static_cast<int32_t>(count));
    if (file.status == Stream::kUsable) return true;
    file.ClearError();
    return false;
}
