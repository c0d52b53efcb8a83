// Cell texture layers from corner types, and the per-frame refresh of cells that edits marked.

#include <algorithm>

#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/tile_instance.h"

namespace {

// A location with a texture library of its own uses that one; without one it falls back to the
// global library.
TerrainTextureLibrary& TextureLibraryOf(Location& location) {
    return location.terrainTextureLibrary ? *location.terrainTextureLibrary : terrainTextureLibrary;
}

}  // namespace

// The lowest type among the four corners becomes layer 0 and covers the whole cell; every higher
// type follows in ascending order, laid only over the corners that carry it. Corners 5, 2, 5, 9
// sort to 2, 5, 5, 9: the base is 2, type 5 is looked up with corners 1, 0, 1, 0, type 9 with 0,
// 0, 0, 1, and the last slot stays empty.
void Location::BuildPatchLayers(TerrainRect* rect, bool force) {
    TerrainTextureLibrary& library = TextureLibraryOf(*this);
    int32_t ids[4];
    for (int i = 0; i < 4; ++i) {
        const TerrainCornerVertex* corner = rect->Corner(i);
        // An imposed type hides the painted one without overwriting it, so the paint shows again
        // once the imposed type returns to 0.
        ids[i] = corner->imposedType != 0 ? corner->imposedType : corner->paintedType;
    }
    int32_t sorted[4] = {ids[0], ids[1], ids[2], ids[3]};
    std::sort(sorted, sorted + 4);
    const int32_t base = sorted[0];
    // A base of unchanged type keeps its texture, rotation and UVs unless force is set.
    if (force || !rect->layers[0] || rect->layers[0]->Type() != base) {
        rect->gridCell = 0;
        TileUVQuad quad = tileUVQuadPlain;
        TileTexture* texture =
            library.FindByCorners(base, 1, 1, 1, 1, &rect->layerRotation[0], &quad, rect->column, rect->row);
        rect->SetBaseTexture(texture);
        if (texture) rect->SetBaseUVs(quad.data());
    }
    int layer = 1;
    for (int s = 1; s < 4; ++s) {
        if (sorted[s] <= sorted[s - 1]) continue;  // each type once
        const int32_t id = sorted[s];
        TileTexture* texture = library.FindByCorners(id, ids[0] == id, ids[1] == id, ids[2] == id, ids[3] == id,
                                                     &rect->layerRotation[layer], nullptr, rect->column, rect->row);
        // A type with no matching texture takes no slot, so the layers stay packed from the front.
        if (texture) rect->layers[layer++] = texture;
    }
    // Clears slots that an earlier build with more types had filled.
    for (; layer < 4; ++layer) rect->layers[layer] = nullptr;
}

void Location::SetAllTextures(int sample, bool force) {
    // A negative sample keeps the painted types and only rebuilds the layers.
    if (sample >= 0)
        for (TerrainCornerVertex* corner : cornerVertices) corner->paintedType = static_cast<int16_t>(sample);
    for (TerrainRect* rect : rects) BuildPatchLayers(rect, force);
}

// Corner positions count two steps per cell, so the corner at column 6, row 4 touches cells 2 to 3
// across and 1 to 2 down. The first of these whose model type forces a texture decides the imposed
// type; if none does, it becomes 0.
void Location::UpdateVertexTileTexture(TerrainCornerVertex* corner) {
    const int cx = corner->column / 2, cz = corner->row / 2;
    int16_t imposed = 0;
    for (int z = cz - 1; z <= cz && imposed == 0; ++z) {
        for (int x = cx - 1; x <= cx && imposed == 0; ++x) {
            const TerrainRect* rect = RectAt(x, z);
            if (!rect || !rect->tile || !rect->tile->model || !rect->tile->model->type) continue;
            imposed = static_cast<int16_t>(rect->tile->model->type->forceTxr);
        }
    }
    // Only a changed type marks the cells around the corner for new layers.
    if (imposed == corner->imposedType) return;
    corner->imposedType = imposed;
    for (int z = cz - 1; z <= cz; ++z)
        for (int x = cx - 1; x <= cx; ++x)
            if (TerrainRect* rect = RectAt(x, z)) MarkPatchTileDirty(rect, TerrainRect::kPendingLayers);
}

// The bits say what to redo, the area where to look: RefreshDirtyPatches visits only the area, so
// bits set without extending it would wait unseen.
void Location::MarkPatchDirty(TerrainRect* rect, uint8_t bits) {
    rect->pendingRebuild |= bits;
    dirtyPatchRect.Extend(rect->column, rect->row);
}

// Same scheme with separate bits and a separate area, which RefreshDirtyPatchTiles empties.
void Location::MarkPatchTileDirty(TerrainRect* rect, uint8_t bits) {
    rect->pendingTileRefresh |= bits;
    dirtyPatchTileRect.Extend(rect->column, rect->row);
}

namespace {

// Walks the whole marked rectangle, unmarked cells within it included: an area of x 2 to 5 and z 1
// to 3 means 12 cells. Returns false when nothing was marked.
bool RefreshRects(Location& location, GridRect& area, bool first) {
    if (area.IsEmpty()) return false;
    // Applying may mark further cells; those wait for the next frame.
    const GridRect taken = area;
    // Clearing after the loop instead would lose the marks made while applying.
    area.Clear();
    for (int32_t z = taken.minZ; z <= taken.maxZ; ++z)
        for (int32_t x = taken.minX; x <= taken.maxX; ++x)
            if (TerrainRect* rect = location.RectAt(x, z)) rect->ApplyPendingChanges(first);
    return true;
}

}  // namespace

bool Location::RefreshDirtyPatches() { return RefreshRects(*this, dirtyPatchRect, true); }

bool Location::RefreshDirtyPatchTiles() { return RefreshRects(*this, dirtyPatchTileRect, false); }
