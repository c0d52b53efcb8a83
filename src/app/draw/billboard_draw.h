#pragma once
// Camera-facing quads in the current world: the effects' particles and glows, and the scripts'
// DrawBillboard. They draw with the texture and states already set and leave identityMatrix as the
// world matrix.

#include <cstdint>

struct Vec3;

// A quad of the size centred on the position, turned in the screen plane by the angle (radians,
// through the fast sine and cosine tables). texCoords: eight floats (u, v for the corners
// top-left, bottom-left, bottom-right, top-right) or null for the whole texture.
void DrawBillboardQuad(const Vec3& position, float width, float height, float angle, uint32_t colour,
                       const float* texCoords);

// The same with the angle's sine and cosine given.
void DrawRolledBillboard(const Vec3& position, float width, float height, float sine, float cosine,
                         uint32_t colour, const float* texCoords);
