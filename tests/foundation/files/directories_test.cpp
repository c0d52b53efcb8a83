/*
 * Tests searching, listing, creating and deleting through the program's own paths, which use
 * backslashes and ignore letter case, on a real case-sensitive folder tree. Each test gets a fresh
 * temporary folder as data root; std::filesystem builds the tree and checks the outcome
 * independently of the code under test. The path cache is cleared before and after each test, so
 * that nothing resolved under one root is used under the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/directories.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class DirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(root.string());
        ClearPathCache();
    }
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }
    // Creates missing parent folders and writes a single byte, which is the size that
    // AttributeTest expects.
    void File(const std::string& relative) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x";
    }

    TempFolder temp{"veltor_dirs"};  // removed even where a test made a folder unwritable
    // Initialised from temp, so it must stay declared after it.
    const fs::path root = temp.path;
};

TEST_F(DirectoriesTest, WildcardMatching) {
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme", true},     {"*.tga", "A.TGA", true},    {"*.tga", "a.tga.bak", false},
        {"col??.dat", "col01.dat", true}, {"col??.dat", "col1.dat", false}, {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},  {"tree.*", "tree", true},    {"tree.*", "tree.mdl", true},
        {"*", "", true},             {"?", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The last argument extends the search to subfolders at any depth tried here: deep.txt lies two
// levels below data and is found only with true.
TEST_F(DirectoriesTest, FileExistsSearchesBelowTheFolder) {
    File("data/a/b/deep.txt");
    File("data/top.txt");
    fs::create_directories(root / "data" / "Empty");
    EXPECT_TRUE(FileExists("data\\top.txt", false));
    EXPECT_TRUE(FileExists("DATA\\*.TXT", false));
    EXPECT_FALSE(FileExists("data\\a", false));  // a folder is not a file
    EXPECT_FALSE(FileExists("data\\deep.txt", false));
    EXPECT_TRUE(FileExists("data\\deep.txt", true));
    EXPECT_TRUE(FileExists("data\\deep.*", true));
    EXPECT_FALSE(FileExists("data\\none.txt", true));
}

TEST_F(DirectoriesTest, SymbolicLinkLoopsAreNotFollowed) {
    File("data/sub/file.txt");
    fs::create_directory_symlink(root / "data", root / "data" / "sub" / "loop");
    EXPECT_FALSE(FileExists("data\\none.txt", true));  // would never end through the loop
    std::vector<std::string> paths;
    ListFiles("data", "*.txt", 0xA3, paths, -1);
    EXPECT_EQ(paths, std::vector<std::string>{"data\\sub\\file.txt"});
}

// The last argument limits the depth: 0 lists the folder itself, 1 adds sub but not sub/deeper. A
// trailing backslash on the folder does not double the separator in the results.
TEST_F(DirectoriesTest, ListFilesByDepthAndAttributes) {
    File("data/a.tga");
    File("data/sub/b.tga");
    File("data/sub/deeper/c.tga");
    File("data/sub/note.txt");
    std::vector<std::string> paths;
    ListFiles("data", "*.tga", 0xA3, paths, 0);
    EXPECT_EQ(paths, std::vector<std::string>{"data\\a.tga"});
    paths.clear();
    ListFiles("data\\", "*.tga", 0xA3, paths, 1);
    EXPECT_EQ(paths, (std::vector<std::string>{"data\\a.tga", "data\\sub\\b.tga"}));
    paths.clear();
    // Asked for the directory attribute, the listing holds folders and leaves out the files,
    // although "*.*" matches their names too.
    ListFiles("data", "*.*", kFileAttributeDirectory, paths, 255);
    EXPECT_EQ(paths, (std::vector<std::string>{"data\\sub", "data\\sub\\deeper"}));
}

// The result has three values: 1 when the entry exists with the attribute, -1 when it exists
// without it, 0 when there is no such entry.
TEST_F(DirectoriesTest, AttributeTest) {
    File("data/file.txt");
    EXPECT_EQ(FileAttributeTest("data", kFileAttributeDirectory, nullptr), 1);
    FileFindData record;
    EXPECT_EQ(FileAttributeTest("data\\FILE.TXT", kFileAttributeDirectory, &record), -1);
    // The record carries the spelling on disk, not the one asked for.
    EXPECT_EQ(record.name, "file.txt");
    EXPECT_EQ(record.size, 1u);
    EXPECT_EQ(record.attrib, kFileAttributeArchive);
    EXPECT_EQ(FileAttributeTest("data\\missing", kFileAttributeDirectory, nullptr), 0);
    // Taking away the owner's write permission is what makes the file count as read-only.
    fs::permissions(root / "data" / "file.txt", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(FileAttributeTest("data\\file.txt", kFileAttributeReadOnly, nullptr), 1);
}

TEST_F(DirectoriesTest, CreateDirectoryTree) {
    EXPECT_TRUE(CreateDirectoryTree("a\\b\\c", true));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    EXPECT_TRUE(CreateDirectoryTree("A\\B\\c\\d", true));  // continues in the existing folders
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c" / "d"));
    File("x/file");
    // A plain file stands where a folder is needed, so the tree cannot continue below it.
    EXPECT_FALSE(CreateDirectoryTree("x\\file\\c", true));
    EXPECT_FALSE(CreateDirectoryTree("..\\outside", true));
}

TEST_F(DirectoriesTest, DeleteTreeRemovesContentsButNotLinkTargets) {
    File("keep/precious.txt");
    File("tree/a.txt");
    File("tree/sub/b.txt");
    // The link sits inside the tree to be deleted: the link itself must go, while the folder it
    // points to keeps its file.
    fs::create_directory_symlink(root / "keep", root / "tree" / "sub" / "link");
    EXPECT_FALSE(DeleteTree("tree", false));  // not empty
    EXPECT_TRUE(DeleteTree("tree", true));
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_TRUE(fs::exists(root / "keep" / "precious.txt"));
}

TEST_F(DirectoriesTest, DeleteTreeStopsAtAFileThatCannotBeDeleted) {
    if (geteuid() == 0) GTEST_SKIP() << "root may delete anything";
    File("tree/locked/file.txt");
    // Deleting a file needs write permission on its folder, not on the file. Reading and entering
    // stay allowed, so the file is still found and only its removal fails. Root bypasses the
    // permission, hence the skip above.
    fs::permissions(root / "tree" / "locked", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(DeleteTree("tree", true));
    EXPECT_TRUE(fs::exists(root / "tree" / "locked" / "file.txt"));
}

TEST_F(DirectoriesTest, DeleteMatchingFiles) {
    File("loc/col1.dat");
    File("loc/COL2.DAT");
    File("loc/other.dat");
    fs::create_directories(root / "loc" / "col3.dat");
    // The two are col1.dat and COL2.DAT. The folder col3.dat fits the pattern as well but is
    // neither deleted nor counted.
    EXPECT_EQ(DeleteMatchingFiles("loc\\col*.dat"), 2);
    EXPECT_TRUE(fs::exists(root / "loc" / "other.dat"));
    EXPECT_TRUE(fs::is_directory(root / "loc" / "col3.dat"));
}

}  // namespace
