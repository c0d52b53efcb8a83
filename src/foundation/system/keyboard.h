#pragma once
// Keyboard input. Window events write a live state at any time; Update copies it once per frame into
// the snapshot every reader of that frame sees, so a key struck between two frames is seen exactly once.
// Keys carry the program's own codes (0 .. 255) taken from the set-1 scan code of the physical key.

#include <cstdint>

#include "platform/platform_event.h"

constexpr int KeyAny = 0;  // "anykey": set by the snapshot when any key is down or pressed
constexpr int KeyEscape = 14;
constexpr int KeyLeftShift = 22;
constexpr int KeyRightShift = 23;
constexpr int KeyNone = 255;  // no key; also where every scan code without a key is recorded
constexpr int KeyComma = 44;
constexpr int KeyPoint = 46;
// The combined keys: down while either key of a pair is (the main block's and the keypad's).
constexpr int KeyEnter = 128, KeyMinus = 129, KeySlash = 130, KeyShift = 131, KeyCtrl = 132, KeyAlt = 133;
constexpr int KeyIns = 134, KeyDel = 135, KeyHome = 136, KeyEnd = 137, KeyPageUp = 138, KeyPageDown = 139;
constexpr int KeyUp = 140, KeyDown = 141, KeyLeft = 142, KeyRight = 143;

struct KeyState {
    static constexpr int MaxTyped = 64;

    uint8_t down[32] = {};     // bit n: key code n held
    uint8_t pressed[32] = {};  // bit n: key code n went down since the last snapshot
    // Typed characters in arrival order: a byte value, a 16-bit character, or an editing key as its
    // Windows virtual-key code times 256 (0x2500 left arrow, ...).
    uint16_t typed[MaxTyped] = {};
    uint32_t pendingLead = 0;  // lead byte of a double-byte character still waiting; text arrives whole here
    int32_t typedCount = 0;
    // The last character typed that the typed codes cannot hold (outside Windows-1250, or above
    // 16 bits), as a Unicode code point; 0 when none was.
    uint32_t untyped = 0;

    bool Down(int code) const { return down[code >> 3] & (1u << (code & 7)); }
    bool Pressed(int code) const { return pressed[code >> 3] & (1u << (code & 7)); }
    void SetDown(int code, bool on);
    void SetPressed(int code, bool on);
    void Type(uint16_t code);  // appends while fewer than MaxTyped are queued
};

class Keyboard {
public:
    Keyboard();

    void Reset();
    // Takes a key or text event of the window into the live state; other events are ignored.
    void OnMessage(const PlatformEvent& event);
    // Once per frame, before any game code reads input.
    void Update();

    // True when the key is held or was pressed in the snapshot.
    bool IsDown(int code) const;
    bool WasPressed(int code) const;
    // Lowest pressed code 1 .. 255 of the snapshot, or with highest the highest; 0 when none.
    int FirstPressed(bool highest) const;
    // Typed code at index of the snapshot, -1 outside 0 .. typed count - 1.
    int TypedChar(int index) const;
    // The snapshot's last typed character that could not be taken as a typed code; 0 when none.
    uint32_t UntypedChar() const { return snapshot.untyped; }
    // Consumes a key: clears its down and pressed bits in both halves until it is pressed again.
    void ReleaseKey(int code);

    KeyState snapshot;
    KeyState live;
    uint8_t multiByteInput = 0;  // typed characters as 16-bit codes instead of Windows-1250 bytes
};

extern Keyboard keyboard;

// The key's name: "0" .. "9", "a" .. "z", a table name, or "unknownkey". The text is static.
const char* KeyName(int code);
// The key code of a name (exact, case-sensitive); 255 for an empty or unknown name.
int KeyCode(const char* name);

// The shared scan-code table. BuildKeyTables fills it and the key names' table unless they are
// built already (entry 0x3B holds 1) and tells whether it did; the first Keyboard and the name
// look-ups call it.
bool BuildKeyTables();
extern uint8_t scanCodeToKey[512];  // set-1 scan code (0x100 + code for extended keys) -> key code
