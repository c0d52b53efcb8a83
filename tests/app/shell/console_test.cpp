#include "app/shell/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/shell/startup.h"
#include "foundation/system/clock.h"
#include "support/data_folder.h"
#include "foundation/system/keyboard.h"
#include "platform/render/render_device.h"
#include "support/time_source.h"

namespace {
// The kept lines, oldest first.
std::vector<std::string> Lines(const TextRing& ring) {
    std::vector<std::string> lines;
    for (int32_t i = ring.lineCount - 1; i >= 0; --i) lines.emplace_back(ring.Get(i));
    return lines;
}

TEST(TextRing, KeepsTheNewestWholeLines) {
    TextRing ring;
    ASSERT_TRUE(ring.Init(2048, 16384));
    for (int i = 0; i < 2049; ++i) ring.Add(std::to_string(i).c_str());
    EXPECT_EQ(ring.lineCount, 2048);
    EXPECT_STREQ(ring.Get(0), "2048");
    EXPECT_STREQ(ring.Get(2047), "1");
    EXPECT_EQ(ring.Get(2048), nullptr);
    EXPECT_EQ(ring.Get(-1), nullptr);

    // Lines of 101 bytes: 162 fit in 16384 bytes, and no line is split across the end of the area.
    ring.Clear();
    for (int i = 0; i < 1000; ++i) {
        std::string line(100, static_cast<char>('A' + i % 26));
        line.replace(0, 4, std::to_string(1000 + i));
        ring.Add(line.c_str());
        ASSERT_EQ(ring.lineCount, std::min(i + 1, 162));
    }
    for (int32_t i = 0; i < ring.lineCount; ++i) {
        const int n = 999 - i;
        std::string expected(100, static_cast<char>('A' + n % 26));
        expected.replace(0, 4, std::to_string(1000 + n));
        ASSERT_EQ(ring.Get(i), expected) << "line " << i;
    }
}

// Lines of varied lengths through small rings: whatever is kept must be the newest lines, intact.
TEST(TextRing, VariedLinesNeverCorruptEachOther) {
    struct Case {
        int32_t slots, bytes;
    };
    for (Case c : {Case{4, 64}, Case{16, 50}, Case{3, 7}, Case{128, 2048}}) {
        TextRing ring;
        ASSERT_TRUE(ring.Init(c.slots, c.bytes));
        std::vector<std::string> added;
        uint32_t seed = 12345;
        for (int n = 0; n < 3000; ++n) {
            seed = seed * 1103515245u + 12345u;
            std::string line((seed >> 16) % static_cast<uint32_t>(c.bytes + 4), static_cast<char>('a' + n % 26));
            if (!line.empty()) line[0] = static_cast<char>('0' + n % 10);
            ring.Add(line.c_str());
            if (line.size() > static_cast<size_t>(c.bytes - 1)) line.resize(static_cast<size_t>(c.bytes - 1));
            added.push_back(line);

            ASSERT_GE(ring.lineCount, 1);
            ASSERT_LE(ring.lineCount, c.slots);
            std::vector<std::string> expected(added.end() - ring.lineCount, added.end());
            ASSERT_EQ(Lines(ring), expected) << "ring " << c.slots << "/" << c.bytes << " after line " << n;
        }
    }
}

TEST(TextRing, CutsLongLinesAndInertRingsAcceptNothing) {
    TextRing ring;
    ASSERT_TRUE(ring.Init(4, 8));
    ring.Add("0123456789");
    EXPECT_STREQ(ring.Get(0), "0123456");

    for (auto [slots, bytes] : {std::pair{0, 100}, std::pair{10, 0}, std::pair{-1, -1}}) {
        TextRing inert;
        EXPECT_FALSE(inert.Init(slots, bytes));
        inert.Add("x");
        EXPECT_EQ(inert.lineCount, 0);
        EXPECT_EQ(inert.Get(0), nullptr);
    }
    TextRing never;  // never initialised
    never.Add("x");
    EXPECT_EQ(never.Get(0), nullptr);
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        con.Init(Console::kOutputSlots, Console::kOutputBytes);
        keyboard.Reset();
        cheatEnabled = 1;
    }
    void TearDown() override {
        keyboard.Reset();
        cheatEnabled = 0;
        SetTimeSource(nullptr);
    }

    // One frame: the keys pressed (with those held) and the typed codes, then the console's turn.
    void Frame(std::vector<int> typed, std::vector<int> pressed = {}, std::vector<int> held = {}) {
        for (int code : held) keyboard.live.SetDown(code, true);
        for (int code : pressed) {
            keyboard.live.SetDown(code, true);
            keyboard.live.SetPressed(code, true);
        }
        for (int code : typed) keyboard.live.Type(static_cast<uint16_t>(code));
        keyboard.Update();
        con.HandleInput(keyboard);
        for (int code : pressed) keyboard.live.SetDown(code, false);
        for (int code : held) keyboard.live.SetDown(code, false);
    }
    void Type(const std::string& text) {
        std::vector<int> codes;
        for (unsigned char c : text) codes.push_back(c);
        Frame(codes);
    }
    void Open() {
        con.state = Console::Open;
    }

    static constexpr int kTab = 16, kLeftCtrl = 20, kRightCtrl = 21;
    static constexpr int kPageUp = 33 << 8, kPageDown = 34 << 8, kEnd = 35 << 8, kHome = 36 << 8,
                         kLeft = 37 << 8, kUp = 38 << 8, kRight = 39 << 8, kDown = 40 << 8, kDelete = 46 << 8;
    Console con;
};

TEST_F(ConsoleTest, PrintSplitsLinesAndCutsLongOnes) {
    con.Print("a\nb\n");
    ASSERT_EQ(Lines(con.output), (std::vector<std::string>{"a", "b", ""}));

    con.ClearOutput();
    con.Printf("%s", std::string(2000, 'x').c_str());
    ASSERT_EQ(con.output.lineCount, 1);
    EXPECT_EQ(std::string(con.output.Get(0)), std::string(1023, 'x'));

    con.ClearOutput();
    con.Print((std::string(1500, 'y') + "\nshort").c_str());
    EXPECT_EQ(std::string(con.output.Get(1)), std::string(1023, 'y'));
    EXPECT_STREQ(con.output.Get(0), "short");

    Console never;  // before Init the console prints nothing and does not fail
    never.Printf("lost %d", 1);
    EXPECT_EQ(never.output.Get(0), nullptr);
}

TEST_F(ConsoleTest, TabOpensAndClosesOnlyWithCheat) {
    double now = 0;
    static double* clock;
    clock = &now;
    SetTimeSource([] { return *clock; });
    frameTimer.Start(20);

    cheatEnabled = 0;
    Frame({}, {kTab});
    EXPECT_EQ(con.state, Console::Closed);

    cheatEnabled = 1;
    Frame({}, {kTab}, {kLeftCtrl});
    EXPECT_EQ(con.state, Console::Closed);
    Frame({}, {kTab}, {kRightCtrl});
    EXPECT_EQ(con.state, Console::Closed);

    Frame({'x'}, {kTab});
    EXPECT_EQ(con.state, Console::Open);
    EXPECT_EQ(con.inputLine, "");  // nothing else is handled in the toggling frame

    now = 5;
    Frame({}, {kTab});
    EXPECT_EQ(con.state, Console::Closed);
    EXPECT_EQ(frameTimer.start, 5);  // closing restarts the frame timer

    con.state = Console::ScriptError;
    Frame({}, {kTab});
    EXPECT_EQ(con.state, Console::ScriptError);
    Type("abc");
    EXPECT_EQ(con.inputLine, "");  // a stopped console takes no input
}

TEST_F(ConsoleTest, EditsTheInputLine) {
    Open();
    Type("ac");
    Frame({kLeft, 'b'});
    EXPECT_EQ(con.inputLine, "abc");
    EXPECT_EQ(con.cursor, 2);

    Frame({kEnd, kDelete});
    EXPECT_EQ(con.inputLine, "abc");  // Delete at the end does nothing
    Frame({kHome, kDelete, kRight, kRight, kRight});
    EXPECT_EQ(con.inputLine, "bc");
    EXPECT_EQ(con.cursor, 2);  // Right stops at the end
    Frame({'\b', '\t', 'd', 1, 31});
    EXPECT_EQ(con.inputLine, "b d");  // Tab is a space, other control characters are ignored
    Frame({kHome, '\b', kLeft});
    EXPECT_EQ(con.inputLine, "b d");
    EXPECT_EQ(con.cursor, 0);
    Frame({0xE9});  // 8-bit characters are kept
    EXPECT_EQ(con.inputLine, "\xE9" "b d");

    Type(std::string(60, 'z'));
    for (int i = 0; i < 5; ++i) Type(std::string(60, 'q'));  // far more than fits
    EXPECT_EQ(con.inputLine.size(), Console::kMaxInput);
    EXPECT_EQ(con.inputLine.substr(0, 61), "\xE9" + std::string(60, 'z'));
    EXPECT_EQ(con.inputLine.substr(Console::kMaxInput - 3), "b d");  // the tail moved along
}

TEST_F(ConsoleTest, BrowsesTheHistoryReadFromTheFile) {
    DataFolder data;
    data.Write("History.txt", "oldest\r\nmiddle\nnewest\n");
    con.LoadHistory("History.txt");
    ASSERT_EQ(Lines(con.history), (std::vector<std::string>{"oldest", "middle", "newest"}));

    Open();
    Frame({kUp});
    EXPECT_EQ(con.inputLine, "newest");
    Frame({kUp});
    EXPECT_EQ(con.inputLine, "middle");
    EXPECT_EQ(con.cursor, 6);
    Frame({kDown});
    EXPECT_EQ(con.inputLine, "newest");
    Frame({kDown});
    EXPECT_EQ(con.inputLine, "");
    EXPECT_EQ(con.cursor, 0);
    Frame({kUp, kUp, kUp, kUp});
    EXPECT_EQ(con.inputLine, "oldest");  // stays at the oldest entry

    // A missing file is ignored; a last line without a line break keeps every character; a line
    // longer than the input line is cut when it is fetched.
    Console other;
    other.Init(16, 4096);
    other.LoadHistory("missing.txt");
    EXPECT_EQ(other.history.lineCount, 0);
    data.Write("History.txt", std::string(400, 'h') + "\nlast");
    other.LoadHistory("History.txt");
    ASSERT_EQ(Lines(other.history), (std::vector<std::string>{std::string(400, 'h'), "last"}));
    other.state = Console::Open;
    keyboard.live.Type(static_cast<uint16_t>(kUp));
    keyboard.live.Type(static_cast<uint16_t>(kUp));
    keyboard.Update();
    other.HandleInput(keyboard);
    EXPECT_EQ(other.inputLine, std::string(Console::kMaxInput, 'h'));
}

TEST_F(ConsoleTest, ReturnEntersTheLineAndCloses) {
    con.Print("some output");
    Open();
    Frame({kUp});  // browsing an empty history finds nothing
    Type("say");
    Frame({'\r', 'x'});
    EXPECT_EQ(con.state, Console::Closed);
    EXPECT_EQ(con.inputLine, "");  // the code after Return was not handled
    EXPECT_EQ(con.cursor, 0);
    EXPECT_EQ(con.historyIndex, 0);
    // The older output is gone, and the line itself is not shown (without scripts it runs nothing).
    EXPECT_EQ(con.output.lineCount, 0);
    EXPECT_STREQ(con.history.Get(0), "say");
    EXPECT_EQ(keyboard.snapshot.typedCount, 0);  // the keyboard was reset

    Open();
    Frame({kUp});
    EXPECT_EQ(con.inputLine, "say");
}

TEST_F(ConsoleTest, ScrollsBackInSteps) {
    Open();
    Frame({kPageDown});
    EXPECT_EQ(con.scrollBack, 0);
    Frame({kPageUp, kPageUp, kPageUp});
    EXPECT_EQ(con.scrollBack, 90);
    Frame({kPageDown});
    EXPECT_EQ(con.scrollBack, 60);
    Frame({kPageDown}, {}, {kRightCtrl});
    EXPECT_EQ(con.scrollBack, 0);
}

TEST_F(ConsoleTest, LaysOutRowsFromTheBottom) {
    for (int i = 0; i < 5; ++i) con.Printf("line %d", i);
    // 50 pixels of 16-pixel rows: 4 rows, the first starting 14 pixels above the top.
    std::vector<Console::Row> rows = con.Layout(0, 50, 16);
    auto text = [](const std::vector<Console::Row>& r) {
        std::string out;
        for (const auto& row : r) out += std::to_string(row.y) + ":" + row.text + "|";
        return out;
    };
    EXPECT_EQ(text(rows), "-14:line 2|2:line 3|18:line 4|");

    con.state = Console::Open;
    con.inputLine = "abc";
    con.cursor = 1;
    con.scrollBack = 2;
    EXPECT_EQ(text(con.Layout(10, 64, 16)), "10:line 0|26:line 1|42:. . .|58:abc|58:a_|");

    con.scrollBack = 30;  // scrolled beyond the oldest line: blank rows
    EXPECT_EQ(text(con.Layout(0, 32, 16)), "0:. . .|16:abc|16:a_|");
    EXPECT_TRUE(con.Layout(0, 0, 16).empty());

    // Drawing writes the same rows in white on the back buffer's text overlay, in rows of the
    // context's line height, from the given left edge: at scale 2, 20-pixel rows. Nothing else is
    // drawn: no shadow, no margin.
    BackBufferDC dc;
    dc.SetScale(2);
    con.Draw(&dc, 5, 0, 640, 64);
    ASSERT_EQ(dc.items.size(), 3u);
    const struct {
        int x, y;
        uint32_t argb;
        const char* text;
    } expected[] = {{5, 24, 0xFFFFFFFFu, ". . ."}, {5, 44, 0xFFFFFFFFu, "abc"}, {5, 44, 0xFFFFFFFFu, "a_"}};
    for (size_t i = 0; i < dc.items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dc.items[i].x, expected[i].x);
        EXPECT_EQ(dc.items[i].y, expected[i].y);
        EXPECT_EQ(dc.items[i].argb, expected[i].argb);
        EXPECT_EQ(dc.items[i].text, expected[i].text);
    }
    con.Draw(nullptr, 0, 0, 640, 32);
}
}  // namespace
