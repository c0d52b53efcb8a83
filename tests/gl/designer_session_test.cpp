// A designer's session on the real program (see designer_session.h): started with -editor and
// -cheat in a window of 640 x 480 on headless GL, over a data folder whose levels\ holds a copy of
// the demo location (the other folders link to the repository's, which nothing here writes). The
// first run edits and saves; the second run, a process of its own as a restart is, loads the saved
// location and finds the changes. Screenshots of the steps are kept in the build's
// test-output/designer_session folder for a person to look at.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/shell/console.h"
#include "game/session/game_session.h"
#include "gl/designer_session.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace designer_session {

namespace fs = std::filesystem;

Location* Here() { return gameSession.currentLocation; }

fs::path ShotFolder() { return fs::path(VELTOR_TEST_OUTPUT_DIR) / "designer_session"; }

namespace {

std::string ConsoleLines() {
    std::string lines;
    for (int i = 0; const char* line = console->output.Get(i); ++i) lines = std::string(line) + "\n" + lines;
    return lines;
}

}  // namespace

void ConsoleLine(InputDriver& d, const std::string& line) {
    d.Strike("Tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    d.TypeQuickly(line);
    ASSERT_EQ(console->inputLine, line) << "the console's line is not what was typed";
    d.Strike("Return", 2);
    // The console closed and shows nothing: a line that fails would show the script's error.
    EXPECT_EQ(console->state, Console::Closed) << ConsoleLines();
    EXPECT_EQ(ConsoleLines(), "");
}

void WithAlt(InputDriver& d, const char* key) {
    d.KeyDown("Left Alt");
    d.Frame();
    if (key) d.Strike(key, 0);
    d.KeyUp("Left Alt");
    d.Frames(2);
}

double Difference(const InputDriver::Picture& a, const InputDriver::Picture& b, int x, int y, int half) {
    if (a.width != b.width || a.height != b.height) {
        ADD_FAILURE() << "the pictures differ in size";
        return 0.0;
    }
    double sum = 0.0;
    int count = 0;
    for (int py = std::max(0, y - half); py < std::min(a.height, y + half); ++py)
        for (int px = std::max(0, x - half); px < std::min(a.width, x + half); ++px, ++count) {
            const uint32_t p = a.rgb[static_cast<size_t>(py * a.width + px)];
            const uint32_t q = b.rgb[static_cast<size_t>(py * b.width + px)];
            for (int shift : {0, 8, 16}) sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        }
    return count ? sum / (3.0 * count) : 0.0;
}

double Greenness(const InputDriver::Picture& picture, int x, int y, int half) {
    const int w = 2 * half;
    return picture.Mean(x - half, y - half, w, w, 1) -
           (picture.Mean(x - half, y - half, w, w, 0) + picture.Mean(x - half, y - half, w, w, 2)) / 2;
}

InputDriver::Picture Shot(InputDriver& d, const std::string& name) {
    const InputDriver::Picture picture = InputDriver::ReadPicture(d.Screenshot(name));
    EXPECT_EQ(picture.width, 640) << "no screenshot of " << name;
    return picture;
}

// The designer leaves the title for the menu, loads the location from the console and looks at the
// valley's lower end from above.
void LoadTheLocation(InputDriver& d) {
    d.Frames(3);
    d.Strike("enter", 5);
    ASSERT_TRUE(d.FramesUntil([&] { return d.MenuPage("main") != nullptr; }, 120))
        << "Enter did not leave the title for the menu; " << d.ShownNames();
    ConsoleLine(d, "TerrainLoad(\"data\\\\levels\\\\demo\\\\demo.trn\")");
    ASSERT_NE(Here(), nullptr) << "no location was loaded";
    ASSERT_TRUE(Here()->editMode) << "-editor did not open the location editor";
    ConsoleLine(d, "CameraPosDir({x = -160, y = 260, z = -560}, {x = 0, y = -0.6, z = 0.8})");
}

namespace {

class DesignerSessionTest : public testing::Test {
protected:
    void SetUp() override {
        const fs::path repository = fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!fs::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
        // The levels are the designer's to change: a copy. The rest is only read.
        const fs::path data = scratch_.path / "root" / "data";
        fs::create_directories(data / "levels");
        for (const auto& entry : fs::directory_iterator(repository / "data"))
            if (entry.path().filename() != "levels") fs::create_directory_symlink(entry.path(), data / entry.path().filename());
        fs::copy(repository / "data" / "levels" / "demo", data / "levels" / "demo", fs::copy_options::recursive);
        previousRoot_ = DataRoot();
        SetDataRoot((scratch_.path / "root").string());
        ClearPathCache();
        // The record of the first run's changes, shared with the runs' processes.
        void* shared = mmap(nullptr, sizeof(Changes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        changes_ = new (shared) Changes;
    }
    void TearDown() override {
        if (changes_) munmap(changes_, sizeof(Changes));
        if (!previousRoot_.empty() || !DataRoot().empty()) {
            SetDataRoot(previousRoot_);
            ClearPathCache();
        }
    }

    // One start of the program in a process of its own; its failures are printed as they happen.
    bool Run(const char* what, const std::function<void(InputDriver&)>& play) {
        return RunInOwnProcess(what, {scratch_.path / "home", ShotFolder(), {"-window", "-editor", "-cheat"}, 640, 480},
                               play);
    }

    TempFolder scratch_{"veltor_designer_session"};
    std::string previousRoot_;
    Changes* changes_ = nullptr;
};

// A step that failed fatally leaves the editor where the next steps cannot go on: the run ends there.
#define STEP(call)                                    \
    do {                                              \
        call;                                         \
        if (testing::Test::HasFatalFailure()) return; \
    } while (false)

TEST_F(DesignerSessionTest, ADesignerEditsTheDemoLocationAndFindsTheChangesAfterARestart) {
    Changes& changes = *changes_;
    const bool edited = Run("editing", [&changes](InputDriver& d) {
        STEP(LoadTheLocation(d));
        STEP(RaiseAndFlatten(d, changes));
        STEP(PaintATexture(d, changes));
        STEP(MoveCloneAndDelete(d, changes));
        STEP(PlaceAnEventPoint(d, changes));
        STEP(FlyACameraPath(d, changes));
        STEP(EditTheLocationsCameraPath(d, changes));
        STEP(CopySaveLoadAndPasteABrush(d, changes));
        STEP(SaveTheLocation(d, changes));
    });
    if (!edited) return;
    Run("restart", [&changes](InputDriver& d) {
        STEP(LoadTheLocation(d));
        STEP(FindTheChanges(d, changes));
        STEP(FlyTheEditedCameraPath(d, changes));
    });
}

}  // namespace
}  // namespace designer_session
