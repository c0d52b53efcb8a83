// Placement rectangles of texture sheets and tile models under the cursor, and the outlines the
// editor overlay draws round cell and vertex rectangles.
#include <cmath>
#include <utility>

#include "foundation/draw/basic_draw.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr float kRectCell = 50.0f;

// The cells of a columns x rows block centred on the cursor's ground point. Ties round up, so the
// block keeps its place relative to the cursor wherever it stands.
bool BlockAtCursor(const Location& location, int32_t columns, int32_t rows, GridRect& out) {
    if (!location.cursorPatch || location.vertexBlocks.empty()) return false;
    const Vec3 origin = location.vertexBlocks[0]->position;
    const Vec3& at = location.cursorGroundPoint;
    out.minX = static_cast<int32_t>(std::floor((at.x - 25.0f * static_cast<float>(columns) - origin.x) / kRectCell + 0.5f));
    out.minZ = static_cast<int32_t>(std::floor((at.z - 25.0f * static_cast<float>(rows) - origin.z) / kRectCell + 0.5f));
    out.maxX = out.minX + columns - 1;
    out.maxZ = out.minZ + rows - 1;
    return true;
}

// One line per grid step round the rectangle of grid cells (x0..x1, z0..z1), between the points
// that step vertex indices apart, lifted above them; edges reaching outside the grid are skipped.
void DrawOutline(const Location& location, const GridRect& rect, int step, uint32_t argb, float lift,
                 uint32_t highlight, int side) {
    auto point = [&](int32_t x, int32_t z, Vec3& out) {
        const int64_t column = static_cast<int64_t>(x) * step, row = static_cast<int64_t>(z) * step;
        if (column < 0 || row < 0 || column >= location.verticesX || row >= location.verticesZ) return false;
        out = location.VertexAt(static_cast<int>(column), static_cast<int>(row))->position;
        out.y += lift;
        return true;
    };
    auto edge = [&](int32_t xa, int32_t za, int32_t xb, int32_t zb, int edgeSide) {
        Vec3 a, b;
        if (!point(xa, za, a) || !point(xb, zb, b)) return;
        DrawLine3D(a, b, highlight != 0 && side == edgeSide ? highlight : argb);
    };
    for (int32_t x = rect.minX; x <= rect.maxX; ++x) {
        edge(x, rect.minZ, x + 1, rect.minZ, 2);
        edge(x, rect.maxZ + 1, x + 1, rect.maxZ + 1, 0);
    }
    for (int32_t z = rect.minZ; z <= rect.maxZ; ++z) {
        edge(rect.minX, z, rect.minX, z + 1, 3);
        edge(rect.maxX + 1, z, rect.maxX + 1, z + 1, 1);
    }
}

}  // namespace

bool Location::TextureSetRect(GridRect& out) const {
    if (!textureSet) return false;
    int32_t columns = textureSet->Columns(), rows = textureSet->Rows();
    if (columns <= 0 || rows <= 0) return false;
    if (textureSetRotation & 1) std::swap(columns, rows);
    return BlockAtCursor(*this, columns, rows, out);
}

bool Location::TileModelRect(GridRect& out) const {
    if (!tileModel) return false;
    int32_t columns = tileModel->width, rows = tileModel->height;
    if (tileModelRotation & 1) std::swap(columns, rows);
    return BlockAtCursor(*this, columns, rows, out);
}

void Location::DrawCellRectOutline(const GridRect& rect, uint32_t argb, float lift, uint32_t highlight, int side) {
    DrawOutline(*this, rect, 2, argb, lift, highlight, side);
}

void Location::DrawVertexRectOutline(const GridRect& rect, uint32_t argb, float lift, uint32_t highlight, int side) {
    DrawOutline(*this, rect, 1, argb, lift, highlight, side);
}
