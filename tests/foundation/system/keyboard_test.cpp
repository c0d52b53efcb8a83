/*
 * Feeds key and text events to a Keyboard and checks what a frame sees of them. Events change a
 * live half, and Update carries it into the snapshot that the queries read, so a test sends
 * events, calls Update and then asks. Presses and typed codes last for one frame, while a held key
 * stays down until it is released. The last tests cover the mapping between key names and key
 * codes.
 */
#include "foundation/system/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int ScanA = 0x1E;
constexpr int ScanMainEnter = 0x1C;
constexpr int ScanLeftShift = 0x2A;
constexpr int ScanRightShift = 0x36;
// Maps to the key named eleft, which also drives the combined key left.
constexpr int ScanSeparateLeft = 0x14B;

// Calling this again without Up in between acts as auto-repeat. virtualKey matters only to tests
// of the editing codes, so it defaults to 0.
void Down(Keyboard& keyboard, int scanCode, int virtualKey = 0, int repeat = 1) {
    PlatformEvent event;
    event.type = PlatformEventType::KeyDown;
    event.scanCode = scanCode;
    event.virtualKey = virtualKey;
    event.repeat = repeat;
    keyboard.OnMessage(event);
}

void Up(Keyboard& keyboard, int scanCode) {
    PlatformEvent event;
    event.type = PlatformEventType::KeyUp;
    event.scanCode = scanCode;
    keyboard.OnMessage(event);
}

// Text travels separately from key state: this queues a character without pressing a key.
void Type(Keyboard& keyboard, int codePoint, int repeat = 1) {
    PlatformEvent event;
    event.type = PlatformEventType::Text;
    event.value = codePoint;
    event.repeat = repeat;
    keyboard.OnMessage(event);
}

// TypedChar answers -1 past the last code, which ends the loop; real codes are never negative.
std::vector<int> Typed(const Keyboard& keyboard) {
    std::vector<int> codes;
    for (int i = 0; keyboard.TypedChar(i) >= 0; ++i) codes.push_back(keyboard.TypedChar(i));
    return codes;
}

// Both events arrive before the first Update, so the live key is already up by then. The press has
// to be remembered on its own, or a quick tap within one frame would be lost.
TEST(KeyboardTest, KeyStruckBetweenFramesIsSeenForExactlyOneFrame) {
    Keyboard keyboard;
    Down(keyboard, ScanA);
    Up(keyboard, ScanA);
    keyboard.Update();
    EXPECT_TRUE(keyboard.IsDown('a'));
    EXPECT_TRUE(keyboard.WasPressed('a'));
    EXPECT_TRUE(keyboard.WasPressed(KeyAny));
    EXPECT_EQ(keyboard.FirstPressed(false), 'a');

    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown('a'));
    EXPECT_FALSE(keyboard.WasPressed('a'));
    EXPECT_FALSE(keyboard.IsDown(KeyAny));
    EXPECT_EQ(keyboard.FirstPressed(true), 0);
}

// A press counts only when the key was up before. ReleaseKey therefore has to clear the live half
// as well as the snapshot: otherwise the key would show as down again after the next Update, and
// the later Down would pass for auto-repeat.
TEST(KeyboardTest, AutoRepeatPressesOnceAndReleaseKeyRearmsThePress) {
    Keyboard keyboard;
    Down(keyboard, ScanA);
    keyboard.Update();
    EXPECT_TRUE(keyboard.WasPressed('a'));

    for (int frame = 0; frame < 3; ++frame) {
        Down(keyboard, ScanA);  // auto-repeat
        keyboard.Update();
        EXPECT_TRUE(keyboard.IsDown('a'));
        EXPECT_TRUE(keyboard.IsDown(KeyAny));
        EXPECT_FALSE(keyboard.WasPressed('a'));
    }

    keyboard.ReleaseKey('a');
    EXPECT_FALSE(keyboard.IsDown('a'));  // consumed for the rest of this frame
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown('a'));  // stays up until pressed again
    Down(keyboard, ScanA);
    keyboard.Update();
    EXPECT_TRUE(keyboard.WasPressed('a'));
}

TEST(KeyboardTest, MainEnterCountsAsItselfAndAsEnter) {
    Keyboard keyboard;
    Down(keyboard, ScanMainEnter);
    keyboard.Update();
    EXPECT_TRUE(keyboard.WasPressed(13));
    EXPECT_TRUE(keyboard.WasPressed(128));
    // One keystroke sets two codes, and the flag decides which is reported: false gives the shared
    // 13, true the key's own 128.
    EXPECT_EQ(keyboard.FirstPressed(false), 13);
    EXPECT_EQ(keyboard.FirstPressed(true), 128);
}

// Each row holds a combined key followed by its two members. Either member alone must press, hold
// and release the combined key, and holding it must not count as a new press in the next frame.
TEST(KeyboardTest, CombinedKeysFollowEitherMember) {
    const char* const combined[][3] = {
        {"enter", "kenter", "nenter"}, {"minus", "kminus", "nminus"}, {"slash", "kslash", "nslash"},
        {"shift", "lshift", "rshift"}, {"ctrl", "lctrl", "rctrl"},    {"alt", "lalt", "ralt"},
        {"ins", "nins", "eins"},       {"del", "ndel", "edel"},       {"home", "nhome", "ehome"},
        {"end", "nend", "eend"},       {"pageup", "npageup", "epageup"}, {"pagedn", "npagedn", "epagedn"},
        {"up", "nup", "eup"},          {"down", "ndown", "edown"},    {"left", "nleft", "eleft"},
        {"right", "nright", "eright"},
    };
    for (const auto& names : combined) {
        const int code = KeyCode(names[0]);
        for (int member = 1; member <= 2; ++member) {
            SCOPED_TRACE(std::string(names[0]) + " by " + names[member]);
            Keyboard keyboard;
            const int memberCode = KeyCode(names[member]);
            // The live half is set directly by key code, so no scan code is needed for each
            // member.
            keyboard.live.SetDown(memberCode, true);
            keyboard.live.SetPressed(memberCode, true);
            keyboard.Update();
            EXPECT_TRUE(keyboard.WasPressed(code));
            keyboard.Update();  // still held
            EXPECT_TRUE(keyboard.IsDown(code));
            EXPECT_FALSE(keyboard.WasPressed(code));
            keyboard.live.SetDown(memberCode, false);
            keyboard.Update();
            EXPECT_FALSE(keyboard.IsDown(code));
        }
    }
}

// The left shift never gets its own Up here, yet it must be up too: one release event clears the
// pair.
TEST(KeyboardTest, ReleasingOneShiftReleasesBoth) {
    Keyboard keyboard;
    Down(keyboard, ScanLeftShift);
    Down(keyboard, ScanRightShift);
    Up(keyboard, ScanRightShift);
    keyboard.Update();
    // The presses keep both keys showing as down for one frame even after the release, so only the
    // second Update reveals the released state.
    keyboard.Update();  // past the frame of the presses
    EXPECT_FALSE(keyboard.IsDown(KeyCode("lshift")));
    EXPECT_FALSE(keyboard.IsDown(KeyCode("rshift")));
    EXPECT_FALSE(keyboard.IsDown(KeyCode("shift")));
}

TEST(KeyboardTest, ScanCodesWithoutKeyNeverShow) {
    Keyboard keyboard;
    // Besides codes without a key, this takes a negative one and 512, just above 0x1FF = 511. None
    // of them may set a key or count for KeyAny.
    for (int scanCode : {0, 0x5A, 0x1FF, -3, 512, 100000}) Down(keyboard, scanCode);
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown(KeyNone));
    EXPECT_FALSE(keyboard.IsDown(KeyAny));
    EXPECT_EQ(keyboard.FirstPressed(false), 0);
    EXPECT_EQ(keyboard.FirstPressed(true), 0);
    // Key codes outside the table are answered with false, on both sides of the range.
    EXPECT_FALSE(keyboard.IsDown(-1));
    EXPECT_FALSE(keyboard.WasPressed(256));
}

// Of 70 characters the last six are dropped, not carried over to the next frame. Index 63 holds
// 'a' + 11 = 'l', which shows that the earliest ones are kept.
TEST(KeyboardTest, TypedCodesKeepTheFirst64OfAFrame) {
    Keyboard keyboard;
    for (int i = 0; i < 70; ++i) Type(keyboard, 'a' + i % 26);
    keyboard.Update();
    const std::vector<int> typed = Typed(keyboard);
    ASSERT_EQ(typed.size(), 64u);
    EXPECT_EQ(typed[63], 'a' + 63 % 26);
    EXPECT_EQ(keyboard.TypedChar(-1), -1);
    EXPECT_EQ(keyboard.TypedChar(64), -1);

    keyboard.Update();
    EXPECT_EQ(keyboard.TypedChar(0), -1);
}

TEST(KeyboardTest, ArrowQueuesItsEditingCodeOnEveryRepeat) {
    Keyboard keyboard;
    Down(keyboard, ScanSeparateLeft, 0x25);
    keyboard.Update();
    // The virtual key is moved up by eight bits, 0x25 to 0x2500, which keeps it apart from the
    // character 0x25, a percent sign.
    EXPECT_EQ(Typed(keyboard), std::vector<int>{0x2500});
    EXPECT_TRUE(keyboard.WasPressed(KeyCode("eleft")));
    EXPECT_TRUE(keyboard.WasPressed(KeyCode("left")));

    // A repeat count of 3 queues three codes, but the key was already down, so there is no new
    // press.
    Down(keyboard, ScanSeparateLeft, 0x25, 3);
    keyboard.Update();
    EXPECT_EQ(Typed(keyboard), (std::vector<int>{0x2500, 0x2500, 0x2500}));
    EXPECT_FALSE(keyboard.WasPressed(KeyCode("left")));
    EXPECT_TRUE(keyboard.IsDown(KeyCode("left")));

    Down(keyboard, ScanA, 0x41);  // not an editing key
    keyboard.Update();
    EXPECT_TRUE(Typed(keyboard).empty());
}

// With multi-byte input off, a character becomes one byte of the code page, and one that has no
// byte there is dropped. With it on, the 16-bit code passes unchanged. The bytes expected for a
// with ogonek and the euro sign agree with Windows-1250.
TEST(KeyboardTest, TypedCharactersAsCodePageBytesOrSixteenBitCodes) {
    struct Case {
        int codePoint;
        int repeat;
        std::vector<int> bytes;     // multi-byte input off
        std::vector<int> sixteen;  // multi-byte input on
    };
    const Case cases[] = {
        {'x', 1, {'x'}, {'x'}},
        {8, 2, {8, 8}, {8}},                     // a repeat count is honoured only for bytes
        {0x0105, 1, {0xB9}, {0x0105}},           // a with ogonek
        {0x20AC, 1, {0x80}, {0x20AC}},           // euro sign
        {0x4E2D, 1, {}, {0x4E2D}},               // not in the code page
        {0x1F600, 1, {}, {}},                    // beyond 16 bits
        {-5, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        Keyboard keyboard;
        Type(keyboard, c.codePoint, c.repeat);
        keyboard.Update();
        EXPECT_EQ(Typed(keyboard), c.bytes);
        // The same keyboard goes on in the other mode; the next Update replaces the typed codes,
        // so the bytes checked above do not mix with the new ones.
        keyboard.multiByteInput = 1;
        Type(keyboard, c.codePoint, c.repeat);
        keyboard.Update();
        EXPECT_EQ(Typed(keyboard), c.sixteen);
    }
}

TEST(KeyboardTest, ResetClearsBothHalves) {
    Keyboard keyboard;
    Down(keyboard, ScanA);
    Type(keyboard, 'a');
    keyboard.Update();
    // At this point 'a' is in the snapshot and 'b' only in the live half. Reset must drop both, or
    // 'b' would turn up after the next Update.
    Type(keyboard, 'b');
    keyboard.Reset();
    EXPECT_FALSE(keyboard.IsDown('a'));
    EXPECT_EQ(keyboard.TypedChar(0), -1);
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown('a'));  // the held key is forgotten too
    EXPECT_EQ(keyboard.TypedChar(0), -1);
}

TEST(KeyNamesTest, NamesAndCodesRoundTrip) {
    std::set<std::string> names;
    // Runs one step past each end of the code range, so codes out of range must give unknownkey as
    // well. Comparing KeyCode with code also catches a name used for two keys.
    for (int code = -1; code <= 256; ++code) {
        const std::string name = KeyName(code);
        if (name == "unknownkey") continue;
        EXPECT_EQ(KeyCode(name.c_str()), code) << name;
        names.insert(name);
    }
    // The count is fixed, so adding a named key means raising the 82.
    EXPECT_EQ(names.size(), 82u + 36u);  // the table, the digits and the letters
    EXPECT_STREQ(KeyName(130), "slash");
    EXPECT_STREQ(KeyName(200), "unknownkey");
    EXPECT_STREQ(KeyName(48), "0");
    EXPECT_STREQ(KeyName(122), "z");
}

// 255 is the answer for an unknown name, because 0 is already the code of anykey. A null name is
// treated like an unknown one.
TEST(KeyNamesTest, LookUpIsExactAndCaseSensitive) {
    const std::pair<const char*, int> cases[] = {
        {"a", 97}, {"7", 55}, {"anykey", 0}, {"backapostrophe", 96}, {"right", 143}, {"f10", 10},
        {"", 255}, {"A", 255}, {"Enter", 255}, {"ENTER", 255}, {"ente", 255}, {"enterx", 255}, {"~", 255},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(KeyCode(name), code) << name;
    EXPECT_EQ(KeyCode(nullptr), 255);
}

}  // namespace
