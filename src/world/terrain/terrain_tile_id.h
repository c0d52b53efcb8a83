#pragma once
// The packed identifiers of terrain tile models and tile textures, the file-name grammar the
// libraries derive them from, and quarter turns of a cell's corner set. Corner i is corner i of a
// terrain cell (0 low x low z, 1 high x low z, 2 high x high z, 3 low x high z).
//
// A tile model id (32 bits): type 27-31, group 21-26 (0: a single model), corner heights in height
// steps 17-20, 13-16, 9-12, 5-8 (corners 0..3), variant 0-4.
// A tile texture id: type 17-31 (read back as 12 bits), corner flags 16, 15, 14, 13 (corners 0..3),
// grid 12, variant 0-11. Two ids that differ only in the variant bits are variants of one shape.
// Both are compared as signed 32-bit integers wherever they are sorted.

#include <cstdint>

int32_t PackTerrainTileId(int32_t type, int32_t group, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                          int32_t variant);

namespace TerrainTileId {
constexpr int32_t kVariantMask = 0x1f;

inline int32_t Type(int32_t id) { return (id >> 27) & 0x1f; }
inline int32_t Group(int32_t id) { return (id >> 21) & 0x3f; }
inline int32_t Variant(int32_t id) { return id & 0x1f; }
// out[i] = the height of corner i.
void Corners(int32_t id, int32_t out[4]);
// out[(i - r) mod 4] = corner i: the corners as seen after turning back by r quarter turns.
void CornersShiftedBack(int32_t id, int32_t out[4], int32_t r);
// out[(i + r) mod 4] = corner i.
void CornersShiftedOn(int32_t id, int32_t out[4], int32_t r);
}  // namespace TerrainTileId

// The corner set the libraries try for rotation r of a wanted set v: out[(j + r) mod 4] = v[j].
void RotateCornerSet(const int32_t v[4], int32_t r, int32_t out[4]);

// The id of a model file name BASE_C0-C1-C2-C3_VARIANT (folder and extension dropped, read from the
// right); 0 when a separator is missing. baseLevel, when given, receives the least corner value.
int32_t ParseTileModelName(int32_t type, int32_t group, const char* name, uint8_t* baseLevel);

int32_t PackTerrainTextureId(int32_t type, int32_t f0, int32_t f1, int32_t f2, int32_t f3, int32_t variant);

namespace TerrainTextureId {
constexpr int32_t kVariantMask = 0xfff;
constexpr int32_t kGridBit = 1 << 12;

inline int32_t Type(int32_t id) { return (id >> 17) & 0xfff; }
inline int32_t SetGrid(int32_t id, bool on) { return on ? (id | kGridBit) : (id & ~kGridBit); }
inline bool IsGrid(int32_t id) { return (id & kGridBit) != 0; }
// flags[i] = 1 when the texture covers corner i.
void CornerFlags(int32_t id, int32_t flags[4]);
}  // namespace TerrainTextureId

// The id of a texture file name: BASE_VARIANT with all corners covered when whole (a sheet or a grid
// texture), else BASE_C0-C1-C2-C3_VARIANT where a corner is covered when its number is not 0.
// 0 when a separator is missing.
int32_t ParseTileTextureName(int32_t type, const char* name, bool whole);
