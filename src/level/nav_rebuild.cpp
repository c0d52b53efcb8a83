/*
 * Rebuilds the walking network from the terrain and the level objects on it. Objects first mark
 * the terrain quarters they cover; the rects then build walk pieces, which are numbered and linked
 * side by side. Given a start point, the pieces reachable from it are marked and the numbering
 * runs again. Numbered floors become area vertices and each listed piece a quad of two triangles,
 * after which the temporary floors and pieces are released. Ground types, passage flags and the
 * positions standing on the network are set last, since they need the finished quads.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/placed/placed_model.h"
#include "world/location/location.h"
#include "world/terrain/terrain_floor.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr int kObjectBlock = 5;  // terrain rects per side of one object query

TerrainRect* RectAt(const Location& location, float x, float z) {
    if (location.rects.empty() || location.vertexBlocks.empty()) return nullptr;
    const Vec3& origin = location.vertexBlocks.front()->position;
    const float column = std::floor((x - origin.x) / kTerrainCellSize);
    const float row = std::floor((z - origin.z) / kTerrainCellSize);
    // The range is checked on floats, before the conversion to an index, and in negated form so
    // that a NaN coordinate also returns null.
    if (!(column >= 0.0f && row >= 0.0f && column < static_cast<float>(location.cellsX) &&
          row < static_cast<float>(location.cellsZ)))
        return nullptr;
    return location.rects[static_cast<size_t>(row) * static_cast<size_t>(location.cellsX) + static_cast<size_t>(column)];
}

// Queries objects once per block of 5 by 5 rects and hands the block's lists to each rect in it.
// Blocks at the far edge are cut short: 12 columns give blocks of 5, 5 and 2.
void MarkQuarters(Location& location) {
    LevelObjectList obstacles, floors;
    for (int bz = 0; bz < location.cellsZ; bz += kObjectBlock) {
        for (int bx = 0; bx < location.cellsX; bx += kObjectBlock) {
            const int ex = std::min(bx + kObjectBlock, location.cellsX), ez = std::min(bz + kObjectBlock, location.cellsZ);
            // Resetting the counts also leaves both lists empty when there are no level objects,
            // so the rects are still processed, with zero entries.
            obstacles.count = floors.count = 0;
            if (location.levelObjects) {
                const TerrainRect* low = location.rects[static_cast<size_t>(bz) * location.cellsX + bx];
                const TerrainRect* high = location.rects[static_cast<size_t>(ez - 1) * location.cellsX + (ex - 1)];
                const float rectMin[2] = {low->positions[0].x, low->positions[0].z};
                const float rectMax[2] = {high->positions[2].x, high->positions[2].z};
                location.levelObjects->root.CollectNavigationObjects(obstacles, floors, rectMin, rectMax);
            }
            for (int z = bz; z < ez; ++z)
                for (int x = bx; x < ex; ++x)
                    location.rects[static_cast<size_t>(z) * location.cellsX + x]->MarkCoveredQuarters(
                        obstacles.data, obstacles.count, floors.data, floors.count);
        }
    }
}

// Each pass covers the whole grid before the next begins: floor numbers are complete before
// corners are resolved, and corners before pieces are linked. The piece counter runs on across
// rects, so the caller resets it between calls.
void NumberAndLink(Location& location, int32_t& pieceCounter, bool buildFirst) {
    for (TerrainRect* rect : location.rects) {
        if (buildFirst) rect->BuildPieces(pieceCounter);
        else rect->NumberPieces(pieceCounter);
    }
    int32_t floorCounter = 0;
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->NumberFloors(floorCounter);
    for (TerrainRect* rect : location.rects) rect->ResolvePieceCorners();
    for (TerrainRect* rect : location.rects) rect->LinkPieces();
}

// Depth first over the side links; an explicit stack, as large terrains would overflow the call
// stack.
void WalkFrom(WalkPiece* start) {
    std::vector<WalkPiece*> stack;
    // Pieces are marked when pushed, not when popped, so none enters the stack twice and loops in
    // the links come to an end.
    start->reached = 1;
    stack.push_back(start);
    while (!stack.empty()) {
        WalkPiece* piece = stack.back();
        stack.pop_back();
        for (WalkPiece* next : {piece->linkLowX, piece->linkLowZ, piece->linkHighX, piece->linkHighZ}) {
            if (!next || next->reached) continue;
            next->reached = 1;
            stack.push_back(next);
        }
    }
}

// Keeps the low 8 bits as a signed value: 200 becomes -56 and 255 becomes -1.
int32_t SignExtendedByte(int32_t value) { return static_cast<int32_t>(static_cast<int8_t>(value & 0xFF)); }

}  // namespace

void NavigationMap::Rebuild(const Vec3* start) {
    ClearNetwork();
    if (!location || location->rects.empty() || cells.count == 0) return;
    Location& owner = *location;

    MarkQuarters(owner);
    int32_t pieceCounter = 0;
    NumberAndLink(owner, pieceCounter, true);
    if (start) {
        TerrainRect* rect = RectAt(owner, start->x, start->z);
        // A start off the grid or on no piece marks nothing, yet the second numbering below still
        // runs.
        if (WalkPiece* first = rect ? rect->PieceAtPoint(start->x, start->z) : nullptr) WalkFrom(first);
        pieceCounter = 0;
        NumberAndLink(owner, pieceCounter, false);
    }

    // One network vertex per numbered floor level, half a unit above it.
    int32_t vertexCount = 0;
    // The size comes from the highest number in use; a level numbered -1 contributes 0 and is
    // skipped again when the vertices are written.
    for (TerrainVertex* vertex : owner.vertexBlocks)
        if (FloorList* list = vertex->Floors())
            for (const FloorLevel& level : list->levels) vertexCount = std::max(vertexCount, level.number + 1);
    area.vertices.Resize(vertexCount);
    for (TerrainVertex* vertex : owner.vertexBlocks)
        if (FloorList* list = vertex->Floors())
            for (const FloorLevel& level : list->levels)
                if (level.number >= 0)
                    area.vertices[level.number] = Vec3{vertex->position.x, level.height + 0.5f, vertex->position.z};

    int32_t pieceCount = 0;
    for (TerrainRect* rect : owner.rects)
        if (RectPieces* data = rect->Pieces())
            for (const DynArray<WalkPiece>& list : data->pieces) pieceCount += list.count;
    // Sized once before any quad is built, because quads link triangles by address within this
    // array.
    area.triangles.Resize(2 * pieceCount);
    area.walkableCount = 2 * pieceCount;

    DynArray<int32_t> corners;
    int32_t k = 0;
    for (TerrainRect* rect : owner.rects) {
        for (int q = 0; q < 4; ++q) {
            corners.count = 0;
            const int count = rect->ListPieces(q, corners);
            // Each rect covers 2 by 2 cells, with bit 0 of q choosing the x half and bit 1 the z
            // half. Column 3, row 1, q = 2 gives cell (6, 3).
            const int32_t cellX = 2 * rect->column + ((q & 1) ? 1 : 0);
            const int32_t cellZ = 2 * rect->row + ((q & 2) ? 1 : 0);
            NavCell* cell = cells[cellZ * cellsX + cellX];
            for (int i = 0; i < count; ++i, ++k) {
                WalkPiece* piece = rect->PieceAt(q, i);
                // The list holds four vertex indices per piece, so piece i starts at 4 * i.
                const int32_t* c = &corners[4 * i];
                auto* quad = new NavQuad;
                quad->cell = cell;
                // k runs on across quarters and rects, giving each piece its own triangles 2k and
                // 2k + 1.
                quad->Build(area, 2 * k, 2 * k + 1, c[0], c[1], c[2], c[3]);
                if (piece->carrier && (piece->carrier->kindMask & LevelObject::kKindModel)) {
                    quad->carrier = piece->carrier;
                    AddCarriedQuad(quad);
                }
                cell->quads.Append(quad);
                piece->quad = quad;
                // Rects and quarters are visited in rising x and z, so quads on the low sides
                // normally exist already. Linking them also fills in their high sides, which is
                // why the high links need no code here.
                if (piece->linkLowX && piece->linkLowX->quad) quad->LinkLowX(area, piece->linkLowX->quad);
                if (piece->linkLowZ && piece->linkLowZ->quad) quad->LinkLowZ(area, piece->linkLowZ->quad);
            }
        }
    }

    // The loop above was the last reader of floors and pieces; from here on the cells and quads
    // carry the network.
    for (TerrainVertex* vertex : owner.vertexBlocks) vertex->ReleaseFloors();
    for (TerrainRect* rect : owner.rects) rect->ReleasePieces();
    // NearestQuad and NavQuad::NearestPoint work from these bounds, so they must be current before
    // anything searches the new network.
    root.UpdateBounds();
    area.AllocateHeap();
    area.ComputeBounds();

    for (int32_t c = cells.count - 1; c >= 0; --c) {
        NavCell* cell = cells[c];
        if (!cell) continue;
        for (int32_t i = cell->quads.count - 1; i >= 0; --i) {
            NavQuad* quad = cell->quads[i];
            AreaTriangle& a = area.triangles[quad->triangleA];
            AreaTriangle& b = area.triangles[quad->triangleB];
            int32_t ground = 0;
            if (quad->carrier) {
                // A carrier that is not a PlacedModel leaves the ground at 0. Carried quads are
                // given no passage flags here.
                if (auto* model = dynamic_cast<PlacedModel*>(quad->carrier)) ground = model->GetGroundType();
            } else {
                ground = owner.GroundKindAt(quad->centre.x, quad->centre.y, quad->centre.z);
                const int32_t passage = owner.EnviroPassageFlagsAt(quad->centre.x, quad->centre.z);
                // A 0 would share no bit with any mask and fail them all; -1 has all bits set and
                // passes every non-zero mask.
                a.passageFlags = b.passageFlags = passage == 0 ? -1 : passage;
            }
            a.groundType = b.groundType = SignExtendedByte(ground);
        }
    }

    // Positions outlive the rebuild, but their triangles belonged to the old network. Each is
    // moved to the nearest walkable point or left without a triangle, and reset in both cases.
    for (AreaPos* pos = area.positions; pos; pos = pos->next) {
        Vec3 point{0.0f, 0.0f, 0.0f};
        AreaTriangle* triangle = nullptr;
        if (NearestWalkablePoint(pos->point, &point, &triangle, nullptr)) {
            pos->point = point;
            pos->triangle = triangle;
        } else {
            pos->triangle = nullptr;
        }
        pos->Reset();
    }
    if (owner.dynamicObjects) owner.dynamicObjects->RefreshPositions();
}
