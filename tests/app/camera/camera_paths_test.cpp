// Camera paths with their flags and playback, the location file's camera settings, the standard
// settings file in the user's folder, and the camera's saved-game chunks.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/camera/camera.h"
#include "app/camera/camera_paths.h"
#include "app/shell/frame_loop.h"
#include "events/camera/camera_path.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "platform/path_resolver.h"
#include "support/chunk_tree.h"
#include "support/fatal_text.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

// Exercises a location's camera from end to end: paths are found, started and played, and settings
// and saved state are written out and read back into the same or another camera. Most tests share
// a fixture that gives each one a fresh location and two separate temporary folders, one as the
// user's and one as the game data. Text goes through real files and the Parcon parser, saved state
// through a real BIN file, so format and loader are checked together. Playback tests use two-key
// paths flown at 100 units per second, so the default length of 100 takes one second.
CameraPath* MakePath(const char* name, const char* next = nullptr, float length = 100.0f) {
    auto* p = new CameraPath;
    p->SetName(name);
    p->SetNext(next);
    p->speed = 100.0f;
    p->AddKey(Vec3{0.0f, 0.0f, 0.0f}, -0.5f, 0.0f, false);
    p->AddKey(Vec3{length, 0.0f, 0.0f}, -0.5f, 1.0f, false);
    return p;
}

// The environment variable, the data root, the path cache and the session's pause flag are
// process-wide, so SetUp puts them into a known state before each test and TearDown takes the
// folders out of use again. A test that changes another global, such as the frame time, has to put
// it back itself.
class CameraPathsTest : public ::testing::Test {
protected:
    // The sines come from tables, so these must be filled before any test turns angles into a
    // direction.
    static void SetUpTestSuite() { InitMathTables(); }
    void SetUp() override {
        gameSession.paused = 0;
        // User and data folders are kept apart so that a test can tell which of the two a file was
        // written to or read from.
        userFolder = std::make_unique<TempFolder>("veltor_cam_user");
        dataFolder = std::make_unique<TempFolder>("veltor_cam_data");
        setenv("VELTOR_DATA_DIR", userFolder->path.c_str(), 1);
        SetDataRoot(dataFolder->path.string());
        // Paths resolved under an earlier test's roots must not be answered from the cache now
        // that both roots have changed.
        ClearPathCache();
    }
    void TearDown() override {
        unsetenv("VELTOR_DATA_DIR");
        SetDataRoot("");
        ClearPathCache();
    }

    // The named list of a Parcon text written into the data folder.
    ParconList* LoadList(const std::string& text, const char* listName) {
        dataFolder->Write("data/t.txt", text);
        // The same file name is rewritten by successive calls, and what the resolver remembers may
        // date from before the file existed.
        ClearPathCache();
        // The parser is kept in the fixture because the returned list is used after this method
        // ends. The next call replaces it, so a list or cursor from an earlier call must not be
        // used after that.
        parcon = std::make_unique<Parcon>();
        parcon->Load("data\\t.txt", true);
        // The search begins at item 1, leaving item 0 of the root out. Items that are no lists and
        // lists without a name are passed by, and the first list with the exact name wins.
        for (int32_t i = 1; i < parcon->root->count; ++i)
            if (ParconList* l = parcon->root->items[i].AsList(); l && l->Name() && !std::strcmp(l->Name(), listName))
                return l;
        // Null means that no list has the name; callers check this before they build a cursor, or
        // rely on text they have just written.
        return nullptr;
    }
    // The writer is a plain function pointer, so a test can pass a lambda only if it captures
    // nothing; the camera is handed over as an argument for that reason.
    std::string WriteToText(void (*write)(const Camera&, Stream&), const Camera& c) {
        const std::string file = (*dataFolder / "out.txt").string();
        FileStream out;
        EXPECT_EQ(out.Open(file.c_str(), 'c'), 0);
        write(c, out);
        // The stream is closed before the file is read back, so that nothing written is still held
        // in a buffer.
        out.Close();
        std::string text = dataFolder->Read("out.txt");  // text streams end their lines with CR LF
        std::string lines;
        for (char ch : text)
            if (ch != '\r') lines += ch;
        EXPECT_EQ(text.size() - lines.size(), static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')));
        return lines;
    }

    // Members are destroyed in reverse order: the location goes first, then the parser, and the
    // folders last, after everything that might still refer to their contents.
    std::unique_ptr<TempFolder> userFolder, dataFolder;
    std::unique_ptr<Parcon> parcon;
    Location location;
};

// One string serves all the calls, so the exact comparisons also prove that each call replaces the
// earlier contents instead of appending to them. Digits and underscores pass through the
// upper-casing unchanged.
TEST(CameraHookNameTest, PrefixAndUpperCaseWholeName) {
    std::string name;
    CameraStartHookName("intro_1", name);
    EXPECT_EQ(name, "__CAM_START_INTRO_1");
    CameraStopHookName("intro_1", name);
    EXPECT_EQ(name, "__CAM_STOP_INTRO_1");
    const std::string longName(300, 'q');  // far past what a fixed buffer of 64 would hold
    CameraStartHookName(longName.c_str(), name);
    EXPECT_EQ(name, "__CAM_START_" + std::string(300, 'Q'));
}

TEST_F(CameraPathsTest, FindPathIsExactAndTakesTheLast) {
    Camera& c = location.camera;
    CameraPath* first = MakePath("intro");
    // The unnamed path stands between the two namesakes, so a search from either end has to get
    // past a null name to reach both.
    CameraPath* unnamed = MakePath(nullptr);
    CameraPath* second = MakePath("intro");
    c.paths.Append(first);
    c.paths.Append(unnamed);
    c.paths.Append(second);
    EXPECT_EQ(c.FindPath("intro"), second);
    EXPECT_EQ(c.FindPath("Intro"), nullptr);
    // Looking for null must not match the path whose own name is null.
    EXPECT_EQ(c.FindPath(nullptr), nullptr);
    EXPECT_EQ(c.FindPath(""), nullptr);
    EXPECT_FALSE(c.StartPathByName("missing", nullptr, 1));
}

TEST_F(CameraPathsTest, StartAndStopRaiseTheFlags) {
    Camera& c = location.camera;
    // A name of 51 letters shows that the flag names are built from the whole path name, not from
    // a shortened one.
    const std::string longName(51, 'n');
    c.paths.Append(MakePath("a"));
    c.paths.Append(MakePath(longName.c_str()));
    FlagSet flags;
    ASSERT_TRUE(c.StartPathByName("a", &flags, 0));
    EXPECT_EQ(flags.Lookup("__CAM_START_A", nullptr), 1);
    EXPECT_EQ(flags.Lookup("__CAM_STOP_A", nullptr), 0);
    // A repeat count of 0 asks for endless flight and is stored as a million repeats; any other
    // count is stored as given, as the 2 below shows.
    EXPECT_EQ(c.playingPath->repeats, 1000000.0f);
    // Starting a path sets no angles yet: the marker stays until PlayPath has worked out a first
    // pose.
    EXPECT_EQ(c.pathPitch, Camera::kNoPathAngle);
    EXPECT_TRUE(c.IsPathPlaying(""));
    // Null asks whether any path is playing at all. A given name has to match in letter case,
    // although the flags carry it in capitals.
    EXPECT_TRUE(c.IsPathPlaying(nullptr));
    EXPECT_TRUE(c.IsPathPlaying("a"));
    EXPECT_FALSE(c.IsPathPlaying("A"));

    ASSERT_TRUE(c.StartPathByName(longName.c_str(), &flags, 2));  // replaces a: a's flights ends
    EXPECT_EQ(flags.Lookup("__CAM_STOP_A", nullptr), 1);
    const std::string upper(51, 'N');
    EXPECT_EQ(flags.Lookup(("__CAM_START_" + upper).c_str(), nullptr), 1);
    EXPECT_EQ(c.playingPath->repeats, 2.0f);
    EXPECT_TRUE(c.StopPath());
    EXPECT_EQ(flags.Lookup(("__CAM_STOP_" + upper).c_str(), nullptr), 1);
    // StopPath reports whether there was something to stop, so the second call in a row returns
    // false.
    EXPECT_FALSE(c.StopPath());
    EXPECT_FALSE(c.IsPathPlaying(nullptr));
}

TEST_F(CameraPathsTest, PlaybackMovesTheEyeAndHoldsWhilePaused) {
    Camera& c = location.camera;
    c.paths.Append(MakePath("fly"));
    c.StartPathByName("fly", nullptr, 1);
    EXPECT_TRUE(c.PlayPath(0.5f));  // 100 units at 100 per second: half way
    EXPECT_NEAR(c.eye.x, 50.0f, 1e-3f);
    // Half way along a symmetric segment the direction is the mean of the keys' directions: the yaw
    // halves, and the pitch steepens as the mean grows shorter across.
    const float pitch = std::atan(std::tan(-0.5f) / std::cos(0.5f));
    EXPECT_NEAR(c.pathYaw, 0.5f, 1e-3f);  // table sines and the fast square root
    // Both keys have pitch -0.5 and their yaws are 0 and 1. Averaging the two unit directions
    // leaves the height at sin(-0.5) but shrinks the horizontal part to cos(-0.5) x cos(0.5). The
    // slope is therefore -0.5463 / 0.8776 = -0.6225, a pitch of about -0.557, steeper than either
    // key.
    EXPECT_NEAR(c.pathPitch, pitch, 1e-3f);
    Vec3 expected;
    DirectionFromAngles(&expected, c.pathPitch, c.pathYaw);
    EXPECT_FLOAT_EQ(c.direction.x, expected.x);
    // Kept for the last check of the test: the path moves the eye and the direction, while the
    // orbit's own target must survive the flight.
    const Vec3 target = c.target;

    gameSession.paused = 1;
    // Cleared first, so that the 1 found afterwards can only come from the paused call.
    c.moved = 0;
    EXPECT_TRUE(c.PlayPath(0.3f));
    EXPECT_FLOAT_EQ(c.playingPath->elapsed, 0.5f);
    EXPECT_EQ(c.moved, 1);  // the view is still published
    gameSession.paused = 0;

    location.editMode = 1;  // the editor without its camera-path mode holds the path
    // False tells the caller that the path did not drive the camera this time. The path is not
    // stopped by it: playingPath stays set with its elapsed time at 0.5, and flight resumes once
    // the path mode is on.
    EXPECT_FALSE(c.PlayPath(0.3f));
    EXPECT_FLOAT_EQ(c.playingPath->elapsed, 0.5f);
    location.editorTool = 0x80;
    EXPECT_TRUE(c.PlayPath(0.1f));
    location.editMode = 0;
    location.editorTool = 0;
    EXPECT_EQ(c.target.x, target.x);  // the orbit is left where it was
}

TEST_F(CameraPathsTest, EndOfPathChainsOrHandsBackInTheSameFrame) {
    Camera& c = location.camera;
    c.paths.Append(MakePath("one", "two"));
    c.paths.Append(MakePath("two", "none"));
    FlagSet flags;
    c.StartPathByName("one", &flags, 1);
    // Two seconds at 100 units per second would cover 200 units of a path that is only 100 long.
    // The call still returns true, because the following path is already in place when it ends.
    EXPECT_TRUE(c.PlayPath(2.0f));  // past the end: the next path takes over
    EXPECT_TRUE(c.IsPathPlaying("two"));
    EXPECT_EQ(flags.Lookup("__CAM_STOP_ONE", nullptr), 1);
    EXPECT_NEAR(c.eye.x, 100.0f, 0.2f);  // the pose shortly before the end

    // "two" names a path that does not exist: it stops, and the orbit runs in the same frame.
    realFrameTime = frameTime = 5.0;
    // With moved cleared, the 1 after Update shows that the view was published in the very frame
    // in which the path ended, with no frame lost between path and orbit.
    c.moved = 0;
    c.Update();
    EXPECT_EQ(c.playingPath, nullptr);
    EXPECT_EQ(c.moved, 1);
    // The frame times are globals that the fixture does not reset, so they go back to zero here
    // for the tests that follow.
    realFrameTime = frameTime = 0.0;
}

TEST_F(CameraPathsTest, PathWithoutKeysStopsItself) {
    Camera& c = location.camera;
    auto* empty = new CameraPath;
    empty->SetName("empty");
    c.paths.Append(empty);
    FlagSet flags;
    c.StartPath(empty, &flags, 1);
    // Starting a path without keys is allowed; the first PlayPath ends it and returns false. The
    // stop flag is raised all the same, so a script waiting for the end is not left hanging.
    EXPECT_FALSE(c.PlayPath(0.1f));
    EXPECT_EQ(c.playingPath, nullptr);
    EXPECT_EQ(flags.Lookup("__CAM_STOP_EMPTY", nullptr), 1);
}

TEST_F(CameraPathsTest, PathsListReadsAndWritesBack) {
    // The text is laid out exactly as SavePaths writes it, spaces and decimals included, because
    // the same string serves as input here and as the expected output below. A change to the
    // written format has to be made here too.
    const char* text =
        "(camPaths\n"
        " [\n   (name \"intro\")\n   (loop 0)\n   (speed 120.0)\n   (next \"outro\")\n"
        "   (keys\n    [\n     (pos 1.00 2.00 3.00)\n     (rxry -0.50000 0.25000)\n    ]\n"
        "    [\n     (pos 101.00 2.00 3.00)\n     (rxry -0.40000 0.50000)\n     (wait 1.50)\n    ]\n   )\n ]\n"
        " [\n   (loop 1)\n   (speed 250.0)\n ]\n"
        ")\n";
    ParconList* list = LoadList(text, "camPaths");
    ASSERT_NE(list, nullptr);
    Camera& c = location.camera;
    c.paths.Append(MakePath("old"));
    // A path is in flight when the list is loaded. Loading replaces all the paths, so it has to
    // end the flight first or playingPath would be left pointing at a path no longer in the list.
    c.StartPathByName("old", nullptr, 1);
    ParconCursor cursor(list);
    c.LoadPaths(cursor);
    EXPECT_EQ(c.playingPath, nullptr);
    ASSERT_EQ(c.paths.count, 2);
    EXPECT_STREQ(c.paths[0]->name, "intro");
    EXPECT_STREQ(c.paths[0]->next, "outro");
    ASSERT_EQ(c.paths[0]->keys.count, 2);
    EXPECT_FLOAT_EQ(c.paths[0]->keys[1]->wait, 1.5f);
    // The keys lie at x = 1 and x = 101 with equal y and z, hence 100. The length is there
    // straight after loading, without a separate call to compile the path.
    EXPECT_NEAR(c.paths[0]->length, 100.0f, 0.01f);
    // A path without a name entry keeps a null name, and saving leaves out the entries it lacks:
    // the second path comes back with only its loop and speed.
    EXPECT_EQ(c.paths[1]->name, nullptr);

    const std::string written = WriteToText([](const Camera& cam, Stream& out) { cam.SavePaths(out, "camPaths"); }, c);
    EXPECT_EQ(written, text);

    Camera empty;
    // A camera without paths writes nothing at all, not even an empty list.
    EXPECT_EQ(WriteToText([](const Camera& cam, Stream& out) { cam.SavePaths(out, "camPaths"); }, empty), "");
}

TEST_F(CameraPathsTest, LocationSettingsPlaceTheEyeFromTheTarget) {
    // Six bare numbers come first, then named lists in which an unknown one such as "other" is
    // skipped. The named values count over the bare ones: the pitch ends as the -0.5 of rxry, not
    // as an angle taken from the numbers.
    ParconList* list = LoadList(
        "(cam 0 250 400 0 -0.6 -0.8 (tracePos 10 20 30) (dirLen 300) (other 1) (rxry -0.5 0.25)"
        " (standRx -0.7) (standDirLen 280))\n",
        "cam");
    ASSERT_NE(list, nullptr);
    Camera& c = location.camera;
    ParconCursor cursor(list);
    c.ReadSettings(cursor);
    EXPECT_FLOAT_EQ(c.distance, 300.0f);
    EXPECT_FLOAT_EQ(c.pitch, -0.5f);
    EXPECT_FLOAT_EQ(c.targetYaw, 0.25f);
    EXPECT_FLOAT_EQ(c.standardPitch, -0.7f);
    EXPECT_FLOAT_EQ(c.standardDistance, 280.0f);
    Vec3 focus;
    // The focus is back at the x and z of tracePos, which holds only if the eye was placed 300
    // units back from that point along the new direction.
    c.FocusPoint(focus);
    EXPECT_NEAR(focus.x, 10.0f, 0.05f);
    EXPECT_NEAR(focus.z, 30.0f, 0.05f);

    const std::string written = WriteToText([](const Camera& cam, Stream& out) { cam.WriteSettings(out); }, c);
    // Only the named lists are compared as text. The bare numbers before them are checked by
    // reading the settings back and comparing the eye.
    EXPECT_NE(written.find(" (tracePos 10.000 20.000 30.000)\n (dirLen 300.0)\n (rxry -0.5000 0.2500)\n"
                           " (standRx -0.7000)\n (standDirLen 280.0)\n"),
              std::string::npos)
        << written;
    Location again;
    // WriteSettings emits just the inside of the list, so the name and the brackets are added
    // here. This call also replaces the parser behind the first list, which is no longer needed.
    ParconList* back = LoadList("(cam" + written + ")\n", "cam");
    ParconCursor backCursor(back);
    again.camera.ReadSettings(backCursor);
    EXPECT_NEAR(again.camera.eye.x, c.eye.x, 0.01f);
    EXPECT_NEAR(again.camera.eye.y, c.eye.y, 0.01f);
    EXPECT_NEAR(again.camera.eye.z, c.eye.z, 0.01f);

    // Five numbers where six are required: the settings are refused with an exception instead of
    // being filled up with a default.
    ParconList* missing = LoadList("(cam 0 250 400 0 -0.6)\n", "cam");
    ParconCursor missingCursor(missing);
    EXPECT_THROW(again.camera.ReadSettings(missingCursor), Exception);
}

TEST_F(CameraPathsTest, StandardFileStaysInTheUsersFolder) {
    Camera& c = location.camera;
    c.pitch = -0.5f;
    c.distance = 300.0f;
    ASSERT_TRUE(c.WriteStandard("cam\\Standard.txt"));
    // The pitch is written with six decimals and the distance with three, in one line that
    // ReadStandard takes back as it is.
    EXPECT_EQ(userFolder->Read("cam/Standard.txt"), "(standardCamRxDirLen -0.500000 300.000)\n");
    const auto files = std::filesystem::directory_iterator(*userFolder / "cam");
    EXPECT_EQ(std::distance(begin(files), end(files)), 1);  // no temporary left

    const std::string outside = (*dataFolder / "escaped.txt").string();
    // Each of these would leave the user's folder or name no file in it: a host path, a step to
    // the parent, a drive letter, and a path that enters cam and then climbs two levels. All must
    // be refused by the return value, with no file made.
    for (const std::string& path : {outside, std::string("..\\escaped.txt"), std::string("C:\\escaped.txt"),
                                    std::string("cam\\..\\..\\escaped.txt"), std::string("")}) {
        EXPECT_FALSE(c.WriteStandard(path.c_str())) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(*dataFolder / "escaped.txt"));

    Location other;
    Camera& d = other.camera;
    EXPECT_TRUE(d.ReadStandard("cam\\standard.txt"));  // any letter case
    EXPECT_FLOAT_EQ(d.standardPitch, -0.5f);
    // Reading sets the standard values and also the live and target ones, so the view takes up the
    // standard at once.
    EXPECT_FLOAT_EQ(d.targetPitch, -0.5f);
    EXPECT_FLOAT_EQ(d.standardDistance, 300.0f);
    EXPECT_FLOAT_EQ(d.distance, 300.0f);
}

TEST_F(CameraPathsTest, StandardFileFromDataAndItsErrors) {
    dataFolder->Write("data/std.txt", "# shipped\n(standardCamRxDirLen -0.6 250)\n");
    Camera& c = location.camera;
    EXPECT_TRUE(c.ReadStandard("data\\std.txt"));
    EXPECT_FLOAT_EQ(c.standardPitch, -0.6f);
    EXPECT_FLOAT_EQ(c.distance, 250.0f);

    // The file is Parcon like any other: a list may run over lines, and includes are followed.
    dataFolder->Write("data/two.txt", "(standardCamRxDirLen\n  -0.4\n  180)\n");
    EXPECT_TRUE(c.ReadStandard("data\\two.txt"));
    EXPECT_FLOAT_EQ(c.standardPitch, -0.4f);
    EXPECT_FLOAT_EQ(c.standardDistance, 180.0f);
    dataFolder->Write("data/shared.txt", "(standardCamRxDirLen -0.3 120)\n");
    dataFolder->Write("data/inc.txt", "<data\\shared.txt>\n");
    // The included file holds the list and the including file nothing else, so the values can only
    // have come through the include.
    EXPECT_TRUE(c.ReadStandard("data\\inc.txt"));
    EXPECT_FLOAT_EQ(c.pitch, -0.3f);
    EXPECT_FLOAT_EQ(c.distance, 120.0f);

    // A missing value or file is the parser's error, naming the file (and the line of the value).
    dataFolder->Write("data/short.txt", "\n(standardCamRxDirLen -0.6)\n");
    const std::string fatal = FatalText([&] { c.ReadStandard("data\\short.txt"); });
    EXPECT_NE(fatal.find("Plik: data\\short.txt\n"), std::string::npos) << fatal;
    EXPECT_NE(fatal.find("Linia: 2"), std::string::npos) << fatal;
    const std::string missing = "Błąd w Parcon: Nie mogę znaleźć pliku ";
    EXPECT_EQ(FatalText([&] { c.ReadStandard("data\\absent.txt"); }), missing + "data\\absent.txt!");
    // Only a game path is read: a host path is a file the game cannot find.
    EXPECT_EQ(FatalText([&] { c.ReadStandard("/etc/hostname"); }), missing + "/etc/hostname!");
    // A path that climbs out of the data root gets the same message as an absent file, so the
    // caller needs no separate case for it.
    EXPECT_EQ(FatalText([&] { c.ReadStandard("..\\escaped.txt"); }), missing + "..\\escaped.txt!");
}

// Every settings list of the file counts, the last one standing; a word or another list before or
// between them is passed by. A file that stops at a missing value changes nothing, not even the
// values of the whole list before it.
TEST_F(CameraPathsTest, StandardFileTakesEveryListAndNothingFromADamagedOne) {
    // The cases put a word, a quoted string, a number and foreign lists before, between and after
    // the settings. With two settings lists the later one must win: -0.2 and 150 in the second
    // case, -0.1 and 90 in the third.
    const struct {
        const char* text;
        float pitch, distance;
    } cases[] = {
        {"stray (standardCamRxDirLen -0.6 250)\n", -0.6f, 250.0f},
        {"(standardCamRxDirLen -0.6 250)\nword\n(standardCamRxDirLen -0.2 150)\n", -0.2f, 150.0f},
        {"(other 1) \"quoted\" (standardCamRxDirLen -0.3 120) 7 (standardCamRxDirLen -0.1 90) (other)\n", -0.1f, 90.0f},
    };
    Camera& c = location.camera;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // The starting values occur in none of the cases, so a field that the read leaves
        // untouched cannot pass by chance.
        c.standardPitch = c.pitch = c.targetPitch = 0.5f;
        c.standardDistance = c.distance = 10.0f;
        dataFolder->Write("data/std.txt", k.text);
        EXPECT_TRUE(c.ReadStandard("data\\std.txt"));
        EXPECT_FLOAT_EQ(c.standardPitch, k.pitch);
        EXPECT_FLOAT_EQ(c.pitch, k.pitch);
        EXPECT_FLOAT_EQ(c.targetPitch, k.pitch);
        EXPECT_FLOAT_EQ(c.standardDistance, k.distance);
        EXPECT_FLOAT_EQ(c.distance, k.distance);
    }

    c.standardPitch = c.pitch = c.targetPitch = 0.5f;
    c.standardDistance = c.distance = 10.0f;
    dataFolder->Write("data/std.txt", "(standardCamRxDirLen -0.6 250)\n(standardCamRxDirLen -0.2)\n");
    // The first list is whole and the second lacks its distance. Values may therefore be applied
    // only after the entire file has been read; setting them list by list would leave -0.6 and 250
    // behind.
    const std::string fatal = FatalText([&] { c.ReadStandard("data\\std.txt"); });
    EXPECT_NE(fatal.find("Linia: 2"), std::string::npos) << fatal;
    EXPECT_EQ(c.standardPitch, 0.5f);
    EXPECT_EQ(c.pitch, 0.5f);
    EXPECT_EQ(c.targetPitch, 0.5f);
    EXPECT_EQ(c.standardDistance, 10.0f);
    EXPECT_EQ(c.distance, 10.0f);

    // A folder in the data in the file's place is refused as such before anything opens it.
    std::filesystem::create_directories(*dataFolder / "data" / "dir.txt");
    EXPECT_EQ(FatalText([&] { c.ReadStandard("data\\dir.txt"); }),
              "Camera::ReadStandard() : \"data\\dir.txt\" is no plain file (a folder, a FIFO or a device)");
    EXPECT_EQ(c.distance, 10.0f);
}

using Tree = ChunkTree;

// The camera's state in a "cam" list under a root, written to a BIN file and read back.
Tree SaveThroughFile(const Camera& c, const std::string& path, bool extraTag) {
    // The camera writes its chunks into whichever list is open, so the caller opens and closes the
    // "cam" list around SaveState, and each BeginList needs its EndList before the file is saved.
    ChunkWriter w;
    w.BeginList("root", 0);
    w.BeginList("cam", 0);
    if (extraTag) w.AddFloat("zzzz", 1.0f);  // written by a later version: skipped
    c.SaveState(w);
    w.EndList();
    w.EndList();
    // The root is still reached through openLists[0] after both lists are closed. It has to be
    // saved before Destroy releases the writer's chunks; the tree returned is built from the file
    // alone.
    EXPECT_TRUE(SaveBinFile(w.openLists[0], path.c_str()));
    w.Destroy();
    return LoadChunkTree(path.c_str());
}

TEST_F(CameraPathsTest, SavedStateRoundTripsThroughABinFile) {
    Camera& c = location.camera;
    // The fields get differing values wherever they can, so that two of them swapped between
    // saving and loading would show up. The two shake direction flags are set to 1 and 0 for the
    // same reason.
    c.eye = {1.0f, 2.0f, 3.0f};
    c.target = {4.0f, 5.0f, 6.0f};
    c.direction = {0.0f, -0.6f, -0.8f};
    c.pitch = -0.6f;
    c.yaw = 0.3f;
    c.targetPitch = -0.7f;
    c.targetYaw = 0.4f;
    c.distance = 321.0f;
    c.zoomLimit = 150.0f;
    c.zoomLimitAge = 0.45f;
    c.pitchLimit = -1.0f;
    c.pitchLimitDelay = -0.2f;
    c.pitchLimitState = 2;
    c.reservedFlag = 1;
    c.standardPitch = -0.65f;
    c.standardDistance = 270.0f;
    c.shakeStrength = 4.0f;
    c.shakeInitialStrength = 8.0f;
    c.shakeDecay = 2.0f;
    c.shakeSpeed = 80.0f;
    c.shakeOffsetX = -1.5f;
    c.shakeAmplitudeX = 3.0f;
    c.shakeLeftX = 1;
    c.shakeOffsetY = 2.5f;
    c.shakeAmplitudeY = 5.0f;
    c.shakeDownY = 0;

    const std::string path = (*userFolder / "save.bin").string();
    Tree root = SaveThroughFile(c, path, true);
    Chunk* cam = root->FindChildByTag("cam", root->Count());
    ASSERT_NE(cam, nullptr);
    // The direction flags are the bit patterns of the integers 0 and 1, not floats.
    Chunk* shake = cam->FindChildByTag("shak", cam->Count());
    ASSERT_NE(shake, nullptr);
    Chunk* xy = shake->FindChildByTag("xy", shake->Count());
    ASSERT_NE(xy, nullptr);
    // Six values of four bytes: offset, amplitude and direction flag for x, then the same three
    // for y. The flags thus stand at indices 2 and 5.
    ASSERT_EQ(xy->Count(), 6u);
    int32_t left, down;
    // The bytes are copied rather than converted. A flag stored as the float 1.0 would come out as
    // 1065353216 here, and only the integer's own bit pattern gives 1.
    std::memcpy(&left, static_cast<const float*>(xy->Data(nullptr, nullptr)) + 2, 4);
    std::memcpy(&down, static_cast<const float*>(xy->Data(nullptr, nullptr)) + 5, 4);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(down, 0);

    Location other;
    Camera& d = other.camera;
    // The list begins with the unknown tag "zzzz", so loading must find its chunks by tag and not
    // by position.
    d.LoadState(cam);
    // Exact comparison is right here: the floats are stored in binary and come back bit for bit,
    // unlike values that pass through text.
    EXPECT_EQ(d.eye.z, 3.0f);
    EXPECT_EQ(d.target.x, 4.0f);
    EXPECT_EQ(d.direction.y, -0.6f);
    EXPECT_EQ(d.pitch, -0.6f);
    EXPECT_EQ(d.yaw, 0.3f);
    EXPECT_EQ(d.targetPitch, -0.7f);
    EXPECT_EQ(d.targetYaw, 0.4f);
    EXPECT_EQ(d.distance, 321.0f);
    EXPECT_EQ(d.zoomLimit, 150.0f);
    EXPECT_EQ(d.zoomLimitAge, 0.45f);
    EXPECT_EQ(d.pitchLimit, -1.0f);
    EXPECT_EQ(d.pitchLimitDelay, -0.2f);
    EXPECT_EQ(d.pitchLimitState, 2);
    EXPECT_EQ(d.reservedFlag, 1);
    EXPECT_EQ(d.standardPitch, -0.65f);
    EXPECT_EQ(d.standardDistance, 270.0f);
    EXPECT_EQ(d.shakeStrength, 4.0f);
    EXPECT_EQ(d.shakeInitialStrength, 8.0f);
    EXPECT_EQ(d.shakeDecay, 2.0f);
    EXPECT_EQ(d.shakeSpeed, 80.0f);
    EXPECT_EQ(d.shakeOffsetX, -1.5f);
    EXPECT_EQ(d.shakeAmplitudeX, 3.0f);
    EXPECT_EQ(d.shakeLeftX, 1);
    EXPECT_EQ(d.shakeOffsetY, 2.5f);
    EXPECT_EQ(d.shakeAmplitudeY, 5.0f);
    EXPECT_EQ(d.shakeDownY, 0);

    // Saving the loaded camera again gives the same file.
    const std::string again = (*userFolder / "again.bin").string();
    SaveThroughFile(d, again, true);
    // Equal bytes also cover what is not compared field by field above, such as the other
    // components of the vectors. Both files need the extra tag, or they would differ for that
    // reason alone.
    EXPECT_EQ(userFolder->Read("save.bin"), userFolder->Read("again.bin"));
}

TEST_F(CameraPathsTest, SaveWithoutShakeLeavesTheShakeAlone) {
    Camera& c = location.camera;
    const std::string path = (*userFolder / "calm.bin").string();
    Tree root = SaveThroughFile(c, path, false);
    Chunk* cam = root->FindChildByTag("cam", root->Count());
    ASSERT_NE(cam, nullptr);
    // Without a shake the whole "shak" list is left out, so a loader must accept that it is
    // missing.
    EXPECT_EQ(cam->FindChildByTag("shak", cam->Count()), nullptr);
    Location other;
    // The receiving camera is given a shake of its own first. A missing list means no change and
    // not a reset to zero, while the distance checked at the end shows that the rest was loaded.
    other.camera.shakeStrength = 3.0f;
    other.camera.shakeOffsetY = 1.0f;
    other.camera.LoadState(cam);
    EXPECT_EQ(other.camera.shakeStrength, 3.0f);
    EXPECT_EQ(other.camera.shakeOffsetY, 1.0f);
    EXPECT_EQ(other.camera.distance, c.distance);
}

}  // namespace
