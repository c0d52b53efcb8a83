#pragma once
// The image writer and pixel helpers the demo generators share.

#include <cmath>
#include <cstdint>

constexpr float kTwoPi = 6.2831853f;

// A 32-bit TGA of width x height pixels from pixel(x, y), or false when it cannot be written.
bool WriteImage(const char* path, int width, int height, uint32_t (*pixel)(int, int));
// The same, square: size x size pixels.
bool WriteSquareImage(const char* path, int size, uint32_t (*pixel)(int, int));

// rgb with an alpha of level (clamped to 0 .. 1) in its top byte.
inline uint32_t WithAlpha(float level, uint32_t rgb) {
    const float clamped = std::fmax(0.0f, std::fmin(1.0f, level));
    return static_cast<uint32_t>(std::lround(255.0f * clamped)) << 24 | rgb;
}
