#pragma once
// Navigation quads placed by hand, for tests of what stands on them: the location gets a flat
// terrain grid when it has none, and each quad goes into the navigation cell under its centre (the
// map owns it from then on).

#include "level/navigation_map.h"
#include "world/location/location.h"

inline NavQuad* PlaceNavQuad(Location& location, const Vec3& centre) {
    if (location.rects.empty()) location.CreateTerrainGrid(40, 40, "test.trn");
    NavCell* cell = location.navigationMap->CellAt(centre.x, centre.z);
    if (!cell) return nullptr;
    auto* quad = new NavQuad;
    quad->centre = centre;
    quad->cell = cell;
    cell->quads.Append(quad);
    return quad;
}
