#pragma once
// Stand-in for the device bring-up's projection of a world point onto the screen, until bring-up is
// built; it pairs with ScreenToWorld of app/device_placeholder.h.

#include "foundation/vector.h"

// Screen x, y (pixels, y downwards) and depth (0 near, 1 far) of a point in the space of the
// device's current world matrix. Leaves out alone when there is no device. Returns out.
Vec3* WorldToScreen(const Vec3& world, Vec3* out);
