/*
 * Looks up hand-placed quads by scanning the whole list, so a lookup costs time in proportion to
 * the number of quads.
 */
#include "level/navigation_map_placeholder.h"

#include <cmath>

#include "world/location.h"

namespace {

bool InCell(const NavQuad& q, float x, float z) {
    // Half is 12.5 and both edges count as inside: quads centred at x = 0 and x = 25 both contain
    // a point at 12.5.
    constexpr float half = NavigationMap::kCellSize / 2;
    return std::fabs(q.centre.x - x) <= half && std::fabs(q.centre.z - z) <= half;
}

}  // namespace

bool NavigationMap::QuadBelowHeight(float x, float& y, float z, NavQuad*& quad) const {
    NavQuad* best = nullptr;
    // Scanned from the back with a strict comparison, so among quads of equal height the one
    // latest in the list wins.
    for (auto it = quads.rbegin(); it != quads.rend(); ++it) {
        NavQuad* q = *it;
        if (!InCell(*q, x, z) || q->centre.y > y) continue;
        if (!best || q->centre.y > best->centre.y) best = q;
    }
    if (!best) return false;
    quad = best;
    y = best->centre.y;
    return true;
}

bool NavigationMap::QuadNearestHeight(float x, float& y, float z, NavQuad*& quad) const {
    NavQuad* best = nullptr;
    for (auto it = quads.rbegin(); it != quads.rend(); ++it) {
        NavQuad* q = *it;
        if (!InCell(*q, x, z)) continue;
        // With y = 10, centres at 8 and 12 tie at distance 2, and the one met first from the back
        // stays.
        if (!best || std::fabs(q->centre.y - y) < std::fabs(best->centre.y - y)) best = q;
    }
    if (!best) return false;
    quad = best;
    y = best->centre.y;
    return true;
}

NavQuad* NavigationMap::QuadFromPackedId(int32_t id) const {
    for (NavQuad* q : quads)
        if (q->packedId == id) return q;
    return nullptr;
}

void NavigationMap::BuildCells(Location* owner) {
    location = owner;
    cellsX = owner ? 2 * owner->cellsX : 0;
    cellsZ = owner ? 2 * owner->cellsZ : 0;
}
