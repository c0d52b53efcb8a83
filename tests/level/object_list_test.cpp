// The level object factory and the object lists of a level file: what is written and in which
// order, the colour file kept in step with the text, reading back into a location, and single-object
// files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/shell/loading_screen.h"
#include "container_fixture.h"
#include "support/data_folder.h"
#include "foundation/files/file_stream.h"
#include "support/fatal_text.h"
#include "support/log_capture.h"

namespace container_test {
namespace {

// Write and Read are the two halves of a round trip through one data folder. Write returns the
// text and leaves the colours in data\a.col; Read wraps a text, written or made up by a test, and
// reads it with whatever a.col then holds. Each Write replaces that file, so a test that compares
// colours has to take them with Colours before the next Write.
class ObjectListTest : public ContainerTest {
protected:
    // The location's lists as the location file frames them, the colours into data\a.col.
    std::string Write(Location& from) {
        std::filesystem::create_directories(data.dir / "data");
        char* bytes = nullptr;
        size_t size = 0;
        FILE* text = open_memstream(&bytes, &size);
        FILE* colours = std::fopen((data.dir / "data" / "a.col").c_str(), "wb");
        from.levelObjects->WriteObjects(text, colours);
        std::fclose(colours);
        // open_memstream brings bytes and size up to date on a flush or close, so the stream must
        // be closed before they are used. The buffer belongs to the caller, which copies it into
        // the string before free releases it.
        std::fclose(text);
        std::string written(bytes, size);
        std::free(bytes);
        return written;
    }
    // Reads "(objects" + list + ")" from data\a.trn with the colours of data\a.col; true when the
    // colours were read exactly to their end.
    bool Read(Location& into, const std::string& list, ProgressBar* bar = nullptr) {
        data.Write("data\\a.trn", "(objects\n" + list + ")\n");
        Parcon parcon;
        parcon.Load("data\\a.trn", true);
        ParconCursor root(parcon.root);
        EXPECT_TRUE(root.NextList());
        ParconCursor objectsList(root.CurrentList());
        FileStream colours;
        // Without an a.col the lists are read with a null colour stream and the result is false,
        // so tests that never call Write ignore it.
        const bool haveColours = colours.Open("data\\a.col", 'r') == 0;
        into.levelObjects->ReadObjects(objectsList, haveColours ? &colours : nullptr, bar, 0.52f);
        return haveColours && colours.status == Stream::kUsable && colours.Tell() == colours.Size();
    }
    std::string Colours() const {
        std::ifstream in(data.dir / "data" / "a.col", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Gives one string per object in list order: the kind word, followed by the value if the
    // object is a Piece. A group thus shows as plain GROUP. The name is copied at once because
    // word is reused for the next object.
    static std::vector<std::string> Kinds(const LevelObjectList& list) {
        std::vector<std::string> out;
        char word[64];
        for (LevelObject* o : list) {
            auto* piece = dynamic_cast<Piece*>(o);
            out.push_back(std::string(o->GetTypeName(word)) + (piece ? " " + std::to_string(piece->value) : ""));
        }
        return out;
    }

    DataFolder data;
};

// Seven pieces go in and five come out: 505 at x 1000 and the group member 606 at x -1000 lie
// beyond the grid, so neither is written. The 202 piece carries the bits 4 | 0x100 and lands in
// the markers, which is why the copy is checked through two lists. In the objects list, members
// follow their group.
TEST_F(ObjectListTest, ListsReadBackInOrderWithTheirColoursInStep) {
    Add({10, 0, 10}, 101);
    Add({20, 0, 20}, 202, 4 | 0x100);
    Piece* a = Add({50, 0, 50}, 303);
    Piece* b = Add({80, 0, 50}, 404);
    Piece* off = Add({-1000, 0, 0}, 606);
    b->memberTag = 1;
    auto* group = new Group;
    objects().Register(group);
    group->BuildFromObjects({a, b, off}, nullptr);
    group->SetAngleY(0.5f);
    Piece* outside = Add({1000, 0, 1000}, 505);
    Add({-60, 0, 30}, 707)->SetName("gate", true);

    LogCapture log;
    const std::string text = Write(location);
    // Kept in memory because writing the copy back further down overwrites a.col.
    const std::string colours = Colours();
    EXPECT_NE(log.Text().find("levels\\test.trn: DEV_LIGHT object " + std::to_string(outside->id) +
                              " lies outside the terrain grid"),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("DEV_LIGHT object " + std::to_string(off->id)), std::string::npos) << "a member too";
    // One block of 4 bytes for each of the five pieces, 20 bytes in all. A left-out piece must not
    // write a block, or the pieces after it would read the wrong colours.
    EXPECT_EQ(colours.size(), 5u * 4) << "the written pieces only";

    Location copy;
    ASSERT_TRUE(copy.CreateTerrainGrid(8, 8, "copy.trn"));
    EXPECT_TRUE(Read(copy, text)) << "every colour block read, none past the end";
    EXPECT_EQ(Kinds(copy.levelObjects->objects),
              (std::vector<std::string>{"DEV_LIGHT 101", "GROUP", "DEV_LIGHT 303", "DEV_LIGHT 404", "DEV_LIGHT 707"}));
    EXPECT_EQ(Kinds(copy.levelObjects->markers), std::vector<std::string>{"DEV_ACTIVE_BOX 202"});
    for (LevelObjectList* list : {&copy.levelObjects->objects, &copy.levelObjects->markers})
        for (LevelObject* o : *list) {
            auto* piece = dynamic_cast<Piece*>(o);
            if (!piece) continue;
            // A piece's block carries its value, so a slip by a single block shows up as a
            // mismatch.
            EXPECT_EQ(piece->colourRead, piece->value);
            EXPECT_EQ(piece->placed, 1) << piece->value;
            EXPECT_EQ(piece->listLoaded, 1) << piece->value;
        }
    auto* read = static_cast<ObjectGroup*>(copy.levelObjects->objects[1]);
    ASSERT_EQ(read->MemberCount(), 2);
    EXPECT_EQ(read->links[1]->memberTag, 1);
    EXPECT_FLOAT_EQ(read->angles.y, 0.5f);
    EXPECT_POINT_NEAR(WorldPosition(read->links[1]->member), WorldPosition(b), 1e-3f);
    EXPECT_EQ(copy.levelObjects->FindByName("gate", 0), copy.levelObjects->objects[4]);
    EXPECT_EQ(copy.levelObjects->objects[0]->fileId, 1);
    LevelObject* top = copy.levelObjects->objects[0];
    const Vec3 at = WorldPosition(top);
    ASSERT_NE(top->terrainCell, nullptr);
    EXPECT_EQ(top->terrainCell, copy.VertexNear(at.x, at.z)) << "hung on the vertex under it";

    // The copy hands out ids of its own, so the ids are stripped from both texts before they are
    // compared.
    EXPECT_EQ(WithoutIds(Write(copy)), WithoutIds(text));
    EXPECT_EQ(Colours(), colours);
    copy.levelObjects->DestroyAll();
}

// A designer's piece placed just below the grid's low edges (the grid spans -300 .. 300 here) lies in
// the corner cell: it is written with the location and read back into the same cell.
TEST_F(ObjectListTest, AnObjectJustBelowTheGridsLowEdgesIsWrittenAndReadBack) {
    // The place is 20 below the low x edge and 30 below the low z edge, yet the piece must get
    // exactly one sector cell. The one read back is expected in the first entry of the leaf table.
    Piece* below = Add({-320, 0, -330}, 808);
    ASSERT_EQ(below->sectorCells.count, 1);
    LogCapture log;
    const std::string text = Write(location);
    EXPECT_EQ(log.Text().find("lies outside the terrain grid"), std::string::npos) << log.Text();

    Location copy;
    ASSERT_TRUE(copy.CreateTerrainGrid(8, 8, "copy.trn"));
    EXPECT_TRUE(Read(copy, text));
    ASSERT_EQ(Kinds(copy.levelObjects->objects), std::vector<std::string>{"DEV_LIGHT 808"});
    LevelObject* read = copy.levelObjects->objects[0];
    EXPECT_POINT_NEAR(WorldPosition(read), (Vec3{-320, 0, -330}), 1e-3f);
    ASSERT_EQ(read->sectorCells.count, 1);
    EXPECT_EQ(read->sectorCells[0], copy.levelObjects->leafTable[0]);
    copy.levelObjects->DestroyAll();
}

TEST_F(ObjectListTest, EntriesThatMakeNoObjectAreSkippedAndEmptyOnesLeaveTheColoursInStep) {
    // Two pieces with colour blocks around an empty group and a model without a model: both are
    // dropped after their (empty) colour blocks are read.
    Add({10, 0, 10}, 1);
    Add({20, 0, 10}, 2);
    const std::string list = " (obj DEV_LIGHT (value 1))\n (obj Model (pos 1 2 3 0))\n (obj GROUP (scale 1 1 1))\n"
                             " (obj MODEL)\n word\n (other DEV_LIGHT)\n (obj DEV_LIGHT (value 2))\n";
    // The returned text is not needed: the call is there to leave an a.col with two blocks for the
    // hand-written list. The two pieces are then destroyed, so the kinds found below are those
    // read.
    Write(location);
    objects().DestroyAll();
    ProgressBar bar;
    bar.progress = 0.2f;
    ASSERT_TRUE(Read(location, list, &bar));
    EXPECT_EQ(Kinds(objects().objects), (std::vector<std::string>{"DEV_LIGHT 1", "DEV_LIGHT 2"}));
    EXPECT_EQ(static_cast<Piece*>(objects().objects[1])->colourRead, 2);
    // The bar stood at 0.2 and its goal is 0.52, so each of the seven entries is worth 0.32 / 7.
    // GROUP and MODEL are dropped; the other five count, among them the unknown Model, the bare
    // word and the list that is no obj, which gives about 0.43.
    EXPECT_NEAR(bar.progress, 0.2f + 5 * (0.32f / 7), 1e-5f) << "dropped objects do not advance the bar";

    bar.progress = 0.3f;
    Read(location, "", &bar);
    EXPECT_FLOAT_EQ(bar.progress, 0.3f) << "an empty list leaves the bar";

    EXPECT_NE(FatalText([&] { Read(location, " (obj)\n"); }).find("data\\a.trn"), std::string::npos)
        << "a missing kind word names the file";
}

// A kind word the program cannot make (misspelt, or of another program's making) leaves its object out
// with a warning naming the file and the line, in the location's list and among a group's members; the
// rest of the list is read.
TEST_F(ObjectListTest, AnUnknownKindIsLeftOutWithAWarningNamingTheFileAndTheLine) {
    const struct {
        const char* list;  // from line 2 of data\a.trn
        const char* warning;
        std::vector<std::string> kinds;
    } cases[] = {
        {" (obj Model (pos 1 2 3 0))\n (obj DEV_LIGHT (value 1))\n",
         "warning: data\\a.trn, line 2: unknown object kind \"Model\"; the object is left out\n", {"DEV_LIGHT 1"}},
        {" (obj GROUP (scale 1 1 1)\n  (objects (obj LAMP 3) (obj DEV_LIGHT (value 2))))\n",
         "warning: data\\a.trn, line 3: unknown object kind \"LAMP\"; the object is left out\n", {"GROUP", "DEV_LIGHT 2"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Objects from the earlier case stay in the location, so only the kinds added after this
        // point are compared.
        const std::vector<std::string> before = Kinds(objects().objects);
        Read(location, c.list);
        EXPECT_NE(LogCapture::Text().find(c.warning), std::string::npos) << LogCapture::Text();
        const std::vector<std::string> after = Kinds(objects().objects);
        EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
                  c.kinds)
            << c.list;
    }
}

TEST_F(ObjectListTest, ModelsThatMakeNoModelAreDroppedWithALineNamingFileObjectAndModel) {
    // This file can be opened but holds no definition, while gone.model is never written. The
    // files a.mdlx and plain do not exist either, yet their lines speak of the extension, which is
    // therefore judged ahead of a missing file.
    data.Write("data\\m\\none.model", "(other 1)\n");
    struct Case {
        const char* entry;  // on line 2 of data\a.trn
        const char* line;   // the debug log's
    };
    const Case cases[] = {
        {" (obj MODEL (id 7) (file \"data\\m\\a.mdlx\"))\n",
         "data\\a.trn, line 2: MODEL object 7 dropped: \"data\\m\\a.mdlx\" has an extension that names no kind of "
         "model (mdl, x, anim, cal or model)\n"},
        {" (obj MODEL (id 8) (file \"data\\m\\none.model\" 0))\n",
         "data\\a.trn, line 2: MODEL object 8 dropped: \"data\\m\\none.model\" holds no model definition\n"},
        {" (obj MODEL (id 9) (file \"data\\m\\gone.model\"))\n",
         "data\\a.trn, line 2: MODEL object 9 dropped: \"data\\m\\gone.model\" cannot be read as a model definition "
         "file\n"},
        {" (obj MODEL (id 10) (file \"data\\m\\plain\"))\n",
         "data\\a.trn, line 2: MODEL object 10 dropped: \"data\\m\\plain\" has no extension\n"},
        // A group's member is read by the group, and named the same way.
        {" (obj GROUP (scale 1 1 1)\n  (objects (obj MODEL (id 11) (file \"data\\m\\a.mdlx\"))))\n",
         "data\\a.trn, line 3: MODEL object 11 dropped: \"data\\m\\a.mdlx\" has an extension that names no kind of "
         "model (mdl, x, anim, cal or model)\n"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Read(location, c.entry);
        // Holds for the group case too: a group whose one member was dropped does not stay.
        EXPECT_EQ(objects().objects.count, 0) << c.entry;
        EXPECT_NE(LogCapture::Text().find(c.line), std::string::npos) << LogCapture::Text();
    }
}

TEST_F(ObjectListTest, AMemberListReadTwiceKeepsTheLastOne) {
    // The members read first must not be left behind unowned (the sanitizer's leak check).
    Read(location, " (obj GROUP (scale 1 1 1) (objects (obj DEV_LIGHT (value 1))) (objects (obj DEV_LIGHT (value 2))))\n"
                   " (obj BUILD (scale 1 1 1) (levels (level (objects (obj DEV_LIGHT (value 3))) (objects (obj DEV_LIGHT (value 4))))))\n");
    // The second list replaces the first instead of adding to it, in a group and in a BUILD level
    // alike, so the values 1 and 3 are gone.
    EXPECT_EQ(Kinds(objects().objects),
              (std::vector<std::string>{"GROUP", "DEV_LIGHT 2", "BUILD", "DEV_LIGHT 4"}));
}

TEST_F(ObjectListTest, AMemberEntryWithoutItsKindWordFailsAndLeavesNoMemberBehind) {
    // The members read before the bad entry have no owner yet (the sanitizer's leak check).
    for (const char* list : {" (obj GROUP (objects (obj DEV_LIGHT (value 1)) (obj)))\n",
                             " (obj BUILD (levels (level (objects (obj DEV_LIGHT (value 1)) (obj)))))\n"}) {
        // The piece with value 1 comes before the entry without a kind word, and must not end up
        // in the location.
        EXPECT_NE(FatalText([&] { Read(location, list); }).find("data\\a.trn"), std::string::npos) << list;
        EXPECT_EQ(objects().objects.count, 0) << list;
    }
}

// Nine words are listed here with the bits they must have. The other three, DEV_LIGHT,
// DEV_ACTIVE_BOX and DEV_PATH_CONTROL, make nothing while no maker is set for them.
TEST_F(ObjectListTest, TheFactoryKnowsTwelveWordsExactly) {
    const struct {
        const char* word;
        uint32_t kind;
    } cases[] = {
        {"MODEL", 2},  {"GROUP", 1},      {"BUILD", 0x801},    {"SHAFT", 0x1000},
        {"DEV_SOUND", 4 | 0x20}, {"DEV_FX", 8}, {"DEV_POINT", 4 | 0x40}, {"DEV_WATER", 4 | 0x80},
        {"DEV_INVIS_MODEL", 4 | 0x400},
    };
    char word[64];
    for (const auto& c : cases) {
        std::unique_ptr<LevelObject> o(CreateLevelObject(c.word));
        ASSERT_NE(o, nullptr) << c.word;
        EXPECT_STREQ(o->GetTypeName(word), c.word);
        // Asks for at least these bits, not for an exact mask. The 0x801 of BUILD includes the 1
        // of GROUP, so a check for the group bit accepts a BUILD as well.
        EXPECT_EQ(o->kindMask & c.kind, c.kind) << c.word;
        EXPECT_EQ(o->id, 0);
        EXPECT_EQ(o->location, nullptr);
    }
    // gtest calls TearDown again when the test ends, so it has to bear running twice.
    TearDown();  // the event kinds' rows stay empty until their classes fill them
    for (const char* none : {"DEV_LIGHT", "DEV_ACTIVE_BOX", "DEV_PATH_CONTROL", "Model", "GROUP ", "", "BASE"})
        EXPECT_EQ(CreateLevelObject(none), nullptr) << none;
    EXPECT_EQ(CreateLevelObject(nullptr), nullptr);
    // A maker can be set only for a word the table already has; a new word is refused.
    EXPECT_FALSE(SetLevelObjectMaker("DEV_OTHER", [] { return static_cast<LevelObject*>(new Piece); }));
}

// The unknown kind and the list that is no obj are passed over, and reading stops at the first
// object made: value 2 comes back and value 3 is not registered, so the count stays at 1. The file
// is written as one.temp and asked for as ONE.temp, so the lookup must ignore case.
TEST_F(ObjectListTest, ASingleObjectFileGivesItsFirstKnownObject) {
    data.Write("data\\one.temp", "(obj NOPE (value 1))\n(other DEV_LIGHT)\n(obj DEV_LIGHT (pos 30 0 30 0) (value 2))\n"
                                 "(obj DEV_LIGHT (value 3))\n");
    auto* piece = static_cast<Piece*>(objects().LoadObjectFile("data\\ONE.temp"));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->value, 2);
    EXPECT_EQ(objects().FindById(piece->id), piece);
    EXPECT_EQ(piece->placed, 1);
    EXPECT_GT(piece->sectorCells.count, 0) << "placed in its sectors";
    EXPECT_EQ(piece->terrainCell, nullptr) << "not hung on a vertex on this road";
    EXPECT_EQ(objects().objects.count, 1);

    EXPECT_EQ(objects().LoadObjectFile("data\\missing.temp"), nullptr);
    LogCapture log;
    // A path that climbs upwards gives null like a missing file, but also leaves a line in the log
    // with the name as it was asked for.
    EXPECT_EQ(objects().LoadObjectFile("..\\..\\etc\\one.temp"), nullptr);
    EXPECT_NE(log.Text().find("..\\..\\etc\\one.temp: object file refused"), std::string::npos) << log.Text();
}

}  // namespace
}  // namespace container_test
