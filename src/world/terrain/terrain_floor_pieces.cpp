/*
 * Turns the floor levels at the corners of a terrain rect's four quarters into walkable pieces and
 * joins pieces that share an edge. MarkCoveredQuarters fills the vertex lists, the quarter flags
 * and the blocked height ranges, from which BuildPieces makes the pieces. Corner levels are held
 * as list indices until NumberFloors has run and ResolvePieceCorners replaces them with network
 * numbers, which LinkPieces compares. NumberPieces then keeps the pieces marked as reached. Pieces
 * live in arrays and links point into them, so adding or removing pieces makes earlier links
 * stale.
 */
#include <algorithm>

#include "models/objects/level_object.h"
#include "models/mesh/mesh_instance.h"
#include "world/terrain/terrain_floor.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// Rect vertex slots of each quarter's corners c0 (low x, low z), c1, c2 (high x, high z), c3.
bool BoxContains(const LevelObject* object, float x, float z) {
    // Tests the footprint only, edges included; height is left to the path tests that follow.
    return x >= object->boxMin.x && x <= object->boxMax.x && z >= object->boxMin.z && z <= object->boxMax.z;
}

// Pieces of `from` whose corners a0, a1 equal the corners b0, b1 of pieces of `to`; each link both
// ways, the first match only.
void LinkQuarters(DynArray<WalkPiece>& from, DynArray<WalkPiece>& to, int a0, int a1, int b0, int b1, bool alongX) {
    for (WalkPiece& piece : from) {
        for (WalkPiece& other : to) {
            // Equal numbers mean the same level of the same vertex, provided one counter ran
            // through all vertices in NumberFloors.
            if (piece.floorNumbers[a0] != other.floorNumbers[b0] || piece.floorNumbers[a1] != other.floorNumbers[b1])
                continue;
            if (alongX) {
                piece.linkLowX = &other;
                other.linkHighX = &piece;
            } else {
                piece.linkLowZ = &other;
                other.linkHighZ = &piece;
            }
            break;
        }
    }
}

}  // namespace

void TerrainRect::MarkCoveredQuarters(LevelObject* const* objects, int count, LevelObject* const* floorObjects,
                                      int floorCount) {
    // Each quarter owns two bits: the lower limits it to object floors, the higher lets ground
    // levels match at any height difference. For quarter 2 these are 16 and 32.
    pieceFlags = 0;
    for (int q = 0; q < 4; ++q) {
        TerrainVertex* corner[4];
        QuarterVertices(corner, q);
        const float cx = (corner[0]->position.x + corner[2]->position.x) * 0.5f;
        const float cz = (corner[0]->position.z + corner[2]->position.z) * 0.5f;
        // Objects that cut paths and are forced to: their obstacle mesh blocks a height band.
        auto addBlockedRanges = [&]() {
            for (int i = 0; i < count; ++i) {
                LevelObject* object = objects[i];
                if (!(object->GetPathMeshFlags() & kSpecialForcedCutPaths) || !BoxContains(object, cx, cz)) continue;
                Vec3 hit{0.0f, 0.0f, 0.0f};
                if (!object->HitCutPaths(hit, Vec3{cx, -10000.0f, cz}, Vec3{cx, 10000.0f, cz}, nullptr)) continue;
                Vec3 where{0.0f, 0.0f, 0.0f};
                object->GetWorldPosition(where);
                // An object placed at height 100 blocks the band from 70 to 140, whatever the
                // height of the hit.
                AddBlockedRange(q, where.y - 30.0f, where.y + 40.0f);
            }
        };
        const int mark = QuarterMark(q);
        // Mark 1 rules out ground pieces and mark 2 adds the ground however steep it is. Other
        // marks leave the decision to the slope and to the objects above.
        if (mark == 1 || mark == 2) {
            if (mark == 1) {
                pieceFlags |= static_cast<uint8_t>(1 << (2 * q));
            } else {
                pieceFlags |= static_cast<uint8_t>(2 << (2 * q));
                for (TerrainVertex* v : corner) v->AddGroundFloor();
            }
            if (count != 0) addBlockedRanges();
        } else {
            float lo = corner[0]->baseHeight, hi = lo;
            for (TerrainVertex* v : corner) {
                lo = std::min(lo, v->baseHeight);
                hi = std::max(hi, v->baseHeight);
            }
            // A steeper quarter adds no ground floor of its own and gets no flag; object floors
            // can still be added below.
            if (hi - lo <= pieceSlopeLimit) {
                bool covered = false;
                if (count != 0) {
                    const float c = (lo + hi) * 0.5f;
                    for (int i = 0; i < count && !covered; ++i) {
                        Vec3 hit{0.0f, 0.0f, 0.0f};
                        // The path runs from 90 above the middle height to 40 below it. Corners
                        // between 10 and 30 give a middle of 20 and a path from 110 down to -20.
                        covered = BoxContains(objects[i], cx, cz) &&
                                  objects[i]->HitCutPaths(hit, Vec3{cx, c + 90.0f, cz}, Vec3{cx, c - 40.0f, cz}, nullptr);
                    }
                    if (covered) addBlockedRanges();
                }
                if (covered) {
                    pieceFlags |= static_cast<uint8_t>(1 << (2 * q));
                } else {
                    for (TerrainVertex* v : corner) v->AddGroundFloor();
                }
            }
        }
        if (floorCount != 0)
            for (TerrainVertex* v : corner) v->AddObjectFloors(floorObjects, floorCount);
    }
}

// Each level of corner c0 starts at most one piece: c1 and c3 are matched against c0, and c2
// against c1. A corner without a match drops the piece. Needs the flags and floor lists of
// MarkCoveredQuarters.
void TerrainRect::BuildPieces(int32_t& counter) {
    for (int q = 0; q < 4; ++q) {
        TerrainVertex* corner[4];
        QuarterVertices(corner, q);
        FloorList* first = corner[0]->Floors();
        if (!first) continue;
        const bool objectsOnly = (pieceFlags & (1 << (2 * q))) != 0;
        const bool anyGround = (pieceFlags & (2 << (2 * q))) != 0;
        for (int32_t i0 = 0; i0 < first->levels.count; ++i0) {
            FloorLevel* l0 = &first->levels[i0];
            int i1 = 0, i2 = 0, i3 = 0, e1 = 0, e2 = 0, e3 = 0;
            FloorLevel* l1 = corner[1]->FindFloor(l0->height, l0->object, &i1, objectsOnly, anyGround, l0, &e1);
            if (!l1) continue;
            FloorLevel* l2 = corner[2]->FindFloor(l1->height, l1->object, &i2, objectsOnly, anyGround, l1, &e2);
            if (!l2) continue;
            FloorLevel* l3 = corner[3]->FindFloor(l0->height, l0->object, &i3, objectsOnly, anyGround, l0, &e3);
            if (!l3) continue;
            const float lo = std::min(std::min(l0->height, l1->height), std::min(l2->height, l3->height));
            const float hi = std::max(std::max(l0->height, l1->height), std::max(l2->height, l3->height));
            // The slope limit applies only if some corner was matched by nearness; when all three
            // matches are exact, a steep ramp of one object still becomes a piece.
            if ((!e1 || !e2 || !e3) && hi - lo > pieceSlopeLimit) continue;
            const uint8_t indices[4] = {static_cast<uint8_t>(i0), static_cast<uint8_t>(i1), static_cast<uint8_t>(i2),
                                        static_cast<uint8_t>(i3)};
            // The counter advances even when AddPiece refuses, so these first numbers can have
            // gaps. Use counts rise only for accepted pieces, otherwise NumberFloors would number
            // levels that no piece uses.
            if (AddPiece(q, indices, counter++, l0->object, lo, hi))
                for (FloorLevel* used : {l0, l1, l2, l3}) ++used->useCount;
        }
    }
}

bool TerrainRect::AddPiece(int quarter, const uint8_t indices[4], int32_t number, LevelObject* carrier, float lo,
                           float hi) {
    RectPieces* data = Pieces();
    if (!data) pieces = data = new RectPieces;
    // Touching a range is not overlapping: with 70 to 140 blocked, a piece from 130 to 150 is
    // refused and one from 140 to 150 passes.
    for (const BlockedRange& range : data->blocked[quarter])
        if (hi > range.low && lo < range.high) return false;
    // Corner numbers and links stay zero until ResolvePieceCorners and LinkPieces fill them.
    WalkPiece piece{};
    std::copy(indices, indices + 4, piece.floorIndices);
    piece.number = number;
    piece.carrier = carrier;
    data->pieces[quarter].Append(piece);
    return true;
}

void TerrainRect::AddBlockedRange(int quarter, float low, float high) {
    RectPieces* data = Pieces();
    // The data may come into being here before any piece exists, so a rect can hold blocked ranges
    // alone.
    if (!data) pieces = data = new RectPieces;
    data->blocked[quarter].Append(BlockedRange{low, high});
}

void TerrainRect::ResolvePieceCorners() {
    RectPieces* data = Pieces();
    if (!data) return;
    for (int q = 0; q < 4; ++q) {
        TerrainVertex* corner[4];
        QuarterVertices(corner, q);
        // The indices date from BuildPieces; a level inserted or removed since then would make
        // them name the wrong floor.
        for (WalkPiece& piece : data->pieces[q])
            for (int k = 0; k < 4; ++k) piece.floorNumbers[k] = corner[k]->Floors()->levels[piece.floorIndices[k]].number;
    }
}

void TerrainRect::NumberPieces(int32_t& counter) {
    RectPieces* data = Pieces();
    if (!data) return;
    for (int q = 0; q < 4; ++q) {
        TerrainVertex* corner[4];
        QuarterVertices(corner, q);
        DynArray<WalkPiece>& list = data->pieces[q];
        // Going backwards lets RemoveAt shift only entries already handled. It also numbers from
        // the end: with three reached pieces and the counter at 5, the last gets 5 and the first
        // 7.
        for (int32_t i = list.count - 1; i >= 0; --i) {
            WalkPiece& piece = list[i];
            if (piece.reached) {
                // Removals move pieces within their arrays, so links made before would point at
                // the wrong ones.
                piece.linkLowX = piece.linkLowZ = piece.linkHighX = piece.linkHighZ = nullptr;
                piece.number = counter++;
                continue;
            }
            // Gives back the uses counted in BuildPieces, so a level that loses its last piece
            // gets -1 when NumberFloors runs again.
            for (int k = 0; k < 4; ++k) --corner[k]->Floors()->levels[piece.floorIndices[k]].useCount;
            list.RemoveAt(i);
        }
    }
}

// Quarter 0 lies at low x and low z, 1 at high x, 2 at high z and 3 at both. Only the low
// neighbours are visited because LinkQuarters sets both directions; the high sides are filled when
// those neighbours make their own call. All rects involved need their corner numbers resolved
// first.
void TerrainRect::LinkPieces() {
    RectPieces* data = Pieces();
    if (!data) return;
    RectPieces* lowX = neighbours[0] ? neighbours[0]->Pieces() : nullptr;
    RectPieces* lowZ = neighbours[1] ? neighbours[1]->Pieces() : nullptr;
    LinkQuarters(data->pieces[3], data->pieces[1], 0, 1, 3, 2, false);
    LinkQuarters(data->pieces[3], data->pieces[2], 0, 3, 1, 2, true);
    LinkQuarters(data->pieces[2], data->pieces[0], 0, 1, 3, 2, false);
    if (lowX) LinkQuarters(data->pieces[2], lowX->pieces[3], 0, 3, 1, 2, true);
    LinkQuarters(data->pieces[1], data->pieces[0], 0, 3, 1, 2, true);
    if (lowZ) LinkQuarters(data->pieces[1], lowZ->pieces[3], 0, 1, 3, 2, false);
    if (lowX) LinkQuarters(data->pieces[0], lowX->pieces[1], 0, 3, 1, 2, true);
    if (lowZ) LinkQuarters(data->pieces[0], lowZ->pieces[2], 0, 1, 3, 2, false);
}

int TerrainRect::ListPieces(int quarter, DynArray<int32_t>& out) const {
    RectPieces* data = Pieces();
    if (!data) return 0;
    // Four numbers are appended per piece while the piece count is returned, so three pieces add
    // twelve entries and give 3.
    for (const WalkPiece& piece : data->pieces[quarter])
        for (int k = 0; k < 4; ++k) out.Append(piece.floorNumbers[k]);
    return data->pieces[quarter].count;
}

WalkPiece* TerrainRect::PieceAt(int quarter, int i) const {
    RectPieces* data = Pieces();
    if (!data || i < 0 || i >= data->pieces[quarter].count) return nullptr;
    return &data->pieces[quarter][i];
}

WalkPiece* TerrainRect::PieceAtPoint(float x, float z) const {
    RectPieces* data = Pieces();
    if (!data) return nullptr;
    DynArray<WalkPiece>& list = data->pieces[QuarterAt(x, z)];
    // BuildPieces appends in the order of the c0 levels, so the last piece is the one with the
    // topmost c0 level. No height is considered.
    return list.count > 0 ? &list[list.count - 1] : nullptr;
}

void TerrainRect::ReleasePieces() {
    // Links from neighbouring rects into these pieces dangle afterwards and must not be followed.
    delete Pieces();
    pieces = nullptr;
}
