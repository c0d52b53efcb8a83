#include "level/navigation_map_placeholder.h"

#include <cmath>

bool NavigationMap::QuadBelowHeight(float x, float& y, float z, NavQuad*& quad) const {
    NavQuad* best = nullptr;
    for (auto it = quads.rbegin(); it != quads.rend(); ++it) {
        NavQuad* q = *it;
        const bool inCell = std::fabs(q->centre.x - x) <= kCellSize / 2 && std::fabs(q->centre.z - z) <= kCellSize / 2;
        if (!inCell || q->centre.y > y) continue;
        if (!best || q->centre.y > best->centre.y) best = q;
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
