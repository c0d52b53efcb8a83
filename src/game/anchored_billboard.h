#pragma once
// Stand-in until the scripts' drawing helpers land: a camera-facing quad without roll whose bottom
// edge is centred on a world point, drawn with the current texture and states.

#include <cstdint>

#include "foundation/vector.h"

// texCoords: four (u, v) pairs for the corners top-left, bottom-left, bottom-right, top-right, or
// null for the whole texture. The world matrix is the identity afterwards.
void DrawAnchoredBillboard(const Vec3& position, float width, float height, uint32_t colour,
                           const float* texCoords);
