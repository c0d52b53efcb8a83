// The plateau's escarpment textured from the atlas data/Terrain_Mdl/escatlas: its faces strip by
// strip, as a designer does it with the escarpment tool's atlas strips.

#include <string>

#include "demo_location.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"

bool TextureEscarpmentWithAtlas(Location& location, std::string& error) {
    static const char kAtlas[] = "data\\Terrain_Mdl\\escatlas";
    if (!location.terrainModelLibrary) {
        error = "the terrain model library is not loaded";
        return false;
    }
    TileAtlas* atlas = location.terrainModelLibrary->AcquireAtlas(kAtlas);
    if (!atlas) {
        error = std::string(kAtlas) + " cannot be read";
        return false;
    }
    // The strips start at the first tiled cell met walking east along the plateau's middle row (its
    // western edge, which the first view looks across to) and go on round the whole escarpment.
    TerrainRect* start = nullptr;
    for (float x = 200.0f; x < 700.0f && !start; x += 25.0f) {
        TerrainRect* rect = location.TerrainRectAt(x, 0.0f);
        if (rect && rect->tile) start = rect;
    }
    if (start) {
        location.escarpmentAtlas = atlas;
        location.cursorPatch = start;
        location.TextureEscarpmentStrip(true);
        location.cursorPatch = nullptr;
        location.escarpmentAtlas = nullptr;
    }
    location.terrainModelLibrary->ReleaseAtlas(atlas);
    if (!start) error = "no escarpment tile on the plateau's middle row";
    return start != nullptr;
}
