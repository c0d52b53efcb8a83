/*
 * Checks ReadRds on files from MakeRds: mip skipping, palette and block kinds, an overlong level
 * table and refusals. File level i is filled with the byte i + 1, so a single pixel byte tells
 * which level was read and whether the reader started at the right offset. Several tests patch the
 * header by its fixed offsets, so a change to MakeRds or PutFormat must be carried over here.
 */
#include <gtest/gtest.h>

#include "foundation/images/image_files.h"
#include "foundation/image_test_util.h"

namespace {

// Binds skip so that Decode can call the reader with three arguments. The file ends with this
// function; the returned image needs only its own buffer.
DecodedImage DecodeRds(const Bytes& bytes, int skip) {
    MemoryFile file(bytes);
    return Decode(file.stream, [skip](Stream& s, ImageDesc& d, void* b) { return ReadRds(s, d, b, skip); });
}

}  // namespace

TEST(ReadRds, WholeChainAndMipSkip) {
    const Bytes file = MakeRds(pixelFormatR5G6B5, 1024, 512, 10);
    struct Case {
        int skip, width, levels;
    };
    // Skip 2 takes 1024 x 512 to 256 x 128 with 8 levels left. Skip 15 exceeds the chain and stops
    // at its last level, 2 x 1.
    for (const Case& c : {Case{0, 1024, 10}, Case{2, 256, 8}, Case{15, 2, 1}}) {
        // The size query describes the file's whole chain whatever the skip.
        MemoryFile query(file);
        ImageDesc whole;
        EXPECT_GT(ReadRds(query.stream, whole, nullptr, c.skip), 0);
        EXPECT_EQ(whole.width, 1024) << c.skip;
        EXPECT_EQ(whole.levelCount, 10) << c.skip;
        DecodedImage image = DecodeRds(file, c.skip);
        ASSERT_GT(image.count, 0) << c.skip;
        EXPECT_EQ(image.desc.format, pixelFormatR5G6B5);
        EXPECT_EQ(image.desc.width, c.width) << c.skip;
        EXPECT_EQ(image.desc.height, c.width / 2) << c.skip;
        EXPECT_EQ(image.desc.levelCount, c.levels) << c.skip;
        // Decode requires both calls to return the same count, so the size query already returns
        // the bytes left after skipping, though its descriptor shows the whole chain.
        EXPECT_EQ(image.count, ImageByteCount(image.desc));
        // At most 9 of the 10 levels can be skipped, so skip 15 must deliver the level marked 10.
        const int skipped = std::min(c.skip, 9);
        for (int i = 0; i < image.desc.levelCount; ++i) {
            const int w = c.width >> i;
            EXPECT_EQ(image.desc.levels[i].pitch, ImageRowPitch(w * 2));
            // The first and last byte of each level hold the file level's marker.
            EXPECT_EQ(image.Row(0, i)[0], skipped + i + 1) << c.skip << " level " << i;
            // Height is half the width: for width 256 at level 7, 128 >> 7 is 1 and the last row
            // is row 0.
            const int lastRow = (c.width / 2 >> i) - 1;
            if (lastRow >= 0) {
                EXPECT_EQ(image.Row(lastRow, i)[w * 2 - 1], skipped + i + 1);
            }
        }
    }
}

TEST(ReadRds, PalettedAndBlockKinds) {
    DecodedImage pal = DecodeRds(MakeRds(pixelFormatPaletted, 4, 4, 2), 0);
    // The palette, then 4 rows and 2 rows, both at pitch 8 although level 1 is only 2 pixels wide.
    ASSERT_EQ(pal.count, 1024 + 4 * 8 + 2 * 8);
    // The top byte stays 0x80 as stored; unlike ReadBmp, this reader keeps the file's alpha.
    EXPECT_EQ(pal.desc.palette[5], 0x80000005u);
    EXPECT_EQ(pal.desc.levels[0].data, pal.buffer.data() + 1024);
    EXPECT_EQ(pal.Row(1, 1)[1], 2);

    DecodedImage dxt = DecodeRds(MakeRds(pixelFormatDXT5, 16, 8, 3), 1);
    ASSERT_EQ(dxt.count, 32 + 16);  // levels of 2 x 1 and 1 x 1 blocks after skipping 4 x 2
    EXPECT_EQ(dxt.desc.width, 8);
    EXPECT_EQ(dxt.desc.levelCount, 2);
    EXPECT_EQ(dxt.desc.levels[0].pitch, 32);
    EXPECT_EQ(dxt.desc.levels[1].data, dxt.desc.levels[0].data + 32);
    EXPECT_EQ(dxt.desc.levels[0].data[0], 2);
    EXPECT_EQ(dxt.desc.levels[1].data[15], 3);

    // Block kinds do not use the bit count: one near INT_MAX reads like any other.
    PixelFormat hugeBitCount = pixelFormatDXT1;
    // Multiplied by the width of 8, this would overflow 32 bits. The expected 32 bytes are 2 * 2
    // blocks of 8.
    hugeBitCount.bitsPerPixel = INT32_MAX;
    EXPECT_EQ(DecodeRds(MakeRds(hugeBitCount, 8, 8, 1), 0).count, 32);
}

TEST(ReadRds, LongLevelTableUsesTwelveEntries) {
    // 13 levels in the file: the thirteenth entry is skipped, pixels follow the whole table.
    Bytes file = MakeRds(pixelFormatR3G3B2, 2048, 2048, 12);
    // Everything before the level count at 72. The file is then put together again with count 13,
    // the 48 bytes of twelve entries, one more entry and the pixels.
    Bytes header(file.begin(), file.begin() + 72);
    Put32(header, 13);
    header.insert(header.end(), file.begin() + 76, file.begin() + 76 + 48);
    // Far too long for a row, so the file is accepted only if this entry goes unchecked.
    Put32(header, 0x7FFFFFFF);
    header.insert(header.end(), file.begin() + 76 + 48, file.end());
    DecodedImage image = DecodeRds(header, 0);
    ASSERT_GT(image.count, 0);
    EXPECT_EQ(image.desc.levelCount, 12);
    // Had the reader taken the pixels to start after twelve entries, this byte would be 0xFF, the
    // first of the extra entry.
    EXPECT_EQ(image.Row(0)[0], 1);
    EXPECT_EQ(image.Row(0, 11)[0], 12);
}

TEST(ReadRds, RefusedFilesLeaveStreamAtStart) {
    Bytes badMagic = MakeRds(pixelFormatR5G6B5, 4, 4, 1);
    badMagic[3] = 'X';
    Bytes overlongRow = MakeRds(pixelFormatR5G6B5, 4, 4, 1, {16});  // pitch is 8
    Bytes noLevels = MakeRds(pixelFormatR5G6B5, 4, 4, 1);
    // Low byte of the level count, turning 1 into 0. Offset 75 below is its high byte, where 0xFF
    // makes the count negative.
    noLevels[72] = 0;
    Bytes negativeLevels = MakeRds(pixelFormatR5G6B5, 4, 4, 1);
    negativeLevels[75] = 0xFF;
    PixelFormat oddDepth = pixelFormatR5G6B5;
    oddDepth.bitsPerPixel = 12;
    PixelFormat outsidePixel = pixelFormatR5G6B5;
    outsidePixel.redShift = 12;  // 5 bits from bit 12 run past a 16-bit pixel
    PixelFormat oddKind = pixelFormatR5G6B5;
    oddKind.kind = 7;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Sizes sit just past the limit: 8 x 8 in DXT1 is 4 blocks or 32 bytes, so 33 is one too many.
    // For width 16385 the entry 16392 is the correct pitch, which leaves the width as the only
    // fault.
    const Case cases[] = {
        {"magic", badMagic},
        {"row longer than pitch", overlongRow},
        {"negative entry", MakeRds(pixelFormatR5G6B5, 4, 4, 1, {-8})},
        {"block level larger than it can be", MakeRds(pixelFormatDXT1, 8, 8, 1, {33})},
        {"level count 0", noLevels},
        {"negative level count", negativeLevels},
        {"bit depth", MakeRds(oddDepth, 4, 4, 1, {8})},
        {"kind", MakeRds(oddKind, 4, 4, 1)},
        {"channel outside the pixel", MakeRds(outsidePixel, 4, 4, 1)},
        {"too wide", MakeRds(pixelFormatPaletted, 16385, 1, 1, {16392})},
        {"zero height", MakeRds(pixelFormatPaletted, 4, 0, 1, {8})},
        {"short", Bytes{'R', 'D', 'S'}},
    };
    for (const Case& c : cases) {
        Bytes bytes = {1, 2};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        MemoryFile file(bytes);
        // The image starts at 2, so a reader that went back to 0 after refusing would be caught.
        file.stream.Seek(2);
        ImageDesc desc;
        EXPECT_EQ(ReadRds(file.stream, desc, nullptr, 0), 0) << c.name;
        EXPECT_EQ(file.stream.Tell(), 2) << c.name;
        EXPECT_EQ(file.stream.status, 0) << c.name;
        EXPECT_EQ(desc.levelCount, 0) << c.name;
    }
}
