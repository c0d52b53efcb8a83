#pragma once
// A location's terrain grid built in code: cellsX x cellsZ cells centred on the origin, every vertex
// at the height the function gives for its x and z, bounds refreshed.

#include <functional>

#include "world/location/location.h"

inline bool ShapeTerrain(Location& location, int cellsX, int cellsZ, const std::function<float(float x, float z)>& height) {
    if (!location.CreateTerrainGrid(cellsX, cellsZ, "shaped.trn")) return false;
    for (TerrainVertex* vertex : location.vertexBlocks) {
        vertex->position.y = height(vertex->position.x, vertex->position.z);
        vertex->baseHeight = vertex->position.y;
    }
    location.terrainRoot.RefreshHeights(true);
    return true;
}
