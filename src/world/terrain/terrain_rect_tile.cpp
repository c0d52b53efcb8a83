// A rect's tile: placing it on the corners, colouring it like the ground, and fitting the
// escarpment tile again after edits.

#include <algorithm>
#include <cmath>

#include "app/draw/light_manager.h"
#include "foundation/math/float_to_byte.h"
#include "models/mesh/mesh_instance.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/tile_instance.h"

namespace {

// The rect of the cell under (x, z), points on the grid's far edges going to the border cells.
const TerrainRect* RectUnder(const Location& location, float x, float z) {
    if (location.rects.empty()) return nullptr;
    // The grid is centred on the origin, hence the added half: with 8 cells, x = 0 gives 4, and x
    // = 4 cells gives 8, which the clamp below brings back to cell 7.
    const float fx = x / kTerrainCellSize + static_cast<float>(location.cellsX) / 2.0f;
    const float fz = z / kTerrainCellSize + static_cast<float>(location.cellsZ) / 2.0f;
    // Written as a negation so that NaN coordinates are rejected too, before the conversion to
    // integers.
    if (!(fx >= 0.0f && fz >= 0.0f)) return nullptr;
    return location.RectAt(std::min(static_cast<int32_t>(fx), location.cellsX - 1),
                           std::min(static_cast<int32_t>(fz), location.cellsZ - 1));
}

// Blends from ambient (a = 0) to light (a = 1): ambient 0.2, light 1.0 and a = 0.5 give 0.6 * 255
// = 153.
uint8_t Channel(float ambient, float light, float a) {
    const float c = (ambient + a * (light - ambient)) * 255.0f;
    return FloatToByte(c);
}

}  // namespace

// Callback for ColourVertices; user must be the Location, and null gives opaque white. A zone
// setting that overrides the light decides the colour alone, before sun and shadow are looked at.
uint32_t TerrainRect::TileVertexColour(const Vec3& position, const Vec3& normal, void* user) {
    if (!user) return 0xFFFFFFFFu;
    const Location& location = *static_cast<const Location*>(user);
    if (const TerrainRect* rect = RectUnder(location, position.x, position.z)) {
        const uint8_t zone = rect->ZoneAt(position.x, position.z);
        // Zones count from 1 and 0 means none, so zone 1 uses preset 0.
        const EnviroSetting* setting = zone != 0 ? location.enviroPresets.SettingFor(zone - 1, location.dayTime) : nullptr;
        if (setting && setting->OverridesLight()) return 0xFF000000u | (setting->lightColour & 0xFFFFFFu);
    }
    const Vec3& sun = location.sunDirection;
    // Maps the dot product from 1..-1 to 0..1: a normal pointing straight against sunDirection
    // gives 1, one pointing along it gives 0.
    const float e = (1.0f - (normal.x * sun.x + normal.y * sun.y + normal.z * sun.z)) / 2.0f;
    float a = 0.0f;
    if (e > location.lightRampHigh) a = 1.0f;
    else if (e >= location.lightRampLow) a = (e - location.lightRampLow) / (location.lightRampHigh - location.lightRampLow);
    // Shadow scales only the sun's share, so a shaded point never falls below the ambient colour's
    // part of the blend.
    if (location.lightingShadows && location.ShadowTest(position)) a *= location.shadowFactor;
    a = std::clamp(a, 0.0f, 1.0f);
    const LocationColour& ambient = location.ambientColour;
    const LocationColour& light = location.lightColour;
    return 0xFF000000u | static_cast<uint32_t>(Channel(ambient.r, light.r, a)) << 16 |
           static_cast<uint32_t>(Channel(ambient.g, light.g, a)) << 8 | Channel(ambient.b, light.b, a);
}

// The neighbours are stored in the order low x, low z, high x, high z; an absent neighbour counts
// as having no tile.
TileInstance* TerrainRect::TileLowX() const { return neighbours[0] ? neighbours[0]->tile : nullptr; }
TileInstance* TerrainRect::TileLowZ() const { return neighbours[1] ? neighbours[1]->tile : nullptr; }
TileInstance* TerrainRect::TileHighX() const { return neighbours[2] ? neighbours[2]->tile : nullptr; }
TileInstance* TerrainRect::TileHighZ() const { return neighbours[3] ? neighbours[3]->tile : nullptr; }

// Heights start from baseHeight, not from the vertex's current position, and rise by one
// escarpmentStep per level.
void TerrainRect::TileCornerPoints(int level, Vec3 out[4]) const {
    for (int k = 0; k < 4; ++k) {
        const TerrainVertex* corner = vertices[k];
        out[k] = {corner->position.x, corner->baseHeight + static_cast<float>(level) * escarpmentStep,
                  corner->position.z};
    }
}

// Replaces the tile, or only removes it when model is null. lowLevel and the corner normals must
// be up to date, as the new tile is placed from them.
void TerrainRect::SetTile(TileModel* model, int rotation, bool refreshCorners) {
    delete tile;  // releases what the tile held
    tile = nullptr;
    if (model) {
        Vec3 points[4], normals[4];
        // The model's own base level is taken off: lowLevel 3 with baseLevel 1 puts the points at
        // level 2.
        TileCornerPoints(lowLevel - model->baseLevel, points);
        for (int k = 0; k < 4; ++k) normals[k] = vertices[k]->normal;
        tile = new TileInstance;
        tile->Place(model, rotation, points, normals, this);
    }
    // Comes after the swap so that the corners are updated with the new tile in place.
    if (refreshCorners && owner)
        for (int k = 0; k < 4; ++k) owner->UpdateVertexTileTexture(Corner(k));
}

void TerrainRect::ColourTile() {
    if (tile && tile->bent && owner) tile->bent->ColourVertices(TileVertexColour, owner, nullptr);
}

void TerrainRect::LightTile() {
    if (!tile) return;
    // Recomputes the base colours first, so that repeated calls do not pile light upon light.
    ColourTile();
    if (!owner || !owner->lightManager || !tile->bent) return;
    LightManager& lights = *owner->lightManager;
    const Vec3& c = orientedBox.centre;
    const float dx = boxMax.x - c.x, dy = boxMax.y - c.y, dz = boxMax.z - c.z;
    // The radius reaches from the box centre to its far corner, so the sphere encloses the whole
    // box. The selection is shared state in the light manager and is cleared after use.
    if (lights.SelectStaticLights(c, std::sqrt(dx * dx + dy * dy + dz * dz), 64) > 0) {
        tile->bent->LightVertices(&lights);
        lights.ClearSelection();
    }
}

// Works through one of two pending bytes in a fixed order: layers, bounds, tile refit, then
// bending, which needs the tile and lowLevel that the refit leaves behind.
void TerrainRect::ApplyPendingChanges(bool first) {
    // A reference, so the reset at the end clears the field itself.
    uint8_t& pending = first ? pendingRebuild : pendingTileRefresh;
    if (pending == 0) return;
    if (pending & kPendingLayersForced) {
        if (owner) owner->BuildPatchLayers(this, true);
    } else if (pending & kPendingLayers) {
        if (owner) owner->BuildPatchLayers(this, false);
    }
    if (pending & kPendingBounds) MarkBoundsDirty();
    if (pending & kPendingRefitTile) {
        int8_t low = 127, high = -128;
        int16_t kind = 0;
        for (int k = 0; k < 4; ++k) {
            const TerrainCornerVertex* corner = Corner(k);
            low = std::min(low, corner->level);
            high = std::max(high, corner->level);
            kind = std::max(kind, corner->escarpmentKind);
        }
        lowLevel = low;
        highLevel = high;
        // The tile stays if all corners share the highest escarpment kind and their levels above
        // the lowest match the model's heights. Corner levels 2, 3, 3, 2 need heights of 0, 1, 1,
        // 0 above baseLevel.
        bool fits = tile && tile->model;
        if (fits) {
            int32_t heights[4];
            TerrainTileId::CornersShiftedBack(tile->model->id, heights, tile->rotation);
            for (int k = 0; k < 4 && fits; ++k) {
                const TerrainCornerVertex* corner = Corner(k);
                fits = corner->escarpmentKind == kind && corner->level - lowLevel == heights[k] - tile->model->baseLevel;
            }
        }
        if (!fits) {
            TerrainModelLibrary& library = owner && owner->terrainModelLibrary ? *owner->terrainModelLibrary : terrainModelLibrary;
            uint8_t rotation = 0;
            // Levels are passed relative to the lowest corner, so one model serves at any height.
            // If none matches, the null model makes SetTile remove the old tile.
            TileModel* model = library.FindByCorners(kind, Corner(0)->level - low, Corner(1)->level - low,
                                                     Corner(2)->level - low, Corner(3)->level - low, &rotation);
            SetTile(model, rotation, true);
            ColourTile();
            // A fresh tile is already bent onto the corners.
            pendingRebuild &= static_cast<uint8_t>(~kPendingBendTile);
        }
        const bool move = (pending & kPendingMoveObjects) != 0;
        vertices[8]->SetInterpolated(tile != nullptr, move);
        // An edge vertex is shared with the rect across that edge, so it stays interpolated while
        // either side has a tile; the centre vertex above depends on this rect alone.
        vertices[7]->SetInterpolated(tile || TileLowX(), move);
        vertices[5]->SetInterpolated(tile || TileHighX(), move);
        vertices[4]->SetInterpolated(tile || TileLowZ(), move);
        vertices[6]->SetInterpolated(tile || TileHighZ(), move);
    }
    // Moves the existing tile onto the current corners without choosing a model again, then
    // recolours it because the normals may have changed.
    if ((pending & kPendingBendTile) && tile && tile->model) {
        Vec3 points[4], normals[4];
        TileCornerPoints(lowLevel - tile->model->baseLevel, points);
        for (int k = 0; k < 4; ++k) normals[k] = vertices[k]->normal;
        tile->Bend(points, normals, this);
        ColourTile();
    }
    pending = 0;
}
