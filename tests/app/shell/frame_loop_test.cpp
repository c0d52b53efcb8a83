#include "app/shell/frame_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/view/background_bitmap.h"
#include "app/textures/bitmap.h"
#include "app/shell/console.h"
#include "platform/sdl_input.h"
#include "app/shell/cutscene_state.h"
#include "foundation/system/mouse.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "game/session/game_session.h"
#include "platform/render/direct_draw.h"
#include "world/location/location.h"
#include "app/shell/key_bindings.h"
#include "app/shell_fixture.h"
#include "foundation/system/keyboard.h"
#include "platform/lua/script_compat.h"
#include "foundation/files/file_set.h"
#include "support/log_capture.h"

namespace {

double ScriptNumber(const char* name) {
    lua_getglobal(scriptState, name);
    const double value = lua_tonumber(scriptState, -1);
    lua_pop(scriptState, 1);
    return value;
}

void RunScript(const char* code) {
    ASSERT_EQ(luaL_dostring(scriptState, code), 0) << lua_tostring(scriptState, -1);
}

// While it lives, this thread writes without the power to pass over a file's permissions, as a
// person's own account writes: a test run as root would write into any read-only folder.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

class FrameTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shellBackendConfig.pixels = keepPixels;
        if (wideWindow > 0) {
            shellBackendConfig.windowWidth = wideWindow;
            shellBackendConfig.windowHeight = 2;
        }
        data.Write("data\\lua_scripts\\_main.lua",
                   "updates = 0 renders = 0\n"
                   "function Update() updates = updates + 1 end\n"
                   "function Render() renders = renders + 1 end\n");
        Start();
    }

    // One pass of the main loop after the clock moved on.
    void Turn(double seconds) {
        Advance(seconds);
        FrameTick();
        FrameRender(true);
    }

    void PressKey(int scanCode) {
        PlatformEvent down;
        down.type = PlatformEventType::KeyDown;
        down.scanCode = scanCode;
        keyboard.OnMessage(down);
        PlatformEvent up = down;
        up.type = PlatformEventType::KeyUp;
        keyboard.OnMessage(up);
    }

    // A key struck as the window system gives it, read by the next turn.
    void Strike(SDL_Scancode code) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = code;
        Feed(event);
        event.type = SDL_KEYUP;
        Feed(event);
        Turn(0.05);
    }
    static void Feed(const SDL_Event& event) {
        std::vector<PlatformEvent> records;
        ConvertSdlInputEvent(event, records);
        for (const PlatformEvent& record : records) keyboard.OnMessage(record);
    }
    // A console line typed as a person types it: Tab opens the console (a start with -cheat), the text
    // comes as the window's text events, Return runs it.
    void TypeLine(const std::string& line) {
        Strike(SDL_SCANCODE_TAB);
        ASSERT_EQ(console->state, Console::Open);
        for (size_t at = 0; at < line.size(); at += 16) {
            SDL_Event text = {};
            text.type = SDL_TEXTINPUT;
            std::snprintf(text.text.text, sizeof text.text.text, "%s", line.substr(at, 16).c_str());
            Feed(text);
        }
        Turn(0.05);
        ASSERT_EQ(console->inputLine, line);
        Strike(SDL_SCANCODE_RETURN);
        ASSERT_EQ(console->state, Console::Closed);
    }
    // What the console shows, oldest line first.
    static std::string ConsoleText() {
        std::string text;
        for (int i = console->output.lineCount - 1; i >= 0; --i) text += std::string(console->output.Get(i)) + "\n";
        return text;
    }

    // F12 takes a screenshot, as the key tables bind it.
    void BindScreenshotKey() {
        keyBindings.Clear();
        auto* binding = new KeyBinding("screen_shot");
        binding->SetSingleKey(12);
        keyBindings.Add(binding);
        BindKeyGlobals();
    }

    // What a person sees of a screenshot that could not be written: a warning naming the file on the
    // console and in the log, no announcement, no file (nor a temporary one) left in its folder,
    // and a next frame that does not count the time the attempt took.
    void ExpectToldAndNothingLeft(const std::string& name, const std::string& reason, const std::string& folder) {
        const std::string told = "Screenshot: \"" + name + "\" is not written: " + reason;
        auto line = [](int i) {
            const char* text = console->output.Get(i);
            return std::string(text ? text : "");
        };
        EXPECT_EQ(line(0), told);
        for (int i = 0; i < console->output.lineCount; ++i)
            EXPECT_EQ(line(i).find("Saved screenshot"), std::string::npos) << line(i);
        std::string file = userDir + "/" + name;
        std::replace(file.begin(), file.end(), '\\', '/');
        EXPECT_NE(LogCapture::Text().find(file), std::string::npos) << LogCapture::Text();
        EXPECT_NE(LogCapture::Text().find(told), std::string::npos) << LogCapture::Text();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_FALSE(IsTemporaryFileName(entry.path().filename().string())) << entry.path();
        for (double entry : frameTimeHistory) EXPECT_DOUBLE_EQ(entry, 0.01f);
        EXPECT_DOUBLE_EQ(frameTime, 0.01f);
    }

    bool keepPixels = true;  // screenshots and the water's copy read the back buffer
    int wideWindow = 0;      // a window this wide (and 2 pixels high) in place of the usual one
};

// Without its colour plane the Null device refuses to lock the back buffer.
class LockRefusedFrameTest : public FrameTest {
protected:
    LockRefusedFrameTest() { keepPixels = false; }
};

TEST_F(FrameTest, FrameTimeIsTheMeanOfTheLastThreeClampedSteps) {
    // Start-up leaves three steps of 0.01 s behind, and the session's first frame step restarts the
    // timer (as after a display-mode change): a stall before it counts for nothing.
    Turn(5.0);
    EXPECT_DOUBLE_EQ(frameTime, 0.01f);
    Turn(5.0);  // a stall counts as 0.2 s
    EXPECT_DOUBLE_EQ(frameTimeHistory[2], kMaxFrameStep);
    EXPECT_DOUBLE_EQ(frameTime, (0.01f + 0.01f + kMaxFrameStep) / 3);
    Turn(0.0);  // no time at all counts as 0.00001 s
    EXPECT_DOUBLE_EQ(frameTime, (0.01f + kMaxFrameStep + kMinFrameStep) / 3);
    Turn(0.03);
    EXPECT_NEAR(frameTime, (kMaxFrameStep + kMinFrameStep + 0.03) / 3, 1e-12);
    EXPECT_NEAR(ScriptNumber("actFrameTime"), frameTime, 1e-12);

    // The game speed scales the frame time, not the game time.
    gameSpeed = 2.0;
    double realTotal = 0;
    const double before = gameTime;
    for (int i = 0; i < 3; ++i) {
        Turn(0.03);
        realTotal += realFrameTime;
    }
    EXPECT_NEAR(realFrameTime, 0.03, 1e-9);
    EXPECT_NEAR(frameTime, 0.06, 1e-9);
    EXPECT_NEAR(gameTime - before, realTotal, 1e-9);
    gameSpeed = 1.0;

    // After a long operation the next frame does not count the time it took.
    Advance(3.0);
    ResetFrameTimer();
    Turn(0.01);  // the reset counts as a step of 0.01 s before this one
    EXPECT_NEAR(frameTime, (0.01f + 0.01f + 0.02) / 3, 1e-6);
}

TEST_F(FrameTest, NoFrameIsDrawnBeforeTheFirstTick) {
    gameSession.frameTimerResetRequest = 0;  // the ticks count from the start, not from the first frame
    const int presentsAtStart = TraceCount("present");
    Turn(0.02);
    Turn(0.02);
    EXPECT_EQ(tickCount, 0);
    EXPECT_EQ(TraceCount("present"), presentsAtStart);
    EXPECT_EQ(ScriptNumber("renders"), 0);
    EXPECT_EQ(ScriptNumber("updates"), 2);  // the game updates all the same

    Turn(0.02);  // 60 ms: the 20 Hz ticker has ticked once
    EXPECT_EQ(tickCount, 1);
    EXPECT_EQ(TraceCount("present"), presentsAtStart + 1);
    EXPECT_EQ(ScriptNumber("renders"), 1);
    EXPECT_EQ(ScriptNumber("frameCount"), 0);  // published before this turn's ticks
    Turn(0.05);
    EXPECT_EQ(ScriptNumber("frameCount"), 1);
}

// Each tick calls the profiler brackets; a collection in between collects the object made at the
// bracket's start, so the script counts the collections itself.
TEST_F(FrameTest, AtMostOneCollectionPerTurnOnEveryFifthTick) {
    RunScript(
        "enters = 0 leaves = 0 collections = 0 collected = {}\n"
        "function ProfEnter(what) enters = enters + 1 local n = enters\n"
        "  local p = newproxy(true) getmetatable(p).__gc = function() collected[n] = 1 end end\n"
        "function ProfLeave(what) leaves = leaves + 1 if collected[leaves] then collections = collections + 1 end end\n");
    Turn(50.0);  // 1000 ticks in one turn, without a reset
    EXPECT_EQ(tickCount, 1000);
    EXPECT_EQ(ScriptNumber("enters"), 1000);
    EXPECT_EQ(ScriptNumber("leaves"), 1000);
    EXPECT_EQ(ScriptNumber("collections"), 1);

    Turn(0.21);  // ticks 1001 .. 1004: none a multiple of five
    EXPECT_EQ(tickCount, 1004);
    EXPECT_EQ(ScriptNumber("collections"), 1);
    Turn(0.05);  // tick 1005
    EXPECT_EQ(ScriptNumber("collections"), 2);
}

TEST_F(FrameTest, ConsoleStatesGateTheUpdateAndTheDrawing) {
    Turn(0.06);
    ASSERT_EQ(ScriptNumber("updates"), 1);
    ASSERT_EQ(ScriptNumber("renders"), 1);

    // Open: no game update, the world is drawn under a dark veil.
    console->state = Console::Open;
    Turn(0.05);
    EXPECT_EQ(ScriptNumber("updates"), 1);
    EXPECT_EQ(ScriptNumber("renders"), 2);
    const std::vector<uint8_t>& v = shellBackend->lastVertices;
    bool veil = false;
    for (size_t i = 0; i + 4 <= v.size(); ++i)
        veil |= v[i] == 0x00 && v[i + 1] == 0x00 && v[i + 2] == 0x00 && v[i + 3] == 0xb4;
    EXPECT_TRUE(veil) << "the last thing drawn is the veil, black at alpha 180";

    // A script error in Update stops the game: no update, no Render, a black frame.
    console->state = Console::Closed;
    RunScript("function Update() error('broken') end");
    Turn(0.05);
    EXPECT_EQ(console->state, Console::ScriptError);
    const int renders = static_cast<int>(ScriptNumber("renders"));
    const int clearsBefore = TraceCount("clear flags=3 colour=ff000000");
    Turn(0.05);
    EXPECT_EQ(ScriptNumber("renders"), renders);
    EXPECT_EQ(TraceCount("clear flags=3 colour=ff000000"), clearsBefore + 1);
}

// A console line typed as a person types it (Tab, the text, Return, through the window's events):
// the console closes and shows what the line printed, and only that: in white, from the screen's
// left edge, with nothing under it. The line itself and the older output are gone.
TEST_F(FrameTest, AConsoleLineShowsWhatItPrintsInWhiteFromTheLeftEdge) {
    ShutdownApplication();
    SetArguments({"-cheat"});
    Start();
    Turn(0.06);
    console->Print("older output");
    auto feed = [](const SDL_Event& event) {
        std::vector<PlatformEvent> records;
        ConvertSdlInputEvent(event, records);
        for (const PlatformEvent& record : records) keyboard.OnMessage(record);
    };
    auto strike = [&](SDL_Scancode code) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = code;
        feed(event);
        event.type = SDL_KEYUP;
        feed(event);
        Turn(0.05);
    };
    strike(SDL_SCANCODE_TAB);
    ASSERT_EQ(console->state, Console::Open);
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "print('hello') print('two')");
    feed(text);
    Turn(0.05);
    ASSERT_EQ(console->inputLine, "print('hello') print('two')");
    shellBackend->trace.clear();
    strike(SDL_SCANCODE_RETURN);
    EXPECT_EQ(console->state, Console::Closed);
    ASSERT_EQ(console->output.lineCount, 2);
    EXPECT_STREQ(console->output.Get(1), "hello");
    EXPECT_STREQ(console->output.Get(0), "two");
    std::vector<std::string> texts;
    for (const std::string& line : shellBackend->trace)
        if (line.rfind("text ", 0) == 0) texts.push_back(line);
    ASSERT_EQ(texts.size(), 2u) << "only the printed lines are drawn";
    const int lineHeight = BackBufferDC::kCellHeight + BackBufferDC::kLeading;
    const int bottom = renderDevice->height;  // the input row touches the bottom edge
    EXPECT_EQ(texts[0], "text 0," + std::to_string(bottom - 3 * lineHeight) + " ffffffff hello");
    EXPECT_EQ(texts[1], "text 0," + std::to_string(bottom - 2 * lineHeight) + " ffffffff two");
}

TEST_F(FrameTest, ScreenshotKeyNumbersTheFilesInTheUserFolder) {
    keyBindings.Clear();
    auto* binding = new KeyBinding("screen_shot");
    binding->SetSingleKey(12);  // f12
    keyBindings.Add(binding);
    BindKeyGlobals();

    PressKey(0x58);
    Turn(0.06);
    PressKey(0x58);
    Turn(0.05);
    EXPECT_EQ(screenshotName, "scr_00002");
    EXPECT_TRUE(std::filesystem::exists(userDir + "/scr_00001.tga"));
    EXPECT_TRUE(std::filesystem::exists(userDir + "/scr_00002.tga"));
    EXPECT_STREQ(console->output.Get(0), "Saved screenshot to scr_00002.tga");

    // A script names its own; one that wants to hear of it is told instead of the console.
    std::filesystem::create_directories(userDir + "/shots");
    RunScript("function C_AfterScreenShot(name) shotName = name end ScreenShot('shots\\\\title')");
    EXPECT_TRUE(screenshotRequested);
    Turn(0.05);
    lua_getglobal(scriptState, "shotName");
    EXPECT_STREQ(lua_tostring(scriptState, -1), "shots\\title.tga");
    lua_pop(scriptState, 1);
    EXPECT_TRUE(std::filesystem::exists(userDir + "/shots/title.tga"));

    // A name that would leave the user's folder writes nothing.
    RunScript("ScreenShot('..\\\\escaped')");
    Turn(0.05);
    EXPECT_FALSE(std::filesystem::exists(data.dir / "escaped.tga"));
    EXPECT_FALSE(screenshotRequested);
    keyBindings.Clear();
    BindKeyGlobals();
}

// The key struck, the device cannot give its back buffer: the player is told, nothing is announced
// and no empty picture is left.
TEST_F(LockRefusedFrameTest, AScreenshotThatCannotBeReadIsToldAndLeavesNoFile) {
    BindScreenshotKey();
    Turn(0.06);
    LogCapture log;
    PressKey(0x58);
    Turn(0.03);
    EXPECT_EQ(screenshotName, "scr_00001");
    EXPECT_FALSE(std::filesystem::exists(userDir + "/scr_00001.tga"));
    ExpectToldAndNothingLeft("scr_00001.tga", "the screen cannot be read", userDir);
    keyBindings.Clear();
    BindKeyGlobals();
}

// A window wider than a TGA file can hold: the picture cannot be written, and the player hears what
// failed rather than an error of the system's that did not happen.
class WideFrameTest : public FrameTest {
protected:
    WideFrameTest() { wideWindow = 70000; }
};

TEST_F(WideFrameTest, AScreenshotThatFailsWithoutASystemErrorSaysWhatFailed) {
    BindScreenshotKey();
    Turn(0.06);
    LogCapture log;
    PressKey(0x58);
    Turn(0.03);
    EXPECT_FALSE(std::filesystem::exists(userDir + "/scr_00001.tga"));
    ExpectToldAndNothingLeft("scr_00001.tga", "the screen's picture cannot be written as a TGA file", userDir);
    keyBindings.Clear();
    BindKeyGlobals();
}

// A disk that fills up half way through the picture: the script's callback does not hear of a
// picture that is not there, and the earlier picture of that name stays as it was.
TEST_F(FrameTest, AScreenshotThatCannotBeWrittenIsToldAndKeepsTheEarlierFile) {
    const std::string folder = userDir + "/shots";
    std::filesystem::create_directories(folder);
    Turn(0.06);
    RunScript("ScreenShot('shots\\\\title')");  // the earlier picture, one of that name's own
    Turn(0.05);
    std::stringstream earlier;
    earlier << std::ifstream(folder + "/title.tga", std::ios::binary).rdbuf();
    ASSERT_GT(earlier.str().size(), 4096u);
    console->Init(Console::kOutputSlots, Console::kOutputBytes);
    RunScript("function C_AfterScreenShot(name) shotName = name end ScreenShot('shots\\\\title')");
    LogCapture log;
    struct rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit small = previous;
    small.rlim_cur = 4096;  // far less than the picture
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    Turn(0.03);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);

    std::stringstream kept;
    kept << std::ifstream(folder + "/title.tga", std::ios::binary).rdbuf();
    EXPECT_TRUE(kept.str() == earlier.str()) << "the earlier picture holds " << kept.str().size() << " other bytes";
    lua_getglobal(scriptState, "shotName");
    EXPECT_TRUE(lua_isnil(scriptState, -1));
    lua_pop(scriptState, 1);
    ExpectToldAndNothingLeft("shots\\title.tga", std::strerror(EFBIG), folder);
}

// Pictures an earlier run left stay as they were: F12's numbering starts again at every start, and a
// script's screenshot without a name goes under the previous name, so each takes the first name of the
// series that nothing in the user's folder has (a folder of that name too).
TEST_F(FrameTest, TheScreenshotSeriesNeverReplacesAPictureThatIsThere) {
    BindScreenshotKey();
    Turn(0.06);
    namespace fs = std::filesystem;
    fs::create_directories(userDir);
    for (const char* kept : {"scr.tga", "scr_00001.tga", "scr_00003.tga"}) std::ofstream(userDir + "/" + kept) << "kept";
    fs::create_directories(userDir + "/scr_00005.tga");
    const struct {
        const char* what;
        bool key;  // F12, else the script's ScreenShot()
        const char* written;
    } steps[] = {
        {"a script's first, under the name the start gives", false, "scr_00002"},
        {"F12 past a picture", true, "scr_00004"},
        {"F12 past a folder", true, "scr_00006"},
        {"a script's again", false, "scr_00007"},
        {"F12 after it", true, "scr_00008"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.key) {
            PressKey(0x58);
        } else {
            RunScript("ScreenShot()");
        }
        Turn(0.05);
        EXPECT_EQ(screenshotName, step.written);
        EXPECT_EQ(console->output.Get(0), "Saved screenshot to " + std::string(step.written) + ".tga");
        std::ifstream picture(userDir + "/" + step.written + ".tga", std::ios::binary);
        EXPECT_EQ(picture.get(), 0) << "no picture";  // a TGA begins with no identification field
    }
    for (const char* kept : {"scr.tga", "scr_00001.tga", "scr_00003.tga"}) {
        std::stringstream text;
        text << std::ifstream(userDir + "/" + kept).rdbuf();
        EXPECT_EQ(text.str(), "kept") << kept;
    }
    EXPECT_TRUE(fs::is_directory(userDir + "/scr_00005.tga"));
    // A name a script gives takes the place of no file that a screenshot of that name did not make.
    RunScript("ScreenShot('scr_00001')");
    Turn(0.05);
    std::stringstream named;
    named << std::ifstream(userDir + "/scr_00001.tga").rdbuf();
    EXPECT_EQ(named.str(), "kept");
    EXPECT_NE(std::string(console->output.Get(0)).find("Screenshot: \"scr_00001.tga\" is refused"), std::string::npos)
        << console->output.Get(0);
    keyBindings.Clear();
    BindKeyGlobals();
}

// F12 where the user's folder is read-only: no picture, and the console says why (the log, which lies
// in that folder, may not be there to say it).
TEST_F(FrameTest, F12InAReadOnlyUserFolderIsToldOnTheConsole) {
    namespace fs = std::filesystem;
    BindScreenshotKey();
    Turn(0.06);
    fs::create_directories(userDir);
    fs::permissions(userDir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    {
        WithoutPermissionOverride asAPerson;
        PressKey(0x58);
        Turn(0.05);
    }
    fs::permissions(userDir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_FALSE(fs::exists(userDir + "/scr_00001.tga"));
    EXPECT_EQ(ConsoleText(), "Screenshot: \"scr_00001.tga\" is not written: " + std::string(std::strerror(EACCES)) + "\n");
    keyBindings.Clear();
    BindKeyGlobals();
}

// Screenshots a person names on the console. The name gets a picture (".tga" when it gives no ending),
// marked as that name's own, which the next screenshot of that name replaces. It never takes the place
// of what a person keeps in the user's folder (a save, its record and picture, a picture of F12's
// series, the log) nor of a folder, and one that would leave the user's folder or that no file can take
// is not made. Each refusal is told on the console and in the log and leaves every file as it was.
TEST_F(FrameTest, ANamedScreenshotIsAPictureThatReplacesOnlyItsOwn) {
    namespace fs = std::filesystem;
    ShutdownApplication();
    SetArguments({"-cheat"});
    Start();
    BindScreenshotKey();
    Turn(0.06);
    PressKey(0x58);
    Turn(0.05);
    ASSERT_TRUE(fs::exists(userDir + "/scr_00001.tga")) << "F12 made no picture";
    const auto read = [&](const std::string& name) {
        std::stringstream text;
        text << std::ifstream(userDir + "/" + name, std::ios::binary).rdbuf();
        return text.str();
    };
    fs::create_directories(userDir + "/saves");
    fs::create_directories(userDir + "/shots");
    fs::create_directories(userDir + "/mine.tga");
    for (const auto& [name, bytes] : {std::pair<const char*, const char*>{"saves/seed.sav", "a save"},
                                      {"saves/seed.inf", "its record"},
                                      {"saves/seed.tga", "its picture"},
                                      {"veltor.log", "the log"},
                                      {"flat", "a file"}})
        std::ofstream(userDir + "/" + name) << bytes;
    const std::string picture = " is refused: a screenshot is written as a picture (.tga, .bmp or .jpg) only";
    const std::string there = " is refused: it is there, and a screenshot replaces only a picture that a screenshot of "
                              "that name made";
    const struct {
        const char* line;
        const char* kept;  // the file that stays as it was
        std::string told;
    } refusals[] = {
        {"ScreenShot('saves\\\\seed.sav')", "saves/seed.sav", "Screenshot: \"saves\\seed.sav\"" + picture},
        {"ScreenShot('saves/seed.inf')", "saves/seed.inf", "Screenshot: \"saves/seed.inf\"" + picture},
        {"ScreenShot('veltor.log')", "veltor.log", "Screenshot: \"veltor.log\"" + picture},
        {"ScreenShot('saves\\\\seed')", "saves/seed.tga", "Screenshot: \"saves\\seed.tga\"" + there},
        {"ScreenShot('scr_00001')", "scr_00001.tga", "Screenshot: \"scr_00001.tga\"" + there},
        {"ScreenShot('mine')", nullptr, "Screenshot: \"mine.tga\"" + there},
        {"ScreenShot('flat\\\\title')", "flat",
         "Screenshot: \"flat\\title.tga\" is not written: " + std::string(std::strerror(ENOTDIR))},
        {"ScreenShot('..\\\\escaped')", nullptr,
         "Screenshot: \"..\\escaped.tga\" is refused: screenshots are written only inside the user's folder"},
        {"ScreenShot(strrep('a', 5000))", nullptr,
         std::string(259, 'a') + ".tga\" is not written: " + std::strerror(ENAMETOOLONG)},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.line);
        const std::string before = c.kept ? read(c.kept) : std::string();
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        LogCapture log;
        TypeLine(c.line);
        if (HasFatalFailure()) return;
        EXPECT_NE(ConsoleText().find(c.told), std::string::npos) << ConsoleText();
        EXPECT_NE(LogCapture::Text().find(c.told), std::string::npos) << LogCapture::Text();
        EXPECT_EQ(ConsoleText().find("Saved screenshot"), std::string::npos) << ConsoleText();
        if (c.kept) {
            EXPECT_EQ(read(c.kept), before);
        }
    }
    EXPECT_TRUE(fs::is_directory(userDir + "/mine.tga"));
    EXPECT_FALSE(fs::exists(data.dir / "escaped.tga"));

    // The name's own picture, made and made again in its place.
    ino_t made[2] = {};
    for (ino_t& inode : made) {
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        TypeLine("ScreenShot('shots\\\\title')");
        if (HasFatalFailure()) return;
        EXPECT_EQ(ConsoleText(), "Saved screenshot to shots\\title.tga\n");
        struct stat info {};
        ASSERT_EQ(::stat((userDir + "/shots/title.tga").c_str(), &info), 0);
        inode = info.st_ino;
        const std::string mark = "veltor screenshot title.tga";
        const std::string bytes = read("shots/title.tga");
        ASSERT_GT(bytes.size(), 18 + mark.size());
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), mark.size());
        EXPECT_EQ(bytes.substr(18, mark.size()), mark);
    }
    EXPECT_NE(made[0], made[1]) << "the second picture did not replace the first";
}

// The background decides what the frame clears: its tiles or whole bitmaps cover the screen.
TEST_F(FrameTest, ClearLeavesWhatTheBackgroundCovers) {
    enum Depth { None, Values, Indices };  // a depth image of depth-buffer values, or still of indices
    struct Case {
        bool scriptBitmap, oldMode, tiles, bitmap;
        Depth depth;
        const char* clear;  // the trace line's start, or null for no clear at all
    } kCases[] = {
        {false, false, false, false, None, "clear flags=7 colour=ff102030"},
        {false, false, true, false, None, nullptr},
        {true, false, true, false, None, "clear flags=2 "},
        {false, true, true, false, None, "clear flags=3 "},
        {false, true, false, true, None, "clear flags=2 "},
        {false, true, false, false, Values, "clear flags=1 "},
        {false, true, false, true, Values, nullptr},
        // Depth indices would never reach the depth buffer: it is cleared.
        {false, true, false, true, Indices, "clear flags=2 "},
    };
    Bitmap scriptBitmap;
    background.clearColour = 0xff102030;
    for (const Case& c : kCases) {
        backgroundBitmap = c.scriptBitmap ? &scriptBitmap : nullptr;
        old2dMode = c.oldMode;
        background.tileData.assign(c.tiles ? 1 : 0, 0);
        background.bitmap.reset(c.bitmap ? new Bitmap : nullptr);
        background.depthBitmap.reset(c.depth != None ? new Bitmap : nullptr);
        if (c.depth == Indices) background.depthBitmap->desc.format = pixelFormatPaletted;
        shellBackend->trace.clear();
        Turn(0.06);
        EXPECT_EQ(TraceCount("clear "), c.clear ? 1 : 0);
        if (c.clear) {
            EXPECT_EQ(TraceCount(c.clear), 1) << c.clear;
        }
    }
    backgroundBitmap = nullptr;
    old2dMode = 0;
    background.Free();
    background.clearColour = 0;
}

// A location with water: the frame draws it mirrored into a texture first, then as usual. The
// reflection pass shows in the trace as the two clears of the texture-sized target.
TEST_F(FrameTest, WaterIsDrawnMirroredIntoATextureFirst) {
    Location location;
    location.visibleWaterIndex = 0;
    location.waterLevel = 3;
    gameSession.currentLocation = &location;
    location.camera.ApplyView();  // the location's camera owns the view, as every frame
    const Vec3 eye = location.camera.Eye();
    auto reflectionClears = [] {
        const std::string target = "rect=0,0,512,256";
        int n = 0;
        for (const std::string& line : shellBackend->trace)
            if (line.rfind("clear ", 0) == 0 && line.size() >= target.size() &&
                line.compare(line.size() - target.size(), target.size(), target) == 0)
                ++n;
        return n;
    };

    shellBackend->trace.clear();
    Turn(0.06);
    EXPECT_EQ(reflectionClears(), 2);
    ASSERT_NE(waterReflectionTexture, nullptr);
    DDSurfaceDesc2 desc;
    waterReflectionTexture->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.width, 512u);
    EXPECT_EQ(desc.height, 256u);
    // The camera mirrored for the pass is put back; the normal pass has the whole viewport again.
    EXPECT_FLOAT_EQ(location.camera.Eye().y, eye.y);
    EXPECT_EQ(renderDevice->GetViewport().width, static_cast<uint32_t>(renderDevice->width));

    // Without water reflections the pass is left out and last frame's texture is given back.
    waterReflection = false;
    shellBackend->trace.clear();
    Turn(0.05);
    EXPECT_EQ(reflectionClears(), 0);
    EXPECT_EQ(waterReflectionTexture, nullptr);
    waterReflection = true;

    // No water found visible: no pass either.
    location.visibleWaterIndex = -1;
    shellBackend->trace.clear();
    Turn(0.05);
    EXPECT_EQ(reflectionClears(), 0);
    gameSession.currentLocation = nullptr;
}

// A mirror asked larger than the device takes is drawn at the back buffer's size: the pass draws it
// there before the copy, and a larger one would cost the frame its time for nothing shown.
TEST_F(FrameTest, AMirrorLargerThanTheBackBufferIsDrawnAtItsSize) {
    Location location;
    location.visibleWaterIndex = 0;
    location.waterLevel = 3;
    gameSession.currentLocation = &location;
    location.camera.ApplyView();
    waterMirrorSize[0] = waterMirrorSize[1] = 16384;
    Turn(0.06);
    waterMirrorSize[0] = kDefaultWaterMirrorSize[0];
    waterMirrorSize[1] = kDefaultWaterMirrorSize[1];
    ASSERT_NE(waterReflectionTexture, nullptr);
    DDSurfaceDesc2 desc;
    waterReflectionTexture->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.width, static_cast<uint32_t>(renderDevice->width));
    EXPECT_EQ(desc.height, static_cast<uint32_t>(renderDevice->height));
    gameSession.currentLocation = nullptr;
}

// Frame after frame the reflection is copied into the texture the first frame made: no texture is
// made or released while water stays in view, only the one texture's pixels change.
TEST_F(FrameTest, TheReflectionTextureIsKeptFromFrameToFrame) {
    Location location;
    location.visibleWaterIndex = 0;
    location.waterLevel = 3;
    gameSession.currentLocation = &location;
    location.camera.ApplyView();
    auto lines = [](const std::string& start) {
        std::vector<std::string> found;
        for (const std::string& line : shellBackend->trace)
            if (line.rfind(start, 0) == 0) found.push_back(line);
        return found;
    };

    shellBackend->trace.clear();
    Turn(0.06);
    DirectDrawSurface7* kept = waterReflectionTexture;
    ASSERT_NE(kept, nullptr);
    const std::vector<std::string> made = lines("createTexture");
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0].find(" 512x256 "), std::string::npos) << made[0];
    const std::string id = made[0].substr(0, made[0].find(' ', std::string("createTexture ").size()));
    const std::string update = "updateTexture" + id.substr(std::string("createTexture").size());

    for (int frame = 0; frame < 3; ++frame) {
        shellBackend->trace.clear();
        Turn(0.05);
        EXPECT_EQ(waterReflectionTexture, kept) << frame;
        EXPECT_TRUE(lines("createTexture").empty()) << frame;
        EXPECT_TRUE(lines("deleteTexture").empty()) << frame;
        EXPECT_EQ(lines(update).size(), 1u) << frame << ": this frame's reflection copied in";
    }
    gameSession.currentLocation = nullptr;
}

// The rewind key struck during a cut-scene reaches the GUI as a left click: down on even ticks, up
// on odd ones; with a dialogue choice open nothing is made up.
TEST_F(FrameTest, RewindKeyClicksThroughACutscene) {
    gameSession.frameTimerResetRequest = 0;  // the ticks count from the start, not from the first frame
    cutsceneActive = 1;
    rewindCutsceneKey = 14;  // esc
    mouse.liveButtons = 0;
    PressKey(0x01);
    Turn(0.06);  // tick 1
    EXPECT_EQ(mouse.liveButtons & MouseLeft, 0u);
    PressKey(0x01);
    Turn(0.05);  // tick 2
    EXPECT_EQ(mouse.liveButtons & MouseLeft, MouseLeft);
    EXPECT_EQ(mouse.livePressed & MouseLeft, MouseLeft);

    mouse.Reset();
    mouse.liveButtons = 0;
    choiceOpen = 1;
    PressKey(0x01);
    Turn(0.10);  // ticks 3 and 4
    EXPECT_EQ(mouse.liveButtons & MouseLeft, 0u);
    cutsceneActive = 0;
    choiceOpen = 0;
    rewindCutsceneKey = 128;
}

TEST(ScreenshotFileName, AddsTheExtensionOnlyWhenTheLastComponentHasNone) {
    const struct {
        const char* name;
        const char* file;
    } kCases[] = {
        {"scr_00001", "scr_00001.tga"},
        {"shots\\pic.bmp", "shots\\pic.bmp"},
        {"shots.old\\pic", "shots.old\\pic.tga"},
        {"shots.old/pic", "shots.old/pic.tga"},
        {"a.b/c\\d", "a.b/c\\d.tga"},
        {"pic.", "pic."},
    };
    for (const auto& c : kCases) EXPECT_EQ(ScreenshotFileName(c.name), c.file) << c.name;
}

}  // namespace
