// The location file set: reading the .trn keys (with the .col in step), writing the set back through
// temporary files, and the companions (.area, .dyn, .events, time snapshots) that go with it.

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/loading_screen.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "foundation/files/pak_file_system.h"
#include "support/file_size_limit.h"
#include "support/data_folder.h"
#include "level/dynamic_object_manager.h"
#include "platform/user_folder.h"
#include "support/fatal_text.h"
#include "support/killed_write.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "support/temp_folder.h"
#include "world/location/location.h"
#include "world/location/location_path_rules.h"
#include "world/sky/time_environment_table.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "[h]" for each of the 25 vertices of a 2 x 2 grid: corners take the long form.
std::string Verts(int count, float height) {
    std::string out = "(verts\n";
    for (int i = 0; i < count; ++i) {
        const int column = i % 5, row = i / 5;
        const bool corner = column % 2 == 0 && row % 2 == 0;
        out += corner ? " [" + std::to_string(height) + " 0 0 0 0 0]\n" : " [" + std::to_string(height) + "]\n";
    }
    return out + ")\n";
}

class LocationFileTest : public testing::Test {
protected:
    fs::path Host(const std::string& relative) const { return data.dir / relative; }
    void Put(const std::string& gamePath, const std::string& text) { data.Write(gamePath, text); }
    // The console's output lines, oldest first, each ending in a line feed.
    static std::string ConsoleText() {
        std::string shown;
        for (int32_t i = console->output.lineCount - 1; i >= 0; --i) shown += std::string(console->output.Get(i)) + "\n";
        return shown;
    }

    DataFolder data;
};

TEST_F(LocationFileTest, ReadsTheSimpleKeys) {
    Put("data\\l\\a.trn",
        "(size 2 2)\n"
        "(light ff804020 30 0.25 0.75)\n"
        "(ambient 102030 1 0.5)\n"
        "(bkg 11223344 100 2000)\n"
        "(portal 0) (vil 1) (remove 1) (balance 0) (updDayTime 0)\n"
        "(dayTime NIGHT)\n"
        "(dayTimes 10 20 30 40)\n"
        "(rain 1 300 2 10 22777b88 \"\" 0.5)\n"
        "(water 12.5)\n"
        "(music \"data\\music\\calm\" 3)\n"
        "(flags (onVisit \"visited\") (other x) (onActive \"\"))\n"
        "(north 12.6)\n"
        "(unknown 1 2 3)\n"
        "loose words\n");
    Location location;
    location.shadowFactor = 0.3f;
    ASSERT_TRUE(location.Load("data\\l\\a.trn", nullptr, 0, 0));
    EXPECT_EQ(location.cellsX, 2);
    EXPECT_EQ(location.lightColour.packed, 0xFF804020u);  // alpha is not read
    EXPECT_FLOAT_EQ(location.sunAngle, 30.0f);
    EXPECT_FLOAT_EQ(location.lightRampHigh, 0.75f);
    EXPECT_FLOAT_EQ(location.shadowFactor, 0.3f);  // four values leave it
    EXPECT_EQ(location.ambientColour.packed, 0xFF102030u);
    EXPECT_EQ(location.ambientFromLight, 1);
    EXPECT_EQ(location.backgroundColour.packed, 0x11223344u);
    EXPECT_FLOAT_EQ(location.baseFogEnd, 2000.0f);
    EXPECT_EQ(location.portalsEnabled, 0);
    EXPECT_TRUE(location.IsVillage());
    EXPECT_EQ(location.removeFlag, 1);
    EXPECT_EQ(location.balance, 0);
    EXPECT_EQ(location.updateDayTime, 0);
    EXPECT_EQ(location.dayTime, 8);
    EXPECT_EQ(location.dayTimes[3], 40);
    EXPECT_TRUE(location.weather.IsActive());
    EXPECT_FALSE(location.weather.sounds[0].name);  // the empty name is none
    EXPECT_FLOAT_EQ(location.weather.sounds[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(location.waterLevel, 12.5f);  // one value is enough
    EXPECT_STREQ(location.musicName, "data\\music\\calm");
    EXPECT_FLOAT_EQ(location.musicVolume, 1.0f);  // limited to 1
    ASSERT_NE(location.onVisitFlag, nullptr);
    EXPECT_STREQ(location.onVisitFlag->name, "visited");
    EXPECT_EQ(location.onActiveFlag, nullptr);
    EXPECT_FLOAT_EQ(location.northAngle, 12.6f);
    EXPECT_EQ(location.loading, 0);
    EXPECT_STREQ(location.baseName, "a");
}

TEST_F(LocationFileTest, SizeClearsWhatCameBeforeAndOverridesReplaceIt) {
    Put("data\\late.trn", "(music \"tune\")\n(north 5)\n(size 0 0)\n");
    Location location;
    ASSERT_TRUE(location.Load("data\\late.trn", nullptr, 64, 40));
    EXPECT_EQ(location.cellsX, 64);
    EXPECT_EQ(location.cellsZ, 40);
    EXPECT_EQ(location.musicName, nullptr);

    Location missing;
    EXPECT_FALSE(missing.Load("data\\none.trn", nullptr, 0, 0));
    EXPECT_EQ(missing.loading, 0);
}

// A size that cannot be a grid once a caller's sizes replaced the file's (no whole number, under 1,
// or above the size limit) stops the load with an error naming the file, the line and the size as it
// was written or given: no empty location is loaded in its place.
TEST_F(LocationFileTest, ASizeThatIsNoGridIsRefusedNamingTheFileAndTheLine) {
    const std::string verts = Verts(25, 7.0f);  // a 2 x 2 grid's
    const struct Case {
        std::string text;
        int32_t overrideX, overrideZ;
        std::string error;
        int line;  // 0: the file has no line to name
    } cases[] = {
        {"(size 0 0)\n" + verts, 0, 0, "a terrain of 0 x 0 cells cannot be loaded", 1},
        {"(size 0 0)\n", 0, 40, "a terrain of 0 x 40 cells cannot be loaded", 1},
        {"(size 32 0)\n", 0, 0, "a terrain of 32 x 0 cells cannot be loaded", 1},
        {"(size 2 -2)\n", 0, 0, "a terrain of 2 x -2 cells cannot be loaded", 1},
        {"(size nan nan)\n" + verts, 0, 0, "the size \"nan\" is no whole number of cells", 1},
        {"(size 2 2.5)\n" + verts, 0, 0, "the size \"2.5\" is no whole number of cells", 1},
        // Far more than memory holds: refused before anything is made, in the file's own words.
        {"(size 2047 2047)\n", 0, 0, "a terrain of 2047 x 2047 cells cannot be loaded", 1},
        {"(size 257 256)\n", 0, 0, "the whole at most 263169 vertices", 1},
        {"(music \"x\")\n(size 4294967328 32)\n", 0, 0, "a terrain of 4294967328 x 32 cells cannot be loaded", 2},
        {"(size -99999999999 2)\n", 0, 0, "a terrain of -99999999999 x 2 cells cannot be loaded", 1},
        {"(music \"x\")\n(north 5)\n", 0, 0, "the file has no size line", 0},
        {"(size 2 2)\n" + verts, 0, 3000, "a terrain of 2 x 3000 cells cannot be loaded", 1},
        {"(size 2 2)\n" + verts, -5, -5, "a terrain of -5 x -5 cells cannot be loaded", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Put("data\\bad\\s.trn", c.text);
        Location location;
        const std::string text = FatalText([&] { location.Load("data\\bad\\s.trn", nullptr, c.overrideX, c.overrideZ); });
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        const std::string place = c.line > 0 ? "file \"data\\bad\\s.trn\", line " + std::to_string(c.line)
                                             : "file \"data\\bad\\s.trn\"";
        EXPECT_NE(text.find(place), std::string::npos) << text;
        EXPECT_EQ(location.loading, 0);
    }

    // The sizes a grid can have run to 256 x 256 cells, or as many vertices in another shape.
    EXPECT_TRUE(Location::IsGridSizeAllowed(256, 256));
    EXPECT_TRUE(Location::IsGridSizeAllowed(2047, 31));
    EXPECT_FALSE(Location::IsGridSizeAllowed(2047, 32));
}

// A vertex or rect list of another count than the grid's (the file's own size, or one a caller gives
// in its place) is read as far as the grid goes: the vertices past the list stay at height 0 and
// entries past the grid are not read. The location loads, and a warning naming the file and the
// list's line is shown on the console and written to the log.
TEST_F(LocationFileTest, ListsOfAnotherCountAreReadAsFarAsTheGridGoesWithAWarning) {
    const std::string verts = Verts(25, 7.0f);  // a 2 x 2 grid's, on lines 2 .. 28
    const std::string rects = "(rects [[] [] 0 0] [[] [] 0 0] [[] [] 0 0] [[] [] 0 0])\n";  // line 29
    const struct Case {
        std::string text;
        int32_t overrideX, overrideZ;
        int32_t cellsZ;               // cellsX is 2
        float firstHeight, lastHeight;  // of vertex 0 and the grid's last vertex
        std::vector<std::string> warnings;
    } cases[] = {
        {"(size 2 2)\n" + Verts(3, 7.0f), 0, 0, 2, 7.0f, 0.0f,
         {"data\\w.trn, line 2: Location::Load() : the vertex list holds 3 entries for the 25 vertices of a 2 x 2 grid"}},
        {"(size 2 2)\n" + Verts(30, 7.0f), 0, 0, 2, 7.0f, 7.0f,
         {"data\\w.trn, line 2: Location::Load() : the vertex list holds 30 entries for the 25 vertices of a 2 x 2 "
          "grid; the rest are not read"}},
        {"(size 2 2)\n" + verts + "(rects [[] [] 0 0])\n", 0, 0, 2, 7.0f, 7.0f,
         {"data\\w.trn, line 29: Location::Load() : the rect list holds 1 entries for the 4 rects of a 2 x 2 grid"}},
        {"(music \"x\")\n" + verts + "(size 2 2)\n", 0, 0, 2, 0.0f, 0.0f,
         {"data\\w.trn, line 2: Location::Load() : the vertex list comes before any size line and is not read"}},
        // A caller's grid of more rows: the file's rows, then flat ones.
        {"(size 2 2)\n" + verts + rects, 0, 3, 3, 7.0f, 0.0f,
         {"line 2: Location::Load() : the vertex list holds 25 entries for the 35 vertices of a 2 x 3 grid",
          "line 29: Location::Load() : the rect list holds 4 entries for the 6 rects of a 2 x 3 grid"}},
        // A caller's grid of fewer rows.
        {"(size 2 2)\n" + verts + rects, 2, 1, 1, 7.0f, 7.0f,
         {"line 2: Location::Load() : the vertex list holds 25 entries for the 15 vertices of a 2 x 1 grid",
          "line 29: Location::Load() : the rect list holds 4 entries for the 2 rects of a 2 x 1 grid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Put("data\\w.trn", c.text);
        LogCapture log;
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        Location location;
        ASSERT_TRUE(location.Load("data\\w.trn", nullptr, c.overrideX, c.overrideZ));
        EXPECT_EQ(location.cellsX, 2);
        EXPECT_EQ(location.cellsZ, c.cellsZ);
        EXPECT_FLOAT_EQ(location.vertexBlocks.front()->baseHeight, c.firstHeight);
        EXPECT_FLOAT_EQ(location.vertexBlocks.back()->baseHeight, c.lastHeight);
        const std::string shown = ConsoleText();
        for (const std::string& warning : c.warnings) {
            EXPECT_NE(LogCapture::Text().find("warning: data\\w.trn, " + warning.substr(warning.find("line"))),
                      std::string::npos)
                << LogCapture::Text();
            EXPECT_NE(shown.find(warning), std::string::npos) << shown;
        }
    }

}

// Within a section every list is an entry: a word between them is passed by, and the entries after
// it are read, each onto its own vertex, rect, flag and time environment.
TEST_F(LocationFileTest, AStrayWordInsideASectionCutsNoEntryOff) {
    std::string verts = Verts(24, 7.0f);  // all but the last corner of a 2 x 2 grid
    verts.resize(verts.size() - 2);       // without the closing line
    Put("data\\s.trn", "(size 2 2)\n" + verts + " stray [9 0 0 0 0 0]\n)\n"
                        "(rects [[] [] 0 0] [[] [] 0 0] [[] [] 0 0] stray [[] [] 5 0])\n"
                        "(flags stray (onVisit \"visited\"))\n"
                        "(times (time (name DAY)) stray (time stray (name NIGHT)) (actTime 1))\n");
    Location location;
    ASSERT_TRUE(location.Load("data\\s.trn", nullptr, 0, 0));
    EXPECT_FLOAT_EQ(location.vertexBlocks.back()->baseHeight, 9.0f);
    EXPECT_EQ(location.rects.back()->quarterMarks, 5);
    ASSERT_NE(location.onVisitFlag, nullptr);
    EXPECT_STREQ(location.onVisitFlag->name, "visited");
    ASSERT_EQ(location.timeEnvironments->Count(), 2);
    EXPECT_EQ(location.timeEnvironments->At(1)->name, "NIGHT");
    EXPECT_EQ(location.timeEnvironments->CurrentIndex(), 1);
}

// A grid of another width than the file's takes the vertex entries in the file's order, so that a
// corner vertex meets an entry of a height alone: the load is refused as one thing, naming the file,
// the vertex list's line, the file's grid and the grid asked for, and without the warning about the
// list's count that a location read at another size gets.
TEST_F(LocationFileTest, AVertexListReadAtAnotherWidthIsRefusedAsSuch) {
    Put("data\\wide.trn", "(size 2 2)\n" + Verts(25, 7.0f));
    const struct {
        int32_t overrideX, overrideZ;
        const char* grid;
    } cases[] = {
        {4, 2, "4 x 2"},  // wider
        {1, 0, "1 x 2"},  // narrower, with more entries than vertices
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        LogCapture log;
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        Location location;
        const std::string text = FatalText([&] { location.Load("data\\wide.trn", nullptr, c.overrideX, c.overrideZ); });
        EXPECT_EQ(text, "Location::Load() : the file was written for a grid of 2 x 2 cells and a grid of " +
                            std::string(c.grid) +
                            " is asked for; its vertex list cannot be read at another width\nfile \"data\\wide.trn\", "
                            "line 2");
        EXPECT_EQ(LogCapture::Text().find("vertex list holds"), std::string::npos) << LogCapture::Text();
        EXPECT_EQ(console->output.lineCount, 0);
        EXPECT_EQ(location.loading, 0);
    }

    // The same width with other rows is read as far as the grid goes, and a list that ends before the
    // rows part ways is read at any width.
    Location rows;
    EXPECT_TRUE(rows.Load("data\\wide.trn", nullptr, 0, 1));
    Put("data\\wide.trn", "(size 2 2)\n" + Verts(3, 7.0f));
    Location few;
    ASSERT_TRUE(few.Load("data\\wide.trn", nullptr, 4, 2));
    EXPECT_FLOAT_EQ(few.vertexBlocks[2]->baseHeight, 7.0f);
}

// The writer puts the size first. A size line after other keys (a second one, or one after the
// objects or the vertices) makes the grid anew, so that what was read before it is dropped: the load
// stays so, and a warning naming the file and the line says what happened, on the console and in the
// log. A file with its size first gets no such warning.
TEST_F(LocationFileTest, ASizeLineAfterOtherKeysIsToldToDropWhatCameBefore) {
    const std::string verts = Verts(25, 7.0f);  // lines 2 .. 28 after one line
    const struct {
        std::string text;
        int line;  // of the late size line; 0: no warning
        float height;
    } cases[] = {
        {"(size 2 2)\n" + verts + "(size 2 2)\n", 29, 0.0f},
        {"(size 2 2)\n(objects\n)\n(size 2 2)\n" + verts, 4, 7.0f},
        {"(music \"x\")\n(size 2 2)\n(north 5)\n", 2, 0.0f},
        {"(size 2 2)\n" + verts + "(music \"x\")\n", 0, 7.0f},
        {"(unknown 1)\n(size 2 2)\n" + verts, 0, 7.0f},  // a list no key reads drops nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Put("data\\late.trn", c.text);
        LogCapture log;
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        Location location;
        ASSERT_TRUE(location.Load("data\\late.trn", nullptr, 0, 0));
        EXPECT_FLOAT_EQ(location.vertexBlocks.front()->baseHeight, c.height);
        const std::string shown = ConsoleText();
        const std::string warning = "data\\late.trn, line " + std::to_string(c.line) +
                                    ": Location::Load() : a size line after other keys makes the grid anew; what was "
                                    "read before it is dropped";
        if (c.line == 0) {
            EXPECT_EQ(shown.find("size line"), std::string::npos) << shown;
            EXPECT_EQ(LogCapture::Text().find("size line"), std::string::npos) << LogCapture::Text();
            continue;
        }
        EXPECT_NE(shown.find("warning: " + warning), std::string::npos) << shown;
        EXPECT_NE(LogCapture::Text().find("warning: " + warning), std::string::npos) << LogCapture::Text();
    }
}

TEST_F(LocationFileTest, AMissingValueNamesTheFile) {
    Put("data\\short.trn", "(size 2 2)\n(ambient 102030 1)\n");
    Location location;
    const std::string text = FatalText([&] { location.Load("data\\short.trn", nullptr, 0, 0); });
    EXPECT_NE(text.find("short.trn"), std::string::npos) << text;
    EXPECT_EQ(location.loading, 0);
}

// Writes A from a hand-made set, reads A back and writes B: every file of B equals A's.
TEST_F(LocationFileTest, TheWrittenSetReadsBackToTheSameFiles) {
    Put("data\\dyn\\barrel.dynamic", "(name x)\n");
    Put("data\\src\\s.trn",
        "(size 2 2)\n(cam 0 100 100 0 -1 -1 (tracePos 0 0 0) (dirLen 290) (rxry -0.6864 0))\n(light ff804020 30 0.25 0.75 0.5)\n(rain 1 300 2 10 22777b88 \"data\\sfx\\rain\" 0.5)\n"
        "(music \"data\\music\\calm\" 0.5)\n(flags (onVisit \"seen\"))\n(north -12.5)\n"
        "(times (time (type DAY)) (time (type NIGHT)))\n" +
            Verts(25, 3.0f) + "(rects [[] [] 0 0] [[] [] 0 0] [[] [] 0 0] [[] [] 0 0])\n");
    Put("data\\src\\s.dyn", "(obj \"data\\dyn\\barrel.dynamic\" (id 1) (pos 10 0 10))\n");
    Put("data\\src\\s.events", "(camPaths [(p 1 2 3)] [])\n(events [\"a b\" (id 100001)])\n");
    Put("data\\a\\s.dyn", "stale");

    Location source;
    ASSERT_TRUE(source.Load("data\\src\\s.trn", nullptr, 0, 0));
    ASSERT_EQ(source.timeEnvironments->Count(), 2);
    source.timeEnvironments->At(0)->colourSnapshot.assign(static_cast<size_t>(source.SnapshotSize()), 7);
    ASSERT_TRUE(source.Write("data\\a\\s.trn", true));
    EXPECT_STREQ(source.filePath, "data\\a\\s.trn");

    Location copy;
    ASSERT_TRUE(copy.Load("data\\a\\s.trn", nullptr, 0, 0));
    EXPECT_EQ(copy.dynamicObjects->objects.size(), 1u);
    EXPECT_FLOAT_EQ(copy.shadowFactor, 0.5f);
    EXPECT_FLOAT_EQ(copy.northAngle, -13.0f);  // halves away from zero
    ASSERT_TRUE(copy.Write("data\\a\\b\\s.trn", false));

    for (const char* name : {"s.trn", "s.col", "s.area", "s.dyn", "s.events", "s_time0.col"}) {
        ASSERT_TRUE(fs::exists(Host("data/a") / name)) << name;
        EXPECT_EQ(ReadFile(Host("data/a") / name), ReadFile(Host("data/a/b") / name)) << name;
    }
    EXPECT_FALSE(fs::exists(Host("data/a/s_time1.col")));
    const std::string text = ReadFile(Host("data/a/s.trn"));
    EXPECT_EQ(text.rfind("(size 2 2)\r\n\r\n(cam\r\n", 0), 0u) << text;
    for (const char* line : {"(light ff804020 30.000 0.250 0.750 0.500)\r\n\r\n", "(dayTime UNKNOWN)\r\n(rain 1",
                             " 22777b88 \"data\\sfx\\rain\" 0.50)", "(music \"data\\music\\calm\" 0.500)",
                             "(flags\r\n (onVisit \"seen\")\r\n)", "(north -13)"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(ReadFile(Host("data/a/s.col")).size(), 25u * 4 + 4 * 2);  // colours, then a zero per rect
    const std::string events = ReadFile(Host("data/a/s.events"));
    EXPECT_EQ(events.rfind("(actBehId 0)\r\n(lastBehId 0)\r\n(events\r\n\t[\"a b\"\r\n\t\t(id 100001)\r\n\t]\r\n)\r\n(camPaths\r\n", 0), 0u)
        << events;

    // Without dynamic objects the list file goes.
    copy.dynamicObjects->Clear();
    ASSERT_TRUE(copy.Write("data\\a\\s.trn", false));
    EXPECT_FALSE(fs::exists(Host("data/a/s.dyn")));
}

// A location without a terrain grid would be written as a file the loader refuses: nothing is written,
// and a file of that name stays as it was.
TEST_F(LocationFileTest, ALocationWithoutAGridIsNotWritten) {
    Put("data\\g\\kept.trn", "(size 2 2)\n");
    Location empty;
    EXPECT_FALSE(empty.Write("data\\g\\kept.trn", false));
    EXPECT_FALSE(empty.Write("data\\g\\new.trn", false));
    EXPECT_EQ(ReadFile(Host("data/g/kept.trn")), "(size 2 2)\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Host("data/g")), fs::directory_iterator()), 1);
}

// The files of a location are one set: when one of them cannot be written, none is, so that the text
// never describes other companions than its own.
TEST_F(LocationFileTest, AFailedFileMakesTheWriteFalseAndWritesNoneOfTheSet) {
    Put("data\\w\\old.trn", "(size 2 2)\n");
    Location location;
    ASSERT_TRUE(location.Load("data\\w\\old.trn", nullptr, 0, 0));
    // A folder where the colour file would go, or where the text would.
    for (const char* blocked : {"new.col", "blocked.trn"}) {
        SCOPED_TRACE(blocked);
        fs::create_directories(Host("data/w") / blocked);
        const std::string stem = std::string(blocked).substr(0, std::string(blocked).find('.'));
        EXPECT_FALSE(location.Write(("data\\w\\" + stem + ".trn").c_str(), false));
        for (const char* extension : {".trn", ".col", ".area", ".events"})
            EXPECT_EQ(fs::is_directory(Host("data/w") / (stem + extension)), stem + extension == blocked) << extension;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host("data/w"))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked.trn", "new.col", "old.trn"})) << "no temporary file is left";
}

// Two locations written in turn over the same files: the old set, and the new one a test writes.
class LocationSetTest : public LocationFileTest {
protected:
    void SetUp() override {
        Put("data\\dyn\\barrel.dynamic", "(name x)\n");
        Put("data\\src\\old.trn", "(size 2 2)\n");
        Put("data\\src\\old.dyn", "(obj \"data\\dyn\\barrel.dynamic\" (id 1) (pos 10 0 10))\n");
        Put("data\\src\\old.events", "(events [\"old\" (id 100001)])\n");
        Put("data\\src\\new.trn", "(size 8 8)\n(times (time (type DAY)))\n");
        Put("data\\src\\new.dyn", "(obj \"data\\dyn\\barrel.dynamic\" (id 1) (pos 40 0 40))\n");
        Put("data\\src\\new.events", "(events [\"new\" (id 100002)])\n");
        ASSERT_TRUE(newer.Load("data\\src\\new.trn", nullptr, 0, 0));
        newer.timeEnvironments->At(0)->colourSnapshot.assign(static_cast<size_t>(newer.SnapshotSize()), 7);
        Location older;
        ASSERT_TRUE(older.Load("data\\src\\old.trn", nullptr, 0, 0));
        ASSERT_TRUE(older.Write("data\\o\\s.trn", false));
        oldFiles = Files("data/o");
        ASSERT_TRUE(newer.Write("data\\ref\\s.trn", false));
        newFiles = Files("data/ref");
        ASSERT_NE(oldFiles, newFiles);
    }
    // Every file of the folder by name, with its bytes.
    std::map<std::string, std::string> Files(const std::string& folder) const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Host(folder)))
            files[entry.path().filename().string()] = ReadFile(entry.path());
        return files;
    }
    void PutOldFilesBack() {
        fs::remove_all(Host("data/o"));
        fs::create_directories(Host("data/o"));
        for (const auto& [name, bytes] : oldFiles) std::ofstream(Host("data/o") / name, std::ios::binary) << bytes;
    }

    Location newer;
    std::map<std::string, std::string> oldFiles, newFiles;
};

// A disk that fills while the set is written (here a file may not grow past 2 KB, which the small
// companions fit in and the text does not) keeps every old file as it was: the new list of dynamic
// objects and the new events must not go in beside the old text.
TEST_F(LocationSetTest, AWriteThatRunsOutOfRoomKeepsEveryOldFile) {
    ASSERT_LT(newFiles["s.dyn"].size(), 2048u);
    ASSERT_GT(newFiles["s.trn"].size(), 2048u);
    bool written;
    {
        const FileSizeLimit small(2048);
        written = newer.Write("data\\o\\s.trn", false);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(Files("data/o"), oldFiles) << "no file is replaced and no temporary file is left";
}

// A kill while the written files are put in place leaves some new files beside old ones, and a note;
// the next load of the location finishes the set first, and reads the new location whole.
TEST_F(LocationSetTest, AKillWhileTheFilesArePutInPlaceIsFinishedByTheNextLoad) {
    size_t step = 0;
    for (; KilledBeforeStep(step, [&] { newer.Write("data\\o\\s.trn", false); }); ++step) {
        SCOPED_TRACE(testing::Message() << "killed before step " << step);
        const std::map<std::string, std::string> left = Files("data/o");
        ASSERT_EQ(left.count("s.trn.veltor-set"), 1u);
        if (step > 0) {
            EXPECT_EQ(left.at("s.trn"), newFiles["s.trn"]) << "the text is put in place first";
        }
        EXPECT_EQ(left.at("s.events"), oldFiles["s.events"]) << "the events are put in place last";

        Location read;
        ASSERT_TRUE(read.Load("data\\o\\s.trn", nullptr, 0, 0));
        EXPECT_EQ(read.cellsX, 8);
        ASSERT_EQ(read.dynamicObjects->objects.size(), 1u);
        EXPECT_NEAR(read.dynamicObjects->objects[0]->position.x, 40.0f, 1.0f);
        ASSERT_EQ(read.behaviours->events.size(), 1u);
        EXPECT_EQ(*read.behaviours->events[0]->name, "new");
        EXPECT_EQ(Files("data/o"), newFiles);
        PutOldFilesBack();
    }
    EXPECT_GE(step, 6u) << "the text, its colours, the snapshot, the map, the objects and the events";
    EXPECT_EQ(Files("data/o"), newFiles) << "the write that was not killed";
}

TEST_F(LocationFileTest, EventsNeedAManagerAndAParsableFile) {
    Location location;
    EXPECT_FALSE(location.LoadEvents("data\\none.events"));
    Put("data\\e.events", "(a 1)\n(events [\"x\"])\n");
    EXPECT_TRUE(location.LoadEvents("data\\e.events"));
    EXPECT_EQ(location.behaviours->events.size(), 1u) << "other keys are ignored";
    EXPECT_TRUE(location.WriteEvents("data\\out.events"));
    EXPECT_EQ(ReadFile(Host("data/out.events")), "(actBehId 0)\r\n(lastBehId 0)\r\n(events\r\n\t[\"x\"\r\n\t]\r\n)\r\n");
}

TEST(ProgressBarInit, SetsTheFrameTheFillAndTheDarkerBackground) {
    ProgressBar bar;
    bar.Init(10, 20, 104, 14, 0x80497394u);
    EXPECT_FLOAT_EQ(bar.fillPosition[0], 12.0f);
    EXPECT_FLOAT_EQ(bar.fillPosition[1], 22.0f);
    EXPECT_FLOAT_EQ(bar.fillWidth, 100.0f);
    EXPECT_FLOAT_EQ(bar.fillHeight, 10.0f);
    EXPECT_EQ(bar.fillColour, 0x80497394u);
    EXPECT_EQ(bar.innerColour, 0x802B4558u);  // red, green and blue x 0.6, alpha kept
    EXPECT_EQ(bar.frameColour, 0xff101010u);
    EXPECT_FLOAT_EQ(bar.drawnProgress, -1000.0f);
    EXPECT_FLOAT_EQ(bar.step, 0.01f);
}

TEST(ScriptPathRules, ReadsStayInTheDataRootsWritesMayUseTheUserFolder) {
    DataFolder data;
    const std::string root = data.dir.string();
    const std::string user = UserDataFolder();
    struct Case {
        std::string path;
        bool read, write;
    };
    const std::vector<Case> cases = {
        {"data\\levels\\a.trn", true, true},
        {"data/levels/../levels/a.trn", true, true},
        {"..\\outside.trn", false, false},
        {"C:\\windows\\a.trn", false, false},
        {root + "/data/a.trn", true, true},
        {root + "/data/../../elsewhere.trn", false, false},
        {user + "/levels/mine.trn", false, true},
        {user + "/../escape.trn", false, false},
        {"/etc/passwd", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsScriptReadPathAllowed(c.path.c_str()), c.read) << c.path;
        EXPECT_EQ(IsScriptWritePathAllowed(c.path.c_str()), c.write) << c.path;
    }
}

// A write is judged where it lands: links made in the data folder and the user's folder lead nowhere
// else, and a second data root (here "/", as "-cd /" would set it) is only read.
TEST(ScriptPathRules, WritesLandOnlyInTheDataFolderAndTheUserFolderNeverThroughALink) {
    DataFolder data;
    TempFolder elsewhere{"veltor_elsewhere"};
    elsewhere.Write("precious.txt", "keep");
    const fs::path user = UserDataFolder();
    fs::create_directories(user);
    struct Link {
        fs::path at;
        fs::path to;
    };
    const Link links[] = {
        {data.dir / "data" / "out", elsewhere.path},                     // a folder elsewhere
        {data.dir / "data" / "prec.trn", elsewhere / "precious.txt"},    // a file elsewhere
        {data.dir / "data" / "later.trn", elsewhere / "later.txt"},      // a file not there yet
        {data.dir / "data" / "inside.trn", data.dir / "data" / "a.trn"},  // even one that stays inside
        {user / "away", elsewhere.path},
    };
    data.Write("data\\a.trn", "");
    // The user's folder is the test program's: its link goes with the test, whatever happens.
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } userLink{user / "away"};
    for (const Link& link : links) fs::create_symlink(link.to, link.at);
    ScopedValue<std::string> cd{fileSystem.cdPath, "/"};
    const std::string root = data.dir.string();
    struct Case {
        std::string path;
        bool read, write;
    };
    const std::vector<Case> cases = {
        {"data\\out\\x.trn", true, false},
        {"data\\OUT\\x.trn", true, false},  // the resolver's letter case finds the link
        {"data\\out\\sub\\x.trn", true, false},
        {"data\\prec.trn", true, false},
        {"data\\later.trn", true, false},
        {"data\\inside.trn", true, false},
        {"data\\new\\x.trn", true, true},
        {root + "/data/out/x.trn", true, false},
        {root + "/data/prec.trn", true, false},
        {root + "/data/x/../out/x.trn", true, false},
        {root + "/data/./a.trn", true, false},
        {root + "/data/a.trn", true, true},
        {(user / "away" / "x.trn").string(), true, false},
        {(user / "mine.trn").string(), true, true},
        {(elsewhere / "x.trn").string(), true, false},
        {"/etc/passwd", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsScriptReadPathAllowed(c.path.c_str()), c.read) << c.path;
        EXPECT_EQ(IsScriptWritePathAllowed(c.path.c_str()), c.write) << c.path;
    }
    for (const Link& link : links) EXPECT_TRUE(fs::is_symlink(link.at)) << link.at;
}

}  // namespace
