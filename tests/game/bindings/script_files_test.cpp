// The file and folder functions of the game's script globals over a data root, a user's folder and a
// folder outside both, all made by the test: what each function sees and changes, that a path
// outside the two is refused as a missing one with a log line, and that removing never follows a
// symbolic link.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "foundation/files/pak_file_system.h"
#include "game/bindings/script_bindings.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Fixture with three folders: the data root, a user's folder that also counts as allowed, and one
// outside both. SetUp writes the sample files, starts the scripting and defines two Lua helpers.
// The tests then run script expressions through Eval or EvalAt and check both the returned text
// and the disk.
class ScriptFilesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The user's folder apart from the data root, so that each is its own allowed place.
        userDir = user.path;
        // The environment variable and userDir must name the same folder, and both are set before
        // Start() so that scripting comes up with them in place.
        setenv("VELTOR_DATA_DIR", userDir.c_str(), 1);
        // The tests count on two roots only. GetDrivesList is expected to give exactly two
        // entries, so a CD path ends the setup here.
        ASSERT_TRUE(fileSystem.cdPath.empty());
        // One CRLF and one LF ending on purpose: FileToStr is expected to show 'one|two', so both
        // count as a single break and the last one adds no empty line.
        data.Write("saves\\a.txt", "one\r\ntwo\n");
        // Only the first two lines and the last are well formed. A quoted name with no space after
        // its closing quote, a single letter and a line without any space must give no entry and
        // must not stop the reading of the lines after them.
        data.Write("saves\\descript.ion",
                   "a.txt First file\r\n"
                   "\"My File.TXT\" With spaces\n"
                   "\"bad\"nospace\n"
                   "x\n"
                   "NoSpaceLine\n"
                   "A.TXT replaced\n");
        data.Write("saves\\sub\\b.dat", "b");
        data.Write("saves\\sub\\deep\\c.txt", "c");
        user.Write("profiles\\p1\\user.inf", "x");
        outside.Write("secret.txt", "s");
        outside.Write("folder\\keep.txt", "k");
        fs::create_directory_symlink(outside / "folder", user / "link");
        Start();
        RegisterScriptFunctions();
        // List joins the entries with ';', writing a table entry as name@time and adding =date
        // when it has a year, and passes the parent value through as a second result. Pairs sorts
        // before joining, because the order of Lua's pairs() is unspecified and the expected texts
        // are fixed.
        ASSERT_EQ(luaL_dostring(L,
                                "function List(t, parent)\n"
                                "  local s = ''\n"
                                "  for i = 1, #t do\n"
                                "    local e = t[i]\n"
                                "    if type(e) == 'table' then\n"
                                "      local d = e.name .. '@' .. e.time\n"
                                "      if e.year then\n"
                                "        d = d .. '=' .. e.year .. '-' .. e.month .. '-' .. e.day\n"
                                "          .. ' ' .. e.hour .. ':' .. e.min .. ':' .. e.sec\n"
                                "      end\n"
                                "      e = d\n"
                                "    end\n"
                                "    s = s .. e .. ';'\n"
                                "  end\n"
                                "  return s, parent\n"
                                "end\n"
                                "function Pairs(t)\n"
                                "  local k = {}\n"
                                "  for n, d in pairs(t) do k[#k + 1] = n .. '=' .. d end\n"
                                "  table.sort(k)\n"
                                "  return table.concat(k, ';')\n"
                                "end"),
                  0);
    }

    // The expression with <USER>, <OUT> and <OUTNAME> standing for the user's folder, the outside folder
    // and that folder's name.
    std::string At(std::string expression) const {
        // The closing bracket belongs to each mark, so <OUT> cannot match the start of <OUTNAME>
        // and the order of the three does not matter.
        const std::pair<std::string, std::string> marks[] = {{"<USER>", user.path.string()},
                                                             {"<OUT>", outside.path.string()},
                                                             {"<OUTNAME>", outside.path.filename().string()}};
        for (const auto& [mark, folder] : marks) {
            // Each search starts again at the beginning, so a mark used twice is replaced twice.
            // The loop ends only because no folder path contains its own mark.
            for (size_t at; (at = expression.find(mark)) != std::string::npos;)
                expression.replace(at, mark.size(), folder);
        }
        return expression;
    }
    std::string EvalAt(const std::string& expression) { return Eval(L, At(expression)); }

    // As members, both folders exist before SetUp runs and are destroyed after TearDown, ahead of
    // the base fixture's own members.
    TempFolder user{"veltor_user"};
    TempFolder outside{"veltor_outside"};
};

// Backslashes are escaped twice, once for C++ and once for Lua, so four in the source are one in
// the path. A ".." is accepted while the path stays inside a root, as in profiles/../profiles/p1,
// and refused once it leaves, even though the folder it reaches exists. GetMainDir splits at the
// last backslash after dropping a trailing one; where only one is left, the head keeps it, so
// 'C:\Games' gives 'C:\' and 'Games'.
TEST_F(ScriptFilesTest, PathsInsideTheDataRootAndTheUsersFolderAreSeenAndOthersAreRefused) {
    const EvalCase cases[] = {
        {"FindDir('saves')", "1"},
        {"FindDir('SAVES\\\\Sub')", "1"},
        {"FindDir('saves\\\\a.txt')", "none"},
        {"FindDir('<USER>\\\\profiles')", "1"},
        {"FindDir('<USER>/profiles/../profiles/p1')", "1"},
        {"FindDir('<OUT>\\\\folder')", "none"},
        {"FindDir('..\\\\saves')", "none"},
        {"FindDir('<USER>\\\\..\\\\<OUTNAME>\\\\folder')", "none"},
        {"IsFileInDir('saves\\\\*.txt')", "1"},
        {"IsFileInDir('saves\\\\sub')", "none"},
        {"IsFileInDir('saves\\\\c.txt')", "none"},
        {"IsFileInDir('saves\\\\c.txt', 1)", "1"},
        {"IsFileInDir('<USER>\\\\profiles\\\\p1\\\\user.inf')", "1"},
        {"IsFileInDir('<OUT>\\\\secret.txt')", "none"},
        {"FileToStr('saves\\\\a.txt')", "'one|two'"},
        {"FileToStr('<USER>\\\\profiles\\\\p1\\\\user.inf')", "'x'"},
        {"FileToStr('saves\\\\missing.txt')", "none"},
        {"FileToStr('<OUT>\\\\secret.txt')", "none"},
        {"FileToStr('<USER>\\\\..\\\\<OUTNAME>\\\\secret.txt')", "none"},
        {"FDateTime('<OUT>\\\\secret.txt')", "none"},
        {"FDateTime('saves\\\\none.*')", "none"},
        {"List(GetFilesList('<OUT>\\\\*.*'))", "'' nil"},
        {"Pairs(GetFilesDescription('<OUT>'))", "''"},
        {"FDateTime()", "bad argument #1 to \"FDateTime\" (file name expected)"},
        {"FindDir({})", "bad argument #1 to \"FindDir\" (dir name expected)"},
        {"GetMainDir('C:\\\\Games\\\\Demo\\\\')", "'C:\\Games' 'Demo'"},
        {"GetMainDir('C:\\\\Games')", "'C:\\' 'Games'"},
        {"GetMainDir('abc\\\\x')", "'abc\\' 'x'"},
        {"GetMainDir('C:\\\\')", "none"},
        {"GetMainDir('no-backslash')", "none"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(EvalAt(c.expression), c.expected) << At(c.expression);
    // The result "none" looks the same for a missing file and a refused one; the log line is what
    // tells them apart.
    EXPECT_NE(LogCapture::Text().find("FileToStr: \""), std::string::npos) << LogCapture::Text();
    // Typed on the console, a refusal is told there as well.
    ExpectToldOnConsoleAndInLog(At("FileToStr('<OUT>\\\\secret.txt')"),
                                "FileToStr: \"" + outside.path.string() +
                                    "\\secret.txt\" is refused: scripts read only in the data folders and the user's folder");
    EXPECT_NE(LogCapture::Text().find(outside.path.string()), std::string::npos);
}

// The second argument 1 of GetFilesList asks for folders instead of files. The third adds the time
// when it is 1, and the time with the date fields when it is 2.
TEST_F(ScriptFilesTest, ListingsGiveFilesOrFoldersAndReportAParentOnlyInsideTheRoots) {
    EXPECT_EQ(Eval(L, "List(GetFilesList('saves\\\\*.*'))"), "'a.txt;descript.ion;' nil");
    EXPECT_EQ(Eval(L, "List(GetFilesList('saves\\\\*.*', 1))"), "'sub;' 1");
    // The mask counts for the parent too: the same folder gives 1 with '*.*' and nil with '*.txt'.
    EXPECT_EQ(Eval(L, "List(GetFilesList('saves\\\\*.txt', 1))"), "'' nil");
    EXPECT_EQ(Eval(L, "List(GetFilesList('*.*', 1))"), "'saves;' nil");  // the data root's parent is outside
    EXPECT_EQ(EvalAt("List(GetFilesList('<USER>\\\\profiles\\\\*', 1))"), "'p1;' 1");
    // A symbolic link to a folder is listed like a folder, although paths through it are refused.
    EXPECT_EQ(EvalAt("List(GetFilesList('<USER>\\\\*', 1))"), "'link;profiles;' nil");

    // A fixed time makes the listing predictable. The date parts are worked out with localtime_r,
    // so the test holds in whatever time zone it runs.
    const time_t stamp = 123456789;
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(utime((data.dir / "saves" / "a.txt").c_str(), &times), 0);
    struct tm local {};
    localtime_r(&stamp, &local);
    char fields[64];
    // No zero padding, because the Lua helper joins plain numbers: in UTC this stamp reads
    // 1973-11-29 21:33:9. tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(fields, sizeof fields, "%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(Eval(L, "List(GetFilesList('saves\\\\a.*', 0, 1))"), "'a.txt@123456789;' nil");
    EXPECT_EQ(Eval(L, "List(GetFilesList('saves\\\\a.*', 0, 2))"),
              std::string("'a.txt@123456789=") + fields + ";' nil");
    char all[96];
    std::snprintf(all, sizeof all, "123456789 %d %d %d %d %d %d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(Eval(L, "FDateTime('saves\\\\a.txt')"), all);

    // Every root a script may use is listed, and each is one the functions accept.
    ASSERT_EQ(luaL_dostring(L, "local t = GetDrivesList() drives = ''\n"
                               "for i = 1, #t do\n"
                               "  drives = drives .. t[i].descr .. (FindDir(t[i].root .. '\\\\saves') or '') .. ';'\n"
                               "end"),
              0);
    const std::string root = data.dir.string();
    // Only the data root holds a saves folder, so FindDir adds 1 to the first entry and nothing to
    // the second.
    EXPECT_EQ(Global("drives"), root + "  [HARD DISK]1;" + user.path.string() + "  [HARD DISK];");
}

// The folder may be given plain, with a trailing backslash or as the description file itself.
// Names are lowered before they are stored, so A.TXT replaces the text of a.txt. Without a
// description file the result is an empty table, not nil, which Pairs could not walk.
TEST_F(ScriptFilesTest, DescriptionsAreReadWithLowerCaseNamesAndLaterLinesWin) {
    const std::string expected = "'a.txt=replaced;my file.txt=With spaces'";
    EXPECT_EQ(Eval(L, "Pairs(GetFilesDescription('saves'))"), expected);
    EXPECT_EQ(Eval(L, "Pairs(GetFilesDescription('saves\\\\'))"), expected);
    EXPECT_EQ(Eval(L, "Pairs(GetFilesDescription('saves\\\\DESCRIPT.ION'))"), expected);
    EXPECT_EQ(EvalAt("Pairs(GetFilesDescription('<USER>'))"), "''");
    EXPECT_EQ(Eval(L, "Pairs(GetFilesDescription())"), "''");
}

TEST_F(ScriptFilesTest, FoldersAreMadeAndRemovedOnlyInsideTheRootsAndNeverThroughALink) {
    // Neither level exists yet, so one call has to make both. The removals further down use them
    // again.
    EXPECT_EQ(EvalAt("CreateDirectory('<USER>\\\\new\\\\deeper')"), "1");
    EXPECT_TRUE(fs::is_directory(user / "new/deeper"));
    EXPECT_EQ(Eval(L, "CreateDirectory('made\\\\here')"), "1");
    EXPECT_TRUE(fs::is_directory(data.dir / "made/here"));
    EXPECT_EQ(EvalAt("CreateDirectory('<OUT>\\\\made')"), "none");
    // The path lies in the user's folder by name, but the link leads outside, so the real target
    // decides.
    EXPECT_EQ(EvalAt("CreateDirectory('<USER>\\\\link\\\\made')"), "none");
    EXPECT_EQ(Eval(L, "CreateDirectory('..\\\\made')"), "none");
    EXPECT_FALSE(fs::exists(outside / "made"));
    EXPECT_FALSE(fs::exists(outside / "folder/made"));

    // Without the flag the files go first, and a folder left inside keeps the folder.
    EXPECT_EQ(Eval(L, "RemoveDirectory('saves\\\\sub')"), "none");
    // The call reported failure, yet the file is already gone: a removal that stops half-way is
    // not undone.
    EXPECT_FALSE(fs::exists(data.dir / "saves/sub/b.dat"));
    EXPECT_TRUE(fs::exists(data.dir / "saves/sub/deep/c.txt"));
    EXPECT_EQ(Eval(L, "RemoveDirectory('saves\\\\sub\\\\', 1)"), "1");
    EXPECT_FALSE(fs::exists(data.dir / "saves/sub"));
    // The folder still holds deeper, so it stays; deeper is empty and can go without the flag.
    EXPECT_EQ(EvalAt("RemoveDirectory('<USER>\\\\new')"), "none");
    EXPECT_EQ(EvalAt("RemoveDirectory('<USER>\\\\new\\\\deeper')"), "1");

    // A real folder behind the refused paths, so that "none" cannot simply mean there was nothing
    // to remove.
    fs::create_directory(outside / "folder/inner");
    EXPECT_EQ(EvalAt("RemoveDirectory('<OUT>\\\\folder', 1)"), "none");
    EXPECT_EQ(EvalAt("RemoveDirectory('<USER>\\\\link\\\\inner', 1)"), "none");
    EXPECT_TRUE(fs::is_directory(outside / "folder/inner"));
    EXPECT_EQ(EvalAt("RemoveDirectory('<USER>\\\\link', 1)"), "1");
    // symlink_status looks at the link itself. A plain exists(path) would follow it and answer for
    // the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "link")));
    EXPECT_EQ(outside.Read("folder/keep.txt"), "k");
    EXPECT_TRUE(fs::is_directory(outside / "folder/inner"));
    EXPECT_NE(LogCapture::Text().find("RemoveDirectory: \""), std::string::npos) << LogCapture::Text();
}

}  // namespace
