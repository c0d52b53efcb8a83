#pragma once
// Table-driven square root, sine and cosine for per-frame code. Every caller must get the very same
// bits for the same input (scripts and data were tuned on them), so the lookups are inline here and
// nobody writes their own copy.

#include <bit>
#include <cmath>
#include <cstdint>

inline constexpr int kTrigTableSteps = 16384;
inline constexpr int kSqrtTableSize = 65536;

// Entry i holds the value at i * 2pi / 16384; the extra last entry is the value at 2pi itself.
extern float sinTable[kTrigTableSteps + 1];
extern float cosTable[kTrigTableSteps + 1];
// Only the 23 mantissa bits of each square root; the exponent is computed by FastSqrt.
extern uint32_t sqrtTable[kSqrtTableSize];

// The single-precision constants of the lookups and the angle routines.
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kInvTwoPi = 0.15915494f;
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float trigStepsPerTurn = 16384.0f;
inline constexpr float trigStepsPerRadian = 16384.0f * kInvTwoPi;

// Fills the trigonometric tables, then the square-root table. Called once before any lookup;
// calling it again rewrites the same values.
// Where a binary tree splits n cells: the largest power of two below n (n itself for 0 and 1), so
// that the first part is always a whole power of two.
inline int TreeSplitPoint(int n) {
    if (n < 2) return n;
    int power = 1;
    while (power < n) power <<= 1;
    return power / 2;
}

void InitMathTables();
void InitTrigTables();
void InitSqrtTables();

// Angles outside 0..2pi are reduced to the fraction q of a turn, in [0, 1] (so a negative whole
// number of turns may read entry 16384). From 2^24 turns on a float holds no fraction of a turn,
// and reducing a negative one there can round to two whole turns and index past the table: such
// angles, and NaN, read entry 0.
inline int TrigTableIndexWrapped(float x) {
    const float f = x * kInvTwoPi;
    if (!(std::fabs(f) < 16777216.0f)) return 0;
    const int n = static_cast<int>(f) - (x < 0.0f ? 1 : 0);
    const float q = f - static_cast<float>(n);
    return static_cast<int>(q * trigStepsPerTurn + 0.5f);
}

// The nearest table step of an angle in radians, halves rounded up; 0..16384. The usual angle,
// already in 0..2pi, costs a multiply, an add and a truncation.
inline int TrigTableIndex(float x) {
    if (x >= 0.0f && x <= kTwoPi) return static_cast<int>(x * trigStepsPerRadian + 0.5f);
    return TrigTableIndexWrapped(x);
}

inline float FastSin(float angle) { return sinTable[TrigTableIndex(angle)]; }
inline float FastCos(float angle) { return cosTable[TrigTableIndex(angle)]; }

// Square root of x >= 0 with the low 8 mantissa bits of x ignored. The exponent is halved with
// integer arithmetic (rounding toward minus infinity); the table supplies the mantissa, indexed by
// the lowest exponent bit and the top 15 mantissa bits.
inline float FastSqrt(float x) {
    uint32_t b = std::bit_cast<uint32_t>(x);
    // -0.0 is zero too; the exponent arithmetic would turn it into 2^64.
    if ((b & 0x7FFFFFFFu) == 0) return 0.0f;
    uint32_t e = (((b - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
    return std::bit_cast<float>(e | sqrtTable[(b >> 8) & 0xFFFFu]);
}
