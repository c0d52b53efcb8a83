#pragma once
// Immediate drawing of the renderers, the GUI and the debug views on top of the shared vertex
// buffer: screen rectangles and their outlines, quads with a colour or a texture pair per corner,
// solid boxes, turned rectangles, camera-facing quads, the sweep fill of a rectangle (a clock hand
// uncovering it), and the debug tube and axes.
//
// Each routine locks room in sharedVertexBuffer, fills it, unlocks and draws; a failed lock draws
// nothing. None sets a texture or a render state: the caller has; the world matrix is the one in
// force (DrawFacingQuad alone sets its own and leaves identityMatrix behind). The normal of every
// vertex is (0, 0, 1) unless stated. Screen-space routines put pixels into x and y.

#include <cstdint>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/view_tests.h"

// Where DrawUprightFacingQuad finds the eye of the current location's camera: the game sets it at
// start-up; it answers false (and the quad is not drawn) while no location is current.
using CameraEyeSource = bool (*)(Vec3* eye);
extern CameraEyeSource cameraEyeSource;

// Four DrawLine3D lines round (left, top) (right, top) (right, bottom) (left, bottom) at z 0; with flip
// every y becomes the device height - y.
void DrawRectOutline(const ScreenRect& rect, uint32_t colour, bool flip);
// Fan of 4: (left, top) (left, bottom - 1) (right + 1, bottom - 1) (right + 1, top) at z; texture
// pairs (0, 0) (0, 1) (1, 1) (1, 0) unless eight floats are given.
void DrawScreenRect(const ScreenRect& rect, uint32_t colour, const float* uv, float z);

// Quads p0 p1 p2 p3 as two triangles (0, 1, 2) (0, 2, 3); the reversed forms wind them the other way,
// (2, 1, 0) (3, 2, 0). Four colours and eight floats; null colours are white and null pairs
// (0, 0) (1, 0) (1, 1) (0, 1). The single-colour forms use those pairs.
void DrawQuad3D(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const uint32_t* colours,
                const float* uv);
void DrawQuad3DColour(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, uint32_t colour);
void DrawQuad3DReversed(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                        const uint32_t* colours, const float* uv);
void DrawQuad3DColourReversed(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                              uint32_t colour);

// A solid box: its corners (in the order of BoxCorners), each moved by the matrix when given.
void DrawBox(const Vec3& min, const Vec3& max, uint32_t colour, const Mat34* matrix);
void DrawBoxCorners(const Vec3 corners[8], uint32_t colour, const Mat34* matrix);

// A w x h rectangle at (position.x, position.y) turned by angleDeg about its centre, then moved by
// the offset, at z = position.z (fan of 4). Its corners run to x + w - 1 and y + h - 1.
void DrawRotatedRect(const Vec3& position, float offsetX, float offsetY, float width, float height,
                     float angleDeg, uint32_t colour, const float* uv);
// The same with corners to x + w and y + h, turned about the pivot.
void DrawRotatedRectEx(const Vec3& position, float offsetX, float offsetY, float width, float height,
                       float pivotX, float pivotY, float angleDeg, uint32_t colour, const float* uv);

// A quad in the screen's plane standing on p (bottom centre), turned by angle (radians) in that
// plane. Leaves identityMatrix as the world matrix.
void DrawFacingQuad(const Vec3& p, float width, float height, float angle, uint32_t colour,
                    const float* uv);
// An upright quad standing on p, turned about the vertical toward the camera's eye. Nothing is drawn
// without a current location.
void DrawUprightFacingQuad(const Vec3& p, float width, float height, const uint32_t* colours,
                           const float* uv);

// The part of the w x h rectangle centred on (x, y) that a hand sweeps from the middle of the edge
// at y + h/2 toward +x, up to angle (radians); fan of 3 to 10 vertices at z 0. Angles beyond a whole
// turn by less than tolerance count as a whole turn, below 0 by less than tolerance as 0; other
// angles outside are wrapped. Given pairs map the unit square onto the first and third pair.
void DrawSweepRect(int x, int y, int width, int height, float angle, uint32_t colour, const float* uv,
                   float tolerance);

// The three axes of the matrix (its columns) through centre, each scaled to its half length.
void DrawAxes(const Vec3& centre, const Mat3& matrix, uint32_t colour, float halfX, float halfY,
              float halfZ);
// A tube of n segments from centre along axis (one triangle strip of 2n + 2 vertices), and the
// bottom and top rings as line strips when their colours are not 0.
void DrawCylinder(const Vec3& centre, const Vec3& axis, float radius, int segments, uint32_t fill,
                  uint32_t bottomRing, uint32_t topRing);
