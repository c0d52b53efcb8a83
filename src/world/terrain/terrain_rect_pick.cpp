// Segment picks and shadow tests through the terrain quadtree: branches reject by their boxes,
// rects test their triangles or their tile.

#include <algorithm>

#include "level/intersect_segment_triangle.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"
#include "world/terrain/tile_instance.h"

namespace {

// The whole rect in two triangles, for coarse picks.
constexpr uint16_t cellHalves[6] = {0, 8, 2, 0, 6, 8};

// Left squared, as it is only compared with other squared distances.
float DistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void SegmentBox(const Vec3& from, const Vec3& to, Vec3* segMin, Vec3* segMax) {
    *segMin = {std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    *segMax = {std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
}

// Touching boxes count as meeting, so a level segment or flat ground, whose box has no height, is
// not rejected.
bool BoxesMeet(const TerrainNode& node, const Vec3& segMin, const Vec3& segMax) {
    return segMin.x <= node.boxMax.x && segMax.x >= node.boxMin.x && segMin.y <= node.boxMax.y &&
           segMax.y >= node.boxMin.y && segMin.z <= node.boxMax.z && segMax.z >= node.boxMin.z;
}

// Looks at x and z only. Borders are included, so a point on a shared edge lies in both
// neighbours.
bool InFootprint(const TerrainNode& node, const Vec3& point) {
    return point.x >= node.footprintMin[0] && point.x <= node.footprintMax[0] && point.z >= node.footprintMin[1] &&
           point.z <= node.footprintMax[1];
}

}  // namespace

// Entry point of a pick: the segment's bounding box is worked out once here and handed down, so
// that the nodes below needn't rebuild it.
bool TerrainBranch::SegmentPick(const Vec3& from, const Vec3& to, Vec3* hit, float* bestDistance,
                                TerrainRect** rectOut, TerrainCornerVertex** cornerOut, TerrainVertex** vertexOut,
                                int* quarterOut, bool visibleOnly, bool coarse, bool tilesOnly) {
    Vec3 segMin, segMax;
    SegmentBox(from, to, &segMin, &segMax);
    return SegmentPickInBox(from, to, segMin, segMax, hit, bestDistance, rectOut, cornerOut, vertexOut, quarterOut,
                            visibleOnly, coarse, tilesOnly);
}

bool TerrainBranch::SegmentPickInBox(const Vec3& from, const Vec3& to, const Vec3& segMin, const Vec3& segMax,
                                     Vec3* hit, float* bestDistance, TerrainRect** rectOut,
                                     TerrainCornerVertex** cornerOut, TerrainVertex** vertexOut, int* quarterOut,
                                     bool visibleOnly, bool coarse, bool tilesOnly) {
    if (visibleOnly && CurrentVisibility() == 0) return false;
    // The cheap box comparison goes first; the oriented box, which fits closer, is tested only for
    // branches that pass it.
    if (!BoxesMeet(*this, segMin, segMax)) return false;
    if (!RayHitsBox(Segment{from, {to.x - from.x, to.y - from.y, to.z - from.z}}, orientedBox)) return false;
    bool any = false;
    for (TerrainNode* child : children) {
        if (!child) continue;
        if (child->SegmentPickInBox(from, to, segMin, segMax, hit, bestDistance, rectOut, cornerOut, vertexOut,
                                    quarterOut, visibleOnly, coarse, tilesOnly)) {
            // Without a distance to compare, any hit will do and the walk ends. With one, all
            // children are tried, because a later child may hold a nearer hit.
            if (!bestDistance) return true;
            any = true;
        }
    }
    return any;
}

// Descends only into nodes whose footprint holds the point, so the segment is tested against the
// ground above or below that point and not along its whole length. The first hit settles it.
bool TerrainBranch::ShadowTest(const Vec3& from, const Vec3& to, const Vec3& point) {
    if (!InFootprint(*this, point)) return false;
    for (TerrainNode* child : children)
        if (child && child->ShadowTest(from, to, point)) return true;
    return false;
}

// bestDistance is read as well as written: it holds the squared distance from the segment's start
// to the best hit so far. If it holds 100, a hit 12 units away (144) is passed over and one 8
// units away (64) replaces it. triangleOut must not be null; hit and bestDistance may be.
bool TerrainRect::PickTriangles(const Vec3& from, const Vec3& to, const uint16_t* indices, int count, float tolerance,
                                Vec3* hit, float* bestDistance, int* triangleOut) const {
    bool any = false;
    for (int t = 0; t < count; ++t) {
        Vec3 at;
        if (!IntersectSegmentTriangle(&at, positions[indices[3 * t]], positions[indices[3 * t + 1]],
                                      positions[indices[3 * t + 2]], from, to, tolerance))
            continue;
        if (bestDistance) {
            const float d = DistanceSquared(at, from);
            // An equal distance doesn't replace the earlier hit, so on a shared edge the first
            // triangle tested is kept. A NaN distance is refused too.
            if (!(d < *bestDistance)) continue;
            *bestDistance = d;
        }
        if (hit) *hit = at;
        *triangleOut = t;
        any = true;
        // Without a distance the first triangle in index order wins, which need not be the
        // nearest.
        if (!bestDistance) break;
    }
    return any;
}

// Adds the box rejection that SegmentPick itself doesn't make; a direct call to SegmentPick goes
// straight to the triangles or the tile.
bool TerrainRect::SegmentPickInBox(const Vec3& from, const Vec3& to, const Vec3& segMin, const Vec3& segMax,
                                   Vec3* hit, float* bestDistance, TerrainRect** rectOut,
                                   TerrainCornerVertex** cornerOut, TerrainVertex** vertexOut, int* quarterOut,
                                   bool visibleOnly, bool coarse, bool tilesOnly) {
    if (!BoxesMeet(*this, segMin, segMax)) return false;
    return SegmentPick(from, to, hit, bestDistance, rectOut, cornerOut, vertexOut, quarterOut, visibleOnly, coarse,
                       tilesOnly);
}

// The hit, rect, corner, vertex and quarter are written only after a hit has been accepted. A rect
// that misses, or hits farther away than bestDistance, therefore leaves an earlier rect's results
// in place.
bool TerrainRect::SegmentPick(const Vec3& from, const Vec3& to, Vec3* hit, float* bestDistance,
                              TerrainRect** rectOut, TerrainCornerVertex** cornerOut, TerrainVertex** vertexOut,
                              int* quarterOut, bool visibleOnly, bool coarse, bool tilesOnly) {
    if (visibleOnly && CurrentVisibility() == 0) return false;
    Vec3 at;
    int quarter = 0;
    if (tile) {
        // The tile's test leaves the point alone when any hit will do; a distance of its own keeps it.
        float anyDistance = 1e30f;
        if (!tile->RayPick(from, to, &at, bestDistance ? bestDistance : &anyDistance)) return false;
        const Vec3& centre = orientedBox.centre;
        // Quarters are numbered by side of the centre: high x adds 1 and high z adds 2, so high x
        // with low z is quarter 1. A point exactly on the centre line counts as high.
        quarter = (at.x >= centre.x ? 1 : 0) + (at.z >= centre.z ? 2 : 0);
    } else {
        if (tilesOnly) return false;
        int triangle = 0;
        // The coarse test spans only the corners, so heights at the side middles and the centre
        // don't affect its hit point.
        const bool found = coarse ? PickTriangles(from, to, cellHalves, 2, 0.0f, &at, bestDistance, &triangle)
                                  : PickTriangles(from, to, cellTriangles, 8, 0.0f, &at, bestDistance, &triangle);
        if (!found) return false;
        // Relies on cellTriangles listing two triangles per quarter, in quarter order: triangle 5
        // belongs to quarter 2. Reordering that table would break this. A coarse pick reports
        // quarter 0 wherever it hits.
        quarter = coarse ? 0 : triangle / 2;
    }
    if (hit) *hit = at;
    if (rectOut) *rectOut = this;
    if (quarterOut) *quarterOut = quarter;
    if (cornerOut) {
        float nearest = 1e9f;
        for (int k = 0; k < 4; ++k) {
            const float d = DistanceSquared(vertices[k]->position, at);
            if (d < nearest) {
                nearest = d;
                *cornerOut = Corner(k);
            }
        }
    }
    if (vertexOut && owner) {
        float nearest = 1e30f;
        // The vertex grid is twice as fine as the rect grid, so a rect in column 3 covers vertex
        // columns 6 to 8, nine vertices in all, with the borders shared with its neighbours.
        const int firstColumn = 2 * column, firstRow = 2 * row;
        for (int x = firstColumn; x <= firstColumn + 2; ++x) {
            for (int z = firstRow; z <= firstRow + 2; ++z) {
                TerrainVertex* vertex = owner->VertexAt(x, z);
                if (!vertex) continue;
                const float d = DistanceSquared(vertex->position, at);
                if (d < nearest) {
                    nearest = d;
                    *vertexOut = vertex;
                }
            }
        }
    }
    return true;
}

bool TerrainRect::ShadowTest(const Vec3& from, const Vec3& to, const Vec3& point) {
    if (!InFootprint(*this, point)) return false;
    if (tile) {
        Vec3 at;
        // A shadow needs only a yes or no, so no distance is passed and the point found is
        // discarded.
        return tile->RayPick(from, to, &at, nullptr);
    }
    int triangle = 0;
    // The tolerance closes the seams between triangles, so no sun ray slips through a shared edge.
    return PickTriangles(from, to, cellTriangles, 8, 0.5f, nullptr, nullptr, &triangle);
}
