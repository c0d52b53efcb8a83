/*
 * Holds the vertex buffer handles and the world matrix of immediate drawing, and draws lines and
 * flat quads through them. Each shape locks room, fills its vertices with SetVertex and hands the
 * start index to UnlockAndDraw, which relies on the lock having succeeded.
 */
#include "foundation/draw/basic_draw.h"

#include "platform/render/render_device.h"

int sharedVertexBuffer = 0;
int sharedVertexBufferB = 0;
int sharedVertexBuffer2 = 0;
int screenVertexBuffer = 0;

// Constant-initialised, so it holds the identity before any constructor runs (the background's view
// is a static object that binds to it).
Mat34 identityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 0.0f}};

SharedVertex* LockSharedVertices(int count, int* start) {
    if (!renderDevice) return nullptr;
    return static_cast<SharedVertex*>(renderDevice->LockVertexBuffer(sharedVertexBuffer, start, count));
}

ScreenVertex* LockScreenVertices(int count, int* start) {
    if (!renderDevice) return nullptr;
    return static_cast<ScreenVertex*>(renderDevice->LockVertexBuffer(screenVertexBuffer, start, count));
}

void UnlockAndDraw(int buffer, int type, int start, int count, const uint16_t* indices, int indexCount) {
    renderDevice->UnlockVertexBuffer(buffer);
    if (indices)
        renderDevice->DrawIndexedPrimitiveVB(type, buffer, start, count, indices, indexCount);
    else
        renderDevice->DrawPrimitiveVB(type, buffer, start, count);
}

void SetVertex(SharedVertex& v, const Vec3& p, uint32_t colour, float u, float w) {
    v = {p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, colour, u, w};
}

void DrawLine3D(const Vec3& a, const Vec3& b, uint32_t colour) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(2, &start);
    // Leaving here also keeps UnlockAndDraw from using a null renderDevice.
    if (!v) return;
    SetVertex(v[0], a, colour);
    SetVertex(v[1], b, colour);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_LINELIST, start, 2);
}

void DrawQuad(const Vec3& corner, float width, float height, uint32_t colour, const float* uv) {
    // The pairs follow the corner order of p below, so v is 0 along the top edge and 1 along the
    // bottom.
    static const float kDefault[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    if (!uv) uv = kDefault;
    int start = 0;
    SharedVertex* v = LockSharedVertices(4, &start);
    if (!v) return;
    const float x = corner.x, y = corner.y, z = corner.z;
    // The fan shares the top-left corner, giving triangles 0-1-2 and 0-2-3. A quad 2 wide and 1
    // high at the origin has corners (0, 1), (0, 0), (2, 0), (2, 1).
    const Vec3 p[4] = {{x, y + height, z}, {x, y, z}, {x + width, y, z}, {x + width, y + height, z}};
    for (int i = 0; i < 4; ++i) {
        SetVertex(v[i], p[i], colour, uv[2 * i], uv[2 * i + 1]);
        // Must follow SetVertex, which overwrites the whole vertex and zeroes the normal.
        v[i].nz = 1.0f;
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLEFAN, start, 4);
}

// Needs a render device, and does not put the earlier filter states back.
void PointFilterStage0() {
    renderDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, 1);
    renderDevice->SetTextureStageState(0, D3DTSS_MINFILTER, 1);
    renderDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, 2);
}
