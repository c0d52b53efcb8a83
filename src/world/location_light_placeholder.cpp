// Stand-in for the location's sun-shadow test until the terrain ray tests land: nothing casts a
// shadow.
#include "world/location.h"

bool Location::ShadowTest(const Vec3& /*point*/) const { return false; }
