// Stand-ins for the location's light services until they land: nothing casts a shadow, and stored
// lighting is the light colour.
#include "world/location.h"

bool Location::ShadowTest(const Vec3& /*point*/) const { return false; }

uint32_t Location::VertexLightColour(const Vec3& /*position*/, const Vec3& /*normal*/, void* location) {
    return location ? static_cast<Location*>(location)->lightColour.packed : 0xFFFFFFFFu;
}
