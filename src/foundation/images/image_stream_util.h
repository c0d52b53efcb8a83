#pragma once
// Helpers the image readers share: reads that never run past the end of the data (so a probe of a
// short file leaves the stream usable for the next reader), and little-endian fields.

#include <cstdint>
#include <cstring>

#include "foundation/files/stream.h"

// Set where a reader meets the end of the data too early (ImageCutShort reads it).
extern thread_local bool imageCutShort;

// Reads count bytes, taking only what the stream still holds; the rest of the buffer is zeroed.
inline void ReadAvailable(Stream& stream, void* buffer, int64_t count) {
    if (count <= 0) return;
    int64_t left = int64_t{stream.Size()} - stream.Tell();
    if (left < 0) left = 0;
    const int64_t n = count < left ? count : left;
    if (n > 0) stream.Read(buffer, static_cast<int32_t>(n));
    if (n < count) {
        std::memset(static_cast<uint8_t*>(buffer) + n, 0, static_cast<size_t>(count - n));
        imageCutShort = true;
    }
}

// Moves forward by count bytes, stopping at the end of the data.
inline void SkipAvailable(Stream& stream, int64_t count) {
    int64_t to = int64_t{stream.Tell()} + (count > 0 ? count : 0);
    if (to > stream.Size()) {
        to = stream.Size();
        imageCutShort = true;
    }
    stream.Seek(static_cast<int32_t>(to));
}

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetU32(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Pulls bytes through a block buffer, for decoders that take a few bytes at a time.
class ByteSource {
public:
    explicit ByteSource(Stream& stream) : stream_(stream) {}
    uint8_t Byte() {
        if (pos_ == end_ && !Refill()) return 0;
        return buffer_[pos_++];
    }
    // Copies n bytes (zeros past the end).
    void Bytes(uint8_t* out, int n) {
        while (n > 0) {
            if (pos_ == end_ && !Refill()) {
                std::memset(out, 0, static_cast<size_t>(n));
                return;
            }
            int take = end_ - pos_;
            if (take > n) take = n;
            std::memcpy(out, buffer_ + pos_, static_cast<size_t>(take));
            pos_ += take;
            out += take;
            n -= take;
        }
    }

private:
    bool Refill() {
        int64_t left = int64_t{stream_.Size()} - stream_.Tell();
        if (left <= 0) {
            imageCutShort = true;
            return false;
        }
        const int n = left < kSize ? static_cast<int>(left) : kSize;
        stream_.Read(buffer_, n);
        pos_ = 0;
        end_ = n;
        return true;
    }
    static constexpr int kSize = 16384;
    Stream& stream_;
    uint8_t buffer_[kSize];
    int pos_ = 0;
    int end_ = 0;
};
