#pragma once
// Stand-in for the immediate quad until immediate drawing lands: a triangle fan of four vertices in
// the current world matrix, with the bound texture.

#include <cstdint>

#include "foundation/vector.h"

// Corner (x, y, z) of width x height in the x-y plane; uv: 8 floats replacing the four texture
// coordinate pairs in vertex order, or null.
void DrawQuad(const Vec3& corner, float width, float height, uint32_t argb, const float* uv);
