// Files replaced as one set: all of them or none, a kill between the renames finished by the next
// load or start, and the temporary files a kill leaves removed at start.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/file_set.h"
#include "foundation/files/file_stream.h"
#include "support/killed_write.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {
namespace file_set_test {

namespace fs = std::filesystem;

// A folder where the program writes both kinds of set (the user's folder).
constexpr unsigned kEveryKind = kLocationFileSets | kSaveFileSets;

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file's bytes as the program writes them: a location's text begins with its size line and a save
// with the chunk file's mark, so that a finish takes the set's main file for the program's.
std::string Text(std::string_view name, const std::string& words) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&](std::string_view ending) {
        return lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (ends(".trn")) return "(size 1 1)\n" + words;
    if (ends(".sav")) return std::string("BIN\0", 4) + words;
    return words;
}

bool Put(const fs::path& path, const std::string& bytes) {
    return ReplaceFile(path.string(), [&](Stream& out) {
        out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return out.status == Stream::kUsable;
    });
}

class FileSetTest : public testing::Test {
protected:
    void SetUp() override { WriteOld(); }
    // The old set: a text, its colours and a list that the new set removes.
    void WriteOld() {
        for (const char* name : {"a.trn", "a.col", "a.dyn"}) folder.Write(name, Text(name, std::string("old ") + name));
    }
    // The new set, written and committed: a.trn, a.col replaced, a.dyn removed.
    bool WriteNew() {
        FileSet set((folder / "a.trn").string());
        const bool written = Put(folder / "a.trn", Text("a.trn", "new a.trn")) && Put(folder / "a.col", "new a.col") &&
                             RemoveFileOfSet((folder / "a.dyn").string());
        if (!written) {
            set.Discard();
            return false;
        }
        return set.Commit();
    }
    void ExpectOld() const {
        EXPECT_EQ(Names(folder.path), (std::vector<std::string>{"a.col", "a.dyn", "a.trn"}));
        for (const char* name : {"a.trn", "a.col", "a.dyn"}) EXPECT_EQ(folder.Read(name), Text(name, std::string("old ") + name));
    }
    void ExpectNew() const {
        EXPECT_EQ(Names(folder.path), (std::vector<std::string>{"a.col", "a.trn"}));
        EXPECT_EQ(folder.Read("a.trn"), Text("a.trn", "new a.trn"));
        EXPECT_EQ(folder.Read("a.col"), "new a.col");
    }

    TempFolder folder{"veltor_file_set"};
};

TEST_F(FileSetTest, TheSetReplacesAllItsFilesOrNone) {
    // Nothing reaches the targets before the commit.
    {
        FileSet set((folder / "a.trn").string());
        ASSERT_TRUE(Put(folder / "a.trn", Text("a.trn", "new a.trn")));
        ASSERT_TRUE(RemoveFileOfSet((folder / "a.dyn").string()));
        EXPECT_EQ(folder.Read("a.trn"), Text("a.trn", "old a.trn"));
        EXPECT_TRUE(fs::exists(folder / "a.dyn"));
        // Closed without a commit, as when a later member fails: the temporary file goes.
    }
    ExpectOld();

    {
        FileSet set((folder / "a.trn").string());
        ASSERT_TRUE(Put(folder / "a.trn", Text("a.trn", "new a.trn")));
        EXPECT_FALSE(ReplaceFile((folder / "a.col").string(), [](Stream&) { return false; }));
        set.Discard();
    }
    ExpectOld();

    ASSERT_TRUE(WriteNew());
    ExpectNew();
    // A file replaced outside any set is renamed at once.
    ASSERT_TRUE(Put(folder / "b.txt", "b"));
    EXPECT_EQ(folder.Read("b.txt"), "b");
}

// A location a designer named "Castle.TRN" is written as a set like any other: its companions take the
// writers' endings after its name.
TEST_F(FileSetTest, AMainFileWithACapitalEndingIsWrittenAsASet) {
    FileSet set((folder / "Castle.TRN").string());
    ASSERT_TRUE(Put(folder / "Castle.TRN", "new trn") && Put(folder / "Castle.col", "new col"));
    EXPECT_TRUE(set.Commit());
    EXPECT_EQ(folder.Read("Castle.TRN"), "new trn");
    EXPECT_EQ(folder.Read("Castle.col"), "new col");
    EXPECT_FALSE(fs::exists(folder / "Castle.TRN.veltor-set"));
}

// A kill before each rename or removal of the commit leaves the new files put in place so far beside
// the old rest, and a note; the next load of the main file, or the next start, carries the set
// through.
TEST_F(FileSetTest, AKillBetweenTheRenamesIsFinishedByTheNextLoadOrStart) {
    size_t steps = 0;
    for (const bool byStart : {false, true}) {
        for (size_t step = 0; KilledBeforeStep(step, [&] { WriteNew(); }); ++step) {
            SCOPED_TRACE(testing::Message() << "killed before step " << step << (byStart ? ", at start" : ", at load"));
            steps = std::max(steps, step + 1);
            EXPECT_TRUE(fs::exists(folder / "a.trn.veltor-set"));
            // The removal comes first: a kill before the last rename leaves a temporary file of the set.
            EXPECT_EQ(fs::exists(folder / "a.dyn"), step == 0);
            EXPECT_EQ(folder.Read("a.trn"), Text("a.trn", step > 1 ? "new a.trn" : "old a.trn"));
            EXPECT_EQ(folder.Read("a.col"), "old a.col");
            if (byStart) {
                EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), true, kEveryKind), 0);
            } else {
                EXPECT_TRUE(FinishFileSet((folder / "a.trn").string()));
            }
            ExpectNew();
            EXPECT_TRUE(FinishFileSet((folder / "a.trn").string())) << "the set is whole now";
            WriteOld();
        }
        // The last run was not killed: its set is whole and new.
        ExpectNew();
        WriteOld();
    }
    EXPECT_EQ(steps, 3u) << "a removal and two renames";
}

// A kill while the files are still being written leaves the old set whole beside temporary files of
// the program's own naming; a start removes those and nothing else, and never through a link. A
// person's files named as the program's temporary files once were stay.
TEST_F(FileSetTest, TheStartRemovesTheTemporaryFilesAKillLeft) {
    ASSERT_TRUE(KilledWhile([&] {
        FileSet set((folder / "a.trn").string());
        Put(folder / "a.trn", Text("a.trn", "new a.trn"));
        ReplaceFile((folder / "a.col").string(), [](Stream& out) {
            out.Write("half", 4);
            out.Flush();
            KillNow();
            return true;
        });
    }));
    std::vector<std::string> left = Names(folder.path);
    ASSERT_EQ(left.size(), 5u) << "two temporary files";
    for (const std::string& name : left) {
        if (name.size() > 6) {
            EXPECT_TRUE(IsTemporaryFileName(name)) << name;
        }
    }
    EXPECT_TRUE(FinishFileSet((folder / "a.trn").string())) << "no note: the old set is whole";

    TempFolder outside{"veltor_file_set_outside"};
    const fs::path kept = outside.Write("kept.txt", "kept");
    const std::vector<std::string> alike = {"notes.backup",        "a.trn.veltor|ab1",        "a.trn.veltor|abc_12",
                                            "a.trn.XyZ123",        "castle.trn.veltor-backup", "notes.veltor-2026v2",
                                            "a.trn.veltor-AbC123"};
    for (const std::string& name : alike) folder.Write(name, "keep");
    fs::create_symlink(kept, folder / "link.veltor|AbC123");
    folder.Write("sub\\b.sav.veltor|Qw3rty", "stale");

    EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), false, kEveryKind), 2);
    EXPECT_TRUE(fs::exists(folder / "sub/b.sav.veltor|Qw3rty")) << "only the folder itself";
    EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), true, kEveryKind), 1);
    std::vector<std::string> expected = {"a.col", "a.dyn", "a.trn", "link.veltor|AbC123", "sub"};
    expected.insert(expected.end(), alike.begin(), alike.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder.path), expected);
    EXPECT_EQ(folder.Read("a.col"), "old a.col");
    EXPECT_EQ(outside.Read("kept.txt"), "kept");
}

// A set's files lie in one folder: a member written elsewhere cannot be noted by name, so the set is
// refused whole. So is a set that leaves its main file as it was: a finish after a kill would take its
// note for none of the program's.
TEST_F(FileSetTest, ASetThatANoteCannotTieToItsFilesIsRefused) {
    fs::create_directories(folder / "sub");
    const struct {
        const char* what;
        std::function<bool()> write;
        const char* why;
    } cases[] = {
        {"a file in another folder",
         [&] { return Put(folder / "a.trn", Text("a.trn", "new a.trn")) && Put(folder / "sub/a.col", "new a.col"); },
         "/sub/a.col\" is no file of its kind of set here"},
        {"no main file", [&] { return Put(folder / "a.col", "new a.col") && RemoveFileOfSet((folder / "a.dyn").string()); },
         "the main file is not among them"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileSet set((folder / "a.trn").string());
        ASSERT_TRUE(c.write());
        LogCapture log;
        EXPECT_FALSE(set.Commit());
        EXPECT_NE(LogCapture::Text().find("none was replaced"), std::string::npos) << LogCapture::Text();
        EXPECT_NE(LogCapture::Text().find(c.why), std::string::npos) << LogCapture::Text();
        EXPECT_TRUE(fs::is_empty(folder / "sub")) << "the temporary file stayed";
        fs::remove_all(folder / "sub");
        ExpectOld();
        fs::create_directories(folder / "sub");
    }
    fs::remove_all(folder / "sub");
}

// A note the program did not write, made in a data folder or damaged, moves and removes nothing. It
// is told once, on the console and in the log, and set aside as ".bad"; the next finish is quiet.
TEST_F(FileSetTest, ANoteOfAnyOtherMakingMovesNothingAndIsToldOnce) {
    TempFolder outside{"veltor_file_set_victim"};
    const fs::path victim = outside.Write("victim.txt", "victim");
    outside.Write("victim.veltor|BBBBBB", "planted");
    folder.Write("a.trn.veltor|AAAAAA", "planted");
    folder.Write("x.veltor|AAAAAA", "planted");
    folder.Write("a.trn.veltor-backup", "a person's");
    folder.Write("a_", "a person's");
    for (const char* name : {"demo.trn", "demo.col", "demo.dyn"}) folder.Write(name, "another set");
    const std::string outsideTemporary = (outside / "victim.veltor|BBBBBB").string();
    const std::string notes[] = {
        "not a note\n",
        "veltor file set\nr a.col\n",                                  // not a temporary file
        "veltor file set\nr ../x.veltor|AAAAAA\n",                     // a path that climbs out of the folder
        "veltor file set\nr " + outsideTemporary + "\n",               // a path into another folder
        "veltor file set\nd " + victim.string() + "\n",
        "veltor file set\nd ..\n",
        "veltor file set\nr a.trn.veltor|AAAAAA\nq a.dyn\n",          // an unknown line after a good one
        "veltor file set\nr a.trn.veltor|AAAAAA\nd demo.trn\nd demo.col\nd demo.dyn\n",  // another set's files
        "veltor file set\nr x.veltor|AAAAAA\n",                         // a temporary of another file
        "veltor file set\nd a.dyn\n",                                   // a removal with no temporary file
        "veltor file set\nr a.trn.veltor|ZZZZZZ\nd a.dyn\n",           // ... nor one that is there
        "veltor file set\nr a.trn.veltor-backup\n",                     // a person's file named as one once was
        "veltor file set\nr a.trn.veltor|AAAAAA\nd a.trn.veltor-backup\n",
        std::string("veltor file set\nr a.trn.veltor|AAAAAA\nd a_\0.dyn\n", 48),  // a name the system cuts short
    };
    static std::string console;  // what the program's console would show
    fileSetReport = [](const char* text) { console += text + std::string("\n"); };
    for (const std::string& note : notes) {
        SCOPED_TRACE(note);
        console.clear();
        folder.Write("a.trn.veltor-set", note);
        {
            LogCapture log;
            EXPECT_FALSE(FinishFileSet((folder / "a.trn").string()));
            EXPECT_NE(LogCapture::Text().find("a mix of an older and a newer write"), std::string::npos)
                << LogCapture::Text();
            EXPECT_NE(console.find("a.trn\": the note of an interrupted write of its file set cannot be read"),
                      std::string::npos)
                << console;
        }
        EXPECT_EQ(folder.Read("a.trn.veltor-set.bad"), note);
        EXPECT_FALSE(fs::exists(folder / "a.trn.veltor-set"));
        {
            LogCapture log;
            console.clear();
            EXPECT_TRUE(FinishFileSet((folder / "a.trn").string()));
            EXPECT_EQ(LogCapture::Text(), "") << "told again";
            EXPECT_EQ(console, "") << "told again";
        }
        for (const char* name : {"a.trn.veltor|AAAAAA", "x.veltor|AAAAAA"}) EXPECT_EQ(folder.Read(name), "planted");
        for (const char* name : {"a.trn.veltor-backup", "a_"}) EXPECT_EQ(folder.Read(name), "a person's");
        for (const char* name : {"demo.trn", "demo.col", "demo.dyn"}) EXPECT_EQ(folder.Read(name), "another set");
        EXPECT_EQ(outside.Read("victim.txt"), "victim");
        EXPECT_EQ(outside.Read("victim.veltor|BBBBBB"), "planted");
        for (const char* name : {"a.trn", "a.col", "a.dyn"}) EXPECT_EQ(folder.Read(name), Text(name, std::string("old ") + name));
        fs::remove(folder / "a.trn.veltor-set.bad");
    }
    fileSetReport = nullptr;
}

// A real write killed between its files, whose note was then damaged: the start tells of it once,
// keeps the note as ".bad" and the set's new files beside it for a person to put in place, and
// deletes only the temporary files of no set.
TEST_F(FileSetTest, ADamagedNoteKeepsItsTemporaryFiles) {
    ASSERT_TRUE(KilledBeforeStep(2, [&] { WriteNew(); }));
    std::ofstream(folder / "a.trn.veltor-set", std::ios::app) << "garbage\n";
    const std::vector<std::string> left = Names(folder.path);
    folder.Write("b.trn.veltor|Qw3rty", "stale");  // of no set

    LogCapture log;
    EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), false, kEveryKind), 1);
    EXPECT_NE(LogCapture::Text().find("cannot be read"), std::string::npos) << LogCapture::Text();
    std::vector<std::string> expected = left;
    std::replace(expected.begin(), expected.end(), std::string("a.trn.veltor-set"), std::string("a.trn.veltor-set.bad"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder.path), expected) << "the new colours' temporary file went";
    LogCapture::Text().clear();
    EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), true, kEveryKind), 0);
    EXPECT_EQ(Names(folder.path), expected);
    EXPECT_EQ(LogCapture::Text(), "") << "told again";
    EXPECT_TRUE(FinishFileSet((folder / "a.trn").string()));
}

// A note may name only the files that the program's writers of its kind of set make, spelt as they
// spell them: a location's text and companions, a save with its record and picture; it replaces its
// main file and removes no main file. A location pack that brings a note removing a person's
// "demo.txt" and "demo_notes.txt", or another location's "Demo.col", beside a temporary file of the
// program's naming moves nothing at the next start: the person's files stay as they were, the note is
// set aside and told. A note of the program's own making is carried through.
TEST_F(FileSetTest, ANoteNamesOnlyTheFilesItsKindOfSetIsWrittenWith) {
    struct Row {
        const char* main;
        const char* lines;
        bool finished;
    };
    const Row rows[] = {
        {"demo.trn",
         "d demo.dyn\nd demo_time3.col\nr demo.trn.veltor|Aa0001\nr demo.col.veltor|Aa0002\n"
         "r demo_time0.col.veltor|Aa0003\nr demo_time12.col.veltor|Aa0004\nr demo.area.veltor|Aa0005\n"
         "r demo.events.veltor|Aa0006\nr demo_image.tga.veltor|Aa0007\n",
         true},
        {"keep.sav", "d keep.tga\nr keep.sav.veltor|Aa0001\nr keep.inf.veltor|Aa0002\n", true},
        // A location a designer named with a capital ending: its companions follow its name.
        {"Ridge.TRN", "d Ridge_time1.col\nr Ridge.TRN.veltor|Aa0001\nr Ridge.col.veltor|Aa0002\n", true},
        // Names are the program's spelling, byte for byte: a name that differs in case is another set's.
        {"demo.trn", "d Demo.col\nd Demo_time0.col\nd Demo.area\nr Demo.trn.veltor|Pk0001\n", false},
        {"demo.trn", "d demo.COL\nr demo.trn.veltor|Pk0001\n", false},
        {"DEMO.TRN", "d demo.col\nd demo_time0.col\nr demo.trn.veltor|Pk0001\n", false},
        {"Ridge.TRN", "d RIDGE_TIME1.COL\nr Ridge.TRN.veltor|Pk0001\n", false},
        {"ridge.trn", "d RIDGE_TIME1.COL\nr ridge.trn.veltor|Pk0001\n", false},
        {"Ridge.TRN", "r Ridge.trn.veltor|Pk0001\n", false},  // another spelling of the main file
        // Every write of a set replaces its main file: a note that does not is no write of the program's.
        {"keep.sav", "d keep.tga\nr keep.inf.veltor|Pk0001\n", false},
        {"demo.trn", "d demo_notes.txt\nd demo.txt\nr demo.trn.veltor|Pk0001\n", false},
        {"demo.trn", "d demo.tga\nr demo.trn.veltor|Pk0001\n", false},  // a save's picture
        {"demo.trn", "d demo.inf\nr demo.trn.veltor|Pk0001\n", false},
        {"demo.trn", "d demo_time.col\nr demo.trn.veltor|Pk0001\n", false},
        {"demo.trn", "d demo_time2.bak\nr demo.trn.veltor|Pk0001\n", false},
        {"demo.trn", "d demo.trn\nr demo.col.veltor|Pk0001\n", false},  // the main file
        {"demo.trn", "r demo.txt.veltor|Pk0001\n", false},
        {"keep.sav", "d keep.txt\nr keep.sav.veltor|Pk0001\n", false},
        {"keep.sav", "d keep_image.tga\nr keep.sav.veltor|Pk0001\n", false},  // a location's picture
        {"keep.sav", "d keep.col\nr keep.inf.veltor|Pk0001\n", false},
        {"config.txt", "r config.txt.veltor|Pk0001\n", false},  // no writer makes such a set
    };
    static std::string console;
    fileSetReport = [](const char* text) { console += text + std::string("\n"); };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.main) + ":\n" + row.lines);
        TempFolder data{"veltor_file_set_kind"};
        // Each file the note removes is a person's; each temporary file it renames is new beside an old
        // target, which begins as the program writes it (an earlier write of the set).
        struct Named {
            bool remove;
            std::string name, target;
        };
        std::vector<Named> named;
        std::istringstream lines(row.lines);
        for (std::string line; std::getline(lines, line);) {
            const std::string name = line.substr(2);
            const bool remove = line[0] == 'd';
            const std::string target = remove ? name : name.substr(0, name.size() - TemporaryNameExtraLength());
            named.push_back({remove, name, target});
            data.Write(target, remove ? "a person's " + target : Text(target, "a person's " + target));
            if (!remove) data.Write(name, Text(target, "new " + target));
        }
        if (!fs::exists(data / row.main)) data.Write(row.main, std::string("a person's ") + row.main);
        const std::string mainBefore = data.Read(row.main);
        const std::string note = std::string("veltor file set\n") + row.lines;
        const std::string noteName = std::string(row.main) + ".veltor-set";
        data.Write(noteName, note);

        console.clear();
        LogCapture log;
        FinishInterruptedWrites(data.path.string(), true, kEveryKind);
        const std::string told = (data / row.main).string() + ": the note of an interrupted write of its file set "
                                 "cannot be read";
        if (row.finished) {
            std::set<std::string> left = {row.main};
            for (const Named& file : named) {
                if (file.remove) continue;
                EXPECT_EQ(data.Read(file.target), Text(file.target, "new " + file.target));
                left.insert(file.target);
            }
            EXPECT_EQ(Names(data.path), std::vector<std::string>(left.begin(), left.end()));
            EXPECT_NE(LogCapture::Text().find("an interrupted write of its file set was finished"), std::string::npos)
                << LogCapture::Text();
            EXPECT_EQ(console, "");
        } else {
            for (const Named& file : named) {
                EXPECT_EQ(data.Read(file.target), file.remove ? "a person's " + file.target
                                                              : Text(file.target, "a person's " + file.target));
                // Each temporary file the note names stays for the person who judges it.
                if (!file.remove) {
                    EXPECT_EQ(data.Read(file.name), Text(file.target, "new " + file.target));
                }
            }
            EXPECT_EQ(data.Read(row.main), mainBefore);
            EXPECT_FALSE(fs::exists(data / noteName));
            EXPECT_EQ(data.Read(noteName + ".bad"), note);
            EXPECT_NE(LogCapture::Text().find(told), std::string::npos) << LogCapture::Text();
            EXPECT_EQ(LogCapture::Text().find("was finished"), std::string::npos) << LogCapture::Text();
            EXPECT_NE(console.find("cannot be read"), std::string::npos) << console;
        }
    }
    fileSetReport = nullptr;
}

// A note is carried out only in a folder where its kind of set is written, and only while its set is
// there as the program writes it (its main file's new text, in the temporary file that replaces it or
// already renamed, begun as the writer begins it). A save's note that came with a pack of effects would
// remove the pack's "halo.tga"; a note planted with a temporary file of the program's naming would
// remove a person's "scr_00001.tga", or a picture and events beside a location that is not there.
// Where its set's main file is not yet there (a set written for the first time), a note moves files
// only onto names that are free and removes none: a temporary file planted among a person's pictures
// that begins as a location's text would otherwise delete or replace "holiday_image.tga". Such a note
// moves nothing and is set aside, told once; the same note where its set is written, with its set
// there, is carried through.
TEST(FileSetPlaceTest, ANoteIsCarriedOutOnlyWhereItsKindIsWrittenAndWhileItsSetIsThere) {
    using Files = std::map<std::string, std::string>;
    const Files oldLocation = {{"demo.trn", Text("demo.trn", "old trn")}, {"demo.col", "old col"}, {"demo.dyn", "old dyn"},
                               {"demo.trn.veltor|Pk0001", Text("demo.trn", "new trn")}, {"demo.col.veltor|Pk0002", "new col"}};
    const char* const locationNote = "d demo.dyn\nr demo.trn.veltor|Pk0001\nr demo.col.veltor|Pk0002\n";
    const struct {
        const char* what;
        unsigned kinds;  // the kinds of set written in the folder
        Files files;     // there before the finish
        const char* main;
        const char* lines;
        Files finished;  // what a finish leaves; empty: nothing moves
    } cases[] = {
        {"a save's note among effects", kLocationFileSets,
         {{"halo.tga", "a texture"}, {"halo.sav.veltor|Pk0001", Text("halo.sav", "planted")}}, "halo.sav",
         "d halo.tga\nr halo.sav.veltor|Pk0001\n", {}},
        {"a save's note among saves", kEveryKind,
         {{"halo.sav", Text("halo.sav", "old save")}, {"halo.tga", "old picture"},
          {"halo.sav.veltor|Pk0001", Text("halo.sav", "new save")}},
         "halo.sav", "d halo.tga\nr halo.sav.veltor|Pk0001\n", {{"halo.sav", Text("halo.sav", "new save")}}},
        {"a save's first note among saves", kEveryKind,
         {{"halo.sav.veltor|Pk0001", Text("halo.sav", "new save")}, {"halo.tga.veltor|Pk0002", "new picture"}},
         "halo.sav", "r halo.sav.veltor|Pk0001\nr halo.tga.veltor|Pk0002\n",
         {{"halo.sav", Text("halo.sav", "new save")}, {"halo.tga", "new picture"}}},
        // Without the save, a picture of its name is a person's (or one left of a save deleted).
        {"a save's first note that would remove a picture", kEveryKind,
         {{"halo.tga", "a person's picture"}, {"halo.sav.veltor|Pk0001", Text("halo.sav", "planted")}}, "halo.sav",
         "d halo.tga\nr halo.sav.veltor|Pk0001\n", {}},
        {"a save's note whose save is no save", kEveryKind,
         {{"scr_00001.tga", "a person's picture"}, {"scr_00001.sav.veltor|Pk0001", "planted"}}, "scr_00001.sav",
         "d scr_00001.tga\nr scr_00001.sav.veltor|Pk0001\n", {}},
        {"a location's note beside the settings", 0, oldLocation, "demo.trn", locationNote, {}},
        {"a location's note among locations", kLocationFileSets, oldLocation, "demo.trn", locationNote,
         {{"demo.trn", Text("demo.trn", "new trn")}, {"demo.col", "new col"}}},
        {"a location's note whose location is not there", kLocationFileSets,
         {{"demo.col", "a person's"}, {"demo.dyn", "a person's"}, {"demo.col.veltor|Pk0002", "planted"}}, "demo.trn",
         locationNote, {}},
        {"a location's first note", kLocationFileSets,
         {{"demo.trn.veltor|Pk0001", Text("demo.trn", "new trn")}, {"demo.col.veltor|Pk0002", "new col"}}, "demo.trn",
         "r demo.trn.veltor|Pk0001\nr demo.col.veltor|Pk0002\n",
         {{"demo.trn", Text("demo.trn", "new trn")}, {"demo.col", "new col"}}},
        // Planted among a person's pictures: a temporary file that begins as a location's text, with
        // no location there, removes nothing and replaces nothing.
        {"a location's note among pictures that would remove one", kLocationFileSets,
         {{"holiday_image.tga", "a person's picture"}, {"holiday.trn.veltor|Pk0001", Text("holiday.trn", "planted")}},
         "holiday.trn", "d holiday_image.tga\nr holiday.trn.veltor|Pk0001\n", {}},
        {"a location's note among pictures that would replace one", kLocationFileSets,
         {{"holiday_image.tga", "a person's picture"}, {"holiday.trn.veltor|Pk0001", Text("holiday.trn", "planted")},
          {"holiday_image.tga.veltor|Pk0002", "planted"}},
         "holiday.trn", "r holiday.trn.veltor|Pk0001\nr holiday_image.tga.veltor|Pk0002\n", {}},
        {"a location's note whose text is no location's", kLocationFileSets,
         {{"menu_image.tga", "a picture"}, {"menu.events", "a person's"}, {"menu.trn.veltor|Pk0001", "planted"}},
         "menu.trn", "d menu_image.tga\nd menu.events\nr menu.trn.veltor|Pk0001\n", {}},
        {"the main file was put in place before the kill", kLocationFileSets,
         {{"demo.trn", Text("demo.trn", "new trn")}, {"demo.col", "old col"}, {"demo.col.veltor|Pk0002", "new col"}},
         "demo.trn", locationNote, {{"demo.trn", Text("demo.trn", "new trn")}, {"demo.col", "new col"}}},
        {"a main file in place that is no location's", kLocationFileSets,
         {{"demo.trn", "a person's notes"}, {"demo.col", "old col"}, {"demo.col.veltor|Pk0002", "new col"}}, "demo.trn",
         locationNote, {}},
    };
    static std::string console;
    fileSetReport = [](const char* text) { console += text + std::string("\n"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder{"veltor_file_set_place"};
        for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
        const std::string note = std::string("veltor file set\n") + c.lines;
        const std::string noteName = std::string(c.main) + ".veltor-set";
        folder.Write(noteName, note);
        console.clear();
        LogCapture log;
        FinishInterruptedWrites(folder.path.string(), true, c.kinds);
        Files left;
        for (const std::string& name : Names(folder.path)) left[name] = folder.Read(name);
        if (c.finished.empty()) {
            Files kept = c.files;
            kept[noteName + ".bad"] = note;
            EXPECT_EQ(left, kept);
            EXPECT_NE(console.find(c.main + std::string("\": the note of an interrupted write of its file set cannot be read")),
                      std::string::npos)
                << console;
        } else {
            EXPECT_EQ(left, c.finished);
            EXPECT_EQ(console, "");
        }
    }
    fileSetReport = nullptr;
}

// A user's folder inside the data folder, or the data folder itself, is another pass's: the data
// folder's pass, which finishes locations only, leaves a save killed between its files there as it is
// (neither set aside nor its temporary files deleted), and the save folder's own pass finishes it.
TEST(FileSetPlaceTest, AFolderFinishedApartIsLeftToItsOwnPass) {
    for (const char* user : {"user", "."}) {
        SCOPED_TRACE(user);
        TempFolder data{"veltor_file_set_apart"};
        const std::string saves = std::string(user) + "/saves";
        data.Write(saves + "/keep.sav", Text("keep.sav", "new save"));
        data.Write(saves + "/keep.inf", "old record");
        data.Write(saves + "/keep.inf.veltor|Pk0001", "new record");
        data.Write(saves + "/keep.sav.veltor-set",
                   "veltor file set\nr keep.sav.veltor|Pk0002\nr keep.inf.veltor|Pk0001\n");
        const std::vector<std::string> killed = Names(data / saves);
        static std::string console;
        fileSetReport = [](const char* text) { console += text + std::string("\n"); };
        console.clear();
        // Named by another path than the pass's own.
        FinishInterruptedWrites(data.path.string(), true, kLocationFileSets, {(data / saves / "..").string()});
        EXPECT_EQ(Names(data / saves), killed);
        EXPECT_EQ(console, "");
        FinishInterruptedWrites((data / saves).string(), true, kSaveFileSets);
        EXPECT_EQ(Names(data / saves), (std::vector<std::string>{"keep.inf", "keep.sav"}));
        EXPECT_EQ(data.Read(saves + "/keep.inf"), "new record");
        EXPECT_EQ(console, "");
        fileSetReport = nullptr;
    }
}

// A set whose note was set aside gets a second and a third unreadable note before a person looked:
// each is set aside under a name of its own, ".bad.1", ".bad.2", so that every text is kept, and the
// set's temporary files stay while any of them is there.
TEST_F(FileSetTest, UnreadableNotesOfOneSetAreEachKept) {
    folder.Write("a.col.veltor|AAAAAA", "new a.col");
    const std::string notes[] = {
        "veltor file set\nd a.dyn\n",
        "veltor file set\nd notes.txt\nr a.col.veltor|AAAAAA\n",
        "garbage\n",
    };
    std::vector<std::string> asides;
    for (const std::string& note : notes) {
        SCOPED_TRACE(note);
        folder.Write("a.trn.veltor-set", note);
        asides.push_back("a.trn.veltor-set.bad" + (asides.empty() ? "" : "." + std::to_string(asides.size())));
        LogCapture log;
        EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), true, kEveryKind), 0) << "the set's temporary file went";
        EXPECT_NE(LogCapture::Text().find("the note is kept as \"" + (folder / asides.back()).string() + "\""),
                  std::string::npos)
            << LogCapture::Text();
        EXPECT_FALSE(fs::exists(folder / "a.trn.veltor-set"));
        for (size_t i = 0; i < asides.size(); ++i) EXPECT_EQ(folder.Read(asides[i]), notes[i]) << asides[i];
    }
    // The person reads and removes the notes set aside first; the last still keeps the set's files.
    fs::remove(folder / asides[0]);
    fs::remove(folder / asides[1]);
    EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), true, kEveryKind), 0);
    EXPECT_EQ(folder.Read("a.col.veltor|AAAAAA"), "new a.col");
    fs::remove(folder / asides[2]);
    EXPECT_EQ(FinishInterruptedWrites(folder.path.string(), true, kEveryKind), 1);
    ExpectOld();
}

// A check that is asked only to read finishes nothing: it warns of the interrupted set and leaves
// every file, the note too, as it is.
TEST_F(FileSetTest, AReaderThatLeavesInterruptedWritesChangesNothing) {
    ASSERT_TRUE(KilledBeforeStep(1, [&] { WriteNew(); }));
    const std::vector<std::string> left = Names(folder.path);
    {
        const InterruptedWritesLeft leave;
        LogCapture log;
        EXPECT_FALSE(FinishFileSet((folder / "a.trn").string()));
        EXPECT_NE(LogCapture::Text().find("interrupted"), std::string::npos) << LogCapture::Text();
        EXPECT_EQ(Names(folder.path), left);
    }
    EXPECT_TRUE(FinishFileSet((folder / "a.trn").string()));
    ExpectNew();
}

}  // namespace file_set_test
}  // namespace
