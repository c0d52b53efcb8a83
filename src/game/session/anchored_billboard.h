#pragma once
// A camera-facing quad without roll whose bottom edge is centred on a world point (icons over
// characters, standing markers), drawn with the current texture and states.

#include <cstdint>

struct Vec3;

// texCoords: four (u, v) pairs for the corners top-left, bottom-left, bottom-right, top-right, or
// null for the whole texture. The world matrix is identityMatrix afterwards.
void DrawAnchoredBillboard(const Vec3& position, float width, float height, uint32_t colour,
                           const float* texCoords);
