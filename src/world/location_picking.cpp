// Cursor picking and segment tests against the terrain, the level objects and the navigation map.

#include "world/location.h"

void Location::PickCursor() {}

bool Location::PickTerrainOrNavigation(Vec3& /*out*/, const Vec3& /*start*/, const Vec3& /*end*/) { return false; }

bool Location::SegmentHitsObjects(const Vec3& /*from*/, const Vec3& /*to*/, Vec3* /*out*/) { return false; }
