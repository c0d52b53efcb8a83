// Truevision TGA: reading colour-mapped, true-colour and grey images, plain and run-length encoded,
// and writing one level of an image.

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/images/image_files.h"
#include "foundation/images/image_stream_util.h"
#include "foundation/images/pixel_convert.h"

namespace {

// Fills all 256 entries as 0xFFRRGGBB (or zero) and leaves the stream just past the colour map on
// each path, because ReadTga reads pixel data straight after this call. The map's byte count is
// therefore worked out first, with 15-bit entries taking two bytes.
void ReadTgaPalette(Stream& stream, const uint8_t* header, uint32_t* palette) {
    const int type = header[2];
    const int length = GetU16(header + 5);
    const int entryBits = header[7];
    const int64_t mapBytes = int64_t{length} * ((entryBits + 7) / 8);
    // Grey images have no colours of their own, so a ramp stands in: index 0x80 becomes
    // 0xFF808080. A map stored in the file is passed over.
    if (type == 3 || type == 11) {
        SkipAvailable(stream, mapBytes);
        for (uint32_t n = 0; n < 256; ++n) palette[n] = 0xFF000000 + n * 0x010101;
        return;
    }
    std::memset(palette, 0, kImagePaletteBytes);
    // The upper limit of 256 entries of at most 4 bytes is also what keeps the read below within
    // map.
    const bool usable = length >= 1 && length <= 256 &&
                        (entryBits == 15 || entryBits == 16 || entryBits == 24 || entryBits == 32);
    if (!usable) {
        SkipAvailable(stream, mapBytes);
        return;
    }
    uint8_t map[256 * 4];
    ReadAvailable(stream, map, mapBytes);
    for (int i = 0; i < length; ++i) {
        if (entryBits <= 16) {
            const uint32_t e = GetU16(map + 2 * i);
            // Each 5-bit channel moves to the top of its byte and the low three bits stay 0, so
            // 0x7FFF gives 0xFFF8F8F8, not full white.
            palette[i] = 0xFF000000 | ((e >> 10) & 0x1F) << 19 | ((e >> 5) & 0x1F) << 11 | (e & 0x1F) << 3;
        } else {
            const uint8_t* p = map + i * (entryBits / 8);
            palette[i] = 0xFF000000 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    }
}

// Run-length packets fill one row at a time; a packet never runs into the next row, the rest of a
// repeat is dropped and literal values beyond the row are not read.
void DecodeRleRow(ByteSource& source, uint8_t* row, int width, int bytesPerPixel) {
    int x = 0;
    while (x < width) {
        const uint8_t h = source.Byte();
        int n = (h & 0x7F) + 1;
        // Clamping to the row keeps the writes below in bounds: with 5 pixels left, a packet of
        // 128 fills 5. As n is at least 1 the loop ends even when the data has run out, since Byte
        // then returns 0, a literal packet of one zero pixel.
        if (n > width - x) n = width - x;
        uint8_t* d = row + x * bytesPerPixel;
        if (h & 0x80) {
            uint8_t value[4];
            source.Bytes(value, bytesPerPixel);
            switch (bytesPerPixel) {
                case 1: std::memset(d, value[0], static_cast<size_t>(n)); break;
                case 2: FillRow16(d, GetU16(value), n); break;
                case 3: FillRow24(d, value[0] | value[1] << 8 | value[2] << 16, n); break;
                default: FillRow32(d, GetU32(value), n); break;
            }
        } else {
            source.Bytes(d, n * bytesPerPixel);
        }
        x += n;
    }
}

}  // namespace

int64_t ReadTga(Stream& stream, ImageDesc& out, void* buffer) {
    out.Clear();
    const int32_t start = stream.Tell();
    uint8_t header[18];
    ReadAvailable(stream, header, sizeof header);
    // Going back at once means every refusal and the size query below leave the position where it
    // was. A stream shorter than the header leaves zeros in it, and a missing size is refused as
    // 0.
    stream.Seek(start);

    const bool topFirst = (header[17] & 0x20) != 0;
    // With the two origin bits masked off, the low bits decide whether alpha is kept: 0x28 at 32
    // bits gives A8R8G8B8, and 0x21 at 16 bits gives A1R5G5B5, the values WriteTga stores.
    const int attributes = header[17] & ~0x30;
    const int width = GetU16(header + 12);
    const int height = GetU16(header + 14);
    const int depth = header[16];
    if (width == 0 || height == 0 || width > kImageMaxSide || height > kImageMaxSide) return 0;

    switch (depth) {
        case 8:
            if (attributes != 0 && attributes != 1 && attributes != 8) return 0;
            out.format = pixelFormatPaletted;
            break;
        case 16:
            if (attributes != 0 && attributes != 1) return 0;
            out.format = attributes == 1 ? pixelFormatA1R5G5B5 : pixelFormatX1R5G5B5;
            break;
        case 24:
            if (attributes != 0) return 0;
            out.format = pixelFormatR8G8B8;
            break;
        case 32:
            out.format = attributes == 8 ? pixelFormatA8R8G8B8 : pixelFormatX8R8G8B8;
            break;
        default:
            return 0;
    }
    const int bytesPerPixel = depth / 8;
    const int64_t rowBytes = int64_t{width} * bytesPerPixel;
    // A row of 3 pixels at 24 bits has 9 bytes in the file but a pitch of 16 in memory, so the two
    // must not be interchanged.
    const int64_t pitch = ImageRowPitch(rowBytes);
    out.width = width;
    out.height = height;
    out.levelCount = 1;
    out.levels[0].pitch = static_cast<int32_t>(pitch);
    int64_t count = pitch * height;
    uint8_t* pixels = static_cast<uint8_t*>(buffer);
    if (depth == 8) {
        count += kImagePaletteBytes;
        if (buffer) {
            out.palette = static_cast<uint32_t*>(buffer);
            pixels += kImagePaletteBytes;
        }
    }
    if (!buffer) return count;
    out.levels[0].data = pixels;

    // The file holds header, identification, colour map and pixels in that order, so these skips
    // must stay in sequence. True-colour files may carry a map too, which is passed over.
    stream.Seek(start + 18);
    SkipAvailable(stream, header[0]);
    if (depth == 8)
        ReadTgaPalette(stream, header, out.palette);
    else
        SkipAvailable(stream, int64_t{GetU16(header + 5)} * ((header[7] + 7) / 8));

    const int type = header[2];
    const bool plain = depth == 8 ? (type == 1 || type == 3) : type == 2;
    const bool rle = depth == 8 ? (type == 9 || type == 11) : type == 10;
    if (!plain && !rle) {  // an accepted depth with another image type reads as all zeros
        std::memset(pixels, 0, static_cast<size_t>(pitch * height));
        return count;
    }
    std::unique_ptr<ByteSource> source;
    // One source serves all rows: it reads ahead in blocks, so a new one per row would lose the
    // bytes already buffered.
    if (rle) source = std::make_unique<ByteSource>(stream);
    for (int i = 0; i < height; ++i) {
        // Rows are stored in memory top first. In a bottom-first file of height 4, the first row
        // read goes to row 3.
        uint8_t* row = pixels + (topFirst ? i : height - 1 - i) * pitch;
        if (rle)
            DecodeRleRow(*source, row, width, bytesPerPixel);
        else
            ReadAvailable(stream, row, rowBytes);
        std::memset(row + rowBytes, 0, static_cast<size_t>(pitch - rowBytes));
    }
    return count;
}

// All refusals come before the first write, so a false result means that nothing has reached the
// stream.
bool WriteTga(Stream& stream, const ImageDesc& image, int level, int bits, std::string_view identification) {
    if (level < 0 || level >= image.levelCount || level >= kImageMaxLevels) return false;
    if (identification.size() > 255) return false;
    const int width = image.width >> level;
    const int height = image.height >> level;
    const uint8_t* data = image.levels[level].data;
    // A chain may go on after a side has halved to 0 (4 >> 3 is 0), and such a level is refused
    // here. The header's size fields hold 16 bits.
    if (width <= 0 || height <= 0 || !data || width > 0xFFFF || height > 0xFFFF) return false;
    if (image.format.IsBlockCompressed()) return false;
    if (bits == 0) bits = image.format.bitsPerPixel;
    // Rounds the depth up to whole bytes, so 15 is treated as 16.
    const int d = (bits + 7) & ~7;
    const bool paletted = image.format.kind == PixelFormat::Paletted;
    if (paletted && !image.palette) return false;
    const int64_t pitch = image.levels[level].pitch;

    uint8_t header[18] = {};
    header[0] = static_cast<uint8_t>(identification.size());
    // Captures the header by reference, so it writes the fields as they stand when called,
    // including those set further down.
    const auto writeHeader = [&] {
        stream.Write(header, sizeof header);
        if (!identification.empty()) stream.Write(identification.data(), static_cast<int32_t>(identification.size()));
    };
    PutU16(header + 12, static_cast<uint32_t>(width));
    PutU16(header + 14, static_cast<uint32_t>(height));
    if (paletted && d <= 8) {
        header[1] = 1;
        header[2] = 1;
        PutU16(header + 5, 256);
        header[7] = 24;
        header[16] = 8;
        header[17] = 0x20;
        writeHeader();
        uint8_t map[256 * 3];
        for (int i = 0; i < 256; ++i) {
            // Entries go out as blue, green, red without their alpha: 0xFF102030 becomes the bytes
            // 30 20 10.
            map[i * 3] = static_cast<uint8_t>(image.palette[i]);
            map[i * 3 + 1] = static_cast<uint8_t>(image.palette[i] >> 8);
            map[i * 3 + 2] = static_cast<uint8_t>(image.palette[i] >> 16);
        }
        stream.Write(map, sizeof map);
        // Rows are packed in the file, so only width bytes of each are written while the source
        // steps by pitch.
        for (int y = 0; y < height; ++y) stream.Write(data + y * pitch, width);
        return true;
    }

    const bool alpha = image.format.alphaMask != 0;
    PixelFormat target;
    int descriptor = 0x20;
    // Direct images asked for at 8 bits also land here and become 16-bit. The low bits of the
    // descriptor give the number of alpha bits, 1 or 8, by which ReadTga picks the format again.
    if (d <= 16) {
        target = alpha ? pixelFormatA1R5G5B5 : pixelFormatX1R5G5B5;
        if (alpha) descriptor = 0x21;
    } else if (d > 24) {
        target = alpha ? pixelFormatA8R8G8B8 : pixelFormatX8R8G8B8;
        if (alpha) descriptor = 0x28;
    } else {
        target = pixelFormatR8G8B8;
    }
    PixelConverter storage;
    const PixelConverter* converter = MakePixelConverter(target, image.format, image.palette, storage);
    if (!converter) return false;
    const int targetBytes = target.BytesPerPixel();
    // Holds one converted row without padding and is reused for each. It comes from malloc, so
    // failure shows as null and must be tested before the header goes out.
    std::unique_ptr<uint8_t, decltype(&std::free)> row(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * targetBytes)), &std::free);
    if (!row) return false;

    header[2] = 2;
    header[16] = static_cast<uint8_t>(target.bitsPerPixel);
    header[17] = static_cast<uint8_t>(descriptor);
    writeHeader();
    for (int y = 0; y < height; ++y) {
        converter->ConvertRow(row.get(), data + y * pitch, width);
        stream.Write(row.get(), width * targetBytes);
    }
    return true;
}
