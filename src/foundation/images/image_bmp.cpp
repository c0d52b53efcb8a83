// Windows bitmaps: 24-bit and 8-bit paletted, uncompressed, bottom row first. Only the fields of the
// first 54 bytes are examined; the pixel data is taken from offset 54 (8-bit: after the palette)
// whatever offset the header names.

#include <cstring>

#include "foundation/images/image_files.h"
#include "foundation/images/image_stream_util.h"

int64_t ReadBmp(Stream& stream, ImageDesc& out, void* buffer) {
    out.Clear();
    const int32_t start = stream.Tell();
    uint8_t header[54];
    ReadAvailable(stream, header, sizeof header);
    stream.Seek(start);

    const int bits = GetU16(header + 28);
    if (header[0] != 'B' || header[1] != 'M' || GetU32(header + 30) != 0 || (bits != 24 && bits != 8))
        return 0;
    // Top-first bitmaps (negative height) and sizes beyond the pitch arithmetic are not read.
    const int32_t width = GetI32(header + 18);
    const int32_t height = GetI32(header + 22);
    if (width <= 0 || height <= 0 || width > kImageMaxSide || height > kImageMaxSide) return 0;

    out.width = width;
    out.height = height;
    out.levelCount = 1;
    const int bytesPerPixel = bits / 8;
    const int64_t pitch = ImageRowPitch(int64_t{width} * bytesPerPixel);
    out.levels[0].pitch = static_cast<int32_t>(pitch);
    int64_t count = pitch * height;
    uint8_t* pixels = static_cast<uint8_t*>(buffer);
    if (bits == 24) {
        out.format = pixelFormatR8G8B8;
    } else {
        out.format = pixelFormatPaletted;
        count += kImagePaletteBytes;
        if (buffer) {
            out.palette = static_cast<uint32_t*>(buffer);
            pixels += kImagePaletteBytes;
        }
    }
    if (!buffer) return count;
    out.levels[0].data = pixels;

    stream.Seek(start + 54);
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) out.palette[i] = 0xFFFFFFFF;
        uint32_t colours = GetU32(header + 46);
        if (colours == 0) colours = 256;
        const uint32_t kept = colours < 256 ? colours : 256;
        uint8_t entries[256 * 4];
        ReadAvailable(stream, entries, int64_t{kept} * 4);
        for (uint32_t i = 0; i < kept; ++i) out.palette[i] = GetU32(entries + 4 * i) | 0xFF000000;
        SkipAvailable(stream, (int64_t{colours} - kept) * 4);
    }
    const int64_t rowBytes = int64_t{width} * bytesPerPixel;
    const int64_t fileRow = (rowBytes + 3) & ~int64_t{3};
    for (int32_t y = height - 1; y >= 0; --y) {
        uint8_t* row = pixels + y * pitch;
        ReadAvailable(stream, row, fileRow);  // the file's padding fits in the pitch
        std::memset(row + rowBytes, 0, static_cast<size_t>(pitch - rowBytes));
    }
    return count;
}
