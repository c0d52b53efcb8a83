/*
 * Exercises reading through PakFileSystem and PakStream against real files: plain files and zip
 * archives are written to a temporary folder, that folder becomes the data root, and the tests
 * open backslash paths and compare the bytes or status that come back. The fixture's one file
 * system keeps the archives it mounted between calls, so the order of reads within a test matters.
 * Tests that change an archive after it was mounted first swap in an empty archive list. The last
 * test leaves the files aside and checks how the second root is picked from the command line and
 * the settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/system/command_line.h"
#include "foundation/files/pak_file_system.h"
#include "platform/settings_store.h"
#include "foundation/files/pak_stream.h"
#include "foundation/test_zip.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class VfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root);
        SetDataRoot(root.string());
        // The path cache lives outside the fixture, so it is cleared on both sides of a test;
        // listings from one data root must not answer for the next.
        ClearPathCache();
    }
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }

    void Plain(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((root / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next open.
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    // A failed ASSERT returns only from this helper: the test is marked failed but runs on.
    void Zip(const fs::path& path, const std::vector<TestZipMember>& members) const {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(WriteTestZip(path.string(), members));
    }
    // The whole content of a path opened through the file system, or "<status N>" when it fails.
    std::string Cat(const char* path, int mode = 'r') {
        PakStream stream(&system);
        // A nonzero result means failure, and the stream must hold the same code in its status.
        if (int result = stream.Open(path, mode)) {
            EXPECT_EQ(stream.status, result);
            return "<status " + std::to_string(result) + ">";
        }
        // An empty member passes through here as a read of 0 bytes and must still leave status 0.
        std::string bytes(stream.Size(), '\0');
        stream.Read(bytes.data(), stream.Size());
        EXPECT_EQ(stream.status, 0);
        return bytes;
    }
    std::vector<std::string> Mounted() const {
        std::vector<std::string> names;
        for (const auto& archive : system.archives) names.push_back(archive->fileName);
        return names;
    }

    // The order of these members matters: root is built from temp.path, and on destruction system
    // goes before the folder that holds its archives.
    TempFolder temp{"veltor_vfs"};
    const fs::path root = temp.path / "root";  // in a folder of its own: tests put files beside it
    PakFileSystem system;
};

const std::string kCannotOpen = "<status 25>";

TEST_F(VfsTest, PlainFileWinsOverArchive) {
    Zip(root / "data.pak", {{"a.txt", "from pak"}, {"b.txt", "only in pak"}});
    Plain("data/a.txt", "plain");
    EXPECT_EQ(Cat("data\\a.txt"), "plain");
    EXPECT_EQ(Cat("data\\b.txt"), "only in pak");
}

TEST_F(VfsTest, MembersAreFoundWithoutRegardToCaseOrSlashes) {
    Zip(root / "data.pak", {{"models/tree.mdl", "tree"}, {"Models\\Rock.MDL", "rock"}, {"empty", ""}});
    EXPECT_EQ(Cat("data\\models\\tree.mdl"), "tree");
    EXPECT_EQ(Cat("DATA\\MODELS\\TREE.MDL"), "tree");
    EXPECT_EQ(Cat("data\\models\\rock.mdl"), "rock");
    EXPECT_EQ(Cat("\\\\data\\\\models\\tree.mdl"), "tree");
    EXPECT_EQ(Cat("data\\empty"), "");
    EXPECT_EQ(Cat("data\\models\\none.mdl"), kCannotOpen);
    // Several opens, one of them a miss, still leave data.pak mounted just once.
    EXPECT_EQ(Mounted(), std::vector<std::string>{"data.pak"});
}

// The mounted list runs from the highest patch down to the base archive, and the first archive
// with the member wins: a stops at p02, b falls through to p01, c reaches data.pak. DATA.P02 is
// found despite its case and is listed in lower case.
TEST_F(VfsTest, PatchesOverrideInNumberOrder) {
    Zip(root / "data.pak", {{"a", "pak"}, {"b", "pak"}, {"c", "pak"}});
    Zip(root / "data.p01", {{"a", "p01"}, {"b", "p01"}});
    Zip(root / "DATA.P02", {{"a", "p02"}});
    EXPECT_EQ(Cat("data\\a"), "p02");
    EXPECT_EQ(Cat("data\\b"), "p01");
    EXPECT_EQ(Cat("data\\c"), "pak");
    EXPECT_EQ(Mounted(), (std::vector<std::string>{"data.p02", "data.p01", "data.pak"}));
}

TEST_F(VfsTest, FolderArchiveHidesDeeperOnes) {
    Zip(root / "data" / "textures.pak", {{"t.tga", "deep"}});
    // Without data.pak the archive of the deeper folder serves its files.
    EXPECT_EQ(Cat("data\\textures\\t.tga"), "deep");
    PakFileSystem fresh;
    // Swapping in an empty list makes system forget its mounts, so the next open looks at the disk
    // again. The old archives stay alive in fresh until the test ends.
    system.archives.swap(fresh.archives);
    Zip(root / "data.pak", {{"other", "x"}});
    EXPECT_EQ(Cat("data\\textures\\t.tga"), kCannotOpen);
    // The first miss also mounts data.pak; the repeat checks that the answer is the same once it
    // is already mounted.
    EXPECT_EQ(Cat("data\\textures\\t.tga"), kCannotOpen);
    EXPECT_EQ(Mounted(), std::vector<std::string>{"data.pak"});
    // data.pak's own member under textures\ is what such paths find.
    PakFileSystem again;
    system.archives.swap(again.archives);
    Zip(root / "data.pak", {{"textures/t.tga", "shallow"}});
    EXPECT_EQ(Cat("data\\textures\\t.tga"), "shallow");
}

TEST_F(VfsTest, SecondDataRootServesArchivesThatAreNotLocal) {
    const TempFolder cdFolder("veltor_vfs_cd");
    const fs::path cd = cdFolder.path;
    Zip(cd / "data.pak", {{"a", "cd"}, {"b", "cd"}});
    Zip(root / "data.p01", {{"a", "local patch"}});
    system.cdPath = cd.string();
    EXPECT_EQ(Cat("data\\a"), "local patch");
    EXPECT_EQ(Cat("data\\b"), "cd");
    EXPECT_EQ(Mounted(), (std::vector<std::string>{"data.p01", "data.pak"}));
    // A local archive wins over the second root.
    PakFileSystem fresh;
    fresh.cdPath = cd.string();
    // Only the archive list is swapped. system keeps its cdPath, so both roots now offer a
    // data.pak.
    system.archives.swap(fresh.archives);
    Zip(root / "data.pak", {{"b", "local"}});
    EXPECT_EQ(Cat("data\\b"), "local");
}

TEST_F(VfsTest, OnlyModeSmallRLooksIntoArchives) {
    Zip(root / "data.pak", {{"a", "pak"}});
    EXPECT_EQ(Cat("data\\a", 'R'), kCannotOpen);
    EXPECT_EQ(Cat("data\\a", 'w'), kCannotOpen);
    EXPECT_TRUE(system.archives.empty());
    PakStream stream(&system);
    fs::create_directories(root / "data");
    EXPECT_EQ(stream.Open("data\\a", 'c'), 0);
    stream.Write("new", 3);
    stream.Close();
    // The new plain file is found before archives are considered, so data.pak stays unmounted even
    // in mode r.
    EXPECT_EQ(Cat("data\\a"), "new");
    EXPECT_TRUE(system.archives.empty());
}

TEST_F(VfsTest, MissingFileWithoutArchivesMountsNothing) {
    Plain("data/models/x", "x");
    EXPECT_EQ(Cat("data\\models\\y"), kCannotOpen);
    EXPECT_EQ(Cat("nofolder"), kCannotOpen);
    EXPECT_TRUE(system.archives.empty());
}

TEST_F(VfsTest, PathsLeavingTheDataRootAreRefused) {
    Plain("inside", "ok");
    // The outside file is named root_outside, beside root, so its full path begins with the same
    // characters as root's. A bare text prefix comparison would take it for a file inside.
    fs::path outside = root.parent_path() / (root.filename().string() + "_outside");
    std::ofstream(outside) << "secret";
    const std::string escape = "..\\" + root.filename().string() + "_outside";
    for (const std::string& path : {escape, "data\\..\\" + escape, std::string("/etc/hostname"),
                                    std::string("C:\\inside"), outside.string()}) {
        EXPECT_EQ(Cat(path.c_str()), kCannotOpen) << path;
        // Creating is refused as well as reading.
        EXPECT_EQ(Cat(path.c_str(), 'c'), kCannotOpen) << path;
    }
    // A .. that stays within the root is allowed, although no data folder exists on disk here. A
    // leading backslash means the data root itself.
    EXPECT_EQ(Cat("data\\..\\inside"), "ok");
    EXPECT_EQ(Cat("\\inside"), "ok");
}

TEST_F(VfsTest, PlainFilesResolveWithoutRegardToCase) {
    Plain("Data/Models/Tree.MDL", "tree");
    // Folders changed long ago, so their listings are kept and only a change of the folder renews them.
    for (const char* folder : {"", "Data", "Data/Models"})
        fs::last_write_time(root / folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(Cat("data\\models\\tree.mdl"), "tree");
    EXPECT_EQ(Cat("DATA/MODELS/TREE.mdl"), "tree");
    // A file created later under a folder that was already listed is found too.
    Plain("Data/Models/Rock.MDL", "rock");
    EXPECT_EQ(Cat("data\\models\\ROCK.mdl"), "rock");
    // New files land in the existing folder of another case.
    PakStream stream(&system);
    ASSERT_EQ(stream.Open("data\\MODELS\\new.txt", 'c'), 0);
    stream.Close();
    // On a file system that tells case apart, a wrong lookup would have made a second folder
    // beside Data/Models.
    EXPECT_TRUE(fs::exists(root / "Data" / "Models" / "new.txt"));
}

// A failed mount leaves no entry behind, so a later open tries the file afresh.
TEST_F(VfsTest, ArchiveThatIsNotAZipIsRetriedLater) {
    Plain("data.pak", "not a zip at all");
    EXPECT_EQ(Cat("data\\a"), kCannotOpen);
    EXPECT_TRUE(system.archives.empty());
    Zip(root / "data.pak", {{"a", "now"}});
    EXPECT_EQ(Cat("data\\a"), "now");
}

// Offsets of the zip records of the one member of an archive written by WriteTestZip.
struct MemberLayout {
    size_t local;      // local header
    size_t data;       // member data
    size_t central;    // central directory record
};

// Works for a one-member archive, by finding the first signature of each kind. Data starts after
// the 30-byte local header, the name (length at 26) and the extra field (length at 28): a header
// at 0 with the name "a" and no extra field gives 31.
MemberLayout Layout(const std::string& bytes) {
    MemberLayout layout{};
    layout.local = bytes.find("PK\x03\x04");
    auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
    layout.data = layout.local + 30 + u16(layout.local + 26) + u16(layout.local + 28);
    layout.central = bytes.find("PK\x01\x02");
    return layout;
}

// Writes little-endian, as zip does: 4001 (0xFA1) becomes A1 0F 00 00. The caller must leave four
// bytes from at onward.
void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The damaged member sits in data.p01 and an intact one in data.pak behind it. The open must fail
// rather than quietly return "good copy" from the older archive.
TEST_F(VfsTest, DamagedMembersFailWithoutTryingLaterArchives) {
    const std::string text(4000, 'z');
    struct Damage {
        const char* name;
        bool compress;
        void (*apply)(std::string& bytes, const MemberLayout& layout);
    };
    const Damage damages[] = {
        {"stored, checksum mismatch", false,
         [](std::string& b, const MemberLayout& l) { b[l.data + 10] ^= 1; }},
        {"deflated, broken stream", true,
         [](std::string& b, const MemberLayout& l) { std::memset(&b[l.data], 0xFF, 8); }},
        {"declared size beyond 2 GB", true,
         [](std::string& b, const MemberLayout& l) {
             // The uncompressed size is stored at 22 in the local header and at 24 in the central
             // record; both are changed so that they still agree.
             Put32(b, l.local + 22, 0x90000000u);
             Put32(b, l.central + 24, 0x90000000u);
         }},
        {"declared size larger than the data inflates to", true,
         [](std::string& b, const MemberLayout& l) {
             // One byte more than the 4000 the stream really yields.
             Put32(b, l.local + 22, 4001);
             Put32(b, l.central + 24, 4001);
         }},
        {"declared size far beyond what the archive can hold", false,
         [](std::string& b, const MemberLayout& l) {
             // 0x7FFFFFF0 is 2147483632, just under the 2 GB limit, so this case has to fail for
             // another reason than the one above.
             Put32(b, l.local + 22, 0x7FFFFFF0u);
             Put32(b, l.central + 24, 0x7FFFFFF0u);
         }},
    };
    // The undamaged archive reads back, so each failure below is the damage's doing.
    Zip(root / "data.pak", {{"a", "good copy"}});
    Zip(root / "data.p01", {{"a", text, false}});
    // Comparing inside EXPECT_TRUE keeps a failure from printing 4000 characters twice.
    EXPECT_TRUE(Cat("data\\a") == text);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        PakFileSystem fresh;
        system.archives.swap(fresh.archives);
        Zip(root / "data.pak", {{"a", "good copy"}});
        Zip(root / "data.p01", {{"a", text, damage.compress}});
        std::string bytes;
        {
            // The inner scope closes the input before the same file is rewritten below.
            std::ifstream in(root / "data.p01", std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        damage.apply(bytes, Layout(bytes));
        std::ofstream(root / "data.p01", std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(Cat("data\\a"), kCannotOpen);
    }
}

// The stream is reopened without Close in between, from member to member and then to a plain file.
// The second text is shorter than the first, so leftover bytes or an old position would show.
TEST_F(VfsTest, ReopeningDropsThePreviousMember) {
    Zip(root / "data.pak", {{"a", "first member"}, {"b", "second"}});
    Plain("plain", "plain file");
    PakStream stream(&system);
    ASSERT_EQ(stream.Open("data\\a", 'r'), 0);
    ASSERT_EQ(stream.Open("data\\b", 'r'), 0);
    char line[32];
    ASSERT_NE(stream.ReadLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "second");
    ASSERT_EQ(stream.Open("plain", 'r'), 0);
    EXPECT_TRUE(stream.member.empty());
    ASSERT_NE(stream.ReadLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "plain file");
}

TEST(VfsCdPath, SwitchReplacesTheSettingsValue) {
    const char* withSwitch[] = {"veltor", "-CD", "/media/game"};
    InitCommandLine(3, withSwitch);
    PakFileSystem system;
    system.cdPath = "old";
    system.ReadCdPath();
    EXPECT_EQ(system.cdPath, "/media/game");
    const char* withoutValue[] = {"veltor", "-cd"};
    InitCommandLine(2, withoutValue);
    // A switch with no value after it gives an empty path; the earlier /media/game is not kept.
    system.ReadCdPath();
    EXPECT_EQ(system.cdPath, "");

    // Without the switch the stored value "CD" is the second root (kept in memory: no file written).
    SettingValue stored{SettingType::String, {'/', 'c', 'd'}};
    settingsStore().Put("Software\\Tallowick\\Brask", "CD", stored);
    system.ReadCdPath();
    EXPECT_EQ(system.cdPath, "/cd");
    // With both present, the switch beats the stored value.
    InitCommandLine(3, withSwitch);
    system.ReadCdPath();
    EXPECT_EQ(system.cdPath, "/media/game");
    // The store is shared by the whole process, so the value put above must not stay for other
    // tests.
    settingsStore().Reload();
}

}  // namespace
