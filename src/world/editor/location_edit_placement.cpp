// Placing multi-cell pieces on the terrain: grid texture sheets and tile model groups.

#include <algorithm>

#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_tile_id.h"

namespace {

// The rectangle's cells that lie in the grid, row by row, with their offsets from its first cell.
template <typename Visit>
void ForCells(Location& location, const GridRect& cells, Visit visit) {
    for (int32_t z = std::max(cells.minZ, 0); z <= std::min(cells.maxZ, location.cellsZ - 1); ++z)
        for (int32_t x = std::max(cells.minX, 0); x <= std::min(cells.maxX, location.cellsX - 1); ++x)
            visit(location.RectAt(x, z), x - cells.minX, z - cells.minZ);
}

}  // namespace

void Location::PlaceTextureSet(const GridRect& cells, TileTexture* sheet) {
    if (!sheet) return;
    const int32_t type = sheet->Type();
    ForCells(*this, cells, [&](TerrainRect* rect, int32_t dx, int32_t dz) {
        for (int k = 0; k < 4; ++k) SetVertexTexture(rect->Corner(k), type, false);
        rect->layerRotation[0] = textureSetRotation;
        // The piece is kept per cell, so that the layer rebuild leaves the sheet alone.
        rect->gridCell = static_cast<uint8_t>(dx * 16 + dz % 16);
        rect->SetBaseTexture(sheet);
        TileUVQuad quad = tileUVQuadPlain;
        sheet->GridUVQuad(dx, dz, textureSetRotation, quad);
        rect->SetBaseUVs(quad.data());
    });
}

void Location::PlaceTileModel(const GridRect& cells, TileModelGroup* group, bool propagate) {
    if (!group) return;
    // The group stands on the lowest ground it covers.
    int base = 9999;
    ForCells(*this, cells, [&](TerrainRect* rect, int32_t, int32_t) { base = std::min(base, int{rect->lowLevel}); });
    ForCells(*this, cells, [&](TerrainRect* rect, int32_t dx, int32_t dz) {
        TileModel* model = group->CellAt(dx, dz, tileModelRotation);
        if (!model) return;
        const int32_t kind = TerrainTileId::Type(model->id);
        int32_t heights[4];
        TerrainTileId::CornersShiftedBack(model->id, heights, tileModelRotation);
        int8_t top = -128;
        for (int k = 0; k < 4; ++k) {
            TerrainCornerVertex* corner = rect->Corner(k);
            SetVertexEscarpment(corner, base + heights[k], kind, propagate);
            top = std::max(top, corner->level);
        }
        rect->highLevel = top;
        rect->lowLevel = static_cast<int8_t>(std::clamp(model->baseLevel + base, -128, 127));
        rect->SetTile(model, tileModelRotation, true);
        lightingShadows = 0;
        rect->ColourTile();
    });
}
