// The brush clipboard: the painting under the brush copied into a stamp, pasted elsewhere, and kept
// in .brush files. Heights stay where they are; only corner samples and cell layers travel.
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/shell/console.h"
#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// Files in the data folder are read through the game's file system: a host path the dialog gave
// there becomes the game path. Any other path (the user's folder) is read as the host file it is.
std::string ReadablePath(const char* path) {
    namespace fs = std::filesystem;
    std::string text = path ? path : "";
    if (text.empty() || text[0] != '/') return text;
    std::error_code error;
    const fs::path root = fs::absolute(DataRoot().empty() ? fs::path(".") : fs::path(DataRoot()), error).lexically_normal();
    if (error) return text;
    const fs::path relative = fs::path(text).lexically_normal().lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return text;
    return relative.string();
}

}  // namespace

void Location::CopyBrushRegion() {
    if (!brushCentre || !cursorCornerVertex) return;
    const int32_t halfSize = std::min(brushSize / 2, TerrainGridMap::kMaxHalfSize);
    if (terrainClipboard)
        terrainClipboard->Resize(halfSize);
    else
        terrainClipboard = new TerrainGridMap(halfSize, brushShape);
    terrainClipboard->type = brushShape;

    // Offsets count corners (two vertex steps) from the brush centre.
    const int32_t cx = brushCentre->column, cz = brushCentre->row;
    const int32_t x0 = std::max(cursorCornerVertex->column - brushSize, 0);
    const int32_t x1 = std::min(cursorCornerVertex->column + brushSize, verticesX - 1);
    const int32_t z0 = std::max(cursorCornerVertex->row - brushSize, 0);
    const int32_t z1 = std::min(cursorCornerVertex->row + brushSize, verticesZ - 1);
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x) {
            if ((x | z) & 1) continue;
            float weight = 0.0f;
            if (BrushWeightAt(x, z, cx, cz, &weight) == 0) continue;
            terrainClipboard->StoreVertex(x / 2 - cx / 2, z / 2 - cz / 2, *static_cast<TerrainCornerVertex*>(VertexAt(x, z)));
        }
    // Cells after the corners: a cell is kept only when all its corners are.
    for (int32_t z = std::max(z0 / 2, 0); z <= std::min(z1 / 2 - 1, cellsZ - 1); ++z)
        for (int32_t x = std::max(x0 / 2, 0); x <= std::min(x1 / 2 - 1, cellsX - 1); ++x)
            terrainClipboard->StoreCell(x - cx / 2, z - cz / 2, *RectAt(x, z));
}

void Location::PasteBrushRegion() {
    if (!terrainClipboard || !brushCentre || !cursorCornerVertex) return;
    terrainClipboard->location = this;
    const int32_t cx = brushCentre->column, cz = brushCentre->row;
    const int32_t reach = 2 * terrainClipboard->halfSize;
    const int32_t x0 = std::max(cursorCornerVertex->column - reach, 0);
    const int32_t x1 = std::min(cursorCornerVertex->column + reach, verticesX - 1);
    const int32_t z0 = std::max(cursorCornerVertex->row - reach, 0);
    const int32_t z1 = std::min(cursorCornerVertex->row + reach, verticesZ - 1);
    for (int32_t z = z0; z <= z1; ++z)
        for (int32_t x = x0; x <= x1; ++x)
            if (!((x | z) & 1))
                terrainClipboard->RestoreVertex(x / 2 - cx / 2, z / 2 - cz / 2,
                                                *static_cast<TerrainCornerVertex*>(VertexAt(x, z)));
    // The cells round the square share changed corners too: those the stamp does not cover build
    // their layers again from the corners.
    for (int32_t z = std::max(z0 / 2 - 1, 0); z <= std::min(z1 / 2, cellsZ - 1); ++z)
        for (int32_t x = std::max(x0 / 2 - 1, 0); x <= std::min(x1 / 2, cellsX - 1); ++x) {
            TerrainRect* rect = RectAt(x, z);
            if (!terrainClipboard->RestoreCell(x - cx / 2, z - cz / 2, *rect))
                MarkPatchDirty(rect, TerrainRect::kPendingLayers);
        }
}

bool Location::SaveBrush(const char* path) {
    return terrainClipboard && terrainClipboard->Write(path);
}

bool Location::LoadBrush(const char* path) {
    if (!terrainClipboard) terrainClipboard = new TerrainGridMap(0, 0);
    bool loaded = false;
    try {
        loaded = terrainClipboard->Load(ReadablePath(path).c_str());
    } catch (const Exception& e) {
        // A broken brush file must not end an editing session; a quit or a lack of memory still goes on.
        if (!RefusedAsDamaged(e, "LoadBrush", path ? path : "", "the brush clipboard is emptied")) throw;
    }
    if (loaded) return true;
    delete terrainClipboard;
    terrainClipboard = nullptr;
    return false;
}
