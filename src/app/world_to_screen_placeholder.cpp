/*
 * Refreshes the device's view-projection, transforms a copy of the point by it, then applies the
 * viewport's scale and offset, with a perspective divide unless the viewport is orthographic.
 */
#include "app/world_to_screen_placeholder.h"

#include "platform/render/render_device.h"

Vec3* WorldToScreen(const Vec3& world, Vec3* out) {
    if (!renderDevice) return out;
    RenderDevice& d = *renderDevice;
    d.UpdateViewProjection();
    Vec3 p = world;
    d.viewProjection.Transform(&p);
    const ViewportTransform& t = d.viewportTransform;
    // In perspective, z of -4 gives w 0.25.
    if (t.orthographic) {
        *out = Vec3{p.x * t.scaleX + t.offsetX, p.y * t.scaleY + t.offsetY, p.z * t.scaleZ + t.offsetZ};
    } else {
        // The depth keeps its projected value: only x and y are divided.
        const float w = -1.0f / p.z;
        *out = Vec3{t.offsetX + t.scaleX * (p.x * w), p.y * w * t.scaleY + t.offsetY, p.z * t.scaleZ + t.offsetZ};
    }
    return out;
}
