/*
 * Hands out room in two vertex buffers and draws what the caller put there. The order is lock,
 * fill the returned vertices, then UnlockAndDraw with the start index the lock gave.
 */
#include "foundation/basic_draw.h"

#include "platform/render/render_device.h"

SharedVertex* LockSharedVertices(int count, int* start) {
    if (!renderDevice) return nullptr;
    return static_cast<SharedVertex*>(renderDevice->LockVertexBuffer(sharedVertexBuffer, start, count));
}

ScreenVertex* LockScreenVertices(int count, int* start) {
    if (!renderDevice) return nullptr;
    return static_cast<ScreenVertex*>(renderDevice->LockVertexBuffer(screenVertexBuffer, start, count));
}

// Call it only after a lock that returned vertices, since renderDevice is used here untested.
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
