/*
 * Turns window key and text events into a per-frame picture of the keyboard. OnMessage translates
 * scan codes through the shared table and collects bits and typed codes in live; Update copies
 * live to snapshot, derives the combined keys and KeyAny there, and empties the collected presses
 * and text. The query methods read snapshot alone, so they change only through Update, ReleaseKey
 * or Reset.
 */
#include "foundation/system/keyboard.h"

#include <cstring>

#include "platform/sdl_input.h"

Keyboard keyboard;

namespace {

struct CombinedKey {
    int code, first, second;
};

// Each row holds the combined code and the two physical keys behind it: 13 and 68 are the main and
// keypad Enter.
constexpr CombinedKey combinedKeys[] = {
    {KeyEnter, 13, 68}, {KeyMinus, 45, 66}, {KeySlash, 47, 64}, {KeyShift, 22, 23}, {KeyCtrl, 20, 21},
    {KeyAlt, 18, 19},   {KeyIns, 69, 80},   {KeyDel, 70, 81},   {KeyHome, 71, 82},  {KeyEnd, 72, 83},
    {KeyPageUp, 73, 84}, {KeyPageDown, 74, 85}, {KeyUp, 75, 86}, {KeyDown, 76, 87}, {KeyLeft, 77, 88},
    {KeyRight, 78, 89},
};

bool ValidCode(int code) { return code >= 0 && code <= 255; }

// Page Up to the arrows, Insert and Delete as Windows virtual-key codes. OnMessage queues them as
// typed codes at key-down.
bool IsEditingKey(int virtualKey) {
    return (virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == 0x2D || virtualKey == 0x2E;
}

bool AnyBit(const uint8_t (&set)[32]) {
    for (uint8_t byte : set) {
        if (byte) return true;
    }
    return false;
}

}  // namespace

// Code 22 is bit 6 of byte 2. The index is not checked here, so code must lie in 0 .. 255.
void KeyState::SetDown(int code, bool on) {
    if (on) down[code >> 3] |= static_cast<uint8_t>(1u << (code & 7));
    else down[code >> 3] &= static_cast<uint8_t>(~(1u << (code & 7)));
}

void KeyState::SetPressed(int code, bool on) {
    if (on) pressed[code >> 3] |= static_cast<uint8_t>(1u << (code & 7));
    else pressed[code >> 3] &= static_cast<uint8_t>(~(1u << (code & 7)));
}

void KeyState::Type(uint16_t code) {
    if (typedCount < MaxTyped) typed[typedCount++] = code;
}

// The tables start as zeroed static storage, so this global's constructor can fill them whichever
// source file is initialised first.
Keyboard::Keyboard() {
    Reset();
    if (BuildKeyTables()) multiByteInput = 0;
}

void Keyboard::Reset() {
    snapshot = KeyState{};
    live = KeyState{};
}

void Keyboard::OnMessage(const PlatformEvent& event) {
    switch (event.type) {
    case PlatformEventType::KeyDown: {
        BuildKeyTables();
        // Scan codes outside the table become KeyNone, which still is a valid bit index.
        const int key = event.scanCode >= 0 && event.scanCode < 512 ? scanCodeToKey[event.scanCode] : KeyNone;
        // Auto-repeat of a held key adds no new press.
        if (!live.Down(key)) {
            live.SetDown(key, true);
            live.SetPressed(key, true);
        }
        // Outside the test for a new press, so a held arrow key keeps queueing codes as it
        // auto-repeats.
        if (IsEditingKey(event.virtualKey)) {
            for (int i = 0; i < event.repeat; ++i) live.Type(static_cast<uint16_t>(event.virtualKey << 8));
        }
        break;
    }
    case PlatformEventType::KeyUp: {
        BuildKeyTables();
        const int key = event.scanCode >= 0 && event.scanCode < 512 ? scanCodeToKey[event.scanCode] : KeyNone;
        live.SetDown(key, false);
        // With both shift keys held some systems report only one release; letting go of either shift
        // lets go of both so that shift cannot stick.
        if (key == KeyLeftShift || key == KeyRightShift) {
            live.SetDown(KeyLeftShift, false);
            live.SetDown(KeyRightShift, false);
        }
        break;
    }
    case PlatformEventType::Text:
        if (!multiByteInput) {
            const int byte = UnicodeToWindows1250(static_cast<uint32_t>(event.value));
            if (byte < 0) {
                live.untyped = static_cast<uint32_t>(event.value);  // not in the code page
                break;
            }
            for (int i = 0; i < event.repeat; ++i) live.Type(static_cast<uint16_t>(byte));
        } else if (event.value >= 0 && event.value <= 0xFFFF) {
            live.Type(static_cast<uint16_t>(event.value));  // one code whatever the repeat count
        } else if (event.value > 0xFFFF) {
            live.untyped = static_cast<uint32_t>(event.value);
        }
        break;
    default:
        break;
    }
}

void Keyboard::Update() {
    // Unknown keys were recorded under KeyNone; without this clearing they would make KeyAny
    // report a key.
    live.SetDown(KeyNone, false);
    live.SetPressed(KeyNone, false);
    snapshot = live;
    for (const CombinedKey& combined : combinedKeys) {
        // A tap that began and ended between two updates has lost its down bit, so the press also
        // marks the combined key down for this frame.
        if (snapshot.Pressed(combined.first) || snapshot.Pressed(combined.second)) {
            snapshot.SetPressed(combined.code, true);
            snapshot.SetDown(combined.code, true);
        } else {
            snapshot.SetDown(combined.code, snapshot.Down(combined.first) || snapshot.Down(combined.second));
        }
    }
    // KeyAny is bit 0 of the very set being scanned, so it is cleared first and cannot count
    // itself.
    snapshot.SetDown(KeyAny, false);
    snapshot.SetDown(KeyAny, AnyBit(snapshot.down));
    snapshot.SetPressed(KeyAny, false);
    snapshot.SetPressed(KeyAny, AnyBit(snapshot.pressed));
    // The down bits stay, because a held key lasts until its KeyUp.
    std::memset(live.pressed, 0, sizeof live.pressed);
    live.typedCount = 0;
    live.untyped = 0;
}

bool Keyboard::IsDown(int code) const {
    return ValidCode(code) && (snapshot.Down(code) || snapshot.Pressed(code));
}

bool Keyboard::WasPressed(int code) const { return ValidCode(code) && snapshot.Pressed(code); }

// Starts at 1 to pass over KeyAny. Combined keys take part: main Enter gives 13 as the lowest code
// but 128 as the highest.
int Keyboard::FirstPressed(bool highest) const {
    if (highest) {
        for (int code = 255; code >= 1; --code) {
            if (snapshot.Pressed(code)) return code;
        }
    } else {
        for (int code = 1; code <= 255; ++code) {
            if (snapshot.Pressed(code)) return code;
        }
    }
    return 0;
}

int Keyboard::TypedChar(int index) const {
    if (index < 0 || index >= snapshot.typedCount) return -1;
    return snapshot.typed[index];
}

void Keyboard::ReleaseKey(int code) {
    if (!ValidCode(code)) return;
    // Clearing the snapshot alone would let the next Update copy the held key back from live.
    for (KeyState* half : {&snapshot, &live}) {
        half->SetDown(code, false);
        half->SetPressed(code, false);
    }
}
