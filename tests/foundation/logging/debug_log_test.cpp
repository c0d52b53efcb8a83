/*
 * Checks where FileLog sends its text: to a file, to the debugger hook, or nowhere before Open and
 * after Close. The fixture points the hook at Capture, which collects the text in one shared
 * string, and gives the file tests a folder of their own. Tests open a log with a mode and a flag
 * for keeping the file open, write, then compare the collected text with what is in the file. The
 * last test covers the level read from the environment and uses no log.
 */
#include "foundation/logging/debug_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/scoped_value.h"
#include "support/temp_folder.h"

namespace {
// The hook is a plain function pointer and cannot carry state, so the text is gathered in a global
// that SetUp empties before each test.
std::string captured;
void Capture(const char* text) { captured += text; }

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { captured.clear(); }

    ScopedValue<void (*)(const char*)> output{FileLog::debuggerOutput, Capture};
    TempFolder folder{"veltor_log"};
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of declaration.
    const std::string path = (folder / "debug.log").string();
};

TEST_F(DebugLogTest, NothingBeforeOpen) {
    FileLog log;
    log.Printf("hidden %d\n", 1);
    EXPECT_EQ(captured, "");
    // A null path opens the log without a file; its text still reaches the hook.
    log.Open(nullptr, 'c', false);
    log.Printf("shown %d\n", 2);
    EXPECT_EQ(captured, "shown 2\n");
    log.Close();
    log.Write("after close");
    EXPECT_EQ(captured, "shown 2\n");
}

TEST_F(DebugLogTest, PrintfCutsAt1023) {
    FileLog log;
    log.Open(nullptr, 'c', false);
    log.Printf("%s", std::string(1500, 'y').c_str());
    EXPECT_EQ(captured.size(), 1023u);
}

TEST_F(DebugLogTest, FileKeptOpenAndReopened) {
    {
        // The inner scope destroys the log before the file is read, as this one keeps its file
        // open between writes.
        FileLog log;
        log.Open(path.c_str(), 'c', true);
        log.Write("one\n");
        log.Write("two\n");
    }
    EXPECT_EQ(folder.Read("debug.log"), "one\ntwo\n");

    captured.clear();
    FileLog log;
    log.Open(path.c_str(), 'a', false);  // reopened for every write
    log.Write("three\n");
    // Read while the log still exists, since the line must be in the file as soon as Write
    // returns.
    EXPECT_EQ(folder.Read("debug.log"), "one\ntwo\nthree\n");
    // Removing the file between two writes shows what the reopening does: the text still reaches
    // the hook, but no new file appears.
    std::remove(path.c_str());
    log.Write("lost\n");  // append mode does not create the file again
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(captured, "three\nlost\n");
}

TEST_F(DebugLogTest, AppendOnMissingFileEnablesWithoutFile) {
    FileLog log;
    // A capital A also means append. With no file to append to, the log is enabled all the same.
    log.Open(path.c_str(), 'A', true);
    EXPECT_TRUE(log.IsEnabled());
    log.Write("x");
    EXPECT_EQ(captured, "x");
    EXPECT_FALSE(std::ifstream(path).good());
}

// Warnings and errors name the data at fault, end in one line break and stay within a line.
TEST_F(DebugLogTest, WarningsAndErrorsNameTheFileAndLine) {
    FileLog log;
    log.Open(nullptr, 'c', false);
    const struct {
        bool error;
        const char* file;
        int line;
        const char* text;
        const char* expected;
    } cases[] = {
        {false, "data\\a.txt", 12, "bad value %d", "warning: data\\a.txt, line 12: bad value 7\n"},
        {true, "data\\a.txt", 0, "bad value %d", "error: data\\a.txt: bad value 7\n"},
        {false, nullptr, 3, "bad value %d", "warning: bad value 7\n"},
        {true, "x.ogg", -1, "ends here %d\n", "error: x.ogg: ends here 7\n"},
    };
    for (const auto& c : cases) {
        captured.clear();
        if (c.error) log.Error(c.file, c.line, c.text, 7);
        else log.Warning(c.file, c.line, c.text, 7);
        EXPECT_EQ(captured, c.expected);
    }
    captured.clear();
    log.Warning(std::string(2000, 'f').c_str(), 1, "%s", std::string(2000, 't').c_str());
    // Name and text together ask for some 4000 characters. The cut must leave room for the line
    // break within kMaxLine.
    EXPECT_EQ(captured.size(), Log::kMaxLine);
    EXPECT_EQ(captured.back(), '\n');
}

// The file takes every line; the terminal only those at its level or graver.
TEST_F(DebugLogTest, TerminalShowsOnlyLinesAtItsLevel) {
    ScopedValue keepLevel{FileLog::terminalLevel};
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::None}) {
        SCOPED_TRACE(static_cast<int>(level));
        FileLog::terminalLevel = level;
        captured.clear();
        {
            FileLog log;
            // Mode c starts the file afresh, so each round finds its own three lines and none from
            // the round before.
            log.Open(path.c_str(), 'c', true);
            log.Printf("note\n");
            log.Warning("w.txt", 0, "odd");
            log.Error("e.txt", 0, "broken");
        }
        EXPECT_EQ(folder.Read("debug.log"), "note\nwarning: w.txt: odd\nerror: e.txt: broken\n");
        // Indexed by the level's numeric value, so the order must follow the enumeration: Info
        // shows all three lines, None shows nothing.
        const std::string expected[] = {"note\nwarning: w.txt: odd\nerror: e.txt: broken\n",
                                        "warning: w.txt: odd\nerror: e.txt: broken\n", "error: e.txt: broken\n", ""};
        EXPECT_EQ(captured, expected[static_cast<int>(level)]);
    }
}

TEST(LogLevelFromEnvironment, NamesTheLevelInAnyCaseAndFallsBackOtherwise) {
    const char* saved = std::getenv("VELTOR_LOG_LEVEL");
    // Copied because the pointer from getenv may no longer be valid after setenv or unsetenv
    // changes the variable.
    const std::string previous = saved ? saved : "";
    // Names match in any case. Unset, empty and unknown values such as verbose give the fallback
    // passed in, here Error.
    const struct {
        const char* value;  // null: unset
        LogLevel expected;
    } cases[] = {{nullptr, LogLevel::Error},       {"info", LogLevel::Info},   {"WARNING", LogLevel::Warning},
                 {"Error", LogLevel::Error},       {"none", LogLevel::None},   {"verbose", LogLevel::Error},
                 {"", LogLevel::Error}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) setenv("VELTOR_LOG_LEVEL", c.value, 1);
        else unsetenv("VELTOR_LOG_LEVEL");
        EXPECT_EQ(LogLevelFromEnvironment(LogLevel::Error), c.expected);
    }
    // An unset variable is removed again rather than set to empty text, so later tests find the
    // environment as it was.
    if (saved) setenv("VELTOR_LOG_LEVEL", previous.c_str(), 1);
    else unsetenv("VELTOR_LOG_LEVEL");
}

}  // namespace
