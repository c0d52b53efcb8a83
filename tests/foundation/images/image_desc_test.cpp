/*
 * Checks the layout ImageCreate computes: size, level count, pitches, palette and level pointers.
 * With the last argument true it returns one block holding the palette, if there is one, and then
 * the levels back to back, which the caller releases with free. ImageByteCount must agree with
 * that layout.
 */
#include "foundation/images/image_desc.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ImageCreate, DirectChainStopsAtFirstLevelOfWidthOrHeightOne) {
    ImageDesc d;
    void* block = ImageCreate(d, pixelFormatA8R8G8B8, 256, 64, 12, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(d.format, pixelFormatA8R8G8B8);
    EXPECT_EQ(d.levelCount, 7);  // 256x64 down to 4x1
    EXPECT_EQ(d.palette, nullptr);
    // Running sum of pitch times rows: 1024 * 64, then 512 * 32 and so on. Each level must start
    // exactly where the one before it ends.
    int64_t offset = 0;
    for (int i = 0; i < d.levelCount; ++i) {
        EXPECT_EQ(d.levels[i].pitch, (256 >> i) * 4) << i;
        EXPECT_EQ(d.levels[i].data, static_cast<uint8_t*>(block) + offset) << i;
        offset += int64_t{d.levels[i].pitch} * (64 >> i);
    }
    EXPECT_EQ(ImageByteCount(d), offset);
    EXPECT_EQ(d.levels[7].data, nullptr);
    std::free(block);
}

TEST(ImageCreate, BlockKindsRoundUpAndStopAtOneBlock) {
    struct Case {
        PixelFormat format;
        int level0, level1;
    };
    // 10 x 6 becomes 12 x 8, or 3 * 2 blocks: 48 bytes at 8 per block, 96 at 16. Level 1 is 6 x 4,
    // counted as a single block, and ends the chain.
    for (const Case& c : {Case{pixelFormatDXT1, 48, 8}, Case{pixelFormatDXT3, 96, 16}}) {
        ImageDesc d;
        void* block = ImageCreate(d, c.format, 10, 6, 12, true);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(d.width, 12);
        EXPECT_EQ(d.height, 8);
        EXPECT_EQ(d.format.bitsPerPixel, 0);
        EXPECT_EQ(d.format.kind, c.format.kind);
        ASSERT_EQ(d.levelCount, 2);
        EXPECT_EQ(d.levels[0].pitch, c.level0);
        EXPECT_EQ(d.levels[1].pitch, c.level1);
        EXPECT_EQ(d.levels[1].data, d.levels[0].data + c.level0);
        EXPECT_EQ(ImageByteCount(d), c.level0 + c.level1);
        std::free(block);
    }
}

TEST(ImageCreate, PitchesAndPaletteLayout) {
    ImageDesc d;
    // With the last argument false nothing is allocated, yet the descriptor is still filled in,
    // apart from its pointers.
    EXPECT_EQ(ImageCreate(d, pixelFormatR8G8B8, 5, 3, 1, false), nullptr);
    EXPECT_EQ(d.levels[0].pitch, 16);  // 15 bytes rounded up
    EXPECT_EQ(d.levels[0].data, nullptr);

    PixelFormat paletted = pixelFormatPaletted;
    paletted.redMask = 0xFF;  // whatever else a paletted format carries is not copied
    // A level limit of 0 still gives one level. Its rows of 1 byte take pitch 8, and they start
    // after the 1024 palette bytes.
    void* block = ImageCreate(d, paletted, 1, 4, 0, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(d.format, pixelFormatPaletted);
    EXPECT_EQ(d.levelCount, 1);
    EXPECT_EQ(d.levels[0].pitch, 8);
    EXPECT_EQ(static_cast<void*>(d.palette), block);
    EXPECT_EQ(d.levels[0].data, static_cast<uint8_t*>(block) + 1024);
    EXPECT_EQ(ImageByteCount(d), 1024 + 4 * 8);
    std::free(block);
}

TEST(ImageCreate, EmptySizeGivesClearedRecord) {
    // The old values must be wiped and null returned even though a block was asked for. Zero and
    // negative sizes are treated alike.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}}) {
        ImageDesc d;
        d.width = 99;
        d.levelCount = 3;
        EXPECT_EQ(ImageCreate(d, pixelFormatR5G6B5, w, h, 1, true), nullptr);
        EXPECT_EQ(d.width, 0);
        EXPECT_EQ(d.levelCount, 0);
        EXPECT_EQ(d.format, PixelFormat{});
    }
}
