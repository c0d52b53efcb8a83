/*
 * Checks when log text reaches the debugger hook and when it reaches a file. The fixture installs
 * Capture as the hook and empties the shared string before each test, so a test sees only its own
 * output. Opening with 'c' creates the file, while 'a' and 'A' write only to one that already
 * exists; the last argument chooses between keeping it open and reopening it for each write.
 */
#include "foundation/debug_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {
std::string captured;
void Capture(const char* text) { captured += text; }

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        FileLog::debuggerOutput = Capture;
    }

    TempFolder folder{"veltor_log"};
    const std::string path = (folder / "debug.log").string();
};
}  // namespace

TEST_F(DebugLogTest, NothingBeforeOpen) {
    FileLog log;
    log.Printf("hidden %d\n", 1);
    EXPECT_EQ(captured, "");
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
        // The block ends this log's life before the file is read back.
        FileLog log;
        log.Open(path.c_str(), 'c', true);
        log.Write("one\n");
        log.Write("two\n");
    }
    EXPECT_EQ(folder.Read("debug.log"), "one\ntwo\n");

    // The first log also sent its lines to the hook; dropping them leaves just the append log's
    // output for the last check.
    captured.clear();
    FileLog log;
    log.Open(path.c_str(), 'a', false);  // reopened for every write
    log.Write("three\n");
    EXPECT_EQ(folder.Read("debug.log"), "one\ntwo\nthree\n");
    // Deleting works as a test here because this log looks for the file again at the next write.
    // That line is lost to disk but still reaches the hook.
    std::remove(path.c_str());
    log.Write("lost\n");  // append mode does not create the file again
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(captured, "three\nlost\n");
}

TEST_F(DebugLogTest, AppendOnMissingFileEnablesWithoutFile) {
    FileLog log;
    log.Open(path.c_str(), 'A', true);
    EXPECT_TRUE(log.IsEnabled());
    log.Write("x");
    EXPECT_EQ(captured, "x");
    EXPECT_FALSE(std::ifstream(path).good());
}
