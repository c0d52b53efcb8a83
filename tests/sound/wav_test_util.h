#pragma once
// Sound formats and WAV file images for tests: a RIFF "WAVE" form with a "fmt " chunk and a "data"
// chunk, with knobs for the header faults that readers must survive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/wave_format.h"

// A PCM format with its derived fields filled in.
inline WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSecond = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.averageBytesPerSecond = rate * f.blockAlign;
    return f;
}

inline void AppendLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A chunk with its 8-byte header and the pad byte of an odd size.
inline std::string WavChunk(const char* id, const std::string& body, std::optional<uint32_t> storedSize = {}) {
    std::string out(id, 4);
    AppendLe(out, storedSize.value_or(static_cast<uint32_t>(body.size())), 4);
    out += body;
    if (body.size() % 2) out += '\0';
    return out;
}

struct WavFields {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::optional<uint16_t> blockAlign;   // default channels x bits / 8
    std::string fmtTail;                  // bytes after the 16-byte record
    std::string before;                   // chunks between "fmt " and "data"
    std::string data;                     // the sample bytes
    std::optional<uint32_t> dataSize;     // stored data size; default the true one
    std::optional<uint32_t> riffSize;     // stored RIFF size; default the file's length less 8

    WavFields& Tag(uint16_t v) { formatTag = v; return *this; }
    WavFields& Channels(uint16_t v) { channels = v; return *this; }
    WavFields& Rate(uint32_t v) { rate = v; return *this; }
    WavFields& Bits(uint16_t v) { bits = v; return *this; }
    WavFields& Align(uint16_t v) { blockAlign = v; return *this; }
    WavFields& FmtTail(std::string v) { fmtTail = std::move(v); return *this; }
    WavFields& Before(std::string v) { before = std::move(v); return *this; }
    WavFields& Data(std::string v) { data = std::move(v); return *this; }
    WavFields& DataSize(uint32_t v) { dataSize = v; return *this; }
    WavFields& RiffSize(uint32_t v) { riffSize = v; return *this; }
};

inline std::string MakeWav(const WavFields& fields) {
    const uint16_t align = fields.blockAlign.value_or(static_cast<uint16_t>(fields.channels * fields.bits / 8));
    std::string fmt;
    AppendLe(fmt, fields.formatTag, 2);
    AppendLe(fmt, fields.channels, 2);
    AppendLe(fmt, fields.rate, 4);
    AppendLe(fmt, fields.rate * align, 4);
    AppendLe(fmt, align, 2);
    AppendLe(fmt, fields.bits, 2);
    fmt += fields.fmtTail;
    std::string body = "WAVE" + WavChunk("fmt ", fmt) + fields.before + WavChunk("data", fields.data, fields.dataSize);
    std::string out = "RIFF";
    AppendLe(out, fields.riffSize.value_or(static_cast<uint32_t>(body.size())), 4);
    return out + body;
}

// 16-bit little-endian samples.
inline std::string Samples16(const std::vector<int>& values) {
    std::string out;
    for (int v : values) AppendLe(out, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
    return out;
}

// count 16-bit samples of value start, start + step, ...
inline std::string Ramp16(int count, int start, int step) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(start + i * step);
    return Samples16(values);
}
