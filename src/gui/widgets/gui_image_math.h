#pragma once
// Number conversions shared by the picture's scaling, reading and drawing.

#include <cmath>
#include <cstdint>

#include "foundation/math/vector.h"  // RoundToInt
#include "gui/widgets/gui_image.h"

// Half away from zero, kept as a float.
inline float RoundHalfAway(float value) { return std::trunc(value >= 0 ? value + 0.5f : value - 0.5f); }


// Truncated toward zero as an int; out-of-range values stop at the int range, NaN gives 0.
inline int32_t TruncateToInt32(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A part without a screen size counts as made for the screen it is shown on.
inline int32_t PartScreenWidth(const GUIImagePart& part, int32_t screenW) {
    return part.screenWidth != 0 ? part.screenWidth : screenW;
}
inline int32_t PartScreenHeight(const GUIImagePart& part, int32_t screenH) {
    return part.screenHeight != 0 ? part.screenHeight : screenH;
}
