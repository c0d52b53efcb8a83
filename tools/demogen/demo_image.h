#pragma once
// The image writer the demo generators share.

#include <cstdint>

// A square 32-bit TGA of size x size pixels from pixel(x, y), or false when it cannot be written.
bool WriteSquareImage(const char* path, int size, uint32_t (*pixel)(int, int));
