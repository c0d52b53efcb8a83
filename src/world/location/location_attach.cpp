// Fixing level objects to the terrain vertex under them.

#include "models/objects/level_object.h"
#include "world/location/location.h"

void Location::AttachToNearestVertex(LevelObject* object) {
    if (!object || vertexBlocks.empty()) return;
    Vec3 at;
    object->GetWorldPosition(at);
    if (TerrainVertex* vertex = VertexNear(at.x, at.z)) object->SetTerrainCell(vertex);
}
