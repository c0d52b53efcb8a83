/*
 * Implements the navigation quad, a four-cornered walkable piece made of two triangles in the
 * shared Area arrays, with a link slot for each of its four sides. Build creates the triangles
 * from vertex indices, while Attach adopts existing ones; both finish by computing the centre,
 * which needs the corners in place. LinkLowX and LinkLowZ then join quads in pairs, setting the
 * quad pointers and the triangle adjacency together. Blocked state and passage flags live in the
 * triangles and are reached through the cell and its map, so a quad without a cell answers with
 * defaults.
 */
#include <algorithm>
#include <cmath>

#include "foundation/draw/debug_draw.h"
#include "foundation/math/fast_math.h"
#include "level/intersect_segment_triangle.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"

namespace {

Vec3 Centroid(const Area& area, const AreaTriangle& t) {
    const Vec3& a = area.Corner(t, 0);
    const Vec3& b = area.Corner(t, 1);
    const Vec3& c = area.Corner(t, 2);
    return Vec3{(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
}

float Distance(const Vec3& a, const Vec3& b) { return FastSqrt(Area::DistanceSquared(a, b)); }

// Links two triangles across the edge whose corner indices they share (run the other way), with the
// cost centre - edge middle - centre. Nothing when they share no edge.
void LinkTrianglesByIndex(Area& area, int32_t first, int32_t second) {
    // Neighbours are stored as addresses inside area.triangles, so the array needs its final size
    // before linking; moving it afterwards would leave them dangling.
    AreaTriangle& a = area.triangles[first];
    AreaTriangle& b = area.triangles[second];
    for (int e = 0; e < 3; ++e) {
        for (int f = 0; f < 3; ++f) {
            // Two triangles with the same winding run along a shared edge in opposite directions.
            // For the pair made in Build, (c0, c2, c1) and (c0, c3, c2), the match is e = 0 with f
            // = 2: c0 to c2 in one, c2 to c0 in the other.
            if (a.corners[e] != b.corners[(f + 1) % 3] || a.corners[(e + 1) % 3] != b.corners[f]) continue;
            const Vec3 middle = area.EdgeMiddle(a, e);
            const float cost = Distance(Centroid(area, a), middle) + Distance(middle, Centroid(area, b));
            a.neighbours[e] = &b;
            b.neighbours[f] = &a;
            a.edgeCosts[e] = b.edgeCosts[f] = cost;
            return;
        }
    }
}

}  // namespace

// Splits the quad along the diagonal c0-c2. Triangle A then holds the low z side (c0-c1) and the
// high x side (c1-c2), triangle B the low x side (c0-c3) and the high z side (c2-c3). Corner, the
// link methods and SharedEdgeTriangles depend on this order.
void NavQuad::Build(Area& area, int32_t indexA, int32_t indexB, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    triangleA = indexA;
    triangleB = indexB;
    AreaTriangle& a = area.triangles[indexA];
    AreaTriangle& b = area.triangles[indexB];
    a.Init(c0, c2, c1, 0, 0, &area);
    b.Init(c0, c3, c2, 0, 0, &area);
    // The triangles keep the quad's address, so the quad must not move in memory while they are in
    // use.
    a.quad = b.quad = this;
    LinkTrianglesByIndex(area, indexA, indexB);
    ComputeCentre(area);
}

// The two triangles must already be initialised in Build's corner order; neither their corners nor
// the link across the diagonal is set here.
void NavQuad::Attach(Area& area, int32_t indexA, int32_t indexB) {
    triangleA = indexA;
    triangleB = indexB;
    area.triangles[indexA].quad = area.triangles[indexB].quad = this;
    ComputeCentre(area);
}

// Undoes Build's ordering: A is stored as (c0, c2, c1), so corner 1 is its third index and corner
// 2 its second. Corner 3 exists only in B.
const Vec3& NavQuad::Corner(const Area& area, int c) const {
    const AreaTriangle& a = area.triangles[triangleA];
    switch (c) {
        case 0: return area.vertices[a.corners[0]];
        case 1: return area.vertices[a.corners[2]];
        case 2: return area.vertices[a.corners[1]];
        default: return area.vertices[area.triangles[triangleB].corners[1]];
    }
}

// The mean of four corners need not lie on the surface when the quad is bent; NearestPoint gives a
// point that does.
void NavQuad::ComputeCentre(const Area& area) {
    Vec3 sum{0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 4; ++c) sum.AddInPlace(Corner(area, c));
    centre = Vec3{sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f};
}

void NavQuad::HeightRange(const Area& area, float& lowest, float& highest) const {
    lowest = highest = Corner(area, 0).y;
    for (int c = 1; c < 4; ++c) {
        lowest = std::min(lowest, Corner(area, c).y);
        highest = std::max(highest, Corner(area, c).y);
    }
}

// The neighbour's high x edge is in its triangle A and this quad's low x edge is in B. If the two
// edges use different vertex indices, the quads are still linked but their triangles are not.
void NavQuad::LinkLowX(Area& area, NavQuad* neighbour) {
    lowX = neighbour;
    neighbour->highX = this;
    LinkTrianglesByIndex(area, triangleB, neighbour->triangleA);
}

void NavQuad::LinkLowZ(Area& area, NavQuad* neighbour) {
    lowZ = neighbour;
    neighbour->highZ = this;
    LinkTrianglesByIndex(area, triangleA, neighbour->triangleB);
}

int NavQuad::IndexInCell() const {
    if (!cell) return -1;
    for (int32_t i = 0; i < cell->quads.count; ++i)
        if (cell->quads[i] == this) return i;
    return -1;
}

// Slot goes in the top 8 bits, cell x in the next 12 and cell z in the lowest 12: slot 2 in cell
// (5, 7) gives 0x02005007. Slot 255 also stands for a quad in no cell list or past index 255.
int32_t NavQuad::PackedId() const {
    const int index = IndexInCell();
    const uint32_t slot = index < 0 || index > 255 ? 255u : static_cast<uint32_t>(index);
    const uint32_t x = cell ? static_cast<uint32_t>(cell->cellX) : 0u;
    const uint32_t z = cell ? static_cast<uint32_t>(cell->cellZ) : 0u;
    return static_cast<int32_t>((slot << 24) | ((x << 12) & 0xFFFFFFu) | (z & 0xFFFu));
}

// Reading triangle A is enough because SetBlocked writes the same value to both.
bool NavQuad::IsBlocked() const {
    return cell && cell->map && cell->map->area.triangles[triangleA].blocked != 0;
}

void NavQuad::SetBlocked(uint8_t value) {
    if (!cell || !cell->map) return;
    Area& area = cell->map->area;
    area.triangles[triangleA].blocked = area.triangles[triangleB].blocked = value;
}

// Fails when mask and flags share no bit. A mask of 0 therefore fails on any flags, so callers
// that mean "no restriction" must test for 0 first, as Refused does in the route search.
bool NavQuad::FailsMask(int32_t mask) const {
    if (!cell || !cell->map) return false;
    return (mask & cell->map->area.triangles[triangleA].passageFlags) == 0;
}

// Without best, the first triangle hit wins, A before B. With best, which the caller must
// initialise, a hit counts only if its squared distance from start is smaller, so one best can be
// carried across several quads.
bool NavQuad::IntersectSegment(const Area& area, const Vec3& start, const Vec3& end, Vec3* point, float* best,
                               AreaTriangle** triangle) const {
    bool found = false;
    for (int32_t index : {triangleA, triangleB}) {
        const AreaTriangle& t = area.triangles[index];
        Vec3 hit;
        if (!IntersectSegmentTriangle(&hit, area.Corner(t, 0), area.Corner(t, 1), area.Corner(t, 2), start, end, 0.0f))
            continue;
        if (!best) {
            if (point) *point = hit;
            if (triangle) *triangle = const_cast<AreaTriangle*>(&t);
            return true;
        }
        const float d = Area::DistanceSquared(hit, start);
        if (d < *best) {
            *best = d;
            if (point) *point = hit;
            if (triangle) *triangle = const_cast<AreaTriangle*>(&t);
            found = true;
        }
    }
    return found;
}

// Drops a vertical segment through the point's x and z, moved inside the cell; without a point or
// a cell the centre is used. The point's own height plays no part.
bool NavQuad::NearestPoint(const Area& area, const Vec3* point, Vec3* out, AreaTriangle** triangle) const {
    float x = centre.x, z = centre.z;
    if (point && cell) {
        // The 0.1 margin keeps the segment off the cell's border: in a cell from 0 to 50, x = 60
        // becomes 49.9.
        x = std::clamp(point->x, cell->boundsMin.x + 0.1f, cell->boundsMax.x - 0.1f);
        z = std::clamp(point->z, cell->boundsMin.z + 0.1f, cell->boundsMax.z - 0.1f);
        // A point on the diagonal would fall between the two triangles.
        if (std::fabs((x - cell->boundsMin.x) - (z - cell->boundsMin.z)) < 0.01f) x += 0.05f;
    }
    const float top = cell ? cell->boundsMax.y : centre.y;
    const float bottom = cell ? cell->boundsMin.y : centre.y;
    return IntersectSegment(area, Vec3{x, top + 1000.0f, z}, Vec3{x, bottom - 1000.0f, z}, out, nullptr, triangle);
}

// The pairs mirror LinkLowX and LinkLowZ, seen from either end. When neighbour is on none of the
// four sides, own and other stay untouched.
bool NavQuad::SharedEdgeTriangles(const NavQuad* neighbour, int32_t& own, int32_t& other) const {
    if (neighbour == lowX) {
        own = triangleB, other = neighbour->triangleA;
    } else if (neighbour == lowZ) {
        own = triangleA, other = neighbour->triangleB;
    } else if (neighbour == highX) {
        own = triangleA, other = neighbour->triangleB;
    } else if (neighbour == highZ) {
        own = triangleB, other = neighbour->triangleA;
    } else {
        return false;
    }
    return neighbour != nullptr;
}

float NavQuad::CarrierHideValue() const { return carrier ? carrier->GetFadeAmount() : 0.0f; }

void NavQuad::Draw(NavigationMap& map) const {
    if (this == map.hiddenQuad) return;
    Area& area = map.area;
    const AreaTriangle& a = area.triangles[triangleA];
    uint32_t colour = a.blocked ? (zone ? 0xFF77FFu : 0xFF7777u) : (zone ? 0x9999FFu : 0x99FF99u);
    uint32_t alpha = 0x33u;
    const NavQuad* selected = map.selectedQuad;
    // Brightens the square of cells within brushSize of the selected quad's cell; a size of 1
    // gives 3 by 3 cells. Inside the selected cell only the selected quad itself is brightened,
    // which tells quads sharing a cell apart.
    if (selected && selected->cell && cell && (selected->cell != cell || this == selected)) {
        const int reach = map.location ? map.location->brushSize : 0;
        if (std::abs(cell->cellX - selected->cell->cellX) <= reach && std::abs(cell->cellZ - selected->cell->cellZ) <= reach)
            alpha = 0xAAu;
    }
    colour |= alpha << 24;
    // Flags of exactly 1 replace both the colour and the alpha chosen above.
    if (a.passageFlags == 1) colour = 0xAA0000FFu;
    const Vec3 &c0 = Corner(area, 0), &c1 = Corner(area, 1), &c2 = Corner(area, 2), &c3 = Corner(area, 3);
    DrawQuad3DColourReversed(c0, c1, c2, c3, colour);
    const uint32_t edge = colour | 0xFF000000u;
    // Only unlinked sides get a line, so the lines trace the borders of the connected network.
    if (!lowX) DrawLine3D(c0, c3, edge);
    if (!lowZ) DrawLine3D(c0, c1, edge);
    if (!highX) DrawLine3D(c1, c2, edge);
    if (!highZ) DrawLine3D(c2, c3, edge);
}
