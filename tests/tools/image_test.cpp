/*
 * Converts small images, built in memory, to 32-bit TGA with the image command and checks the
 * resulting bytes. Each test puts its sources into the data folder of a temporary root, runs the
 * command in this process and reads the output file back. The runs made through the fixture share
 * one output path, so the file holds what the last successful run wrote, and the failure test
 * relies on that. Exit code 2 stands for a source that is there but cannot be converted, 1 for a
 * missing source or an output that cannot be written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "datatool.h"
#include "foundation/image_test_util.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ImageCommandTest : public ::testing::Test {
protected:
    // Opening a file for writing makes no folders, so data must exist before the first Put.
    void SetUp() override { fs::create_directories(root / "data"); }

    void Put(const std::string& name, const Bytes& bytes) {
        std::ofstream(root / "data" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The image goes to the file alone, so each run also checks that standard output stays empty.
    // The error text is kept in err for the caller and replaced by the next run.
    int Run(const std::string& name) {
        std::ostringstream o, e;
        int code = RunDatatool({"--root", root.string(), "image", "data\\" + name, (root / "out.tga").string()}, o, e);
        err = e.str();
        EXPECT_EQ(o.str(), "");
        return code;
    }
    Bytes Output() {
        // A missing file yields no bytes instead of an error, as the stream iterator is at its end
        // at once.
        std::ifstream in(root / "out.tga", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Expects the 32-bit header and returns the pixels.
    Bytes Pixels(int width, int height) {
        Bytes out = Output();
        // The descriptor 0x28 means eight alpha bits (8) and rows stored from the top (0x20).
        Bytes header = MakeTgaHeader(2, width, height, 32, 0x28);
        // The min keeps a truncated file from being read past its end; the comparison then fails
        // normally.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + std::min<size_t>(18, out.size())), header);
        EXPECT_EQ(out.size(), 18u + 4u * width * height);
        return out.size() >= 18 ? Bytes(out.begin() + 18, out.end()) : Bytes{};
    }

    TempFolder folder{"veltor_image"};
    // Members are initialised in the order of declaration, so root must stay below folder.
    const fs::path root = folder.path;
    std::string err;
};

TEST_F(ImageCommandTest, ConvertsEachFormatToTopFirstBgra) {
    Put("a.bmp", MakeBmp(2, 2, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
    ASSERT_EQ(Run("a.bmp"), 0) << err;
    EXPECT_EQ(Pixels(2, 2), (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    Bytes tga = MakeTgaHeader(2, 2, 1, 16, 0x01);  // bottom-first A1R5G5B5
    // Little-endian 0x001F is full blue with the alpha bit clear, 0xFC00 full red with it set.
    // Five bits are shifted up by three, so 31 becomes 0xF8, not 0xFF.
    Append(tga, {0x1F, 0x00, 0x00, 0xFC});
    Put("b.tga", tga);
    ASSERT_EQ(Run("b.tga"), 0) << err;
    EXPECT_EQ(Pixels(2, 1), (Bytes{0xF8, 0, 0, 0, 0, 0, 0xF8, 0xFF}));

    Put("c.rds", MakeRds(pixelFormatPaletted, 2, 2, 2));  // palette 0x80000000 | i, level 0 index 1
    ASSERT_EQ(Run("c.rds"), 0) << err;
    // Index 1 picks palette entry 0x80000001, which lies in memory as 1, 0, 0, 0x80.
    EXPECT_EQ(Pixels(2, 2), (Bytes{1, 0, 0, 0x80, 1, 0, 0, 0x80, 1, 0, 0, 0x80, 1, 0, 0, 0x80}));

    Bytes rgb;
    for (int i = 0; i < 4; ++i) Append(rgb, {0x10, 0x20, 0x30});
    Put("d.jpg", MakeJpeg(2, 2, 3, JCS_RGB, rgb));
    ASSERT_EQ(Run("d.jpg"), 0) << err;
    Bytes pixels = Pixels(2, 2);
    ASSERT_EQ(pixels.size(), 16u);
    // JPEG is lossy, hence the tolerance. Blue comes first in the output, so 0x30 is expected at
    // index 0.
    EXPECT_NEAR(pixels[0], 0x30, 2);
    EXPECT_NEAR(pixels[2], 0x10, 2);
    EXPECT_EQ(pixels[3], 0xFF);
}

TEST_F(ImageCommandTest, FailuresKeepEarlierOutput) {
    Put("ok.bmp", MakeBmp(1, 1, 24, {{1, 2, 3}}));
    ASSERT_EQ(Run("ok.bmp"), 0);
    const Bytes good = Output();

    Put("text.txt", Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(Run("text.txt"), 2);
    EXPECT_NE(err.find("data\\text.txt"), std::string::npos) << err;
    Put("blocks.rds", MakeRds(pixelFormatDXT1, 8, 8, 1));
    EXPECT_EQ(Run("blocks.rds"), 2);
    EXPECT_EQ(Run("missing.bmp"), 1);
    EXPECT_NE(err.find("data\\missing.bmp"), std::string::npos) << err;
    // The three failed runs above were all given the same output path, and the earlier picture is
    // still there.
    EXPECT_EQ(Output(), good);

    std::ostringstream o, e;
    EXPECT_EQ(RunDatatool({"image", "only-one"}, o, e), kDatatoolUsageError);
    // The source is good here; only the missing folder "no" makes the run fail.
    EXPECT_EQ(RunDatatool({"--root", root.string(), "image", "data\\ok.bmp", (root / "no" / "dir.tga").string()}, o, e), 1);
    // An output that is there and is no regular file (a FIFO, a device) is refused and kept.
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    // Opening a FIFO for writing normally waits for a reader, and this test has none, so the
    // refusal must come before the open.
    EXPECT_EQ(RunDatatool({"--root", root.string(), "image", "data\\ok.bmp", (root / "fifo").string()}, o, e), 1);
    EXPECT_EQ(fs::status(root / "fifo").type(), fs::file_type::fifo);
}

}  // namespace
