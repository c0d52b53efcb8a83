/*
 * Creates the vertex buffers shared by immediate drawing and turns screen points back into world
 * points. Both work on the global renderDevice: without it the creation does nothing, while
 * ScreenToWorld needs it to exist.
 */
#include "app/device_placeholder.h"

#include "foundation/basic_draw.h"
#include "platform/render/render_device.h"

int sharedVertexBuffer = 0;
int sharedVertexBufferB = 0;
int sharedVertexBuffer2 = 0;
int screenVertexBuffer = 0;

void CreateSharedVertexBuffers() {
    if (!renderDevice) return;
    sharedVertexBuffer = renderDevice->CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
    sharedVertexBuffer2 = renderDevice->CreateVertexBuffer(kSharedVertexFormat2, kSharedVertexCapacity, 44);
    screenVertexBuffer = renderDevice->CreateVertexBuffer(kScreenVertexFormat, kSharedVertexCapacity, 28);
    sharedVertexBufferB = renderDevice->CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
}

Vec3* ScreenToWorld(const Vec3& screen, Vec3* out) {
    RenderDevice& d = *renderDevice;
    // Must come before the transform below, which reads the matrix this brings up to date.
    d.UpdateInverseViewProjection();
    const ViewportTransform& t = d.viewportTransform;
    float a = (screen.x - t.offsetX) / t.scaleX;
    float b = (screen.y - t.offsetY) / t.scaleY;
    float m = (screen.z - t.offsetZ) / t.scaleZ;
    // Perspective scales a and b by -m, so a = 0.5 with m = -2 gives x = 1; an orthographic view
    // takes them unscaled.
    Vec3 v = t.orthographic ? Vec3{a, b, m} : Vec3{-m * a, -m * b, m};
    d.inverseViewProjection.Transform(&v);
    *out = v;
    return out;
}
