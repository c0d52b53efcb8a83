#pragma once
// The ground floor of immediate drawing: the vertex layouts of the shared vertex buffers, their
// handles, the world matrix of immediate drawing, and the two shapes everything else builds on (a
// line and a flat quad). Device bring-up fills in the handles; the background's view shares
// identityMatrix as its world matrix. app/draw/immediate_draw.h includes this header for the other shapes.
//
// Every shape locks room for its vertices behind those already in the buffer, fills it, unlocks and
// draws from the start index the lock gave. A failed lock (no device, no buffer, too many vertices)
// draws nothing and reports nothing.

#include <cstdint>

#include "foundation/math/matrix.h"

// One vertex of sharedVertexBuffer and sharedVertexBufferB (format 0x152, 36 bytes).
struct SharedVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;  // ARGB
    float u, v;
};
static_assert(sizeof(SharedVertex) == 36);

// One vertex of screenVertexBuffer (format 0x144, 28 bytes, pre-transformed pixels).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

constexpr uint32_t kSharedVertexFormat = 0x152;
constexpr uint32_t kSharedVertexFormat2 = 0x252;
constexpr uint32_t kScreenVertexFormat = 0x144;
constexpr int kSharedVertexCapacity = 0xFFFF;

// Vertex buffer handles of the render device; 0 while none exists (drawing then does nothing).
extern int sharedVertexBuffer;
extern int sharedVertexBufferB;
extern int sharedVertexBuffer2;
extern int screenVertexBuffer;

// The world matrix of immediate drawing, shared with the background's camera view as its world
// matrix: the identity except while a parallel view has put its vertical scale into it; Begin2D
// writes the identity back.
extern Mat34 identityMatrix;

// Room for count vertices of sharedVertexBuffer and the index of the first, or null.
SharedVertex* LockSharedVertices(int count, int* start);
// Room for count vertices of screenVertexBuffer, or null.
ScreenVertex* LockScreenVertices(int count, int* start);
// Unlocks the buffer and draws count vertices from start (indices: 16-bit, relative to start).
void UnlockAndDraw(int buffer, int type, int start, int count, const uint16_t* indices = nullptr,
                   int indexCount = 0);
// Writes one vertex: normal (0, 0, 0) unless given.
// Stage 0 samples the nearest texel, mipmaps linearly: how whole-screen pictures are drawn.
void PointFilterStage0();

void SetVertex(SharedVertex& v, const Vec3& p, uint32_t colour, float u = 0.0f, float w = 0.0f);

// A line from a to b in the colour (line list of 2).
void DrawLine3D(const Vec3& a, const Vec3& b, uint32_t colour);
// The rectangle with its bottom-left corner at corner, in the x-y plane (triangle fan of 4):
// (x, y + h) (x, y) (x + w, y) (x + w, y + h), normal (0, 0, 1), texture pairs (0, 0) (0, 1) (1, 1)
// (1, 0) unless eight floats are given.
void DrawQuad(const Vec3& corner, float width, float height, uint32_t colour, const float* uv = nullptr);
