#pragma once
// The one conversion of a double to a 32-bit integer for values that may come from data or
// scripts: casting NaN or a value outside the integer's range is undefined.

#include <cmath>
#include <cstdint>
#include <limits>

// value truncated toward zero; NaN gives 0, values beyond the range give its nearest end.
inline int32_t DoubleToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
