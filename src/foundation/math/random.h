#pragma once
// Random numbers: every random choice of the game draws through RandomInt or RandomWhole. They use
// the Microsoft C runtime's generator (so recorded data behaves the same) unless the recorded table
// is in use; then both replay it.

#include <cstdint>
#include <vector>

// The Microsoft C runtime generator: state = state * 214013 + 2531011, result bits 16..30
// (0 .. 32767). The scripts' random functions share it.
int CrtRand();
void CrtSeed(uint32_t seed);

// A whole number in a .. b (0 when b < a). With the table in use, its NextInt (a, b).
int32_t RandomInt(int32_t a, int32_t b);
// A whole number between the bounds truncated toward zero, as a float. With the table in use, its
// NextFloat (low, high), which is not rounded.
float RandomWhole(float low, float high);

// Texture coordinates of a pixel rectangle of a texture, corners (left, top), (right, top),
// (right, bottom), (left, bottom); the inset moves each edge inward.
void MakeQuadUV(float* uv, float x0, float y0, float x1, float y1, float width, float height, float inset);
// The same rectangle with the corners the other way round: (left, top), (left, bottom),
// (right, bottom), (right, top).
void MakeQuadUVRotated(float* uv, float x0, float y0, float x1, float y1, float width, float height, float inset);

// Recorded random fractions ("data\config\random.bin": raw little-endian 32-bit floats). In use
// while count is not 0; the cursor walks the values and starts again after the last.
class RandomTable {
public:
    RandomTable() = default;
    ~RandomTable() { Clear(); }

    void Clear();
    // Replaces the table by the file's values, each shifted by the load time and reduced to its
    // fraction. A missing or short file leaves the table empty.
    void Load(const char* path);
    int32_t NextInt(int32_t a, int32_t b);
    float NextFloat(float a, float b);

    int32_t count = 0;
    int32_t cursor = -1;
    std::vector<float> values;
};

extern RandomTable randomTable;
