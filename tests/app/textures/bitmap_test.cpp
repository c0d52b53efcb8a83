// Images with their pixels: loading image files, conversion and stretching, palette expansion, and
// the clipped copy, fill, sub-image and alpha routines.

#include <gtest/gtest.h>

#include <cstring>

#include "app/textures/bitmap.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "foundation/image_test_util.h"
#include "support/fatal_text.h"

namespace {

// The byte offset counts four bytes per pixel in level 0 and nothing checks it, so the image must
// be 32-bit and (x, y) inside it.
uint32_t At32(const ImageDesc& image, int x, int y) {
    uint32_t v;
    std::memcpy(&v, image.levels[0].data + y * image.levels[0].pitch + x * 4, 4);
    return v;
}

void Set32(ImageDesc& image, int x, int y, uint32_t v) {
    std::memcpy(image.levels[0].data + y * image.levels[0].pitch + x * 4, &v, 4);
}

// A 32-bit image whose pixel (x, y) is 0x00YYXX00 | tag.
std::unique_ptr<Bitmap> Numbered(int w, int h, uint32_t tag = 0) {
    auto b = NewBitmap(pixelFormatA8R8G8B8, w, h);
    // With the tag 0xEE, pixel (2, 1) becomes 0x000102EE. Coordinates below 256 and a tag within
    // the low byte keep the three parts apart, so a pixel found elsewhere tells where it came
    // from.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Set32(b->desc, x, y, tag | static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x) << 8);
    return b;
}

// LoadBitmapFile reports failure through a fatal error and not a null result, so the call runs
// inside FatalText, which hands back the message.
std::string LoadError(const char* path) {
    return FatalText([&] { LoadBitmapFile(path); });
}

TEST(Bitmap, LoadsImageFilesAndNamesTheFileOnFailure) {
    DataFolder data;
    // Nine bytes make one row of three 24-bit pixels. Both rows are equal, so the check of the
    // first byte holds whichever row is stored first.
    std::vector<Bytes> rows(2, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
    Bytes bmp = MakeBmp(3, 2, 24, rows);
    data.Write("a.bmp", std::string(bmp.begin(), bmp.end()));
    Bytes rds = MakeRds(pixelFormatR5G6B5, 4, 4, 1);
    data.Write("b.rds", std::string(rds.begin(), rds.end()));
    // This file exists but cannot be decoded, which must give a different message from a file that
    // cannot be opened.
    data.Write("c.tga", "not an image at all");
    std::unique_ptr<Bitmap> a = LoadBitmapFile("a.bmp");
    EXPECT_EQ(a->desc.width, 3);
    EXPECT_EQ(a->desc.format.bitsPerPixel, 24);
    EXPECT_EQ(a->desc.levels[0].data[0], 1);
    EXPECT_EQ(LoadBitmapFile("b.rds")->desc.format, pixelFormatR5G6B5);
    EXPECT_EQ(LoadError("c.tga"), "Could not load bitmap file \"c.tga\".");
    EXPECT_EQ(LoadError("none.tga"), "Could not open \"none.tga\".");
}

TEST(Bitmap, StretchRepeatsSourcePixelsAndRefusesMismatchedCopies) {
    auto small = Numbered(4, 4);
    auto big = NewBitmap(pixelFormatA8R8G8B8, 8, 8);
    ASSERT_TRUE(StretchConvertPixels(big->desc, small->desc, nullptr));
    // Doubling the size shows each source pixel as a 2 x 2 block: target (5, 2) must equal source
    // (2, 1), which is 0x00010200.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(At32(big->desc, x, y), At32(small->desc, x / 2, y / 2)) << x << "," << y;
    // A raw copy between pixel sizes would overrun the destination's rows.
    auto narrow = NewBitmap(pixelFormatR5G6B5, 8, 8);
    EXPECT_FALSE(StretchConvertPixels(narrow->desc, small->desc, nullptr));
    // A description with no pixels behind it is refused with false, the same answer as for a
    // mismatched format.
    ImageDesc empty;
    EXPECT_FALSE(StretchConvertPixels(empty, small->desc, nullptr));

    // Conversion with a size of its own: a paletted image scaled and expanded through its palette.
    auto paletted = NewBitmap(pixelFormatPaletted, 2, 1);
    // Entry i is a grey with i in all three channels, so index 200 must come out as 0xC8C8C8.
    for (int i = 0; i < 256; ++i) paletted->desc.palette[i] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
    paletted->desc.levels[0].data[0] = 3;
    paletted->desc.levels[0].data[1] = 200;
    // Going from 2 x 1 to 4 x 2, columns 0 and 1 come from index 3, columns 2 and 3 from index
    // 200, and row 1 repeats row 0.
    auto converted = ConvertBitmap(paletted->desc, pixelFormatX8R8G8B8, 4, 2);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->desc.palette, nullptr);
    // The top byte of X8R8G8B8 carries no colour, so the mask keeps it out of the comparison.
    EXPECT_EQ(At32(converted->desc, 1, 1) & 0xFFFFFF, 0x030303u);
    EXPECT_EQ(At32(converted->desc, 2, 0) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(ConvertBitmap(paletted->desc, pixelFormatDXT1), nullptr);
}

TEST(Bitmap, PaletteExpansionTakesEachIndexFromTheTable) {
    auto indices = NewBitmap(pixelFormatPaletted, 3, 2);
    // i / 3 is the row and i % 3 the column. The indices run 0, 40, ... 200, so the last pixel,
    // (2, 1), holds 200.
    for (int i = 0; i < 6; ++i) indices->desc.levels[0].data[(i / 3) * indices->desc.levels[0].pitch + i % 3] = static_cast<uint8_t>(i * 40);
    uint32_t table[256];
    // Entry 200 is 0xAB00C8C8. The 32-bit result must match it whole, top byte included.
    for (int i = 0; i < 256; ++i) table[i] = 0xAB000000u + static_cast<uint32_t>(i) * 0x101u;
    auto wide = ExpandPalettedBitmap(indices->desc, pixelFormatX8R8G8B8, table);
    EXPECT_EQ(At32(wide->desc, 2, 1), table[200]);
    // Only the pixel size is set, with no channel masks, so the expected result is the low 16 bits
    // of the entry, 0xC8C8, and no colour conversion.
    PixelFormat sixteen{};
    sixteen.bitsPerPixel = 16;
    auto narrow = ExpandPalettedBitmap(indices->desc, sixteen, table);
    uint16_t v;
    // One pitch plus 4 bytes is pixel (2, 1) at two bytes a pixel.
    std::memcpy(&v, narrow->desc.levels[0].data + narrow->desc.levels[0].pitch + 4, 2);
    EXPECT_EQ(v, static_cast<uint16_t>(table[200]));
}

TEST(Bitmap, CopiesAndFillsAreClipped) {
    auto target = NewBitmap(pixelFormatA8R8G8B8, 4, 4);
    // The tag makes even source pixel (0, 0) non-zero, so a copied pixel can be told from an
    // untouched one.
    auto source = Numbered(3, 3, 0xEE);
    // Target (x, y) takes source (x + 1, y - 2). Source column 0 falls off the left edge, and
    // source row 2 would land on row 4, below the target.
    BlitBitmap(target->desc, source->desc, -1, 2);
    EXPECT_EQ(At32(target->desc, 0, 2), At32(source->desc, 1, 0));
    EXPECT_EQ(At32(target->desc, 1, 3), At32(source->desc, 2, 1));
    EXPECT_EQ(At32(target->desc, 2, 2), 0u);
    EXPECT_EQ(At32(target->desc, 0, 1), 0u);
    BlitBitmap(target->desc, source->desc, 100, -100);  // wholly outside

    // An 8-bit destination, or a source of another pixel size, takes nothing.
    auto bytes = NewBitmap(pixelFormatPaletted, 4, 4);
    BlitBitmap(bytes->desc, source->desc, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes->desc.levels[0].data[i], 0);
    auto sixteen = NewBitmap(pixelFormatR5G6B5, 8, 8);
    auto fresh = NewBitmap(pixelFormatA8R8G8B8, 4, 4);
    BlitBitmap(fresh->desc, sixteen->desc, 0, 0);
    BlitBitmap(sixteen->desc, source->desc, 0, 0);
    // At32 covers the first two 16-bit pixels at once, and both must still be zero.
    EXPECT_EQ(At32(sixteen->desc, 0, 0), 0u);

    // The rectangle covers columns 3 to 7 and rows -2 to 1. Clipped to the 4 x 4 target, only (3,
    // 0) and (3, 1) remain.
    FillBitmapRect(target->desc, 3, -2, 5, 4, 0x11223344u);
    EXPECT_EQ(At32(target->desc, 3, 0), 0x11223344u);
    EXPECT_EQ(At32(target->desc, 3, 1), 0x11223344u);
    EXPECT_EQ(At32(target->desc, 3, 2), 0u);
    EXPECT_EQ(At32(target->desc, 2, 0), 0u);

    ImageDesc sub;
    // From (1, 2) only two columns and one row of the 3 x 3 source are left, so the requested 5 x
    // 5 shrinks to 2 x 1.
    MakeSubImage(sub, source->desc, 1, 2, 5, 5);
    EXPECT_EQ(sub.width, 2);
    EXPECT_EQ(sub.height, 1);
    EXPECT_EQ(At32(sub, 0, 0), At32(source->desc, 1, 2));
    // Column 3 is just past the source. The same description is reused, so its earlier size and
    // pixel pointer must be replaced by zero and null.
    MakeSubImage(sub, source->desc, 3, 0, 2, 2);
    EXPECT_EQ(sub.width, 0);
    EXPECT_EQ(sub.levels[0].data, nullptr);
}

TEST(Bitmap, AlphaComesFromTheOverlappingTilePixels) {
    auto tile = NewBitmap(pixelFormatA8R8G8B8, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Set32(tile->desc, x, y, static_cast<uint32_t>(x + 4 * y) << 24);
    auto frame = Numbered(3, 3, 0x01);
    // Frame pixel (x, y) takes the alpha of tile pixel (x + 2, y - 1), and the tile's alpha
    // numbers its pixels from 0 to 15. Numbered leaves the frame's alpha at 0, so pixels without a
    // tile pixel read 0.
    CopyAlphaFromTile(frame->desc, tile->desc, 2, -1);
    EXPECT_EQ(At32(frame->desc, 0, 1) >> 24, 2u);   // tile pixel (2, 0)
    EXPECT_EQ(At32(frame->desc, 1, 2) >> 24, 7u);   // tile pixel (3, 1)
    EXPECT_EQ(At32(frame->desc, 2, 1) >> 24, 0u);   // beyond the tile's right edge
    EXPECT_EQ(At32(frame->desc, 0, 0) >> 24, 0u);   // above the tile
    // Only the top byte may change; the colour stays 0x020101.
    EXPECT_EQ(At32(frame->desc, 1, 2) & 0xFFFFFF, (2u << 16) | (1u << 8) | 1u);
}

}  // namespace
