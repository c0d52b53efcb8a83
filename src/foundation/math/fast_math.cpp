/*
 * Fills the tables that the inline lookups read; they hold zeros until InitMathTables has run.
 */
#include "foundation/math/fast_math.h"

#include <cmath>

float sinTable[kTrigTableSteps + 1];
float cosTable[kTrigTableSteps + 1];
uint32_t sqrtTable[kSqrtTableSize];

void InitTrigTables() {
    const double step = 6.283185307179586 / 16384.0;
    // The bound is inclusive because an angle just below a full turn rounds up to the last entry.
    for (int i = 0; i <= kTrigTableSteps; ++i) {
        double a = i * step;
        sinTable[i] = static_cast<float>(std::sin(a));
        cosTable[i] = static_cast<float>(std::cos(a));
    }
}

static uint32_t SqrtMantissa(uint32_t bits) {
    double v = std::bit_cast<float>(bits);
    float root = static_cast<float>(std::sqrt(v));
    return std::bit_cast<uint32_t>(root) & 0x7FFFFFu;
}

void InitSqrtTables() {
    // i is the top 15 mantissa bits and the table half is the lowest exponent bit, matching the
    // index FastSqrt forms.
    for (uint32_t i = 0; i < 32768; ++i) {
        // Odd biased exponents: values in [1, 2); even ones: values in [2, 4).
        sqrtTable[32768 + i] = SqrtMantissa((i << 8) | 0x3F800000u);
        sqrtTable[i] = SqrtMantissa((i << 8) | 0x40000000u);
    }
}

void InitMathTables() {
    InitTrigTables();
    InitSqrtTables();
}
