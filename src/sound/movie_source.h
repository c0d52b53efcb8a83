#pragma once
// One reader of a movie file: FFmpeg's AVI demuxer over an I/O context that reads a PakStream. The
// library never sees a name, so no protocol (http:, concat:, ...) and no other demuxer (playlists
// that fetch further files) can come into play: a movie named by data or scripts reads only its own
// file inside the data roots. Several readers may share one stream; each keeps its own position.

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
class PakStream;

class MovieSource {
public:
    MovieSource() = default;
    ~MovieSource() { Close(); }
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;

    // Reads the file's headers from its start. keepStream: the one stream whose packets ReadPacket
    // returns (the others are skipped unread), or -1 to choose later with Keep. False, with the
    // reason in error, when the file is no AVI file the demuxer accepts.
    bool Open(PakStream* stream, int keepStream, std::string& error);
    void Close();
    bool IsOpen() const { return format != nullptr; }
    void Keep(int streamIndex);
    // The next packet of the kept stream; false at the end of the file or on a read error.
    bool ReadPacket(AVPacket* packet);

    AVFormatContext* format = nullptr;
    int kept = -1;
    bool consumed = false;  // a packet has been read since the open

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    AVIOContext* io = nullptr;
    PakStream* file = nullptr;
    int64_t position = 0;
};

// FFmpeg's reason for an error code, as text.
std::string MediaErrorText(int code);
