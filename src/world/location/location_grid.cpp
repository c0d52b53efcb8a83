/*
 * Builds a location's terrain from a size in cells and later applies queued vertex changes.
 * Construction runs in a fixed order: corner vertices, the vertices between them, the cell rects,
 * then a quadtree with the rects as its leaves, because each stage links to objects the earlier
 * ones stored. The object sectors, the dynamic object grid and the navigation cells are set up
 * last, from the finished grid. Afterwards MarkVertexDirty collects changes in one rectangle, and
 * RefreshDirtyVertices works through it in a single pass.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/logging/debug_log.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "level/navigation_map.h"
#include "world/location/location.h"

namespace {

// Rounds up so that a partly filled strip at the edge gets its own sector: 900 over 300 gives 3,
// and 901 gives 4.
int32_t CeilDiv(float length, float size) { return static_cast<int32_t>(std::ceil(length / size)); }

}  // namespace

// Each side has two vertices per cell plus one, so 100 x 50 cells make 201 x 101 = 20301 vertices.
// The product is taken in 64 bits, after the range test has bounded both factors. A size of 0 is
// allowed.
bool Location::IsGridSizeAllowed(int32_t columns, int32_t rows) {
    if (columns < 0 || rows < 0 || columns > kMaxCells || rows > kMaxCells) return false;
    return (2 * int64_t{columns} + 1) * (2 * int64_t{rows} + 1) <= kMaxTerrainVertices;
}

// A refused size returns before Clear, so the terrain already loaded stays in place.
bool Location::CreateTerrainGrid(int32_t columns, int32_t rows, const char* fileName) {
    if (!IsGridSizeAllowed(columns, rows)) {
        // Sizes come from files; out-of-range ones would overflow the grid's sizes and allocations,
        // or ask for more memory than a location may take.
        debugLog->Warning(fileName ? fileName : "", 0,
                          "terrain size %d x %d outside 0 .. %d cells or above %lld vertices; not loaded", columns,
                          rows, kMaxCells, static_cast<long long>(kMaxTerrainVertices));
        return false;
    }
    Clear();
    cellsX = columns;
    cellsZ = rows;
    cornersX = columns + 1;
    cornersZ = rows + 1;
    // Vertices lie at half-cell steps: 4 x 3 cells have 5 x 4 corners and 9 x 7 vertices.
    verticesX = 2 * columns + 1;
    verticesZ = 2 * rows + 1;
    // Centres the grid on the origin: the middle vertex, with index columns out of 2 * columns +
    // 1, lands at x = 0.
    const float x0 = -kTerrainVertexSpacing * static_cast<float>(columns);
    const float z0 = -kTerrainVertexSpacing * static_cast<float>(rows);

    vertexBlocks.assign(static_cast<size_t>(verticesX) * static_cast<size_t>(verticesZ), nullptr);
    cornerVertices.assign(static_cast<size_t>(cornersX) * static_cast<size_t>(cornersZ), nullptr);
    // Returns a reference to the pointer, so the same helper both stores and looks up vertices.
    auto slot = [this](int i, int j) -> TerrainVertex*& {
        return vertexBlocks[static_cast<size_t>(j) * static_cast<size_t>(verticesX) + static_cast<size_t>(i)];
    };
    // Corners come first because the other vertices point at their levels. A corner sits at even
    // vertex coordinates, twice its corner coordinates, and is listed in both arrays.
    for (int v = 0; v < cornersZ; ++v) {
        for (int u = 0; u < cornersX; ++u) {
            const int32_t index = cornersX * v + u;
            const Vec3 position = {x0 + kTerrainCellSize * static_cast<float>(u), 0.0f,
                                   z0 + kTerrainCellSize * static_cast<float>(v)};
            auto* corner = new TerrainCornerVertex(2 * u, 2 * v, position, index, this);
            cornerVertices[static_cast<size_t>(index)] = corner;
            slot(2 * u, 2 * v) = corner;
        }
    }
    for (int v = 0; v < cornersZ; ++v) {
        for (int u = 0; u < cornersX; ++u) {
            TerrainCornerVertex* corner = cornerVertices[static_cast<size_t>(cornersX * v + u)];
            // Corners on the grid's border get no link on the side where the grid ends.
            if (u > 0) corner->lowX = cornerVertices[static_cast<size_t>(cornersX * v + u - 1)];
            if (u + 1 < cornersX) corner->highX = cornerVertices[static_cast<size_t>(cornersX * v + u + 1)];
            if (v > 0) corner->lowZ = cornerVertices[static_cast<size_t>(cornersX * (v - 1) + u)];
            if (v + 1 < cornersZ) corner->highZ = cornerVertices[static_cast<size_t>(cornersX * (v + 1) + u)];
        }
    }
    for (int j = 0; j < verticesZ; ++j) {
        for (int i = 0; i < verticesX; ++i) {
            // Both coordinates even means a corner, which is already in its slot.
            if (i % 2 == 0 && j % 2 == 0) continue;
            const Vec3 position = {x0 + kTerrainVertexSpacing * static_cast<float>(i), 0.0f,
                                   z0 + kTerrainVertexSpacing * static_cast<float>(j)};
            auto* vertex = new TerrainVertex(i, j, position, this);
            // The corner whose level the vertex takes.
            TerrainVertex* levelFrom = nullptr;
            // Both odd is a cell's centre, which follows the corner at its low X and low Z. With
            // one odd coordinate the vertex lies on a cell side and follows the corner before it
            // along that side.
            if (i % 2 == 1 && j % 2 == 1) {
                vertex->flags = TerrainVertex::kDiagonal;
                levelFrom = slot(i - 1, j - 1);
            } else if (i % 2 == 0) {
                vertex->flags = TerrainVertex::kCellSide | TerrainVertex::kAlongZ;
                levelFrom = slot(i, j - 1);
            } else {
                vertex->flags = TerrainVertex::kCellSide | TerrainVertex::kAlongX;
                levelFrom = slot(i - 1, j);
            }
            // Points at the corner's own level rather than copying it, so a later change there is
            // seen here and the corner must outlive this vertex. The cast holds because levelFrom
            // always has two even coordinates.
            vertex->levelRef = &static_cast<TerrainCornerVertex*>(levelFrom)->level;
            slot(i, j) = vertex;
        }
    }

    rects.assign(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ), nullptr);
    // Vertex order of a rect: corners 0..3 round the cell, the four sides, the centre.
    static constexpr int kOffsets[9][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 1}};
    for (int v = 0; v < cellsZ; ++v) {
        for (int u = 0; u < cellsX; ++u) {
            const int32_t index = cellsX * v + u;
            auto* rect = new TerrainRect(index, u, v, this);
            // For the rect at (3, 1), k = 2 adds (2, 2) to (6, 2) and picks vertex (8, 4).
            // Neighbouring rects share the vertices on their common side.
            for (int k = 0; k < 9; ++k) rect->vertices[k] = slot(2 * u + kOffsets[k][0], 2 * v + kOffsets[k][1]);
            rects[static_cast<size_t>(index)] = rect;
        }
    }
    for (int v = 0; v < cellsZ; ++v) {
        for (int u = 0; u < cellsX; ++u) {
            TerrainRect* rect = rects[static_cast<size_t>(cellsX * v + u)];
            // Neighbour order is low X, low Z, high X, high Z; sides on the border are left unset.
            if (u > 0) rect->neighbours[0] = rects[static_cast<size_t>(cellsX * v + u - 1)];
            if (v > 0) rect->neighbours[1] = rects[static_cast<size_t>(cellsX * (v - 1) + u)];
            if (u + 1 < cellsX) rect->neighbours[2] = rects[static_cast<size_t>(cellsX * v + u + 1)];
            if (v + 1 < cellsZ) rect->neighbours[3] = rects[static_cast<size_t>(cellsX * (v + 1) + u)];
        }
    }

    // Finds the smallest depth at which the top level has at most two nodes a side, as the root
    // has a 2 x 2 set of children. For 100 cells the loop stops at 6, since 2^7 = 128 covers them
    // and 100 / 64 rounds up to 2.
    const int32_t longer = std::max(cellsX, cellsZ);
    int depth = 0;
    while (depth < 30 && (int64_t{1} << (depth + 1)) < longer) ++depth;
    quadtreeDepth = static_cast<uint8_t>(depth);
    std::vector<TerrainNode*> above;
    int32_t aboveColumns = 0;
    // Works from the top level down so that each node's parent already exists in above.
    for (int level = depth; level >= 0; --level) {
        const int32_t step = int32_t{1} << level;
        const int32_t nodesX = (cellsX + step - 1) / step;
        const int32_t nodesZ = (cellsZ + step - 1) / step;
        std::vector<TerrainNode*> nodes(static_cast<size_t>(nodesX) * static_cast<size_t>(nodesZ));
        for (int32_t r = 0; r < nodesZ; ++r) {
            for (int32_t c = 0; c < nodesX; ++c) {
                // At level 0 the rects themselves become the leaves; higher levels get new
                // branches.
                TerrainNode* node = level == 0 ? static_cast<TerrainNode*>(rects[static_cast<size_t>(cellsX * r + c)])
                                               : new TerrainBranch;
                TerrainBranch* parent = level == depth
                                            ? &terrainRoot
                                            : static_cast<TerrainBranch*>(above[static_cast<size_t>((r / 2) * aboveColumns + c / 2)]);
                // Below the top, the parity of row and column picks the quarter of the parent:
                // node (5, 2), column first, goes to slot 1 of parent (2, 1).
                const int childSlot = level == depth ? 2 * r + c : 2 * (r % 2) + c % 2;
                parent->children[childSlot] = node;
                node->parent = parent;
                nodes[static_cast<size_t>(nodesX * r + c)] = node;
            }
        }
        above = std::move(nodes);
        aboveColumns = nodesX;
    }
    terrainRoot.built = 1;
    // Needs the whole tree linked, so it follows the loop.
    terrainRoot.UpdateBounds();

    lightChanged = 0;
    // Even a grid of 0 cells has a corner, so front and back exist and the extent is 0.
    const float width = cornerVertices.back()->position.x - cornerVertices.front()->position.x;
    const float depthZ = cornerVertices.back()->position.z - cornerVertices.front()->position.z;
    levelObjects->InitSectors(CeilDiv(width, 300.0f), CeilDiv(depthZ, 300.0f));
    dynamicObjects->SetGrid(CeilDiv(width, 250.0f), CeilDiv(depthZ, 250.0f));
    navigationMap->BuildCells(this);
    return true;
}

// Bits add up until the next refresh, and the rectangle grows to include the vertex.
void Location::MarkVertexDirty(TerrainVertex* vertex, uint8_t bits) {
    vertex->pendingUpdate |= bits;
    dirtyVertexRect.Extend(vertex->column, vertex->row);
}

// Returns false when nothing was marked. The bounds are inclusive and cover unmarked vertices
// lying between marked ones too.
bool Location::RefreshDirtyVertices() {
    if (dirtyVertexRect.IsEmpty()) return false;
    // Interpolated vertices mark themselves again while they apply; those marks end with the pass.
    const GridRect area = dirtyVertexRect;
    for (int32_t z = area.minZ; z <= area.maxZ; ++z)
        for (int32_t x = area.minX; x <= area.maxX; ++x)
            if (TerrainVertex* vertex = VertexAt(x, z)) vertex->ApplyPendingUpdate();
    dirtyVertexRect.Clear();
    return true;
}
