/*
 * Converts points by chaining two steps: the device's projection between world and screen, and a
 * per-axis scale and shift between screen and bitmap. The bitmap side reads the viewport and area
 * size afresh on each call, so a changed viewport or device size takes effect at once. The world
 * side sets the device's world matrix to identityMatrix and leaves it set, so a caller drawing
 * with another must set it again.
 */
#include "app/view/view_mapping.h"

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "platform/render/render_device.h"

BkgViewportRect bkgViewport;

namespace {

// Screen pixels per bitmap pixel along one axis, in single precision. A viewport with no extent,
// or a screen area with none, would divide by zero in one direction or the other: the axis then
// maps one to one.
float AxisFactor(int32_t screenSize, int32_t first, int32_t last) {
    // Widened first, since the difference of two extreme int32 values would overflow.
    const int64_t extent = static_cast<int64_t>(last) - first;
    if (extent == 0 || screenSize == 0) return 1.0f;
    return static_cast<float>(screenSize) / static_cast<float>(extent);
}

}  // namespace

int32_t BkgAreaWidth() { return renderDevice ? renderDevice->width : 0; }

int32_t BkgAreaHeight() { return renderDevice ? renderDevice->height - background.bottomMargin : 0; }

BkgViewportRect ActiveBkgViewport() {
    const BkgViewportRect& v = bkgViewport;
    // A single nonzero edge makes the rectangle count as set.
    if (v.x0 == 0 && v.y0 == 0 && v.x1 == 0 && v.y1 == 0) return {0, 0, BkgAreaWidth(), BkgAreaHeight()};
    return v;
}

Vec3* WorldToScreenPoint(Vec3* out, const Vec3& world) {
    if (!renderDevice) return out;
    const Vec3 point = world;
    renderDevice->SetWorldMatrix(identityMatrix);
    return WorldToScreen(point, out);
}

Vec3* ScreenToWorldPoint(Vec3* out, const Vec3& screen) {
    if (!renderDevice) return out;
    const Vec3 point = screen;
    renderDevice->SetWorldMatrix(identityMatrix);
    return ScreenToWorld(point, out);
}

Vec3* ScreenToBkgPoint(Vec3* out, const Vec3& screen) {
    const BkgViewportRect v = ActiveBkgViewport();
    const float fx = AxisFactor(BkgAreaWidth(), v.x0, v.x1);
    const float fy = AxisFactor(BkgAreaHeight(), v.y0, v.y1);
    // With a viewport from 100 to 500 on an 800-pixel area the factor is 2, so screen x 300 is
    // bitmap x 250.
    const float x = screen.x / fx + static_cast<float>(v.x0);
    const float y = screen.y / fy + static_cast<float>(v.y0);
    out->Set(x, y, 0.0f);
    return out;
}

Vec3* BkgToScreenPoint(Vec3* out, const Vec3& bkg) {
    const BkgViewportRect v = ActiveBkgViewport();
    const float fx = AxisFactor(BkgAreaWidth(), v.x0, v.x1);
    const float fy = AxisFactor(BkgAreaHeight(), v.y0, v.y1);
    const float x = (bkg.x - static_cast<float>(v.x0)) * fx;
    const float y = (bkg.y - static_cast<float>(v.y0)) * fy;
    out->Set(x, y, 0.0f);
    return out;
}

Vec3* BkgToWorldPoint(Vec3* out, const Vec3& bkg) {
    Vec3 screen;
    BkgToScreenPoint(&screen, bkg);
    // BkgToScreenPoint wrote z as 0; the unprojection needs the caller's depth.
    screen.z = bkg.z;
    return ScreenToWorldPoint(out, screen);
}

Vec3* WorldToBkgPoint(Vec3* out, const Vec3& world) {
    // Without a device this stays zero, which maps to the viewport's corner.
    Vec3 screen = {0.0f, 0.0f, 0.0f};
    WorldToScreenPoint(&screen, world);
    return ScreenToBkgPoint(out, screen);
}
