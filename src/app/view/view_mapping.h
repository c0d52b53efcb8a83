#pragma once
// Points between the world, the screen and the pre-rendered background bitmap. The scripts' mapping
// functions, the dynamic objects and the event code share these. Screen points are pixels with y
// downwards and a depth of 0 at the near and 1 at the far plane; world points are taken in the
// space of identityMatrix, the world matrix the background's view draws with.

#include <cstdint>

#include "foundation/math/vector.h"

// The rectangle of the background bitmap that fills the screen's background area (x1, y1
// exclusive). All 0 until the scripts set it, which stands for the whole area (0, 0, W, H).
struct BkgViewportRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
extern BkgViewportRect bkgViewport;

// The screen area the background maps onto: the device's width, and its height less the bottom
// band the background leaves free. 0 without a device.
int32_t BkgAreaWidth();
int32_t BkgAreaHeight();
// bkgViewport, the unset rectangle read as (0, 0, W, H).
BkgViewportRect ActiveBkgViewport();

// Each writes out (which may be the input) and returns it. Without a device the world-screen
// mappings leave out alone.
Vec3* WorldToScreenPoint(Vec3* out, const Vec3& world);
// screen: x, y and depth.
Vec3* ScreenToWorldPoint(Vec3* out, const Vec3& screen);
// x, y of a screen point as bitmap pixels of the viewport, z 0. An empty viewport axis (x0 = x1 or
// y0 = y1), or no screen area on it, maps with the factor 1.
Vec3* ScreenToBkgPoint(Vec3* out, const Vec3& screen);
// x, y of a bitmap pixel on the screen, z 0; the same rule for empty axes.
Vec3* BkgToScreenPoint(Vec3* out, const Vec3& bkg);
// bkg: bitmap x, y and screen depth.
Vec3* BkgToWorldPoint(Vec3* out, const Vec3& bkg);
// Bitmap x, y of a world point, z 0.
Vec3* WorldToBkgPoint(Vec3* out, const Vec3& world);
