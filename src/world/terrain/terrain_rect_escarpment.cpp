// Escarpment sides of tiled rects and the chains of tiles that follow one escarpment (the editor
// gives such a chain consecutive atlas slots).

#include <algorithm>

#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// The corners of each side in the order the escarpment runs: side 0 (low x) 3 then 0, side 1
// (low z) 0 then 1, side 2 (high x) 1 then 2, side 3 (high z) 2 then 3.
constexpr int kSideCorners[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
constexpr int kSideVertex[4] = {7, 4, 5, 6};

}  // namespace

float TerrainRect::EdgeTopHeight(int side) const {
    if (side < 0 || side > 3) return 0.0f;
    return std::max({vertices[kSideCorners[side][0]]->position.y, vertices[kSideCorners[side][1]]->position.y,
                     vertices[kSideVertex[side]]->position.y});
}

TerrainCornerVertex* TerrainRect::HighCornerToward(const TerrainRect* neighbour) const {
    if (!neighbour) return nullptr;
    for (int side = 0; side < 4; ++side) {
        if (neighbours[side] != neighbour) continue;
        // The corner later in corner order first.
        int a = kSideCorners[side][0], b = kSideCorners[side][1];
        if (a < b) std::swap(a, b);
        if (Corner(a)->level == highLevel) return Corner(a);
        if (Corner(b)->level == highLevel) return Corner(b);
        return nullptr;
    }
    return nullptr;
}

bool TerrainRect::SideIsEscarpment(int side, TerrainCornerVertex** highCornerOut) const {
    if (side < 0 || side > 3) return false;
    TerrainCornerVertex* first = Corner(kSideCorners[side][0]);
    TerrainCornerVertex* second = Corner(kSideCorners[side][1]);
    TerrainCornerVertex* high = nullptr;
    if (first->level == lowLevel && second->level == highLevel) high = second;
    else if (second->level == lowLevel && first->level == highLevel) high = first;
    if (!high) return false;
    if (highCornerOut) *highCornerOut = high;
    return true;
}

TerrainRect* TerrainRect::FirstEscarpmentNeighbour() const {
    if (!tile) return nullptr;
    for (int side = 0; side < 4; ++side) {
        TerrainRect* neighbour = neighbours[side];
        if (!neighbour || !neighbour->tile) continue;
        if (Corner(kSideCorners[side][0])->level == lowLevel && Corner(kSideCorners[side][1])->level == highLevel)
            return neighbour;
    }
    return nullptr;
}

TerrainRect* TerrainRect::NextEscarpmentNeighbour(const TerrainRect* previous) const {
    const TerrainCornerVertex* target = HighCornerToward(previous);
    TerrainRect* fallback = nullptr;
    for (int side = 0; side < 4; ++side) {
        TerrainRect* neighbour = neighbours[side];
        if (!neighbour || !neighbour->tile || neighbour == previous) continue;
        TerrainCornerVertex* high = nullptr;
        if (!SideIsEscarpment(side, &high)) continue;
        // The side that shares the high corner with the way we came continues the same ledge.
        if (!target || high == target) return neighbour;
        fallback = neighbour;
    }
    return fallback;
}

int TerrainRect::CollectEscarpmentChain(TerrainRect** out, const TerrainRect* previous, int n, bool includeSelf) {
    if (!tile) return 0;
    int count = 0;
    TerrainRect* rect = this;
    const TerrainRect* from = previous;
    if (includeSelf && n > 0) {
        out[count++] = this;
        --n;
    }
    while (n > 0) {
        TerrainRect* next = rect->NextEscarpmentNeighbour(from);
        if (!next) break;
        out[count++] = next;
        --n;
        from = rect;
        rect = next;
    }
    return count;
}
