#include "foundation/debug_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {
std::string captured;
void Capture(const char* text) { captured += text; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        FileLog::debuggerOutput = Capture;
        // ctest runs each test in its own process at the same time: one file per test.
        path = testing::TempDir() + "veltor_log_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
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
        FileLog log;
        log.Open(path.c_str(), 'c', true);
        log.Write("one\n");
        log.Write("two\n");
    }
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");

    captured.clear();
    FileLog log;
    log.Open(path.c_str(), 'a', false);  // reopened for every write
    log.Write("three\n");
    EXPECT_EQ(ReadFile(path), "one\ntwo\nthree\n");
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
