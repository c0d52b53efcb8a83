/*
 * Checks ReadJpeg on data written by MakeJpeg: grey and colour output, refusals, cut data and a
 * stream that throws. Output is 24-bit whatever the source, with rows at the usual pitch. Pixel
 * values are compared within a tolerance because JPEG is lossy even at quality 100.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/images/image_files.h"
#include "foundation/image_test_util.h"

TEST(ReadJpeg, GreyAndColourRows) {
    DecodedImage grey;
    {
        MemoryFile file(MakeJpeg(3, 1, 1, JCS_GRAYSCALE, {10, 128, 250}));
        // The file goes out of scope before the checks, so the image must rest on its own buffer
        // alone. Move assignment keeps the descriptor's pointers right.
        grey = Decode(file.stream, ReadJpeg);
    }
    ASSERT_EQ(grey.count, 16);
    EXPECT_EQ(grey.desc.format, pixelFormatR8G8B8);
    EXPECT_EQ(grey.desc.levels[0].pitch, 16);
    const uint8_t* row = grey.Row(0);
    for (int x = 0; x < 3; ++x) {
        // One grey sample is spread over all three bytes of the pixel.
        EXPECT_EQ(row[3 * x], row[3 * x + 1]);
        EXPECT_EQ(row[3 * x], row[3 * x + 2]);
    }
    EXPECT_NEAR(row[0], 10, 2);
    EXPECT_NEAR(row[3], 128, 2);
    EXPECT_NEAR(row[6], 250, 2);

    Bytes rgb;
    for (int i = 0; i < 16 * 8; ++i) Append(rgb, {0x10, 0x20, 0x30});
    MemoryFile file(MakeJpeg(16, 8, 3, JCS_RGB, rgb));
    DecodedImage colour = Decode(file.stream, ReadJpeg);
    ASSERT_EQ(colour.count, 48 * 8);
    EXPECT_EQ(colour.desc.width, 16);
    EXPECT_EQ(colour.desc.height, 8);
    for (int y = 0; y < 8; ++y) {
        // Samples went in as red, green, blue and come out blue first, so byte 0 is 0x30.
        EXPECT_NEAR(colour.Row(y)[0], 0x30, 2) << y;
        EXPECT_NEAR(colour.Row(y)[1], 0x20, 2) << y;
        EXPECT_NEAR(colour.Row(y)[2], 0x10, 2) << y;
    }
}

TEST(ReadJpeg, RefusedDataLeavesStreamAtStart) {
    Bytes cmyk(4 * 4 * 4, 0x40);
    Bytes truncatedHeader = MakeJpeg(4, 4, 1, JCS_GRAYSCALE, Bytes(16, 1));
    // Cuts the file inside its header segments, before any image data.
    truncatedHeader.resize(40);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"CMYK", MakeJpeg(4, 4, 4, JCS_CMYK, cmyk)},
        {"BMP", MakeBmp(1, 1, 24, {{1, 2, 3}})},
        {"TGA", MakeTgaHeader(2, 1, 1, 24, 0)},
        {"empty", Bytes{}},
        {"header cut short", truncatedHeader},
    };
    for (const Case& c : cases) {
        Bytes bytes = {7};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        MemoryFile file(bytes);
        file.stream.Seek(1);
        ImageDesc desc;
        std::vector<uint8_t> buffer(64 * 64 * 4);
        EXPECT_EQ(ReadJpeg(file.stream, desc, nullptr), 0) << c.name;
        EXPECT_EQ(file.stream.Tell(), 1) << c.name;
        // The call with a buffer must refuse by itself too, without relying on an earlier size
        // query.
        EXPECT_EQ(ReadJpeg(file.stream, desc, buffer.data()), 0) << c.name;
        EXPECT_EQ(file.stream.Tell(), 1) << c.name;
        EXPECT_EQ(file.stream.status, 0) << c.name;
        EXPECT_EQ(desc.width, 0) << c.name;
    }
}

TEST(ReadJpeg, CutDataStillEndsTheImage) {
    Bytes pixels(64 * 64, 90);
    // Rows 0 to 7 stay flat and compress to very little; the noise below takes up nearly all the
    // data. Cutting off a third therefore loses noise and leaves row 0 readable.
    for (size_t i = 64 * 8; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7919 % 251);
    Bytes bytes = MakeJpeg(64, 64, 1, JCS_GRAYSCALE, pixels, 90);
    bytes.resize(bytes.size() * 2 / 3);
    MemoryFile file(bytes);
    DecodedImage image = Decode(file.stream, ReadJpeg);
    // 64 rows of 192 bytes: the full size is reported, and Decode checks that the second call
    // returns it as well.
    ASSERT_EQ(image.count, 64 * 3 * 64);
    EXPECT_NEAR(image.Row(0)[0], 90, 2);
}

namespace {

// A stream whose reads fail by throwing, as an allocator failure would.
class ThrowingStream : public FileStream {
public:
    // Throws on the first read, so the size query alone is enough to trigger it. Opening the
    // stream still works as in the base class.
    void Read(void*, int32_t) override { throw std::runtime_error("read failed"); }
};

}  // namespace

TEST(ReadJpeg, StreamExceptionPassesOutUnchanged) {
    const Bytes bytes = MakeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 1));
    ThrowingStream stream;
    stream.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    ImageDesc desc;
    EXPECT_THROW(ReadJpeg(stream, desc, nullptr), std::runtime_error);
    // The reader is usable again afterwards.
    MemoryFile file(bytes);
    // 8 rows of 8 * 3 = 24 bytes, already a multiple of 8.
    EXPECT_EQ(Decode(file.stream, ReadJpeg).count, 8 * 24);
}
