// Authoring tools that build a location's terrain from elsewhere: the older terrain description
// format, and a shifted copy of another location into a grid of a size a control file gives.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"
#include "world/terrain/tile_instance.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the older terrain description and of a terrain copy's control file.
constexpr auto kTerrainImportKeys = MakeKeyTable("terrain import", "levels/examples/*.txt",
    "vert",
    "size",
    "cam",
    "fog",
    "bkgColor",
    "lightColor",
    "move");
const KeyTableRegistration kTerrainImportKeysRegistered(kTerrainImportKeys);

}  // namespace

namespace {

// Sets loading for the lifetime of a tool run, also on the early returns.
struct ImportLoadingScope {
    explicit ImportLoadingScope(Location& l) : location(l) { location.loading = 1; }
    // Writes 0 rather than the earlier value, so a scope opened inside another one would end the
    // outer one's loading state too.
    ~ImportLoadingScope() { location.loading = 0; }
    Location& location;
};

// The location's own library wins; the shared global one serves only a location that has none.
TerrainTextureLibrary& TexturesOf(Location& location) {
    return location.terrainTextureLibrary ? *location.terrainTextureLibrary : terrainTextureLibrary;
}

// Takes one integer from the cursor and scales it so that 255 becomes 1.0 and 51 becomes 0.2.
// Nothing is clamped here, so a value above 255 gives more than 1.0.
float Byte(ParconCursor& c) { return static_cast<float>(c.NextInt(true, 0)) / 255.0f; }

// A move of more cells than two of the largest grids span puts the whole copy beside the new grid,
// as any larger one would: held there, no index or shift computed from it can overflow.
int32_t HeldMove(int32_t cells) {
    constexpr int32_t kFarthest = 2 * Location::kMaxCells + 1;
    return std::clamp(cells, -kFarthest, kFarthest);
}

}  // namespace

void Location::ChooseEditorSamples() {
    TerrainTextureLibrary& textures = TexturesOf(*this);
    TerrainModelLibrary& models = terrainModelLibrary ? *terrainModelLibrary : ::terrainModelLibrary;
    // A sample number is kept as two decimal digits, so units 7 and tens 2 mean 27. Zero counts as
    // nothing chosen yet: a sample already picked stays, and an empty library leaves the zero in
    // place.
    if (paintSampleUnits + 10 * paintSampleTens == 0 && !textures.types.empty())
        SetPaintSample(textures.types.front()->number);
    if (escarpmentSampleUnits + 10 * escarpmentSampleTens == 0 && !models.types.empty())
        SetEscarpmentSample(models.types.front()->number);
}

// Applies the file's lists in the order they stand, then derives everything the lists do not
// carry: painted types, in-between vertices, normals, colours and patch layers. The corners exist
// only once a "size" list has built the grid, so that list has to come before the "vert" lists.
bool Location::ImportTerrain(const char* path, int32_t overrideX, int32_t overrideZ) {
    ImportLoadingScope scope(*this);
    // Runs before the path is checked, so an import that returns false still leaves the location
    // cleared.
    Clear();
    ChooseEditorSamples();
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;

    ParconCursor top(parcon.root);
    while (SkipToNextList(top)) {
        const ParconList* list = top.CurrentList();
        ParconCursor c(top.CurrentList());
        const char* key = c.CurrentText();
        if (!key) continue;
        if (std::strcmp(key, kTerrainImportKeys("vert")) == 0) {
            const int32_t index = c.NextInt(true, 0);
            // The second and third values are read only to move the cursor on to the height, which
            // is fourth, and the level, which is fifth.
            c.NextInt(true, 0);
            c.NextInt(true, 0);
            const float height = c.NextFloat(true, 0.0f);
            const int32_t level = c.NextInt(true, 0);
            // An index past the corners (every one before "size") names no vertex.
            if (index < 0 || static_cast<size_t>(index) >= cornerVertices.size()) continue;
            TerrainCornerVertex* corner = cornerVertices[static_cast<size_t>(index)];
            // The escarpment level is folded into the base height: height 10 at level 2 becomes 10
            // plus two escarpment steps. The corner's own level field is not set here.
            corner->baseHeight = height + static_cast<float>(level) * escarpmentStep;
            corner->RefreshHeight(false);
        } else if (std::strcmp(key, kTerrainImportKeys("size")) == 0) {
            CreateGridFromSizeList(c, *list, path, overrideX, overrideZ, "Location::ImportTerrain()");
        } else if (std::strcmp(key, kTerrainImportKeys("cam")) == 0) {
            camera.ReadSettings(c);
        } else if (std::strcmp(key, kTerrainImportKeys("fog")) == 0) {
            const int32_t start = c.NextInt(true, 0), end = c.NextInt(true, 0);
            SetFogRange(static_cast<float>(start), static_cast<float>(end));
        } else if (std::strcmp(key, kTerrainImportKeys("bkgColor")) == 0) {
            // Separate declarators are evaluated left to right, so the reads take red, green and
            // blue in file order. Written as arguments of one call, their order would be
            // unspecified.
            const float r = Byte(c), g = Byte(c), b = Byte(c);
            c.NextInt(true, 0);  // alpha: read, not used
            SetBackgroundColourRGB(r, g, b);
        } else if (std::strcmp(key, kTerrainImportKeys("lightColor")) == 0) {
            const float r = Byte(c), g = Byte(c), b = Byte(c);
            // The factor also derives the ambient colour: a light channel of 1.0 gives an ambient
            // channel of 0.55.
            SetLightColourAndUpdate(r, g, b, 0.55f);
        }
    }

    // The lists read above give corners no painted type, so every corner starts with the same one.
    const int32_t plain = TexturesOf(*this).FirstPlainType();
    for (TerrainCornerVertex* corner : cornerVertices) corner->paintedType = static_cast<int16_t>(plain);
    // The file sets heights for corners only. The vertices between them are filled in once all the
    // corners are final, whatever order the lists came in.
    for (TerrainVertex* vertex : vertexBlocks)
        if (!(vertex->flags & TerrainVertex::kCorner)) vertex->Interpolate(false);
    // Marks the colours computed next as lighting without cast shadows, the same value
    // ComputeLighting(false) stores.
    lightingShadows = 0;
    // A pass of its own, started after all interpolation, so that no normal is taken while
    // neighbouring heights are still pending.
    for (TerrainVertex* vertex : vertexBlocks) {
        vertex->UpdateNormal(true);
        vertex->ComputeColour();
    }
    for (TerrainRect* rect : rects) BuildPatchLayers(rect, false);
    SetNames(path);
    terrainRoot.RefreshHeights(true);
    terrainRoot.UpdateFootprint();
    return true;
}

// Reads size and move from the control file, then copies the view, the light, the vertices, the
// tiles and the standalone objects. A file that cannot be loaded returns false before the terrain
// is touched. The source is only read.
bool Location::CopyTerrainFrom(Location& source, const char* path) {
    ImportLoadingScope scope(*this);
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    // Defaults for what the control file leaves out: the source's size for a "size" list without
    // two values, and no move.
    int32_t sizeX = source.cellsX, sizeZ = source.cellsZ, moveX = 0, moveZ = 0;
    ParconCursor top(parcon.root);
    while (SkipToNextList(top)) {
        const ParconList* list = top.CurrentList();
        ParconCursor c(top.CurrentList());
        const char* key = c.CurrentText();
        if (!key) continue;
        if (std::strcmp(key, kTerrainImportKeys("size")) == 0) {
            // A copy of the cursor looks ahead for two values, so that c itself still stands at
            // the key when the grid builder reads from it.
            ParconCursor probe = c;
            if (probe.Next() && probe.Next()) {
                // The file's size is held to the loader's limits, and refused as the loader refuses it.
                CreateGridFromSizeList(c, *list, path, 0, 0, "Location::CopyTerrainFrom()");
                sizeX = cellsX;
                sizeZ = cellsZ;
            } else {
                CreateTerrainGrid(sizeX, sizeZ, path);
            }
        } else if (std::strcmp(key, kTerrainImportKeys("move")) == 0) {
            moveX = HeldMove(c.NextInt(true, 0));
            moveZ = HeldMove(c.NextInt(true, 0));
        }
    }
    levelObjects->location = this;

    // A cell is 50 world units wide, so a move of 3 cells shifts by 150. This must be computed
    // before moveX and moveZ take in the difference in grid size below, which is no part of the
    // world shift.
    const Vec3 shift = {50.0f * static_cast<float>(moveX), 0.0f, 50.0f * static_cast<float>(moveZ)};
    const Vec3 eye = {source.camera.eye.x + shift.x, source.camera.eye.y, source.camera.eye.z + shift.z};
    camera.LookAt(eye, source.camera.direction);
    // A negative factor keeps SetLightColour from deriving an ambient colour; the source's own
    // ambient is copied two lines below. The new light colour reaches the light manager with the
    // sun angle update that follows.
    SetLightColour(source.lightColour.r, source.lightColour.g, source.lightColour.b, -1.0f);
    SetSunAngleAndUpdate(source.sunAngle);
    SetAmbientColourAndUpdate(source.ambientColour.r, source.ambientColour.g, source.ambientColour.b);
    SetBackgroundColour(source.backgroundColour.packed);
    SetFogRange(source.baseFogStart, source.baseFogEnd);

    // The move in grid steps of the new grid, so that a point keeps its world position plus the shift.
    moveX += (cellsX - source.cellsX) / 2;
    // With 10 source cells, 16 new ones and a move of 2, the offset is 2 + 3 = 5, so source cell 0
    // lands in cell 5.
    moveZ += (cellsZ - source.cellsZ) / 2;

    for (const TerrainVertex* from : source.vertexBlocks) {
        // Vertices lie two to a cell, so an offset of 5 cells is 10 vertices. Those that fall
        // outside the new grid come back null and are dropped.
        TerrainVertex* to = VertexAt(from->column + 2 * moveX, from->row + 2 * moveZ);
        if (!to) continue;
        to->baseHeight = from->baseHeight;
        // The flag has to be tested on both sides before the casts, since only corner vertices
        // have these fields.
        if ((from->flags & TerrainVertex::kCorner) && (to->flags & TerrainVertex::kCorner)) {
            const auto* a = static_cast<const TerrainCornerVertex*>(from);
            auto* b = static_cast<TerrainCornerVertex*>(to);
            b->level = a->level;
            b->paintedType = a->paintedType;
            b->imposedType = a->imposedType;
            b->escarpmentKind = a->escarpmentKind;
            b->spareNumber = a->spareNumber;
        }
        to->RefreshHeight(false);
    }
    // Covers the whole new grid, including vertices no source vertex reached, and starts only when
    // all copied heights and levels are in place.
    for (TerrainVertex* vertex : vertexBlocks) {
        vertex->RefreshHeight(false);
        vertex->UpdateNormal(true);
        vertex->ComputeColour();
    }
    for (TerrainRect* rect : rects) BuildPatchLayers(rect, false);

    for (const TerrainRect* from : source.rects) {
        if (!from->tile || !from->tile->model) continue;
        TerrainRect* to = RectAt(from->column + moveX, from->row + moveZ);
        if (!to) continue;
        // The tile is set after the general layer pass, so this patch has its layers built again
        // with the tile in place.
        to->SetTile(from->tile->model, from->tile->rotation, true);
        BuildPatchLayers(to, true);
    }
    terrainRoot.RefreshHeights(true);

    // Both names are owned C strings, released with free and replaced by copies of their own. A
    // source without a path leaves the present names alone.
    if (source.filePath) {
        std::free(filePath);
        filePath = strdup(source.filePath);
        std::free(baseName);
        baseName = source.baseName ? strdup(source.baseName) : nullptr;
    }

    // Standalone objects only: grouped ones come with their container's clone.
    for (const LevelObjectList* list : {&source.levelObjects->objects, &source.levelObjects->markers}) {
        for (int32_t i = 0; i < list->count; ++i) {
            LevelObject* object = (*list)[i];
            if (!object->IsSaved() || object->GetGroupLink()) continue;
            Vec3 at;
            object->GetPosition(at);
            auto* clone = static_cast<LevelObject*>(object->Clone());
            if (!clone) continue;
            levelObjects->Register(clone);
            clone->SetPosition({at.x + shift.x, at.y + shift.y, at.z + shift.z});
            // Comes after SetPosition so that the nearest vertex is sought at the shifted place,
            // not at the source object's.
            AttachToNearestVertex(clone);
        }
    }
    return true;
}
