#pragma once
// Shapes drawn at once through the shared vertex buffers: lines, axis markers, triangles, rectangles,
// wire boxes and textured beams in world space, a clipped rectangle in screen pixels, the brackets of
// 2D drawing, and the point of a horizontal plane under a screen pixel. The HUD, the GUI, the loading
// screen, the editors' markers and the debug views draw with them.
//
// They set no texture and, but for Begin2D, End2D and DrawBeam, no render state or matrix: the
// caller binds the texture (or none) and the world matrix first. Unless stated, a vertex's normal is
// (0, 0, 0) and its texture pair (0, 0). DrawLine3D, DrawQuad and identityMatrix live in
// foundation/draw/basic_draw.h (the foundation's drawing helpers use them).

#include <cstdint>

#include "foundation/draw/basic_draw.h"

// 2D drawing until End2D: origin at the bottom-left corner of the screen, y upwards, no depth test or
// write, no texture, the viewport over the whole screen. A size of 0 is the back buffer's.
void Begin2D(float width = 0.0f, float height = 0.0f);
// Back to 3D: depth test and write, the background's viewport and camera view.
void End2D();

// Three axis-parallel lines of length 2 size crossing at the point.
void DrawMarker3D(const Vec3& point, uint32_t colour, float size);
// Triangle fan of 3, normal (0, 0, 1); texture pairs (0, 0) (0, 1) (1, 1) unless six floats are given.
void DrawTriangle3D(const Vec3& a, const Vec3& b, const Vec3& c, uint32_t colour,
                    const float* uv = nullptr);
// The same with a colour per vertex.
void DrawTriangle3DColours(const Vec3& a, const Vec3& b, const Vec3& c, const uint32_t colours[3],
                           const float* uv = nullptr);
// The twelve edges of the axis-aligned box.
void DrawWireBox(const Vec3& min, const Vec3& max, uint32_t colour);
// Two crossed textured quads of half width r from `from` to `to`, turned about the segment by the
// up vector. Sets its own world matrix and leaves identityMatrix as the world matrix.
void DrawBeam(const Vec3& from, const Vec3& to, const Vec3& up, uint32_t colour, float halfWidth);
// A screen rectangle (pixels, y downwards) clipped to the back buffer with its texture coordinates
// cut to match, at depth z, through screenVertexBuffer. Vertices are white.
void DrawClippedScreenRect(float left, float top, float right, float bottom, float z);
// The point at the given height under the pixel (x, y): the eye ray through it met with the plane.
Vec3* ScreenToGroundPoint(Vec3* out, int x, int y, float height);
