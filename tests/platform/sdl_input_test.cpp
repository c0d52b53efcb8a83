/*
 * Checks how SDL events become the platform's own PlatformEvent records, and how characters map to
 * Windows-1250 bytes and lock keys report their state. The tests build SDL events by hand, pass
 * them through Convert and inspect the records that come back. The key table goes one step further
 * and feeds the records to a Keyboard, so it covers the whole path from SDL scancode to key code.
 * The events are local to each test; the one global touched is SDL's modifier state, which the
 * last test saves and restores.
 */
#include "platform/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"

namespace {

// Fields not set here stay zero, keysym.sym among them, so the expected results must follow from
// the scancode and the modifiers alone.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    event.key.keysym.mod = modifiers;
    return event;
}

// The vector is new on each call, so its size is the number of records that one event produced.
std::vector<PlatformEvent> Convert(const SDL_Event& event) {
    std::vector<PlatformEvent> out;
    ConvertSdlInputEvent(event, out);
    return out;
}

// The length counts bytes, including a terminating zero if the caller wants one copied. The copy
// is capped at the size of SDL's fixed text buffer; shorter texts are still terminated because the
// event starts zeroed.
std::vector<int> TextValues(const char* text, size_t length) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::memcpy(event.text.text, text, std::min(length, sizeof event.text.text));
    std::vector<int> values;
    for (const PlatformEvent& record : Convert(event)) {
        EXPECT_EQ(record.type, PlatformEventType::Text);
        values.push_back(record.value);
    }
    return values;
}

TEST(SdlInputTest, EveryPhysicalKeyReachesItsKeyCode) {
    const std::pair<SDL_Scancode, const char*> keys[] = {
        {SDL_SCANCODE_F1, "f1"}, {SDL_SCANCODE_F2, "f2"}, {SDL_SCANCODE_F3, "f3"}, {SDL_SCANCODE_F4, "f4"},
        {SDL_SCANCODE_F5, "f5"}, {SDL_SCANCODE_F6, "f6"}, {SDL_SCANCODE_F7, "f7"}, {SDL_SCANCODE_F8, "f8"},
        {SDL_SCANCODE_F9, "f9"}, {SDL_SCANCODE_F10, "f10"}, {SDL_SCANCODE_F11, "f11"}, {SDL_SCANCODE_F12, "f12"},
        {SDL_SCANCODE_RETURN, "kenter"}, {SDL_SCANCODE_ESCAPE, "esc"}, {SDL_SCANCODE_BACKSPACE, "backspace"},
        {SDL_SCANCODE_TAB, "tab"}, {SDL_SCANCODE_CAPSLOCK, "capslock"}, {SDL_SCANCODE_LALT, "lalt"},
        {SDL_SCANCODE_RALT, "ralt"}, {SDL_SCANCODE_LCTRL, "lctrl"}, {SDL_SCANCODE_RCTRL, "rctrl"},
        {SDL_SCANCODE_LSHIFT, "lshift"}, {SDL_SCANCODE_RSHIFT, "rshift"}, {SDL_SCANCODE_SPACE, "space"},
        {SDL_SCANCODE_PRINTSCREEN, "printscreen"}, {SDL_SCANCODE_SCROLLLOCK, "scrolllock"},
        {SDL_SCANCODE_PAUSE, "pause"}, {SDL_SCANCODE_APOSTROPHE, "apostrophe"}, {SDL_SCANCODE_COMMA, "comma"},
        {SDL_SCANCODE_MINUS, "kminus"}, {SDL_SCANCODE_PERIOD, "point"}, {SDL_SCANCODE_SLASH, "kslash"},
        {SDL_SCANCODE_0, "0"}, {SDL_SCANCODE_1, "1"}, {SDL_SCANCODE_2, "2"}, {SDL_SCANCODE_3, "3"},
        {SDL_SCANCODE_4, "4"}, {SDL_SCANCODE_5, "5"}, {SDL_SCANCODE_6, "6"}, {SDL_SCANCODE_7, "7"},
        {SDL_SCANCODE_8, "8"}, {SDL_SCANCODE_9, "9"}, {SDL_SCANCODE_SEMICOLON, "semicolon"},
        {SDL_SCANCODE_EQUALS, "equal"}, {SDL_SCANCODE_NUMLOCKCLEAR, "numlock"}, {SDL_SCANCODE_KP_DIVIDE, "nslash"},
        {SDL_SCANCODE_KP_MULTIPLY, "nasterisk"}, {SDL_SCANCODE_KP_MINUS, "nminus"}, {SDL_SCANCODE_KP_PLUS, "nplus"},
        {SDL_SCANCODE_KP_ENTER, "nenter"}, {SDL_SCANCODE_KP_0, "nins"}, {SDL_SCANCODE_KP_PERIOD, "ndel"},
        {SDL_SCANCODE_KP_7, "nhome"}, {SDL_SCANCODE_KP_1, "nend"}, {SDL_SCANCODE_KP_9, "npageup"},
        {SDL_SCANCODE_KP_3, "npagedn"}, {SDL_SCANCODE_KP_8, "nup"}, {SDL_SCANCODE_KP_2, "ndown"},
        {SDL_SCANCODE_KP_4, "nleft"}, {SDL_SCANCODE_KP_6, "nright"}, {SDL_SCANCODE_KP_5, "nmiddle"},
        {SDL_SCANCODE_INSERT, "eins"}, {SDL_SCANCODE_DELETE, "edel"}, {SDL_SCANCODE_HOME, "ehome"},
        {SDL_SCANCODE_END, "eend"}, {SDL_SCANCODE_PAGEUP, "epageup"}, {SDL_SCANCODE_PAGEDOWN, "epagedn"},
        {SDL_SCANCODE_UP, "eup"}, {SDL_SCANCODE_DOWN, "edown"}, {SDL_SCANCODE_LEFT, "eleft"},
        {SDL_SCANCODE_RIGHT, "eright"}, {SDL_SCANCODE_LEFTBRACKET, "lbracket"},
        {SDL_SCANCODE_BACKSLASH, "backslash"}, {SDL_SCANCODE_RIGHTBRACKET, "rbracket"},
        {SDL_SCANCODE_GRAVE, "backapostrophe"},
    };
    // A new Keyboard for each key keeps earlier presses out of the answer. The records go in
    // first, then Update runs, and only then is the pressed key read.
    for (const auto& [sdlKey, name] : keys) {
        Keyboard keyboard;
        for (const PlatformEvent& record : Convert(KeyEvent(SDL_KEYDOWN, sdlKey))) keyboard.OnMessage(record);
        keyboard.Update();
        EXPECT_EQ(keyboard.FirstPressed(false), KeyCode(name)) << name;
    }
    // SDL numbers the letters consecutively from A, so an offset reaches them all: letter 2 is
    // SDL_SCANCODE_C and must give 'c'. The digits are in the table instead, because SDL places 0
    // after 9.
    for (int letter = 0; letter < 26; ++letter) {
        Keyboard keyboard;
        const auto sdlKey = static_cast<SDL_Scancode>(SDL_SCANCODE_A + letter);
        for (const PlatformEvent& record : Convert(KeyEvent(SDL_KEYDOWN, sdlKey))) keyboard.OnMessage(record);
        keyboard.Update();
        EXPECT_EQ(keyboard.FirstPressed(false), 'a' + letter);
    }
    // 0 means no scan code. F13 is a real SDL key without a mapping, while -1 and
    // SDL_NUM_SCANCODES lie just outside SDL's range on either side and must give 0 too.
    EXPECT_EQ(ScanCodeFromSdl(SDL_SCANCODE_F13), 0);
    EXPECT_EQ(ScanCodeFromSdl(-1), 0);
    EXPECT_EQ(ScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
}

TEST(SdlInputTest, KeyDownCarriesEditingKeyAndControlCharacter) {
    // One key-down and what it should yield; a virtualKey of 0 means that the key is not an
    // editing key.
    struct Case {
        SDL_Scancode key;
        Uint16 modifiers;
        int virtualKey;
        int character;  // 0: no text record
    };
    // The virtual keys are Windows codes: 0x25 is Left, 0x2E is Delete. The arrow key keeps its
    // code with Num Lock on, whereas keypad 4 has it only with Num Lock off. Enter, Backspace, Tab
    // and Escape add a control character, but Alt with Enter or Ctrl with Tab adds none. The
    // letter A yields no text here, since typed text arrives in SDL_TEXTINPUT events.
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, KMOD_NUM, 0x25, 0},
        {SDL_SCANCODE_DELETE, KMOD_NONE, 0x2E, 0},
        {SDL_SCANCODE_KP_4, KMOD_NONE, 0x25, 0},  // keypad arrows edit while Num Lock is off
        {SDL_SCANCODE_KP_4, KMOD_NUM, 0, 0},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, 0x2E, 0},
        {SDL_SCANCODE_A, KMOD_NONE, 0, 0},
        {SDL_SCANCODE_RETURN, KMOD_NONE, 0, 13},
        {SDL_SCANCODE_KP_ENTER, KMOD_NUM, 0, 13},
        {SDL_SCANCODE_BACKSPACE, KMOD_LSHIFT, 0, 8},
        {SDL_SCANCODE_TAB, KMOD_NONE, 0, 9},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, 27},
        {SDL_SCANCODE_RETURN, KMOD_LALT, 0, 0},
        {SDL_SCANCODE_TAB, KMOD_RCTRL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        const std::vector<PlatformEvent> records = Convert(KeyEvent(SDL_KEYDOWN, c.key, c.modifiers));
        // Fatal on a mismatch, because records[0] and, with a character, records[1] are read
        // below. The key-down must come before its text.
        ASSERT_EQ(records.size(), c.character ? 2u : 1u);
        EXPECT_EQ(records[0].type, PlatformEventType::KeyDown);
        EXPECT_EQ(records[0].scanCode, ScanCodeFromSdl(c.key));
        EXPECT_EQ(records[0].virtualKey, c.virtualKey);
        if (c.character) {
            EXPECT_EQ(records[1].type, PlatformEventType::Text);
            EXPECT_EQ(records[1].value, c.character);
        }
    }
    // Releasing Enter gives a single record: the control character belongs to the press only.
    const std::vector<PlatformEvent> up = Convert(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, PlatformEventType::KeyUp);
    EXPECT_EQ(up[0].scanCode, 0x1C);
}

TEST(SdlInputTest, TextBecomesOneRecordPerCharacter) {
    const char text[] = "a\xC4\x85\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, a with ogonek, euro, an emoji
    // For example C4 85 gives (4 << 6) + 5 = 0x105. The four-byte sequence must arrive as one
    // value, 0x1F600, not as two surrogates.
    EXPECT_EQ(TextValues(text, sizeof text), (std::vector<int>{'a', 0x105, 0x20AC, 0x1F600}));
    // Control characters come with their key-down; malformed bytes are skipped one at a time.
    const char odd[] = "\r\x7F" "b\xC4" "c\xE2\x82\xC0\xAF" "d\xED\xA0\x80\xF4\x90\x80\x80";
    // After b stands a lead byte without its continuation; after c a sequence cut short by C0,
    // then an overlong form; after d an encoded surrogate and a value of 0x110000, just past the
    // Unicode limit. The literal is split because b, c and d would otherwise be read as further
    // hex digits.
    EXPECT_EQ(TextValues(odd, sizeof odd), (std::vector<int>{'b', 'c', 'd'}));
    // A text without its terminating zero ends with the buffer, and a sequence cut by it is dropped.
    std::string full(sizeof(SDL_TextInputEvent::text) - 1, 'x');
    // This lead byte takes the buffer's last place, so decoding must not look past the end for its
    // continuation. Only the x characters remain.
    full += '\xC4';
    const std::vector<int> values = TextValues(full.data(), full.size());
    EXPECT_EQ(values.size(), full.size() - 1);
}

TEST(SdlInputTest, MouseEventsBecomeMaskBits) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = -3;
    motion.motion.state = SDL_BUTTON_RMASK | SDL_BUTTON_MMASK | SDL_BUTTON_X1MASK;
    std::vector<PlatformEvent> records = Convert(motion);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, PlatformEventType::MouseMove);
    // SDL's mask has middle as 2 and right as 4, the records have right as 2 and middle as 4. Both
    // are held here, so the sum is 6 either way; the single-button checks below tell them apart.
    // The X1 bit is dropped.
    EXPECT_EQ(records[0].buttons, 2 | 4);
    EXPECT_EQ(records[0].x, 12);
    EXPECT_EQ(records[0].y, -3);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.clicks = 2;
    button.button.x = 40;
    records = Convert(button);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, PlatformEventType::MouseDown);
    EXPECT_EQ(records[0].value, 2);
    EXPECT_EQ(records[0].clicks, 2);
    EXPECT_EQ(records[0].x, 40);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_MIDDLE;
    records = Convert(button);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, PlatformEventType::MouseUp);
    EXPECT_EQ(records[0].value, 4);
    // The extra buttons have no bit in the records, so they produce no record at all.
    button.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(Convert(button).empty());

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    // A flipped wheel reports its movement with the opposite sign, so y = 1 must come out as -1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    records = Convert(wheel);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, PlatformEventType::MouseWheel);
    EXPECT_EQ(records[0].value, -1);
    wheel.wheel.y = 0;  // sideways only
    wheel.wheel.x = 1;
    EXPECT_TRUE(Convert(wheel).empty());

    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    EXPECT_TRUE(Convert(other).empty());
}

TEST(SdlInputTest, Windows1250MatchesTheSystemCodePage) {
    // The system's iconv serves as an independent table to compare with. The LE form writes no
    // byte order mark, so the four output bytes can land directly in a uint32_t on a little-endian
    // machine.
    iconv_t cd = iconv_open("UTF-32LE", "CP1250");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int mapped = 0;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        uint32_t codePoint = 0;
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(&codePoint);
        size_t inLeft = 1, outLeft = sizeof codePoint;
        // Bytes that the code page leaves undefined fail to convert and are not counted in mapped.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) continue;
        EXPECT_EQ(UnicodeToWindows1250(codePoint), byte) << std::hex << codePoint;
        ++mapped;
    }
    iconv_close(cd);
    // Nothing else maps: every character below 0x10000 that has a byte was met above.
    int ours = 0;
    // Each counted byte came back as itself, so the characters met above are all different. Equal
    // totals therefore leave no room for an extra mapping.
    for (uint32_t codePoint = 0; codePoint <= 0xFFFF; ++codePoint) ours += UnicodeToWindows1250(codePoint) >= 0;
    EXPECT_EQ(ours, mapped);
    EXPECT_EQ(UnicodeToWindows1250(0x1F600), -1);
}

TEST(SdlInputTest, LockKeysFollowTheModifierState) {
    // The modifier state is global to SDL, so it is put back at the end. The checks between are
    // non-fatal, so a failed one does not skip the restore.
    const SDL_Keymod saved = SDL_GetModState();
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_SCROLL | KMOD_CAPS));
    // The arguments are Windows virtual-key codes: 0x91 Scroll Lock, 0x14 Caps Lock, 0x90 Num
    // Lock. 0x41 is the A key, which is no lock key and gives 0.
    EXPECT_EQ(PlatformKeyState(0x91), 1);
    EXPECT_EQ(PlatformKeyState(0x14), 1);
    EXPECT_EQ(PlatformKeyState(0x90), 0);
    EXPECT_EQ(PlatformKeyState(0x41), 0);
    // This replaces the whole state instead of adding to it, so Scroll Lock must now read as off.
    SDL_SetModState(KMOD_NUM);
    EXPECT_EQ(PlatformKeyState(0x91), 0);
    EXPECT_EQ(PlatformKeyState(0x90), 1);
    SDL_SetModState(saved);
}

}  // namespace
