// A line entered at the console closes it and clears its output, then runs as a script chunk: what it
// prints is what shows over the game, and a line that fails reports there without stopping the game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/startup.h"
#include "foundation/system/keyboard.h"
#include "game/script_fixture.h"

namespace {

class ConsoleLineTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        keyboard.Reset();
        cheatEnabled = 1;
    }
    void TearDown() override {
        keyboard.Reset();
        cheatEnabled = 0;
        ScriptTest::TearDown();
    }
    // Opens the console, types the line and presses Return, one frame each.
    void Enter(const std::string& line) {
        console->state = Console::Open;
        for (unsigned char c : line) keyboard.live.Type(static_cast<uint16_t>(c));
        keyboard.live.Type('\r');
        keyboard.Update();
        console->HandleInput(keyboard);
    }
};

TEST_F(ConsoleLineTest, ReturnRunsTheLineAndShowsWhatItPrints) {
    Start();
    console->Print("older output");
    const struct {
        const char* line;
        std::vector<std::string> shown;
    } cases[] = {
        {"print(1 + 1)", {"2"}},
        {"answer = 6 * 7", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Enter(c.line);
        EXPECT_EQ(console->state, Console::Closed);
        EXPECT_EQ(ConsoleLines(), c.shown);
        EXPECT_STREQ(console->history.Get(0), c.line);
    }
    EXPECT_EQ(Global("answer"), "42");

    // A broken line says why, and the game goes on.
    Enter("print(");
    EXPECT_EQ(console->state, Console::Closed);
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NE(ConsoleText().find("console"), std::string::npos) << ConsoleText();
}

// Without a script host the line runs nothing, and the console shows nothing.
TEST_F(ConsoleLineTest, WithoutScriptsTheLineShowsNothing) {
    console->Print("older output");
    Enter("print(3)");
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{});
}

}  // namespace
