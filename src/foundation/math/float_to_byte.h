#pragma once
// The one conversion of a float to a byte (a colour channel, an alpha) for values that may come
// from data: casting NaN or a value outside the byte's range is undefined, so every such value
// goes through here.

#include <cstdint>

// value truncated toward zero into 0 .. 255: NaN and values below 0 give 0, values from 255 up
// give 255. A caller that rounds adds 0.5 first.
inline uint8_t FloatToByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(value);
}
