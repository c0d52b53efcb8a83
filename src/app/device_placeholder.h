#pragma once
// Stand-in for the parts of device bring-up that immediate drawing needs until bring-up is built:
// creating the shared vertex buffers and mapping a screen point back into the world.

#include "foundation/vector.h"

// Creates the four shared vertex buffers on renderDevice and stores their handles.
void CreateSharedVertexBuffers();
// The world point under a screen point (pixels, y downwards) at screen depth z (0 near, 1 far),
// through the device's inverse view-projection. Returns out.
Vec3* ScreenToWorld(const Vec3& screen, Vec3* out);
