#pragma once
// Decodes an Ogg Vorbis file read through the virtual file system (vorbisfile over a PakStream) into
// 16-bit little-endian signed PCM, the layout of the music and speech buffers.

#include <cstdint>
#include <memory>

#include "foundation/files/pak_stream.h"

struct OggVorbis_File;

class OggDecoder {
public:
    enum OpenResult : int32_t { kOpened = 0, kMissing = -1, kNotVorbis = -2 };

    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Opens a game path; the resolver refuses paths that would leave the data roots (kMissing). A file
    // that is there but is not Ogg Vorbis gives kNotVorbis, and its stream information is never read.
    int32_t Open(const char* path);
    void Close();
    bool IsOpen() const { return open; }

    // Decodes up to length bytes (whole frames) into destination and returns how many it wrote; 0 when
    // the file has ended. Holes in the stream are skipped; any other decoding error, or a chained link
    // in another format than the first (its frames would not fit the buffer), ends the file.
    uint32_t Decode(uint8_t* destination, uint32_t length);
    // Back to the first sample; false when the decoder cannot seek.
    bool Rewind();
    // Samples per channel and seconds of the whole file (every link); negative when unknown.
    int64_t TotalSamples();
    double TotalSeconds();

    // The first link's format, valid while open.
    int32_t channels = 0;
    int32_t rate = 0;

private:
    int32_t OpenStream();

    PakStream file;
    std::unique_ptr<OggVorbis_File> vorbis;
    bool open = false;
    int link = 0;  // the link the last decoded bytes came from
};
