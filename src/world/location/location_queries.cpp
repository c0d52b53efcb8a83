/*
 * Turns world x and z into cells, vertices, heights and ground kinds of the terrain grid, and
 * spreads water through its basins. Positions are measured from the first vertex block and divided
 * by the cell size or the vertex spacing, with ToSteps guarding the conversion to whole steps.
 * Cell lookups report a place outside the grid, whereas the height queries and the nearest-vertex
 * search have answers of their own for it. The water fill stores its source in the rects, where
 * GroundKindAt reads it, so the fill has to run again after the terrain, the water level or the
 * water markers change.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"

namespace {

// Grid steps far beyond any grid (kMaxCells), so that the float to int conversions below stay
// defined for any input, NaN included.
constexpr float kFarSteps = 1.0e7f;

// The tests are negated because every comparison with NaN is false: NaN takes the first branch and
// ends far outside the grid. The cast cuts toward zero, which RoundSteps builds on: -1.3 becomes
// -1.8 there and then -1.
int32_t ToSteps(float steps) {
    if (!(steps > -kFarSteps)) return -static_cast<int32_t>(kFarSteps);
    if (!(steps < kFarSteps)) return static_cast<int32_t>(kFarSteps);
    return static_cast<int32_t>(steps);
}

// Half away from zero.
int32_t RoundSteps(float steps) { return ToSteps(steps < 0.0f ? steps - 0.5f : steps + 0.5f); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Cells are numbered row by row: with 40 cells across, column 3 of row 2 is cell 83. Column and
// row are filled in even when the result is -1, and GroundHeightAt uses them to tell on which side
// the point lies.
int32_t Location::CellAt(float x, float z, int32_t& column, int32_t& row) const {
    const Vec3 origin = vertexBlocks.empty() ? Vec3{0.0f, 0.0f, 0.0f} : vertexBlocks.front()->position;
    column = ToSteps((x - origin.x) / kTerrainCellSize);
    row = ToSteps((z - origin.z) / kTerrainCellSize);
    if (column < 0 || row < 0 || column >= cellsX || row >= cellsZ) return -1;
    return row * cellsX + column;
}

TerrainRect* Location::TerrainRectAt(float x, float z) const {
    int32_t column = 0, row = 0;
    const int32_t cell = CellAt(x, z, column, row);
    return cell < 0 ? nullptr : rects[static_cast<size_t>(cell)];
}

// Blends the four surrounding vertices, first along z and then along x. At 2.25 steps in x the
// columns are 2 and 3 and tx is 0.25, so edge heights of 10 and 18 give 12. Beyond the grid the
// indices are clamped, which continues the border height outward.
float Location::TerrainHeightAt(float x, float z) const {
    if (vertexBlocks.empty()) return 0.0f;
    const Vec3 origin = vertexBlocks.front()->position;
    const float fx = (x - origin.x) / kTerrainVertexSpacing;
    const float fz = (z - origin.z) / kTerrainVertexSpacing;
    const int32_t i0 = std::clamp(ToSteps(std::floor(fx)), 0, verticesX - 1);
    const int32_t i1 = std::clamp(ToSteps(std::ceil(fx)), 0, verticesX - 1);
    const int32_t j0 = std::clamp(ToSteps(std::floor(fz)), 0, verticesZ - 1);
    const int32_t j1 = std::clamp(ToSteps(std::ceil(fz)), 0, verticesZ - 1);
    auto fraction = [](float p, float low, int32_t i0, int32_t i1) {
        // Both indices agree on a vertex line and beyond the border; a fraction of 0 then keeps
        // the blend from running past the last vertex.
        return i0 == i1 ? 0.0f : (p - (low + kTerrainVertexSpacing * static_cast<float>(i0))) / kTerrainVertexSpacing;
    };
    const float tx = fraction(x, origin.x, i0, i1);
    const float tz = fraction(z, origin.z, j0, j1);
    auto h = [this](int32_t i, int32_t j) { return VertexAt(i, j)->position.y; };
    const float a = Lerp(h(i0, j0), h(i0, j1), tz);
    const float b = Lerp(h(i1, j0), h(i1, j1), tz);
    return Lerp(a, b, tx);
}

// Over the grid, a vertical segment through the cell finds its actual surface, unlike the
// four-vertex blend of TerrainHeightAt.
float Location::GroundHeightAt(float x, float z) const {
    if (rects.empty()) return 0.0f;
    int32_t column = 0, row = 0;
    const int32_t cell = CellAt(x, z, column, row);
    if (cell >= 0) {
        Vec3 hit = {0.0f, 0.0f, 0.0f};
        const Vec3 from = {x, 100000.0f, z}, to = {x, -100000.0f, z};
        if (!rects[static_cast<size_t>(cell)]->SegmentPick(from, to, &hit, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           false, false, false))
            return 0.0f;
        return hit.y;
    }
    // Only places to the left or right are continued; a point past the first or last row but
    // within the columns gets 0.
    if (column >= 0 && column < cellsX) return 0.0f;
    // Beside the grid the border continues outward: corners 0 and 3 on the left, 1 and 2 on the right.
    const bool left = column < 0;
    const int32_t edgeColumn = left ? 0 : cellsX - 1;
    const int nearCorner = left ? 0 : 1, farCorner = left ? 3 : 2;
    auto rectAt = [this, edgeColumn](int32_t r) { return rects[static_cast<size_t>(r * cellsX + edgeColumn)]; };
    // Diagonally outside, the height of the grid's nearest corner applies.
    if (row >= cellsZ) return rectAt(cellsZ - 1)->vertices[farCorner]->position.y;
    if (row < 0) return rectAt(0)->vertices[nearCorner]->position.y;
    const Vec3& nearPoint = rectAt(row)->vertices[nearCorner]->position;
    const Vec3& farPoint = rectAt(row)->vertices[farCorner]->position;
    // Beside the grid, the height runs along the border cell's edge: corners at 10 and 20 give 13
    // three tenths of the way.
    return Lerp(nearPoint.y, farPoint.y, (z - nearPoint.z) / (farPoint.z - nearPoint.z));
}

// A rect with water counts as kind 7 up to 3 units above the surface: at water level 10, a y of 12
// gives 7, and a y of 14 the rect's base ground. Off the grid the kind is 0.
int32_t Location::GroundKindAt(float x, float y, float z) const {
    const TerrainRect* rect = TerrainRectAt(x, z);
    if (!rect) return 0;
    if (rect->waterSource && y < waterLevel + 3.0f) return 7;
    return rect->BaseGroundType();
}

namespace {

// Vertices of a rect's side (0 low x, 1 low z, 2 high x, 3 high z): its two corners and the middle.
constexpr int kSideVertices[4][3] = {{0, 3, 7}, {0, 1, 4}, {1, 2, 5}, {3, 2, 6}};

// The middle vertex counts too, since a dip there lets water through even between two high
// corners.
float SideLowest(const TerrainRect* rect, int side) {
    float lowest = rect->vertices[kSideVertices[side][0]]->position.y;
    for (int k = 1; k < 3; ++k) lowest = std::min(lowest, rect->vertices[kSideVertices[side][k]]->position.y);
    return lowest;
}

// Must differ from the counts 0 to 4 that the fill keeps in the same field.
constexpr uint8_t kUnvisited = 255;

}  // namespace

// Each water marker floods outward from its own cell, crossing a side wherever that side dips
// below the water level. The old water is removed first, even when no level objects are left to
// supply new water.
void Location::AssignWaterBodies() {
    for (TerrainRect* rect : rects) {
        if (!rect->waterSource) continue;
        rect->waterSource = nullptr;
        rect->MarkBoundsDirty();
    }
    if (!levelObjects || rects.empty()) return;
    LevelObjectList sources;
    levelObjects->CollectMarkersByKind(sources, LevelObject::kKindDevWater);
    // The fill counts directions in pieceFlags, whose quarter flags the walkable pieces own: they are
    // given back afterwards.
    std::vector<uint8_t> pieceFlags(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) pieceFlags[i] = rects[i]->pieceFlags;
    for (LevelObject* source : sources) {
        Vec3 position;
        source->GetWorldPosition(position);
        TerrainRect* start = TerrainRectAt(position.x, position.z);
        // A start already in water lies in a basin an earlier object owns whole.
        if (!start || start->waterSource || !(start->boxMin.y < waterLevel)) continue;
        start->waterSource = source;
        start->MarkBoundsDirty();
        // Counts left by the previous marker's fill would otherwise block this one.
        for (TerrainRect* rect : rects) {
            rect->pieceFlags = kUnvisited;
            rect->fillPrevious = nullptr;
        }
        // Depth first without recursion: a basin may span the whole grid.
        TerrainRect* current = start;
        current->pieceFlags = 0;
        while (current) {
            // All four sides tried: step back to the rect the fill came from. The start has none,
            // which ends the loop.
            if (current->pieceFlags >= 4) {
                current = current->fillPrevious;
                continue;
            }
            // The side is counted as tried before the fill moves on, so a return to this rect
            // continues with the next one.
            const int side = current->pieceFlags++;
            TerrainRect* next = current->neighbours[side];
            // The side number indexes both neighbours and kSideVertices, so the two must keep the
            // same order. With the water at 10, a side with heights 12, 9 and 11 lets it through,
            // one with 12, 10 and 11 does not.
            if (!next || next->waterSource || next->pieceFlags != kUnvisited || !(SideLowest(current, side) < waterLevel))
                continue;
            next->waterSource = source;
            next->fillPrevious = current;
            next->MarkBoundsDirty();
            next->pieceFlags = 0;
            current = next;
        }
    }
    for (size_t i = 0; i < rects.size(); ++i) rects[i]->pieceFlags = pieceFlags[i];
}

// A point off the grid gets the closest border vertex; null comes back only when there are no
// vertex blocks.
TerrainVertex* Location::VertexNear(float x, float z) const {
    if (vertexBlocks.empty()) return nullptr;
    const Vec3 origin = vertexBlocks.front()->position;
    const int32_t column = std::clamp(RoundSteps((x - origin.x) / kTerrainVertexSpacing), 0, verticesX - 1);
    const int32_t row = std::clamp(RoundSteps((z - origin.z) / kTerrainVertexSpacing), 0, verticesZ - 1);
    return VertexAt(column, row);
}

// Unlike VertexNear this does not clamp: when it returns false, column or row lies outside the
// grid and must not be used as an index.
bool Location::VertexIndexAt(float x, float z, int32_t& column, int32_t& row) const {
    const Vec3 origin = vertexBlocks.empty() ? Vec3{0.0f, 0.0f, 0.0f} : vertexBlocks.front()->position;
    column = RoundSteps((x - origin.x) / kTerrainVertexSpacing);
    row = RoundSteps((z - origin.z) / kTerrainVertexSpacing);
    return column >= 0 && column < verticesX && row >= 0 && row < verticesZ;
}

// The grid's edges do not limit the result. An offset of 2.5 spacings goes to 3, one of -2.5 to
// -3.
void Location::SnapToVertexGrid(float& x, float& z) const {
    const Vec3 origin = vertexBlocks.empty() ? Vec3{0.0f, 0.0f, 0.0f} : vertexBlocks.front()->position;
    x = origin.x + kTerrainVertexSpacing * static_cast<float>(RoundSteps((x - origin.x) / kTerrainVertexSpacing));
    z = origin.z + kTerrainVertexSpacing * static_cast<float>(RoundSteps((z - origin.z) / kTerrainVertexSpacing));
}
