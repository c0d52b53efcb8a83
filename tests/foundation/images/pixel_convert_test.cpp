/*
 * Checks single-pixel conversion between formats, image scaling with StretchBlit, and the row fill
 * and copy routines. Convert runs one pixel through a PixelConverter and returns the destination
 * bytes as a number, so format pairs can be listed as input and output values. TestImage supplies
 * images with padded rows for the scaling tests, which go through a converter when the formats
 * differ. Guard bytes around the results (0xAA, 0xEE or 0xCC) reveal writes outside a pixel or
 * row.
 */
#include "foundation/images/pixel_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t Convert(const PixelFormat& dst, const PixelFormat& src, uint32_t value,
                 const uint32_t* palette = nullptr) {
    PixelConverter storage;
    const PixelConverter* c = MakePixelConverter(dst, src, palette, storage);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The check below therefore has to keep a null converter from being called.
    EXPECT_NE(c, nullptr);
    if (!c) return 0xDEADBEEF;
    uint8_t in[4], out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // All four bytes are copied, but a narrower source format takes its pixel from the low ones,
    // which come first on a little-endian machine.
    std::memcpy(in, &value, 4);
    (*c)(out, in);
    uint32_t result = 0;
    // Only the destination's own bytes are taken, so a 16-bit result has zeros above it.
    std::memcpy(&result, out, dst.BytesPerPixel());
    // Bytes beyond the destination pixel stay untouched.
    for (int i = dst.BytesPerPixel(); i < 4; ++i) EXPECT_EQ(out[i], 0xAA);
    return result;
}

}  // namespace

TEST(PixelConverter, FormatPairs) {
    struct Case {
        const char* name;
        PixelFormat dst, src;
        uint32_t in, out;
    };
    // Channels are narrowed by dropping low bits and widened with zeros. 0x00FF8040 to R5G6B5
    // gives red 31, green 32 and blue 8, thus 0xF800 + 0x0400 + 0x0008 = 0xFC08. Alpha differs: 4
    // bits are stretched, so 5 becomes 5 * 17 = 0x55, and one bit becomes 0 or 0xFF. A source
    // without alpha gives full alpha if the destination has any, so 0x00080808 becomes 0x8421.
    const Case cases[] = {
        {"R5G6B5 to X8R8G8B8 widens with zero low bits", pixelFormatX8R8G8B8, pixelFormatR5G6B5, 0xFFFF,
         0x00F8FCF8},
        {"A8R8G8B8 to A4R4G4B4 keeps top bits of alpha too", pixelFormatA4R4G4B4, pixelFormatA8R8G8B8,
         0x80FF4010, 0x8F41},
        {"A1R5G5B5 alpha 1 becomes full", pixelFormatA8R8G8B8, pixelFormatA1R5G5B5, 0x8000 | 0x7C00,
         0xFFF80000},
        {"A1R5G5B5 alpha 0 stays 0", pixelFormatA8R8G8B8, pixelFormatA1R5G5B5, 0x001F, 0x000000F8},
        {"A4R4G4B4 alpha stretched evenly", pixelFormatA8R8G8B8, pixelFormatA4R4G4B4, 0x5000,
         0x55000000},
        {"24-bit without alpha becomes opaque", pixelFormatA8R8G8B8, pixelFormatR8G8B8, 0x123456,
         0xFF123456},
        {"source alpha without destination alpha passes", pixelFormatX8R8G8B8, pixelFormatA8R8G8B8,
         0x7F123456, 0x7F123456},
        {"identical formats copy bytes", pixelFormatA1R5G5B5, pixelFormatA1R5G5B5, 0x1234, 0x1234},
        {"A8R8G8B8 to R5G6B5", pixelFormatR5G6B5, pixelFormatA8R8G8B8, 0x00FF8040, 0xFC08},
        {"R3G3B2 to A8R8G8B8", pixelFormatA8R8G8B8, pixelFormatR3G3B2, 0xFF, 0xFFE0E0C0},
        {"A8R8G8B8 to A8R3G3B2 moves wide alpha", pixelFormatA8R3G3B2, pixelFormatA8R8G8B8, 0x40FFFFFF,
         0x40FF},
        {"X8R8G8B8 to A1R5G5B5 opaque", pixelFormatA1R5G5B5, pixelFormatX8R8G8B8, 0x00080808, 0x8421},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.dst, c.src, c.in), c.out) << c.name;
}

TEST(PixelConverter, PalettedSources) {
    uint32_t palette[256] = {};
    // The alpha of 0x40 is neither empty nor full, so the results show which path it took.
    palette[3] = 0x40FF8000;
    // 8-8-8 destinations take the palette entry itself, alpha included.
    EXPECT_EQ(Convert(pixelFormatA8R8G8B8, pixelFormatPaletted, 3, palette), 0x40FF8000u);
    // The entry's low three bytes are written; its alpha has no place in a 24-bit pixel.
    EXPECT_EQ(Convert(pixelFormatR8G8B8, pixelFormatPaletted, 3, palette), 0xFF8000u);
    // Other destinations take the converted table with their full alpha.
    EXPECT_EQ(Convert(pixelFormatR5G6B5, pixelFormatPaletted, 3, palette), 0xFC00u);
    // Alpha comes out as 0xF. Converting the entry's own 0x40 would have given 4, thus 0x4F80.
    EXPECT_EQ(Convert(pixelFormatA4R4G4B4, pixelFormatPaletted, 3, palette), 0xFF80u);
}

TEST(PixelConverter, RefusedPairs) {
    PixelConverter storage;
    uint32_t palette[256] = {};
    // A paletted format can be a source but not a destination.
    EXPECT_EQ(MakePixelConverter(pixelFormatPaletted, pixelFormatR5G6B5, nullptr, storage), nullptr);
    // Compressed formats have no single pixel to convert, so they are refused on either side, even
    // with a palette given.
    EXPECT_EQ(MakePixelConverter(pixelFormatA8R8G8B8, pixelFormatDXT1, palette, storage), nullptr);
    EXPECT_EQ(MakePixelConverter(pixelFormatDXT5, pixelFormatA8R8G8B8, palette, storage), nullptr);
    // A paletted source needs its palette, as an index has no colour of its own.
    EXPECT_EQ(MakePixelConverter(pixelFormatA8R8G8B8, pixelFormatPaletted, nullptr, storage), nullptr);
    PixelFormat broken = pixelFormatR5G6B5;
    // A shift of 40 would lie outside a 32-bit pixel, so the format is refused before it is used
    // for shifting.
    broken.redShift = 40;
    EXPECT_EQ(MakePixelConverter(pixelFormatA8R8G8B8, broken, nullptr, storage), nullptr);
    broken = pixelFormatR5G6B5;
    broken.bitsPerPixel = 0;
    EXPECT_EQ(MakePixelConverter(broken, pixelFormatR5G6B5, nullptr, storage), nullptr);
}

namespace {

// An image with one level that owns its pixels. The level's data points into bytes, so that vector
// must not be resized once the constructor has run.
struct TestImage {
    TestImage(const PixelFormat& format, int w, int h) {
        desc.format = format;
        desc.width = w;
        desc.height = h;
        desc.levelCount = 1;
        // A pitch wider than the row shows that rows step by pitch.
        desc.levels[0].pitch = w * format.BytesPerPixel() + 5;
        // The fill covers pixels and padding alike, so a byte that is no longer 0xEE has been
        // written.
        bytes.assign(static_cast<size_t>(desc.levels[0].pitch) * h, 0xEE);
        desc.levels[0].data = bytes.data();
    }
    uint8_t* At(int x, int y) {
        return bytes.data() + y * desc.levels[0].pitch + x * desc.format.BytesPerPixel();
    }
    ImageDesc desc;
    std::vector<uint8_t> bytes;
};

}  // namespace

TEST(StretchBlit, SamplesTopLeftOfEachCell) {
    for (const PixelFormat& format : {pixelFormatR8G8B8, pixelFormatX8R8G8B8, pixelFormatR5G6B5}) {
        const int bpp = format.BytesPerPixel();
        TestImage src(format, 4, 4);
        // A pixel's bytes all hold 16 * y + x, so the value names its place: 0x21 is column 1 of
        // row 2.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) std::memset(src.At(x, y), 16 * y + x, bpp);

        TestImage small(format, 2, 2);
        // Halving 4 x 4 takes source columns and rows 0 and 2 with no averaging, so the last pixel
        // is 0x22.
        ASSERT_TRUE(StretchBlit(small.desc, src.desc, nullptr));
        EXPECT_EQ(*small.At(0, 0), 0x00);
        EXPECT_EQ(*small.At(1, 0), 0x02);
        EXPECT_EQ(*small.At(0, 1), 0x20);
        EXPECT_EQ(*small.At(1, 1), 0x22);
        EXPECT_EQ(small.At(1, 0)[bpp], 0xEE);  // padding after the row is left alone

        TestImage big(format, 8, 8);
        // Doubling repeats each source pixel in a 2 x 2 block, hence x / 2 and y / 2.
        ASSERT_TRUE(StretchBlit(big.desc, src.desc, nullptr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(std::memcmp(big.At(x, y), src.At(x / 2, y / 2), bpp), 0) << x << "," << y;

        TestImage same(format, 4, 4);
        // Equal sizes must give an exact copy. Rows are compared without their padding.
        ASSERT_TRUE(StretchBlit(same.desc, src.desc, nullptr));
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(same.At(0, y), src.At(0, y), 4 * bpp), 0);
    }
}

TEST(StretchBlit, ThroughConverter) {
    TestImage src(pixelFormatR5G6B5, 3, 2);
    const uint16_t white = 0xFFFF, blue = 0x001F;
    for (int x = 0; x < 3; ++x) {
        std::memcpy(src.At(x, 0), &white, 2);
        std::memcpy(src.At(x, 1), &blue, 2);
    }
    PixelConverter storage;
    const PixelConverter* c = MakePixelConverter(pixelFormatA8R8G8B8, pixelFormatR5G6B5, nullptr, storage);
    ASSERT_NE(c, nullptr);
    // Width 3 keeps the columns as they are and 6 doubles them, while the height doubles from 2 to
    // 4 in both cases.
    for (int w : {3, 6}) {
        TestImage dst(pixelFormatA8R8G8B8, w, 4);
        ASSERT_TRUE(StretchBlit(dst.desc, src.desc, c));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, dst.At(x, y), 4);
                // Rows 0 and 1 come from the white source row, 2 and 3 from the blue one. White
                // widens to 0xF8, 0xFC, 0xF8 because green has 6 bits and the others 5; alpha is
                // full since R5G6B5 has none.
                ASSERT_EQ(v, y < 2 ? 0xFFF8FCF8u : 0xFF0000F8u) << w << ":" << x << "," << y;
            }
    }
}

TEST(StretchBlit, Refusals) {
    TestImage a(pixelFormatX8R8G8B8, 4, 4), b(pixelFormatR5G6B5, 4, 4);
    // A fresh description has no image in it, so it is refused as destination and as source.
    ImageDesc empty;
    EXPECT_FALSE(StretchBlit(empty, a.desc, nullptr));
    EXPECT_FALSE(StretchBlit(a.desc, empty, nullptr));
    // Different pixel sizes without a converter, or a converter for other sizes, would overrun rows.
    EXPECT_FALSE(StretchBlit(a.desc, b.desc, nullptr));
    PixelConverter storage;
    const PixelConverter* c = MakePixelConverter(pixelFormatR5G6B5, pixelFormatX8R8G8B8, nullptr, storage);
    // The converter goes from 4 bytes to 2, while this call needs 2 to 4. With the images
    // exchanged the same converter fits.
    EXPECT_FALSE(StretchBlit(a.desc, b.desc, c));
    EXPECT_TRUE(StretchBlit(b.desc, a.desc, c));
}

TEST(RowRoutines, ByteExactAtAnyAlignment) {
    // Four neighbouring start addresses cover all alignments to 4 bytes, wherever buf itself lies.
    // The furthest write ends at 3 + 4 * 17 = 71, well inside the buffer.
    for (int offset = 0; offset < 4; ++offset) {
        for (int n : {0, 1, 5, 9, 17}) {
            uint8_t buf[128];
            std::memset(buf, 0xCC, sizeof buf);
            // The top byte 0xAB has no place in a 24-bit pixel and must be ignored; the rest is
            // stored low byte first.
            FillRow24(buf + offset, 0xAB112233, n);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(buf[offset + 3 * i], 0x33);
                ASSERT_EQ(buf[offset + 3 * i + 1], 0x22);
                ASSERT_EQ(buf[offset + 3 * i + 2], 0x11);
            }
            // With n = 0 this is the first byte of the row, so an empty fill must write nothing.
            EXPECT_EQ(buf[offset + 3 * n], 0xCC);
            if (offset) {
                EXPECT_EQ(buf[offset - 1], 0xCC);
            }

            std::memset(buf, 0xCC, sizeof buf);
            // Only the low 16 bits, 0x1234, count.
            FillRow16(buf + offset, 0xFFFF1234, n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(buf[offset + 2 * i] | buf[offset + 2 * i + 1] << 8, 0x1234);
            EXPECT_EQ(buf[offset + 2 * n], 0xCC);

            std::memset(buf, 0xCC, sizeof buf);
            FillRow32(buf + offset, 0x01020304, n);
            for (int i = 0; i < n; ++i) {
                uint32_t v;
                std::memcpy(&v, buf + offset + 4 * i, 4);
                ASSERT_EQ(v, 0x01020304u);
            }
            EXPECT_EQ(buf[offset + 4 * n], 0xCC);

            uint8_t src[64];
            for (int i = 0; i < 64; ++i) src[i] = static_cast<uint8_t>(i + 1);
            std::memset(buf, 0xCC, sizeof buf);
            // Starting at src + 1 gives source and destination different alignments.
            CopyRow24(buf + offset, src + 1, n);
            EXPECT_EQ(std::memcmp(buf + offset, src + 1, 3 * n), 0);
            EXPECT_EQ(buf[offset + 3 * n], 0xCC);
        }
    }
}
