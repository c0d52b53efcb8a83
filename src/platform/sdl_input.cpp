/*
 * Translates SDL's keyboard, text, mouse and wheel events into PlatformEvent records.
 * ConvertSdlInputEvent does the main work: it looks keys up in a table of set-1 scan codes, adds
 * Windows virtual-key codes for editing keys, decodes UTF-8 text into code points and renumbers
 * the mouse buttons. Typed characters arrive by two routes, text events and the key-downs of a few
 * control keys, and the two are kept apart so that nothing is typed twice. The other public
 * functions convert a code point to a Windows-1250 byte, read the lock keys and move the cursor.
 */
#include "platform/sdl_input.h"

#include <SDL.h>

#include <array>

namespace {

struct ScanCodePair {
    SDL_Scancode sdl;
    // The 0x100 bit keeps keys apart that share a low byte, as keypad Enter (0x11C) and Return
    // (0x1C).
    int set1;
};

// Physical keys of a PC keyboard: SDL's scancodes (USB usages) against set-1 codes.
constexpr ScanCodePair scanCodePairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_PAUSE, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_EQUALS, 0x59},
    {SDL_SCANCODE_KP_ENTER, 0x11C}, {SDL_SCANCODE_RCTRL, 0x11D}, {SDL_SCANCODE_KP_DIVIDE, 0x135},
    {SDL_SCANCODE_PRINTSCREEN, 0x137}, {SDL_SCANCODE_RALT, 0x138}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x145},
    {SDL_SCANCODE_HOME, 0x147}, {SDL_SCANCODE_UP, 0x148}, {SDL_SCANCODE_PAGEUP, 0x149},
    {SDL_SCANCODE_LEFT, 0x14B}, {SDL_SCANCODE_RIGHT, 0x14D}, {SDL_SCANCODE_END, 0x14F},
    {SDL_SCANCODE_DOWN, 0x150}, {SDL_SCANCODE_PAGEDOWN, 0x151}, {SDL_SCANCODE_INSERT, 0x152},
    {SDL_SCANCODE_DELETE, 0x153}, {SDL_SCANCODE_LGUI, 0x15B}, {SDL_SCANCODE_RGUI, 0x15C},
    {SDL_SCANCODE_APPLICATION, 0x15D},
};

const std::array<uint16_t, SDL_NUM_SCANCODES>& ScanCodeTable() {
    // Built on the first call and kept, so that later lookups are a plain index instead of a
    // search through the pairs. Keys without a pair stay 0. The table works in one direction: two
    // SDL keys share code 0x2B.
    static const std::array<uint16_t, SDL_NUM_SCANCODES> table = [] {
        std::array<uint16_t, SDL_NUM_SCANCODES> built{};
        for (const ScanCodePair& pair : scanCodePairs) built[pair.sdl] = static_cast<uint16_t>(pair.set1);
        return built;
    }();
    return table;
}

// Windows virtual-key code of the editing keys that also type a code. The keypad's keys are editing
// keys only while Num Lock is off; with it on they type digits.
int EditingVirtualKey(SDL_Scancode key, uint16_t modifiers) {
    // These keys mean the same whatever Num Lock says, so they are settled before the modifier is
    // looked at.
    switch (key) {
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_DELETE: return 0x2E;
    default: break;
    }
    // With Num Lock off, keypad 7 gives 0x24 like Home; with it on the result is 0, and the digit
    // comes as a text event.
    if (modifiers & KMOD_NUM) return 0;
    switch (key) {
    case SDL_SCANCODE_KP_9: return 0x21;
    case SDL_SCANCODE_KP_3: return 0x22;
    case SDL_SCANCODE_KP_1: return 0x23;
    case SDL_SCANCODE_KP_7: return 0x24;
    case SDL_SCANCODE_KP_4: return 0x25;
    case SDL_SCANCODE_KP_8: return 0x26;
    case SDL_SCANCODE_KP_6: return 0x27;
    case SDL_SCANCODE_KP_2: return 0x28;
    case SDL_SCANCODE_KP_0: return 0x2D;
    case SDL_SCANCODE_KP_PERIOD: return 0x2E;
    default: return 0;
    }
}

// The keys whose characters the text events of SDL leave out.
int ControlCharacter(SDL_Scancode key) {
    // The results are the ASCII codes of backspace, tab, carriage return and escape; 0 means that
    // the key types nothing here.
    switch (key) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return 0;
    }
}

// Next code point of UTF-8 text; a malformed sequence yields -1 and skips one byte.
int32_t NextCodePoint(const unsigned char*& p) {
    // The pointer moves past the first byte before anything is checked, so a caller's loop gets on
    // even through malformed text.
    const unsigned lead = *p++;
    if (lead < 0x80) return static_cast<int32_t>(lead);
    int length;
    uint32_t code;
    uint32_t minimum;
    // The lead byte tells how many bytes follow and gives the top bits; minimum is the smallest
    // value that needs this length. The bytes C5 82 give 5, then 5 * 64 + 2 = 0x142.
    if ((lead & 0xE0) == 0xC0) length = 1, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 2, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 3, code = lead & 0x07, minimum = 0x10000;
    else return -1;
    const unsigned char* q = p;
    for (int i = 0; i < length; ++i, ++q) {
        if ((*q & 0xC0) != 0x80) return -1;  // also stops at the terminating zero
        code = (code << 6) | (*q & 0x3F);
    }
    // Rejects values written longer than needed (C0 80 would be 0), values past the end of Unicode
    // and the surrogates, which are not characters.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    // The caller's pointer takes in the following bytes on success alone. After a failure they are
    // read again as lead bytes, and a stray continuation byte yields -1 of its own.
    p = q;
    return static_cast<int32_t>(code);
}

// SDL counts the middle button before the right one; here left is 1, right is 2 and middle is 4.
// ButtonBit must use the same numbers.
uint32_t ButtonBits(uint32_t sdlState) {
    return ((sdlState & SDL_BUTTON_LMASK) ? 1u : 0u) | ((sdlState & SDL_BUTTON_RMASK) ? 2u : 0u) |
           ((sdlState & SDL_BUTTON_MMASK) ? 4u : 0u);
}

// Takes a single button number, where ButtonBits takes a mask of held buttons.
int ButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// Unicode characters of the bytes 0x80 .. 0xFF of Windows-1250; 0 where the code page has no character.
constexpr uint16_t windows1250High[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

}  // namespace

// Gives 0 both for a number outside SDL's range and for a key without a set-1 code.
int ScanCodeFromSdl(int sdlScancode) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
    return ScanCodeTable()[static_cast<size_t>(sdlScancode)];
}

// Appends to out without clearing it. One event may add no record, one, or several: a text event
// adds one for each character it keeps.
void ConvertSdlInputEvent(const SDL_Event& event, std::vector<PlatformEvent>& out) {
    PlatformEvent record;
    switch (event.type) {
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        record.type = PlatformEventType::KeyDown;
        // A key without a scan code is still reported, with 0.
        record.scanCode = ScanCodeFromSdl(key.scancode);
        record.virtualKey = EditingVirtualKey(key.scancode, key.mod);
        out.push_back(record);
        // With alt or ctrl these keys are commands, not typing.
        const int character = ControlCharacter(key.scancode);
        // The text record follows its key-down, so a reader sees the key before the character.
        // Shift does not hold the character back.
        if (character && !(key.mod & (KMOD_ALT | KMOD_CTRL))) {
            PlatformEvent text;
            text.type = PlatformEventType::Text;
            text.value = character;
            out.push_back(text);
        }
        break;
    }
    case SDL_KEYUP:
        record.type = PlatformEventType::KeyUp;
        record.scanCode = ScanCodeFromSdl(event.key.keysym.scancode);
        out.push_back(record);
        break;
    case SDL_TEXTINPUT: {
        const char* end = event.text.text + sizeof event.text.text;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(event.text.text);
        // The text is a fixed array ending in zero; the loop stops at that zero or at the end of
        // the array.
        while (reinterpret_cast<const char*>(p) < end && *p) {
            // The result is signed, so the -1 of a malformed sequence falls below 0x20 too and is
            // skipped with the control characters.
            const int32_t code = NextCodePoint(p);
            // Control characters come with their key-down; a stray one here would be typed twice.
            if (code < 0x20 || code == 0x7F) continue;
            record.type = PlatformEventType::Text;
            record.value = code;
            // The vector stores a copy, so the same record can be refilled for the next character.
            out.push_back(record);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        record.type = PlatformEventType::MouseMove;
        record.x = event.motion.x;
        record.y = event.motion.y;
        // The buttons held during the move, as a mask; a press or release below carries the one
        // button that changed, in value.
        record.buttons = static_cast<int>(ButtonBits(event.motion.state));
        out.push_back(record);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        record.value = ButtonBit(event.button.button);
        if (!record.value) break;  // extra buttons are not read
        record.type = event.type == SDL_MOUSEBUTTONDOWN ? PlatformEventType::MouseDown : PlatformEventType::MouseUp;
        record.x = event.button.x;
        record.y = event.button.y;
        // SDL's count of quick successive clicks, 2 for a double click.
        record.clicks = event.button.clicks;
        out.push_back(record);
        break;
    case SDL_MOUSEWHEEL: {
        int delta = event.wheel.y;
        // A flipped wheel reports its turn with the opposite sign; negating it gives both kinds
        // the same meaning.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        // A sideways turn has no vertical delta; it must not count as a turn toward the user.
        if (delta == 0) break;
        record.type = PlatformEventType::MouseWheel;
        record.value = delta;
        out.push_back(record);
        break;
    }
    default:
        break;
    }
}

int UnicodeToWindows1250(uint32_t codePoint) {
    // ASCII is the same in both codes. Settling it here also keeps code point 0 from matching the
    // zeros that mark gaps in the table.
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    if (codePoint > 0xFFFF) return -1;
    // The place in the table gives the byte: 0x142 stands at index 0x33, so the result is 0xB3. A
    // character the code page lacks ends in -1.
    for (int i = 0; i < 128; ++i) {
        if (windows1250High[i] == codePoint) return 0x80 + i;
    }
    return -1;
}

// Knows the three lock keys; other virtual keys read as 0, neither toggled nor held.
int PlatformKeyState(int virtualKey) {
    SDL_Keymod lock;
    SDL_Scancode key;
    switch (virtualKey) {
    case VirtualKeyCapsLock: lock = KMOD_CAPS, key = SDL_SCANCODE_CAPSLOCK; break;
    case VirtualKeyNumLock: lock = KMOD_NUM, key = SDL_SCANCODE_NUMLOCKCLEAR; break;
    case VirtualKeyScrollLock: lock = KMOD_SCROLL, key = SDL_SCANCODE_SCROLLLOCK; break;
    default: return 0;
    }
    // Whether the lock is on and whether its key is down are separate facts, so the first comes
    // from the modifier state and the second from the key array.
    int state = (SDL_GetModState() & lock) ? kKeyStateToggled : 0;
    int count = 0;
    const Uint8* held = SDL_GetKeyboardState(&count);
    // The array is indexed by SDL scancode and has count entries, so the bound is checked before
    // the read.
    if (held && key < count && held[key]) state |= kKeyStateHeld;
    return state;
}

void PlatformWarpCursor(int x, int y, SDL_Window* window) {
    // Without SDL's video subsystem there is no cursor to move, so the call does nothing.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // With a window x and y count from its top left corner; without one they are positions on the
    // desktop.
    if (window) SDL_WarpMouseInWindow(window, x, y);
    else SDL_WarpMouseGlobal(x, y);
}
