/*
 * Chunk files come from two sources here: a ChunkWriter for well-formed trees, and raw bytes for
 * type letters and damage spelled out by hand. Both are saved in a Save folder under a temporary
 * root, then printed by the bin command run in-process. The expected JSON fixes the order of
 * entries, the type letters and the number formats, so a change to any of these shows up as a text
 * difference.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "datatool.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_writer.h"
#include "support/temp_folder.h"

namespace {
class BinCommand : public testing::Test {
protected:
    // Neither the writer's save nor WriteRaw makes the folder, so it has to exist before a test
    // body starts.
    void SetUp() override { ASSERT_EQ(mkdir((root + "/Save").c_str(), 0700), 0); }

    int Run(const std::string& path, std::string& out, std::string& err) {
        std::ostringstream o, e;
        int code = RunDatatool({"--root", root, "bin", path}, o, e);
        out = o.str();
        err = e.str();
        return code;
    }
    void WriteRaw(const std::string& name, const std::string& bytes) {
        std::ofstream(root + "/Save/" + name, std::ios::binary) << bytes;
    }

    // The folder must be declared before root, because members are initialised in this order and
    // root takes its path from it.
    TempFolder temp{"veltor_bincmd"};
    const std::string root = temp.path.string();
};

TEST_F(BinCommand, PrintsTheTreeAsJson) {
    ChunkWriter w;
    w.BeginList("ui01", 0);
    // The string is printed as byte values with its closing zero: 97, 34, 98, 0.
    w.AddString("name", "a\"b");
    w.AddInts(2, "ints", -1, 7);
    w.AddUInt("uint", 4000000000u);
    w.AddShorts(1, "shrt", -2);
    w.AddByte("byte", 200);
    // JSON has no literals for NaN and the infinities, so they are expected as quoted words. The
    // 0.1 appears as 0.100000001, the nearest float at nine digits.
    w.AddFloats(5, "flts", 0.1, NAN, INFINITY, -INFINITY, 3e9);
    // The half format cannot hold 1.1, which comes back as 1.09375.
    w.AddHalfFloats(1, "half", 1.1);
    w.BeginList("sub", 0);
    // The tag's byte e9 is Latin-1 and must reach the JSON as the UTF-8 pair c3 a9.
    w.AddChar("\xe9t", 1);
    w.EndList();
    w.EndList();
    ASSERT_TRUE(w.SaveBin((root + "/Save/game.bin").c_str()));
    w.Destroy();

    std::string out, err;
    // The case differs from Save/game.bin on purpose: the lookup must ignore it.
    ASSERT_EQ(Run("save\\GAME.bin", out, err), 0) << err;
    EXPECT_EQ(out,
              "{\"tag\": \"ui01\", \"type\": \"L\", \"children\": ["
              "{\"tag\": \"name\", \"type\": \"C\", \"values\": [97, 34, 98, 0]}, "
              "{\"tag\": \"ints\", \"type\": \"I\", \"values\": [-1, 7]}, "
              "{\"tag\": \"uint\", \"type\": \"i\", \"values\": [4000000000]}, "
              "{\"tag\": \"shrt\", \"type\": \"W\", \"values\": [-2]}, "
              "{\"tag\": \"byte\", \"type\": \"c\", \"values\": [200]}, "
              "{\"tag\": \"flts\", \"type\": \"F\", \"values\": [0.100000001, \"nan\", \"inf\", \"-inf\", 3e+09]}, "
              "{\"tag\": \"half\", \"type\": \"f\", \"values\": [1.09375]}, "
              "{\"tag\": \"sub\", \"type\": \"L\", \"children\": ["
              "{\"tag\": \"\xc3\xa9t\", \"type\": \"C\", \"values\": [1]}]}]}\n");
}

TEST_F(BinCommand, OtherLettersHaveNoValues) {
    // After the 4-byte mark, each entry is a 4-byte tag, a 3-byte count with the low byte first,
    // and a type letter. The X entry counts 3 but no data follows it, so the next tag begins at
    // once. The length of 30 is passed because the bytes contain zeros.
    WriteRaw("odd.bin", std::string("BIN\0" "root\x02\0\0L" "odd\0\x03\0\0X" "w\0\0\0\x01\0\0w\xff\xff", 30));
    std::string out, err;
    ASSERT_EQ(Run("save/odd.bin", out, err), 0) << err;
    EXPECT_EQ(out,
              "{\"tag\": \"root\", \"type\": \"L\", \"children\": [{\"tag\": \"odd\", \"type\": \"X\"}, "
              "{\"tag\": \"w\", \"type\": \"w\", \"values\": [65535]}]}\n");
}

TEST_F(BinCommand, FailedLoadsExitTwoNamingTheFile) {
    // The root announces two children but the bytes end after the first, so the load must fail
    // without printing a partial tree.
    WriteRaw("short.bin", std::string("BIN\0" "root\x02\0\0L" "one\0\x01\0\0c\x05", 21));
    std::string out, err;
    EXPECT_EQ(Run("save\\short.bin", out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("short.bin"), std::string::npos) << err;
    EXPECT_EQ(Run("save\\missing.bin", out, err), 2);
    EXPECT_NE(err.find("missing.bin"), std::string::npos) << err;

    std::ostringstream o, e;
    EXPECT_EQ(RunDatatool({"bin"}, o, e), kDatatoolUsageError);
    EXPECT_EQ(RunDatatool({"bin", "a", "b"}, o, e), kDatatoolUsageError);
}

}  // namespace
