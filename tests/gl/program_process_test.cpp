// The built program started as a process on a small data folder: its exit status, what its log
// says, and quit requests that reach a script which never returns.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        top = folder.path;
        game = top / "game";
        fs::copy(fs::path(VELTOR_TEST_DATA_DIR) / "program", game, fs::copy_options::recursive);
        fs::create_directories(top / "config");
        fs::create_directories(top / "user");
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // Starts the program in folder with its output going to log.txt; small, windowed (unless the
    // display switches are given), headless. With userAudio the sound libraries choose their devices
    // as on a user's machine.
    void Start(const fs::path& folder, std::vector<std::string> args = {}, bool userAudio = false,
               bool displaySwitchesGiven = false) {
        if (!displaySwitchesGiven) args.insert(args.begin(), {"-window", "-size", "160", "120"});
        args.insert(args.begin(), VELTOR_PROGRAM_PATH);
        std::vector<std::string> environment = {
            "SDL_VIDEODRIVER=offscreen", "VELTOR_CONFIG_DIR=" + (top / "config").string(),
            "VELTOR_DATA_DIR=" + (top / "user").string(),
            // Mesa's driver leaks at unload, as in every GL test.
            "ASAN_OPTIONS=detect_leaks=0"};
        if (!userAudio) environment.insert(environment.end(), {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
        const char* const replaced[] = {"SDL_", "ALSOFT_", "VELTOR_", "ASAN_OPTIONS="};
        for (char** e = environ; *e; ++e) {
            bool keep = true;
            for (const char* prefix : replaced) keep = keep && std::strncmp(*e, prefix, std::strlen(prefix)) != 0;
            if (keep) environment.emplace_back(*e);
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const std::string log = (top / "log.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Whatever ran the tests may ignore SIGINT; the program must see it as a user would.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    // The exit status, or -1 when the program had to be killed after the time allowed.
    int Wait(std::chrono::seconds allowed = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + allowed;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                child = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Log() const {
        std::ifstream in(top / "log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A 32-bit TGA of a font band: marker, glyph height 2, two glyphs.
    void WriteFont() const {
        const int width = 8, height = 4;
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = width;
        bytes[14] = height;
        bytes[16] = 32;
        bytes[17] = 0x28;
        const char* rows[] = {"MxxSxxxS", "AxxxxxxA", "AxxxxxxA", "MMMMMMMM"};
        for (const char* row : rows)
            for (int x = 0; x < width; ++x) {
                const char c = row[x];
                const uint32_t argb = c == 'M' ? 0xFFFF00FFu : c == 'S' ? 0xFF00FF00u : c == 'A' ? 0xFF0000FFu
                                                                                              : 0xFFFFFFFFu;
                for (int i = 0; i < 4; ++i) bytes += static_cast<char>(argb >> (8 * i));
            }
        fs::create_directories(game / "data" / "fonts");
        std::ofstream(game / "data" / "fonts" / "test.tga", std::ios::binary) << bytes;
    }

    TempFolder folder{"veltor_program"};
    fs::path top, game;
    pid_t child = -1;
};

// The script quits by itself: status 0. The same game with its font replaced by a file that is no
// image stops at start with a message naming the file, and a status that says it failed.
TEST_F(ProgramProcessTest, ExitStatusTellsAQuitFromAFailure) {
    WriteFont();
    Start(game);
    EXPECT_EQ(Wait(), 0) << Log();

    std::ofstream(game / "data" / "fonts" / "test.tga", std::ios::binary | std::ios::trunc) << "not an image";
    Start(game);
    EXPECT_EQ(Wait(), 1) << Log();
    EXPECT_NE(Log().find("Unknown bitmap file format \"data\\fonts\\test.tga\""), std::string::npos) << Log();
}

// At the title the terminal says where the log is and nothing more, whatever the sound libraries
// find; the start banner and the rest are in the log.
TEST_F(ProgramProcessTest, TheTerminalSaysOnlyWhereTheLogIs) {
    WriteFont();
    const std::string logFile = (top / "user" / "veltor.log").string();
    for (bool userAudio : {false, true}) {
        SCOPED_TRACE(userAudio ? "the machine's sound" : "no sound");
        Start(game, {}, userAudio);
        ASSERT_EQ(Wait(), 0) << Log();
        EXPECT_EQ(Log(), "Log: " + logFile + "\n");
        std::ifstream in(logFile, std::ios::binary);
        const std::string logged(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(logged.find("OS Version:"), std::string::npos) << logged;
    }
}

// A full-screen mode the switches ask for and the display lacks stops the start: the terminal says
// the mode could not be set, and the status says the program failed.
TEST_F(ProgramProcessTest, AModeTheSwitchesAskForAndTheDisplayLacksStopsTheStartOnTheTerminal) {
    WriteFont();
    Start(game, {"-size", "12345", "77"}, false, true);
    EXPECT_EQ(Wait(), 1) << Log();
    EXPECT_NE(Log().find("Could not set video mode."), std::string::npos) << Log();
}

// A damaged configuration (an include of a missing file, whose name the data writes in Windows-1250
// as the game's single-byte texts are) stops the start: the terminal shows the Parcon reader's own
// words and the file's name, every letter as written.
TEST_F(ProgramProcessTest, AParconErrorAtTheStartShowsEveryLetterOnTheTerminal) {
    WriteFont();
    fs::create_directories(game / "data" / "config");
    std::ofstream(game / "data" / "config" / "config.txt", std::ios::binary) << "(readMin 2)\n<data\\z\xB3.txt>\n";
    Start(game);
    EXPECT_EQ(Wait(), 1) << Log();
    EXPECT_NE(Log().find("Message: Błąd w Parcon: Nie mogę znaleźć pliku data\\zł.txt!\n\nPlik: "
                         "data\\config\\config.txt\nLinia: 2"),
              std::string::npos)
        << Log();
}

// --help lists the switches a user needs and starts nothing.
TEST_F(ProgramProcessTest, HelpListsTheSwitches) {
    Start(top, {"--help"});
    EXPECT_EQ(Wait(), 0) << Log();
    for (const char* name : {"-window", "-size W H", "-cheat", "VELTOR_LOG_LEVEL"})
        EXPECT_NE(Log().find(name), std::string::npos) << name << "\n" << Log();
    EXPECT_FALSE(fs::exists(top / "user" / "veltor.log"));
}

// Started where there is no data folder, the program says where it looked.
TEST_F(ProgramProcessTest, MissingDataFolderIsNamed) {
    fs::create_directories(top / "empty");
    Start(top / "empty");
    EXPECT_EQ(Wait(), 1) << Log();
    EXPECT_NE(Log().find("The working folder \"" + (top / "empty").string() + "\" holds no data folder"),
              std::string::npos)
        << Log();
}

// A script in an endless loop is interrupted by SIGINT and SIGTERM alike, and the program shuts
// down as after any quit.
TEST_F(ProgramProcessTest, SignalsEndAScriptThatNeverReturns) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const fs::path marker = top / "user" / "spinning.txt";
        fs::remove(marker);
        Start(game, {"-luamain", "data\\lua_scripts\\spin.lua"});
        for (int i = 0; i < 6000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(marker)) << Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(child, signal);
        EXPECT_EQ(Wait(std::chrono::seconds(30)), 0) << Log();
        std::ifstream errors(top / "user" / "script_error.log", std::ios::binary);
        const std::string reported(std::istreambuf_iterator<char>(errors), {});
        EXPECT_NE(reported.find("interrupted: the program is closing"), std::string::npos) << reported;
        fs::remove(top / "user" / "script_error.log");
    }
}

// A main script that loops over slow calls (each a single instruction that runs for a long while)
// still stops soon after SIGTERM.
TEST_F(ProgramProcessTest, SigtermEndsALoopOfSlowCalls) {
    const fs::path marker = top / "user" / "crawling.txt";
    Start(game, {"-luamain", "data\\lua_scripts\\slow_calls.lua"});
    for (int i = 0; i < 6000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(marker)) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, SIGTERM);
    // Checked by instruction count alone, the quit came after thousands of calls: most of an hour.
    EXPECT_EQ(Wait(std::chrono::seconds(60)), 0) << Log();
}

}  // namespace
