/*
 * Checks how a command line is split, how switches are found and how the message pump blocks while
 * the application is inactive. The switch and pump tests work on global state, so each sets up
 * what it relies on, and the pump test restores its hooks at the end.
 */
#include "foundation/system/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/logging/exception.h"
#include "platform/platform_event.h"
#include "support/platform_events.h"

namespace {
// Runs the parser twice: with null buffers to learn the sizes, then into buffers of exactly that
// size. The strings are copied out before the character buffer behind the pointers is freed.
std::vector<std::string> Split(const char* text) {
    int count = 0;
    std::size_t bytes = 0;
    ParseCommandLine(text, nullptr, &count, nullptr, &bytes);
    std::vector<char*> pointers(static_cast<std::size_t>(count));
    std::vector<char> characters(bytes);
    int count2 = 0;
    std::size_t bytes2 = 0;
    ParseCommandLine(text, pointers.data(), &count2, characters.data(), &bytes2);
    EXPECT_EQ(count, count2);
    EXPECT_EQ(bytes, bytes2);
    return {pointers.begin(), pointers.end()};
}
}  // namespace

// A quote opens a quoted argument only at its start, so a"b"c keeps its quotes. The closing quote
// ends the argument even without a space after it, and an unclosed one runs to the end of the
// text. Inside quotes only a backslash before a quote is dropped.
TEST(ParseCommandLine, QuotingRules) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"game.exe  -lang  \"de\"", {"game.exe", "-lang", "de"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"a\\b\"", {"a\\b"}},
        {"\"abc\"def", {"abc", "def"}},
        {"x \"rest of  line", {"x", "rest of  line"}},
        {"a\"b\"c", {"a\"b\"c"}},
        {"\t\x01 one\x1ftwo ", {"one", "two"}},
        {"", {}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.args) << c.text;

    int count = -1;
    std::size_t bytes = 0;
    ParseCommandLine("ab c", nullptr, &count, nullptr, &bytes);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes, 5u);  // "ab\0c\0"
}

// The result 0 means not found, since index 0 is the program path. With a switch given twice,
// index 3 is returned although index 0 matches as well.
TEST(FindSwitch, IgnoresCaseNeverMatchesProgramPath) {
    const char* argv[] = {"-window", "-lang", "de", "-WINDOW"};
    InitCommandLine(4, argv);
    EXPECT_EQ(FindSwitch("-Window"), 3);
    EXPECT_EQ(FindSwitch("-lang"), 1);
    EXPECT_STREQ(cmdArgv[FindSwitch("-lang") + 1], "de");
    EXPECT_EQ(cmdArgv[4], nullptr);
    EXPECT_EQ(FindSwitch("-cd"), 0);
    InitCommandLine(0, nullptr);
    EXPECT_EQ(cmdArgc, 0);
    EXPECT_EQ(FindSwitch("-window"), 0);
}

namespace {
std::vector<PlatformEvent> dispatched;
int sourceCalls = 0;
// Supplies the activation only when asked to wait, so its arrival shows that the pump really
// blocked.
bool ActivatingSource(bool wait) {
    ++sourceCalls;
    if (wait) PlatformPostEvent({PlatformEventType::Activate, 1, 0, 0});
    return true;
}
// Clearing appInactive here is what ends the wait in PumpMessages.
void Handler(const PlatformEvent& e) {
    dispatched.push_back(e);
    if (e.type == PlatformEventType::Activate) appInactive = e.value == 0;
}
}  // namespace

TEST(PumpMessages, DispatchesAndBlocksWhileInactive) {
    platformEventHandler = Handler;
    platformEventSource = ActivatingSource;
    dispatched.clear();
    PlatformPostEvent({PlatformEventType::KeyDown, 0x1E, 0, 0});
    appInactive = true;
    quitState = 0;
    EXPECT_EQ(PumpMessages(), 0);
    ASSERT_EQ(dispatched.size(), 2u);  // the key, then the activation that let it return
    EXPECT_EQ(dispatched[1].type, PlatformEventType::Activate);
    EXPECT_FALSE(appInactive);

    // A pending quit returns at once even while inactive.
    appInactive = true;
    quitState = 1;
    dispatched.clear();
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_TRUE(dispatched.empty());

    // These are globals shared with the other tests in the process, so hooks, flags and queued
    // events must not be left behind.
    appInactive = false;
    quitState = 0;
    platformEventHandler = nullptr;
    platformEventSource = nullptr;
    PlatformClearEvents();
}
