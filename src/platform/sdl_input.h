#pragma once
// Keyboard and mouse events of SDL turned into the program's event records: keys as set-1 scan codes
// (0x100 added for extended keys), typed text as Unicode characters, buttons as mask bits.

#include <cstdint>
#include <vector>

#include "platform/platform_event.h"

union SDL_Event;
struct SDL_Window;

// Set-1 scan code of an SDL scancode; 0 for a key without one.
int ScanCodeFromSdl(int sdlScancode);

// Appends the records one SDL event stands for: a key-down may bring a character too (backspace,
// tab, enter and escape type 8, 9, 13 and 27); a text event brings one record per character.
// Events that are not keyboard or mouse input append nothing.
void ConvertSdlInputEvent(const SDL_Event& event, std::vector<PlatformEvent>& out);

// Windows-1250 byte of a Unicode character; -1 when the code page has none.
int UnicodeToWindows1250(uint32_t codePoint);

// The lock keys by their Windows virtual-key codes.
constexpr int VirtualKeyCapsLock = 0x14, VirtualKeyNumLock = 0x90, VirtualKeyScrollLock = 0x91;

// State of a lock key by its virtual-key code: kKeyStateToggled and kKeyStateHeld bits; 0 for any
// other key.
int PlatformKeyState(int virtualKey);
constexpr int kKeyStateToggled = 0x1, kKeyStateHeld = 0x8000;

// Moves the system cursor to (x, y) of the window's client area, or of the screen without a window.
// Does nothing while no video system runs.
void PlatformWarpCursor(int x, int y, SDL_Window* window);
