/*
 * Files, archives and a FIFO are laid out in two temporary folders, one used as the data root and
 * one as the --cd folder. Each check runs the whole tool in-process with explicit options and
 * looks at the exit code and both outputs. Together they cover how a game path is resolved:
 * regardless of case, into an archive named by its first part, and never carried over from an
 * earlier run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datatool.h"
#include "foundation/test_zip.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class CatTest : public ::testing::Test {
protected:
    // The arguments go to the tool as they are, so each test passes --root itself. Both outputs
    // are replaced by every call.
    int Run(std::vector<std::string> args) {
        std::ostringstream o, e;
        int code = RunDatatool(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    // The folders must come before root and cd, which copy their paths during construction.
    TempFolder rootFolder{"veltor_cat"}, cdFolder{"veltor_cat_cd"};
    const fs::path root = rootFolder.path, cd = cdFolder.path;
    std::string out, err;
};

TEST_F(CatTest, WritesPlainFilesAndArchiveMembers) {
    // The zero, the line ending and the byte ff would expose any text conversion or cut at a
    // terminator. The length of 5 keeps the zero in the string.
    const std::string binary("a\0\r\n\xff", 5);
    fs::create_directories(root / "Data");
    std::ofstream(root / "Data" / "Plain.bin", std::ios::binary) << binary;
    ASSERT_TRUE(WriteTestZip((root / "data.pak").string(), {{"models/tree.mdl", "tree"}}));
    ASSERT_TRUE(WriteTestZip((cd / "other.pak").string(), {{"x.txt", "from cd"}}));

    EXPECT_EQ(Run({"--root", root.string(), "cat", "data\\plain.bin"}), 0);
    EXPECT_EQ(out, binary);
    EXPECT_EQ(err, "");
    EXPECT_EQ(Run({"--root", root.string(), "cat", "data\\Models\\TREE.mdl"}), 0);
    EXPECT_EQ(out, "tree");
    // No other.pak lies in the root, so this member can only come from the --cd folder.
    EXPECT_EQ(Run({"--root", root.string(), "--cd", cd.string(), "cat", "other\\x.txt"}), 0);
    EXPECT_EQ(out, "from cd");
}

// A FIFO would block a read for ever: every command that reads data refuses it at once and names it.
TEST_F(CatTest, EveryReadingCommandRefusesAFifo) {
    fs::create_directories(root / "data");
    ASSERT_EQ(mkfifo((root / "data" / "x").c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"cat", "data\\x"}, {"parcon", "data\\x"}, {"bin", "data\\x"}, {"image", "data\\x", (root / "out.tga").string()}};
    // The loop takes a copy because the options are inserted in front of the command's name.
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(command[0]);
        command.insert(command.begin(), {"--root", root.string()});
        // The commands fail with different codes, so only a nonzero one is asked for.
        EXPECT_NE(Run(command), 0);
        EXPECT_NE(err.find("data\\x"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(root / "out.tga"));
}

TEST_F(CatTest, FailuresAndUsage) {
    EXPECT_EQ(Run({"--root", root.string(), "cat", "data\\missing.txt"}), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("data\\missing.txt"), std::string::npos);
    // A path that climbs above the root must fail like a missing file.
    EXPECT_EQ(Run({"--root", root.string(), "cat", "..\\etc\\passwd"}), 1);
    EXPECT_EQ(Run({"cat"}), kDatatoolUsageError);
    EXPECT_EQ(Run({"cat", "a", "b"}), kDatatoolUsageError);
}

TEST_F(CatTest, EachRunSeesOnlyItsOwnRoot) {
    ASSERT_TRUE(WriteTestZip((root / "data.pak").string(), {{"a.txt", "first root"}}));
    ASSERT_TRUE(WriteTestZip((cd / "data.pak").string(), {{"a.txt", "second root"}}));
    // Both archives hold the same member path, so a cached lookup or an archive left open by the
    // first run would print the first root's text again.
    EXPECT_EQ(Run({"--root", root.string(), "cat", "data\\a.txt"}), 0);
    EXPECT_EQ(out, "first root");
    EXPECT_EQ(Run({"--root", cd.string(), "cat", "data\\a.txt"}), 0);
    EXPECT_EQ(out, "second root");
}

}  // namespace
