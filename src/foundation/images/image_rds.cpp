// RDS, the program's own texture file: a pixel format, the sizes and a whole mip chain stored as it
// lies in memory. Only files the format can describe are read: kinds direct, paletted and the five
// block kinds, channels inside the pixel, at least one level (twelve used), row lengths that fit
// the pitch. Called without a buffer the reader returns the bytes the chain left after the skip
// needs and describes the file's whole chain; with one it reads the levels that remain.

#include <cstring>

#include "foundation/images/image_files.h"
#include "foundation/images/image_stream_util.h"

namespace {

constexpr int kHeaderBytes = 76;

bool ChannelFits(int32_t bits, int32_t shift, int32_t bitsPerPixel) {
    return bits >= 0 && shift >= 0 && bits <= bitsPerPixel && shift <= bitsPerPixel - bits;
}

bool FormatDefined(const PixelFormat& f) {
    if (f.kind == PixelFormat::Direct)
        return (f.bitsPerPixel == 8 || f.bitsPerPixel == 16 || f.bitsPerPixel == 24 || f.bitsPerPixel == 32) &&
               ChannelFits(f.redBits, f.redShift, f.bitsPerPixel) &&
               ChannelFits(f.greenBits, f.greenShift, f.bitsPerPixel) &&
               ChannelFits(f.blueBits, f.blueShift, f.bitsPerPixel) &&
               ChannelFits(f.alphaBits, f.alphaShift, f.bitsPerPixel);
    if (f.kind == PixelFormat::Paletted) return f.bitsPerPixel == 8;
    return f.IsBlockCompressed();
}

PixelFormat FormatFrom(const uint8_t* p) {
    int32_t v[14];
    for (int i = 0; i < 14; ++i) v[i] = GetI32(p + 4 * i);
    return PixelFormat{v[0],
                       v[1],
                       static_cast<uint32_t>(v[2]),
                       v[3],
                       v[4],
                       static_cast<uint32_t>(v[5]),
                       v[6],
                       v[7],
                       static_cast<uint32_t>(v[8]),
                       v[9],
                       v[10],
                       static_cast<uint32_t>(v[11]),
                       v[12],
                       v[13]};
}

}  // namespace

int64_t ReadRds(Stream& stream, ImageDesc& out, void* buffer, int skipLevels) {
    out.Clear();
    const int32_t start = stream.Tell();
    uint8_t header[kHeaderBytes];
    ReadAvailable(stream, header, sizeof header);
    auto refuse = [&]() -> int64_t {
        out.Clear();
        stream.Seek(start);
        return 0;
    };
    if (std::memcmp(header, "RDS ", 4) != 0) return refuse();

    const PixelFormat format = FormatFrom(header + 8);
    int32_t width = GetI32(header + 64);
    int32_t height = GetI32(header + 68);
    const int32_t fileLevels = GetI32(header + 72);
    if (!FormatDefined(format) || fileLevels < 1 || width <= 0 || height <= 0 || width > kImageMaxSide ||
        height > kImageMaxSide)
        return refuse();
    // Entries beyond the twelve levels a descriptor holds are skipped unread.
    const int levels = fileLevels < kImageMaxLevels ? fileLevels : kImageMaxLevels;
    uint8_t tableBytes[kImageMaxLevels * 4];
    ReadAvailable(stream, tableBytes, int64_t{levels} * 4);
    SkipAvailable(stream, (int64_t{fileLevels} - levels) * 4);
    int64_t table[kImageMaxLevels];
    for (int i = 0; i < levels; ++i) table[i] = GetI32(tableBytes + 4 * i);
    int skip = skipLevels <= 0 ? 0 : (skipLevels < levels ? skipLevels : levels - 1);
    // A chain longer than its sizes allow would leave an empty image after skipping.
    while (skip > 0 && ((width >> skip) == 0 || (height >> skip) == 0)) --skip;

    const bool blocks = format.IsBlockCompressed();
    const int bytesPerPixel = format.BytesPerPixel();
    // Check every entry used against what its level can hold before anything is allocated.
    for (int i = 0; i < levels; ++i) {
        const int64_t w = width >> i, h = height >> i;
        int64_t most;
        if (blocks) {
            const int64_t bw = w > 4 ? (w + 3) / 4 : 1, bh = h > 4 ? (h + 3) / 4 : 1;
            most = bw * bh * (format.kind == PixelFormat::Dxt1 ? 8 : 16);
        } else {
            most = ImageRowPitch(w * bytesPerPixel);  // a row longer than the pitch would overrun
        }
        if (table[i] < 0 || table[i] > most) return refuse();
    }

    const bool paletted = format.kind == PixelFormat::Paletted;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    out.format = format;
    int64_t count = 0;
    if (paletted) {
        if (buffer) {
            out.palette = static_cast<uint32_t*>(buffer);
            uint8_t entries[kImagePaletteBytes];
            ReadAvailable(stream, entries, sizeof entries);
            for (int i = 0; i < 256; ++i) out.palette[i] = GetU32(entries + 4 * i);
        }
        count = kImagePaletteBytes;
    }

    int64_t skipBytes = 0;
    int64_t w = width, h = height;
    for (int i = 0; i < skip; ++i) {
        skipBytes += blocks ? table[i] : ImageRowPitch(w * bytesPerPixel) * h;
        w >>= 1;
        h >>= 1;
    }
    // Halving may reach 0 before the last level; such levels are kept as 0 rows, as stored.
    out.width = static_cast<int32_t>(w);
    out.height = static_cast<int32_t>(h);
    out.levelCount = levels - skip;
    if (buffer) SkipAvailable(stream, skipBytes);

    for (int i = 0; i < out.levelCount; ++i) {
        const int64_t entry = table[skip + i];
        if (blocks) {
            out.levels[i].pitch = static_cast<int32_t>(entry);
            if (buffer) {
                out.levels[i].data = bytes + count;
                ReadAvailable(stream, bytes + count, entry);
            }
            count += entry;
            continue;
        }
        const int64_t pitch = ImageRowPitch(w * bytesPerPixel);
        out.levels[i].pitch = static_cast<int32_t>(pitch);
        if (buffer) {
            uint8_t* level = bytes + count;
            out.levels[i].data = level;
            for (int64_t y = 0; y < h; ++y) {
                uint8_t* row = level + y * pitch;
                ReadAvailable(stream, row, entry);
                std::memset(row + entry, 0, static_cast<size_t>(pitch - entry));
            }
        }
        count += pitch * h;
        w >>= 1;
        h >>= 1;
    }
    if (!buffer) {
        // A size query describes the file's own chain: its size and every level it holds, whatever
        // is skipped (the texture manager keeps the level count to know what a later skip changes).
        for (ImageLevel& level : out.levels) level = ImageLevel{};
        out.width = width;
        out.height = height;
        out.levelCount = levels;
        stream.Seek(start);
    }
    return count;
}
