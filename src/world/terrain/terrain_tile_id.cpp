/*
 * Packs terrain tile and texture attributes into 32-bit ids, unpacks their corner fields and
 * derives ids from file names. The parsers read a name from its right end, cutting off one number
 * at a time, and hand the numbers to the pack functions. Corner turns all go through one modular
 * shift.
 */
#include "world/terrain/terrain_tile_id.h"

#include <algorithm>
#include <string>

#include "foundation/files/file_names.h"
#include "foundation/formats/parcon.h"

namespace {

// Packing works on the unsigned bits; the conversion back to int32_t is modular.
int32_t Bits(uint32_t value) { return static_cast<int32_t>(value); }

// The second step lifts negative remainders, so a backward turn works: -1 gives -1 % 4 = -1, then
// 3.
int32_t Mod4(int32_t value) { return ((value % 4) + 4) % 4; }

void ShiftOn(const int32_t in[4], int32_t r, int32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[Mod4(i + r)] = in[i];
}

// Takes the number after the last separator off the end of text; false when there is none.
bool TakeLast(std::string& text, char separator, int32_t& value) {
    // Cutting the text here exposes the next separator to the following call. "base_0-1-1-0_2"
    // yields 2, then corners 0, 1, 1 and 0 in the order 3 to 0.
    const size_t at = text.rfind(separator);
    if (at == std::string::npos) return false;
    value = ParconAtoi(text.c_str() + at + 1);
    text.resize(at);
    return true;
}

// The four corner numbers of "..._C0-C1-C2-C3" at the end of text.
bool TakeCorners(std::string& text, int32_t corners[4]) {
    return TakeLast(text, '-', corners[3]) && TakeLast(text, '-', corners[2]) && TakeLast(text, '-', corners[1]) &&
           TakeLast(text, '_', corners[0]);
}

}  // namespace

// Each field is masked to its width, so a larger value wraps instead of spilling into its
// neighbour. Type 1, group 2, corners 0, 0, 1, 1 and variant 3 give 0x08400223.
int32_t PackTerrainTileId(int32_t type, int32_t group, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                          int32_t variant) {
    auto u = [](int32_t v, uint32_t mask) { return static_cast<uint32_t>(v) & mask; };
    return Bits(u(type, 0x1f) << 27 | u(group, 0x3f) << 21 | u(c0, 0xf) << 17 | u(c1, 0xf) << 13 | u(c2, 0xf) << 9 |
                u(c3, 0xf) << 5 | u(variant, 0x1f));
}

void TerrainTileId::Corners(int32_t id, int32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = (id >> (17 - 4 * i)) & 0xf;
}

void TerrainTileId::CornersShiftedBack(int32_t id, int32_t out[4], int32_t r) {
    int32_t corners[4];
    Corners(id, corners);
    ShiftOn(corners, -r, out);
}

void TerrainTileId::CornersShiftedOn(int32_t id, int32_t out[4], int32_t r) {
    int32_t corners[4];
    Corners(id, corners);
    ShiftOn(corners, r, out);
}

void RotateCornerSet(const int32_t v[4], int32_t r, int32_t out[4]) { ShiftOn(v, r, out); }

int32_t ParseTileModelName(int32_t type, int32_t group, const char* name, uint8_t* baseLevel) {
    std::string text = FileNameOfPath(name ? name : "", false);
    int32_t variant = 0, corners[4] = {};
    if (!TakeLast(text, '_', variant) || !TakeCorners(text, corners)) return 0;
    // Taken from the numbers as read, before packing cuts them to four bits. A failed parse leaves
    // baseLevel untouched.
    if (baseLevel) *baseLevel = static_cast<uint8_t>(*std::min_element(corners, corners + 4));
    return PackTerrainTileId(type, group, corners[0], corners[1], corners[2], corners[3], variant);
}

// Bit 12 stays clear; SetGrid sets it afterwards. Type 3, flags 1, 0, 0, 1 and variant 2 give
// 0x72002.
int32_t PackTerrainTextureId(int32_t type, int32_t f0, int32_t f1, int32_t f2, int32_t f3, int32_t variant) {
    const uint32_t bits = (static_cast<uint32_t>(type) & 0x7fff) << 17 | (f0 ? 1u << 16 : 0u) | (f1 ? 1u << 15 : 0u) |
                          (f2 ? 1u << 14 : 0u) | (f3 ? 1u << 13 : 0u) | (static_cast<uint32_t>(variant) & 0xfff);
    return Bits(bits);
}

void TerrainTextureId::CornerFlags(int32_t id, int32_t flags[4]) {
    for (int32_t i = 0; i < 4; ++i) flags[i] = (id >> (16 - i)) & 1;
}

int32_t ParseTileTextureName(int32_t type, const char* name, bool whole) {
    std::string text = FileNameOfPath(name ? name : "", false);
    int32_t variant = 0, corners[4] = {1, 1, 1, 1};
    if (!TakeLast(text, '_', variant)) return 0;
    // A whole texture keeps the preset flags of 1 and needs only the variant's separator.
    if (!whole && !TakeCorners(text, corners)) return 0;
    return PackTerrainTextureId(type, corners[0], corners[1], corners[2], corners[3], variant);
}
