/*
 * Builds small TGA files in memory, decodes them with ReadTga and checks the pixel format, row
 * order, palette and byte count that come back. Decoding tests start from a header made by
 * MakeTgaHeader, append the ID field, colour map and pixels in file order, then go through
 * DecodeTga. Writing tests send WriteTga's output into VectorStream, check header bytes at fixed
 * offsets, and for true colour feed the same bytes back through ReadTga. A refusal shows as a
 * count of 0 when reading and as false when writing.
 */
#include <gtest/gtest.h>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_files.h"
#include "foundation/image_test_util.h"
#include "foundation/images/pixel_convert.h"

namespace {

DecodedImage DecodeTga(const Bytes& bytes) {
    MemoryFile file(bytes);
    return Decode(file.stream, ReadTga);
}

}  // namespace

TEST(ReadTga, FormatByDepthAndAttributeBits) {
    struct Case {
        int depth, descriptor;
        bool accepted;
        PixelFormat format;
    };
    // The low four descriptor bits hold the number of attribute bits. At depth 32 a count of 8
    // gives alpha, while 0 and 3 give X8R8G8B8. 0x38 still has 8 in its low bits, since 0x30 are
    // origin flags, so it keeps alpha. At depth 16 a count of 1 is alpha and 8 is refused.
    const Case cases[] = {
        {32, 8, true, pixelFormatA8R8G8B8},  {32, 0, true, pixelFormatX8R8G8B8},
        {32, 3, true, pixelFormatX8R8G8B8},  {32, 0x38, true, pixelFormatA8R8G8B8},
        {16, 1, true, pixelFormatA1R5G5B5},  {16, 0, true, pixelFormatX1R5G5B5},
        {16, 8, false, {}},                  {24, 0, true, pixelFormatR8G8B8},
        {24, 1, false, {}},                  {8, 8, true, pixelFormatPaletted},
        {8, 2, false, {}},                   {15, 0, false, {}},
    };
    for (const Case& c : cases) {
        // Depth 8 needs type 3 (grey), because type 2 is uncompressed true colour.
        Bytes bytes = MakeTgaHeader(c.depth == 8 ? 3 : 2, 2, 1, c.depth, c.descriptor);
        // Eight bytes cover two pixels at the widest depth, 4 bytes each; shallower cases leave
        // some unread.
        bytes.resize(bytes.size() + 2 * 4, 0x11);
        DecodedImage image = DecodeTga(bytes);
        if (!c.accepted) {
            EXPECT_EQ(image.count, 0) << c.depth << "/" << c.descriptor;
            continue;
        }
        const int pitch = static_cast<int>(ImageRowPitch(2 * ((c.depth + 7) / 8)));
        // The image is one row high, so the count is one pitch, plus 256 palette entries of 4
        // bytes when the result is paletted.
        EXPECT_EQ(image.count, pitch + (c.depth == 8 ? 1024 : 0)) << c.depth << "/" << c.descriptor;
        EXPECT_EQ(image.desc.format, c.format) << c.depth << "/" << c.descriptor;
    }
}

TEST(ReadTga, RowOrderFollowsDescriptor) {
    // Bit 0x20 means the first row in the file is the top one. Without it the file runs bottom up,
    // so its rows 1, 2, 3 come out as 3, 2, 1.
    for (int descriptor : {0x00, 0x20}) {
        Bytes bytes = MakeTgaHeader(2, 1, 3, 24, descriptor);
        Append(bytes, {1, 1, 1, 2, 2, 2, 3, 3, 3});
        DecodedImage image = DecodeTga(bytes);
        // A row of 3 bytes takes a pitch of 8, and three rows make 24.
        ASSERT_EQ(image.count, 24);
        const bool topFirst = descriptor == 0x20;
        EXPECT_EQ(image.Row(0)[0], topFirst ? 1 : 3);
        EXPECT_EQ(image.Row(2)[0], topFirst ? 3 : 1);
        EXPECT_EQ(image.Row(0)[3], 0);  // padding up to the pitch is cleared
    }
}

TEST(ReadTga, RunLengthPacketsStopAtRowEnd) {
    // 150 wide, type 10, 24 bits: a literal of 100 pixels, then a repeat of 128 starting at column
    // 100 fills the last 50; the rest of the repeat is dropped and row 1 starts with a new packet.
    Bytes bytes = MakeTgaHeader(10, 150, 2, 24, 0x20);
    for (int packet = 0; packet < 2; ++packet) {
        // The packet byte holds the count less one, so 49 means 50 pixels. Two such packets make
        // up the literal of 100.
        bytes.push_back(49);  // literal of 50
        for (int i = 0; i < 50; ++i) Append(bytes, {static_cast<uint8_t>(i), 0, 0});
    }
    // The top bit marks a repeat and the low bits again hold the count less one: 127 + 1 = 128.
    // From column 100 only 50 fit, so 78 are dropped.
    bytes.push_back(0x80 | 127);
    Append(bytes, {0xAA, 0xBB, 0xCC});
    bytes.push_back(0x80 | 127);  // row 1: a repeat of 128, then a literal of 22 cut at 22
    Append(bytes, {7, 7, 7});
    // 29 announces 30 pixels, but after the repeat of 128 only 22 columns are left in a row of
    // 150, and only 22 pixels follow.
    bytes.push_back(29);
    for (int i = 0; i < 22; ++i) Append(bytes, {9, 9, 9});
    bytes.push_back(0xFF);  // a byte that would be read as a value if the literal ran on
    DecodedImage image = DecodeTga(bytes);
    ASSERT_GT(image.count, 0);
    // Column 99 is the last pixel of the second literal, whose first byte counts from 0 to 49.
    EXPECT_EQ(image.Row(0)[99 * 3], 49);
    for (int x = 100; x < 150; ++x) ASSERT_EQ(Bytes(image.Row(0) + x * 3, image.Row(0) + x * 3 + 3), (Bytes{0xAA, 0xBB, 0xCC})) << x;
    EXPECT_EQ(image.Row(1)[0], 7);
    EXPECT_EQ(image.Row(1)[127 * 3], 7);
    EXPECT_EQ(image.Row(1)[128 * 3], 9);
    EXPECT_EQ(image.Row(1)[149 * 3 + 2], 9);
}

TEST(ReadTga, PalettesByImageType) {
    // Grey images get the grey ramp even with a colour map in the file.
    Bytes grey = MakeTgaHeader(3, 2, 1, 8, 0, 2, 2, 24);
    Append(grey, {0xEE, 0xEE});                    // ID field
    Append(grey, {1, 2, 3, 4, 5, 6});               // colour map, skipped
    Append(grey, {0, 200});
    DecodedImage g = DecodeTga(grey);
    ASSERT_GT(g.count, 0);
    // Entry 200 of the ramp is 0xC8 in all three channels, with full alpha.
    EXPECT_EQ(g.desc.palette[200], 0xFFC8C8C8u);
    EXPECT_EQ(Bytes(g.Row(0), g.Row(0) + 2), (Bytes{0, 200}));

    struct Case {
        int entryBits;
        Bytes entry;
        uint32_t expected;
    };
    // Entries are little endian. 0x1F, 0x7C reads as 0x7C1F: red 31, green 0, blue 31, and 31
    // shifted up by 3 gives 0xF8. The 32-bit entry's fourth byte, 4, does not reach the palette,
    // where alpha is 0xFF.
    for (const Case& c : {Case{16, {0x1F, 0x7C}, 0xFFF800F8u}, Case{15, {0xE0, 0x03}, 0xFF00F800u},
                          Case{24, {1, 2, 3}, 0xFF030201u}, Case{32, {1, 2, 3, 4}, 0xFF030201u}}) {
        Bytes mapped = MakeTgaHeader(1, 1, 1, 8, 0, 0, 2, c.entryBits);
        mapped.insert(mapped.end(), c.entry.begin(), c.entry.end());
        // The second entry is all zero bytes, which must become opaque black, unlike entry 2,
        // which lies past the map and stays 0.
        mapped.insert(mapped.end(), c.entry.size(), 0);
        mapped.push_back(0);
        DecodedImage m = DecodeTga(mapped);
        ASSERT_GT(m.count, 0) << c.entryBits;
        EXPECT_EQ(m.desc.palette[0], c.expected) << c.entryBits;
        EXPECT_EQ(m.desc.palette[1], 0xFF000000u) << c.entryBits;
        EXPECT_EQ(m.desc.palette[2], 0u) << c.entryBits;
    }

    // A colour map longer than 256 is skipped and leaves the palette 0.
    Bytes longMap = MakeTgaHeader(9, 1, 1, 8, 0, 0, 257, 24);
    longMap.insert(longMap.end(), 257 * 3, 0x55);
    // A run-length packet: a repeat of one pixel with value 4. It is found only if all 257 * 3
    // bytes of the map are skipped.
    Append(longMap, {0x80, 4});
    DecodedImage l = DecodeTga(longMap);
    ASSERT_GT(l.count, 0);
    EXPECT_EQ(l.desc.palette[0], 0u);
    EXPECT_EQ(l.Row(0)[0], 4);
}

TEST(ReadTga, OtherImageTypeGivesZeroPixels) {
    // Type 1 is colour-mapped, which does not go with 24 bits. The size is still accepted, but the
    // 0x77 bytes must not show up in the result.
    Bytes bytes = MakeTgaHeader(1, 2, 2, 24, 0);
    bytes.insert(bytes.end(), 12, 0x77);
    DecodedImage image = DecodeTga(bytes);
    // Two rows of 6 bytes, each padded to a pitch of 8.
    ASSERT_EQ(image.count, 16);
    for (uint8_t b : image.buffer) ASSERT_EQ(b, 0);
}

TEST(ReadTga, SizesRefused) {
    // Zero is refused in either direction, and so are 16385 and 65535, the largest value the
    // header's 16-bit size fields can hold.
    for (auto [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{16385, 1}, std::pair{1, 65535}}) {
        MemoryFile file(MakeTgaHeader(2, w, h, 32, 8));
        ImageDesc desc;
        EXPECT_EQ(ReadTga(file.stream, desc, nullptr), 0) << w << "x" << h;
    }
}

namespace {

// A write stream into memory.
class VectorStream : public Stream {
public:
    VectorStream() { status = kUsable; }
    void Close() override { status = kClosed; }
    void Read(void* buffer, int32_t count) override { std::memset(buffer, 0, count); SetError(kReadError); }
    // Bytes are appended at the end whatever Seek was asked for, so the result matches a real file
    // only for a writer that goes straight through.
    void Write(const void* buffer, int32_t count) override {
        const auto* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
    }
    void Flush() override {}
    void Seek(int32_t) override {}
    int32_t Tell() override { return static_cast<int32_t>(bytes.size()); }
    int32_t Size() override { return static_cast<int32_t>(bytes.size()); }
    Bytes bytes;
};

}  // namespace

TEST(WriteTga, TrueColourTargetsAndRoundTrip) {
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 3, 2, 1, true);
    ASSERT_NE(block, nullptr);
    const uint32_t pixels[2][3] = {{0x80FF0000, 0xFF00FF00, 0x000000FF}, {0xFFFFFFFF, 0x00000000, 0x7F102030}};
    // Rows are copied one by one, 3 pixels of 4 bytes, because the pitch may be wider than 12.
    for (int y = 0; y < 2; ++y) std::memcpy(image.levels[0].data + y * image.levels[0].pitch, pixels[y], 12);

    struct Case {
        int bits, depth, descriptor;
    };
    // Bits 0 keeps the image's own depth, here 32. The descriptor is 0x20 for top row first plus
    // the alpha bits: 8 at depth 32, 1 at 16, none at 24.
    for (const Case& c : {Case{0, 32, 0x28}, Case{16, 16, 0x21}, Case{24, 24, 0x20}}) {
        VectorStream out;
        ASSERT_TRUE(WriteTga(out, image, 0, c.bits)) << c.bits;
        // 18 header bytes and six pixels with no row padding: 42, 30 or 36 bytes.
        ASSERT_EQ(out.bytes.size(), 18u + 6u * (c.depth / 8)) << c.bits;
        EXPECT_EQ(out.bytes[2], 2);
        EXPECT_EQ(out.bytes[16], c.depth);
        EXPECT_EQ(out.bytes[17], c.descriptor);

        MemoryFile file(out.bytes);
        DecodedImage back = Decode(file.stream, ReadTga);
        ASSERT_GT(back.count, 0);
        PixelConverter storage;
        const PixelConverter* toArgb = MakePixelConverter(pixelFormatA8R8G8B8, back.desc.format, nullptr, storage);
        ASSERT_NE(toArgb, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                uint32_t v;
                (*toArgb)(&v, back.Row(y) + x * back.desc.format.BytesPerPixel());
                uint32_t want = pixels[y][x];
                if (c.depth == 16) {
                    // At 16 bits alpha shrinks to its top bit and each channel loses its low three
                    // bits, so 0x7F102030 comes back as 0x00102030.
                    want = (want & 0x80000000 ? 0xFF000000 : 0) | (want & 0xF8F8F8);
                } else if (c.depth == 24) {
                    // 24 bits carry no alpha, so reading back gives opaque pixels.
                    want |= 0xFF000000;
                }
                EXPECT_EQ(v, want) << c.bits << " at " << x << "," << y;
            }
    }
    std::free(block);
}

TEST(WriteTga, PalettedAndRefusals) {
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatPaletted, 4, 4, 2, true);
    ASSERT_NE(block, nullptr);
    // Entry i is grey i with alpha 0x40, which shows whether alpha leaks into the file: entry 9 is
    // 0x40090909.
    for (int i = 0; i < 256; ++i) image.palette[i] = 0x40000000u | static_cast<uint32_t>(i) * 0x010101u;
    std::memset(image.levels[1].data, 9, static_cast<size_t>(image.levels[1].pitch) * 2);

    VectorStream out;
    ASSERT_TRUE(WriteTga(out, image, 1, 0));
    // Header, 256 palette entries of 3 bytes, then the 2 x 2 pixels of level 1 at one byte each.
    ASSERT_EQ(out.bytes.size(), 18u + 768u + 4u);
    EXPECT_EQ(out.bytes[1], 1);
    EXPECT_EQ(out.bytes[2], 1);
    EXPECT_EQ(out.bytes[12], 2);  // level 1 is 2 x 2
    EXPECT_EQ(out.bytes[17], 0x20);
    EXPECT_EQ(out.bytes[18 + 3 * 9], 9);  // entry 9 without its alpha
    EXPECT_EQ(out.bytes.back(), 9);

    VectorStream wide;
    ASSERT_TRUE(WriteTga(wide, image, 0, 32));  // paletted above 8 bits goes through the converter
    EXPECT_EQ(wide.bytes[16], 32);

    VectorStream refused;
    // The image has levels 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(WriteTga(refused, image, 2, 0));
    EXPECT_FALSE(WriteTga(refused, image, -1, 0));
    ImageDesc dxt;
    void* dxtBlock = ImageCreate(dxt, pixelFormatDXT1, 8, 8, 1, true);
    EXPECT_FALSE(WriteTga(refused, dxt, 0, 0));
    // All three refusals must come before the first byte is written, the header included.
    EXPECT_TRUE(refused.bytes.empty());
    std::free(dxtBlock);
    std::free(block);
}
