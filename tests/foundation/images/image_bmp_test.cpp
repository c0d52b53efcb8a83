/*
 * Checks ReadBmp on files from MakeBmp: pixel layout, palette, refusals and cut data. Accepted
 * files go through Decode, so both calls must agree on the byte count and the size query must not
 * move the stream. Refused files are probed directly, behind a few leading bytes, to see that
 * position, status and descriptor are left as a caller needs them to try another format.
 */
#include <gtest/gtest.h>

#include "foundation/images/image_files.h"
#include "foundation/image_test_util.h"

TEST(ReadBmp, TwentyFourBitRowsFlippedIntoPitch) {
    // 3 x 2: file rows of 12 bytes (9 padded), image rows of pitch 16.
    MemoryFile file(MakeBmp(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}}));
    DecodedImage image = Decode(file.stream, ReadBmp);
    // Two rows of pitch 16: 9 bytes rounded up to a multiple of 8, not to the 12 of the file.
    ASSERT_EQ(image.count, 32);
    EXPECT_EQ(image.desc.format, pixelFormatR8G8B8);
    EXPECT_EQ(image.desc.width, 3);
    EXPECT_EQ(image.desc.height, 2);
    EXPECT_EQ(image.desc.levelCount, 1);
    EXPECT_EQ(image.desc.levels[0].pitch, 16);
    EXPECT_EQ(image.desc.palette, nullptr);
    EXPECT_EQ(image.desc.levels[0].data, image.buffer.data());
    EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 9), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Bytes(image.Row(1), image.Row(1) + 9), (Bytes{11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(file.stream.status, 0);
}

TEST(ReadBmp, PaletteEntriesOpaqueAndRestWhite) {
    std::vector<uint32_t> palette(16);
    // Entry 2 is 0x00020406 in the file and must come back as 0xFF020406, with the top byte forced
    // to FF.
    for (uint32_t i = 0; i < 16; ++i) palette[i] = i * 0x010203;
    MemoryFile file(MakeBmp(5, 1, 8, {{0, 1, 2, 3, 15}}, palette, 16));
    DecodedImage image = Decode(file.stream, ReadBmp);
    // 256 palette entries of 4 bytes are stored even though the file has 16, then one row of 5
    // bytes at pitch 8.
    ASSERT_EQ(image.count, 1024 + 8);
    EXPECT_EQ(image.desc.format, pixelFormatPaletted);
    ASSERT_EQ(static_cast<void*>(image.desc.palette), image.buffer.data());
    EXPECT_EQ(image.desc.levels[0].data, image.buffer.data() + 1024);
    EXPECT_EQ(image.desc.palette[2], 0xFF020406u);
    EXPECT_EQ(image.desc.palette[16], 0xFFFFFFFFu);
    EXPECT_EQ(image.desc.palette[255], 0xFFFFFFFFu);
    EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 5), (Bytes{0, 1, 2, 3, 15}));

    // Colours-used 0 means a full palette of 256 before the rows.
    std::vector<uint32_t> full(256, 0x00123456);
    MemoryFile fullFile(MakeBmp(1, 1, 8, {{7}}, full, 0));
    DecodedImage fullImage = Decode(fullFile.stream, ReadBmp);
    ASSERT_GT(fullImage.count, 0);
    EXPECT_EQ(fullImage.desc.palette[255], 0xFF123456u);
    EXPECT_EQ(fullImage.Row(0)[0], 7);
}

TEST(ReadBmp, RefusedVariantsLeaveStreamWhereItWas) {
    const Bytes good = MakeBmp(1, 1, 24, {{1, 2, 3}});
    Bytes notBm = good;
    notBm[1] = 'A';
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Each entry departs from a readable file in one respect where it can: the row for width 16385
    // is supplied in full, so only the width can be the ground for refusal.
    const Case cases[] = {
        {"not BM", notBm},
        {"compressed", MakeBmp(1, 1, 24, {{1, 2, 3}}, {}, 0, 1)},
        {"16 bits", MakeBmp(1, 1, 16, {{1, 2}})},
        {"zero width", MakeBmp(0, 1, 24, {{}})},
        {"top-first (negative height)", MakeBmp(1, -1, 24, {})},
        {"wider than 16384", MakeBmp(16385, 1, 24, {Bytes(16385 * 3)})},
        {"short file", Bytes{'B', 'M', 0}},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        Bytes bytes = {9, 9, 9};  // the image starts where the caller stands
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        MemoryFile file(bytes);
        file.stream.Seek(3);
        ImageDesc desc;
        // A stale value, to show that a refusal clears the descriptor.
        desc.width = 5;
        EXPECT_EQ(ReadBmp(file.stream, desc, nullptr), 0) << c.name;
        EXPECT_EQ(file.stream.Tell(), 3) << c.name;
        EXPECT_EQ(file.stream.status, 0) << c.name;  // a short probe leaves the stream usable
        EXPECT_EQ(desc.width, 0) << c.name;
    }
}

TEST(ReadBmp, TruncatedPixelsAreZero) {
    // Each 6-byte row is padded to 8 in the file, so cutting 6 bytes removes 4 pixel bytes and 2
    // of padding.
    Bytes bytes = MakeBmp(2, 2, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    bytes.erase(bytes.end() - 6, bytes.end());  // the top row (stored last) keeps its first 2 bytes
    MemoryFile file(bytes);
    DecodedImage image = Decode(file.stream, ReadBmp);
    // The count follows from the header, 2 rows of pitch 8, and does not shrink with the missing
    // data.
    ASSERT_EQ(image.count, 16);
    EXPECT_EQ(Bytes(image.Row(1), image.Row(1) + 6), (Bytes{7, 8, 9, 10, 11, 12}));
    // Decode filled the buffer with 0xCD, so these zeros were written by the reader.
    EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 6), (Bytes{1, 2, 0, 0, 0, 0}));
}
