#pragma once
// Keys the terrain tools share.

#include "foundation/system/keyboard.h"

namespace editor_keys {

constexpr int kEqual = 61;
constexpr int kMinus = 45;  // the main row's key; the keypad minus is a key of its own

// The digit pressed this frame (the lowest when several were), or -1.
inline int PressedDigit() {
    for (int digit = 0; digit <= 9; ++digit)
        if (keyboard.WasPressed('0' + digit)) return digit;
    return -1;
}

}  // namespace editor_keys
