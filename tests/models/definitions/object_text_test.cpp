// The object text form read through Parcon and written back, and the object's saved state.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "level/object_group.h"
#include "models/object_entry_reader.h"
#include "models/test_level_object.h"
#include "world/location/location.h"

namespace {

// Read puts the object in the location but does not register it, so a test that checks the written
// id must call Register between Read and Written.
class ObjectTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }

    // Reads the first entry of the text (a level file's object list) into o, which belongs to the
    // location; the kind word is skipped as the list reader does.
    void Read(const std::string& text, LevelObject& o) {
        o.SetLocation(&location);
        ReadFirstEntry(data, text, [&](ParconCursor& entry) { o.ReadText(entry, nullptr); });
    }

    // The entry as the list writer frames it.
    static std::string Written(LevelObject& o) { return WrittenEntry(o); }

    DataFolder data;
    Location location;
};

TEST_F(ObjectTextTest, EntryRoundTripsByteForByte) {
    // The text is already in the writer's own form, with three decimals and mirror and off as 1.
    // The id is 1 because that is what the first object registered with a fresh location gets.
    const std::string entry =
        " (obj BASE\n"
        "  (id 1)\n"
        "  (pos 1.235 -20.500 0.000 3.250)\n"
        "  (angs 0.000 1.571 -3.142)\n"
        "  (time SUNRISE NIGHT)\n"
        "  (mirror 1)\n"
        "  (off 1)\n"
        "  (name \"the \\\"old\\\" gate\")\n"
        " )\n";
    TestLevelObject o;
    Read(entry, o);
    EXPECT_STREQ(o.GetName(), "the \"old\" gate");
    // SUNRISE is bit 1 and NIGHT bit 8, and the 0x80 bit is set beside them: 0x80 + 1 + 8 = 0x89.
    // DAY is bit 2, which gives the 0x8a checked in the next test.
    EXPECT_EQ(o.timeMask, 0x89);
    location.levelObjects->Register(&o);
    EXPECT_EQ(Written(o), entry);
}

TEST_F(ObjectTextTest, KeysAsTheyAreReadAndWrittenAgain) {
    struct Case {
        const char* keys;
        const char* line;  // the line written back
    } cases[] = {
        {"(time DAY NIGHT)", "  (time DAY NIGHT)\n"},
        {"(time ANY)", "  (time SUNRISE DAY SUNSET NIGHT)\n"},
        {"(time UNKNOWN)", "  (time UNKNOWN)\n"},
        {"(time)", "  (time UNKNOWN)\n"},
        {"(time day (x) NIGHT)", "  (time NIGHT)\n"},  // case-sensitive; lists add nothing
        {"(mirror 2)", "  (mirror 1)\n"},
        {"(off 5)", "  (off 1)\n"},
        {"(pos 1.23456 0 -0.0004 1e2)", "  (pos 1.235 0.000 -0.000 100.000)\n"},
        {"(pos 1 2 3 4) (pos 5 6 7 8)", "  (pos 5.000 6.000 7.000 8.000)\n"},  // the later one holds
        {"(name \"x\") (name \"\")", ""},
    };
    for (const Case& c : cases) {
        TestLevelObject o;
        Read(std::string(" (obj BASE ") + c.keys + ")\n", o);
        location.levelObjects->Register(&o);
        const std::string text = Written(o);
        // An empty line in the table means that the key must not be written back, so this case
        // looks for the absence of a name instead.
        if (*c.line) EXPECT_NE(text.find(c.line), std::string::npos) << c.keys << "\n" << text;
        else EXPECT_EQ(text.find("(name"), std::string::npos) << c.keys << "\n" << text;
    }

    // The written text shows mirror and off as 1 either way, so only the fields tell them apart:
    // mirror keeps the 2 it read, while off is reduced to 1 on reading.
    TestLevelObject o;
    Read(" (obj BASE (time DAY NIGHT) (mirror 2) (off 5))\n", o);
    EXPECT_EQ(o.timeMask, 0x8a);
    EXPECT_EQ(o.mirror, 2) << "kept as read, not reduced to 1";
    EXPECT_EQ(o.disabled, 1);
    Read(" (obj BASE (time ANY))\n", o);
    EXPECT_EQ(o.timeMask, 0x8f);
}

TEST_F(ObjectTextTest, TheRuntimeIdIsWrittenAndUnknownKeysAreSkipped) {
    TestLevelObject first, second, o;
    // Two earlier registrations push the third object's id to 3, so it can't be confused with the
    // 7 read from the file.
    location.levelObjects->Register(&first);
    location.levelObjects->Register(&second);
    Read(" (obj BASE (colour 1 2 3) (id 7) 42 [pos 9 9 9 9])\n", o);
    EXPECT_EQ(o.fileId, 7);
    EXPECT_EQ(o.position.x, 0.0f) << "an unnamed list is no key";
    location.levelObjects->Register(&o);
    EXPECT_EQ(o.id, 3);
    const std::string text = Written(o);
    // The first line is 11 characters long with its newline at index 10, so a search from 12 finds
    // the end of the second line. The id must therefore follow the kind directly.
    EXPECT_EQ(text.substr(0, text.find('\n', 12) + 1), " (obj BASE\n  (id 3)\n");
}

TEST_F(ObjectTextTest, ShortKeyListsFailNamingTheFileAndLeaveTheObject) {
    // Each list is one value short: pos takes four, angs three, id and name one.
    for (const char* keys : {"(pos 1 2 3)", "(id)", "(angs 1 2)", "(name)"}) {
        TestLevelObject o;
        // A position other than the default shows a partial read: taking the 1 of the short pos
        // list would change x from 4.
        o.SetPosition({4, 5, 6});
        try {
            Read(std::string(" (obj BASE ") + keys + ")\n", o);
            ADD_FAILURE() << keys << " read without an error";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.text).find("data\\level.txt"), std::string::npos) << e.text;
        }
        EXPECT_EQ(o.position.x, 4.0f) << keys;
        EXPECT_EQ(o.shiftY, 0.0f) << keys;
    }
}

// Records the tags of the state elements it is handed.
class StateObject : public TestLevelObject {
public:
    // Answers false for each element, and the test relies on LoadState still going on to the next
    // one.
    bool LoadStateElement(ChunkReader& r) override {
        tags.push_back(r.Current()->NameString());
        return false;
    }
    std::vector<std::string> tags;
};

TEST_F(ObjectTextTest, SavedStateStartsWithTheIdAndLoadsEveryElement) {
    StateObject o;
    location.levelObjects->Register(&o);
    location.levelObjects->Register(&o);  // already registered: the id stays
    ChunkWriter w;
    // The list must be open before SaveState, which adds its elements to it; anim then follows
    // them as an element of the same list.
    w.BeginList("obj", 0);
    o.SaveState(w);
    w.AddInt("anim", 5);
    w.EndList();
    struct FreeChunk {
        void operator()(Chunk* chunk) const {
            chunk->Free();
            delete chunk;
        }
    };
    // Detach hands the chunk over to the caller. The pointer frees it even when an ASSERT leaves
    // the test early, and it is declared before the reader, which only borrows the chunk.
    std::unique_ptr<Chunk, FreeChunk> list(w.Detach());
    ChunkReader r(list.get());
    ASSERT_FALSE(r.AtEnd());
    EXPECT_STREQ(r.Current()->NameString(), "id");
    // Passing false keeps the reader on the id, so LoadState below still meets that element first.
    EXPECT_EQ(r.GetInt(0, false), 1);
    o.LoadState(r);
    EXPECT_EQ(o.tags, (std::vector<std::string>{"id", "anim"}));
}

}  // namespace
