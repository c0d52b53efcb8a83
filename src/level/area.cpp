/*
 * Keeps a triangle surface usable for walking: it links triangles across shared edges, tracks the
 * positions standing on them, and answers segment, height and nearest-border queries. Triangles
 * and vertices are filled from outside first; Build then replaces unusable triangles, links the
 * rest and makes the search heap, and the border query relies on those links. A position sits in
 * two separate records: the list of the area that created it, which frees it, and the sorted array
 * of the area it stands on. Freeing triangles therefore starts by detaching, and destroying a
 * position must clear both records.
 */
#include "level/area.h"

#include <new>

#include "foundation/containers/binary_search.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/view_tests.h"
#include "level/intersect_segment_triangle.h"

namespace {

// Exact, with no tolerance: corners a rounding step apart count as different, and their edges stay
// unlinked.
bool SamePosition(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Orders by address. Insertion and lookup in the attached array must share this order, or the
// binary search misses entries.
int ComparePos(AreaPos* const& key, AreaPos* const& element) {
    return key < element ? -1 : (key > element ? 1 : 0);
}

// Keeps the part of a..b where sign * (coordinate - limit) <= 0; false when nothing is left.
bool ClipToPlane(Vec3* a, Vec3* b, int axis, float limit, float sign) {
    auto coordinate = [axis](const Vec3& p) { return axis == 0 ? p.x : p.z; };
    const float da = sign * (coordinate(*a) - limit);
    const float db = sign * (coordinate(*b) - limit);
    if (da > 0.0f && db > 0.0f) return false;
    if (da <= 0.0f && db <= 0.0f) return true;
    // The ends lie on different sides here, so the divisor is not zero. With sign 1, limit 4 and x
    // running from 0 to 10, da is -4 and db is 6, t is 0.4 and b is cut back to x = 4.
    const float t = da / (da - db);
    const Vec3 cut{a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t};
    if (da > 0.0f) *a = cut;
    else *b = cut;
    return true;
}

}  // namespace

void AreaTriangle::Init(int32_t corner0, int32_t corner1, int32_t corner2, int32_t ground, int32_t exclusion,
                        Area* area) {
    *this = AreaTriangle{};
    corners[0] = corner0;
    corners[1] = corner1;
    corners[2] = corner2;
    groundType = ground;
    exclusionFlags = exclusion;
    owner = area;
    passageFlags = -1;
}

Area::Area(uint32_t colourA, uint32_t colourB, uint32_t colourC) : colours{colourA, colourB, colourC} {}

Area::~Area() {
    // Takes ownPos off the positions list as well; the loop then ends because each DestroyPos
    // unlinks the head it is given.
    Clear();
    while (positions) DestroyPos(positions);
}

void Area::Clear() {
    // Must come before the triangles are freed, since ForgetArea decides by the triangle's area
    // whether to drop it.
    DetachAllPos();
    triangles.Clear();
    vertices.Clear();
    indexPairs.Clear();
    FreeHeap();
    if (ownPos) {
        DestroyPos(ownPos);
        ownPos = nullptr;
    }
}

void Area::FreeHeap() {
    MemFree(heap);
    heap = nullptr;
    heapSize = 0;
    heapCapacity = 0;
}

void Area::AllocateHeap() {
    FreeHeap();
    // At least one slot, so an empty area still owns a heap of its own.
    const std::size_t slots = triangles.count > 0 ? static_cast<std::size_t>(triangles.count) : 1;
    heap = static_cast<AreaTriangle**>(MemAlloc(slots * sizeof(AreaTriangle*)));
    // For an empty area this stays 0 although one slot was allocated.
    heapCapacity = triangles.count;
    // The triangles were just filled: none may pass for reached by a later search.
    for (AreaTriangle& t : triangles) t.search = 0;
}

void Area::Build() {
    // Returns before AllocateHeap, so an empty area gets no heap from here.
    if (triangles.count == 0) return;
    for (int32_t i = 0; i < triangles.count; ++i) {
        AreaTriangle& t = triangles[i];
        const Vec3 p0 = Corner(t, 0), p1 = Corner(t, 1), p2 = Corner(t, 2);
        if (SamePosition(p0, p1) || SamePosition(p1, p2) || SamePosition(p2, p0)) {
            if (i == 0) AssertFailed("i != 0", "Area", 1154);
            // Triangle 0 went through this loop first, so the copy brings a finished centre and
            // empty links. Overwriting instead of removing keeps the count and the other
            // triangles' addresses unchanged.
            t = triangles[0];
            continue;
        }
        Vec3 e0, e1, normal;
        Vec3Cross(&normal, *Vec3Sub(&e0, p1, p0), *Vec3Sub(&e1, p2, p1));
        // Also catches vertical triangles and those with three distinct corners in one line, whose
        // normal has no upward part.
        if (normal.y <= 0.0f) {
            if (i == 0) AssertFailed("i != 0", "Area", 1160);
            t = triangles[0];
            continue;
        }
        t.centre.Set((p0.x + p1.x + p2.x) * 0.33333334f, (p0.y + p1.y + p2.y) * 0.33333334f,
                     (p0.z + p1.z + p2.z) * 0.33333334f);
        t.neighbours[0] = t.neighbours[1] = t.neighbours[2] = nullptr;
    }

    // Edges are matched by position, not index: model meshes repeat vertices along seams.
    for (int32_t i = 0; i < triangles.count; ++i) {
        AreaTriangle& a = triangles[i];
        for (int32_t j = i + 1; j < triangles.count; ++j) {
            AreaTriangle& b = triangles[j];
            for (int e = 0; e < 3; ++e) {
                if (a.neighbours[e]) continue;
                const Vec3& from = Corner(a, e);
                const Vec3& to = Corner(a, (e + 1) % 3);
                for (int f = 0; f < 3; ++f) {
                    // Two triangles wound the same way run their shared edge in opposite
                    // directions: if a goes from P to Q, b must go from Q to P.
                    if (!SamePosition(Corner(b, f), to) || !SamePosition(Corner(b, (f + 1) % 3), from)) continue;
                    const Vec3 middle = EdgeMiddle(a, e);
                    Vec3 d0, d1;
                    const float cost = Vec3Length(*Vec3Sub(&d0, a.centre, middle)) +
                                       Vec3Length(*Vec3Sub(&d1, middle, b.centre));
                    a.neighbours[e] = &b;
                    b.neighbours[f] = &a;
                    a.edgeCosts[e] = cost;
                    b.edgeCosts[f] = cost;
                    break;
                }
            }
        }
    }
    AllocateHeap();
}

// Translate and Rotate do not update the bounds, so they hold only until the vertices next change.
void Area::ComputeBounds() {
    if (vertices.count == 0) {
        boundsMin.Set(0.0f, 0.0f, 0.0f);
        boundsMax.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    boundsMin = boundsMax = vertices[0];
    for (int32_t i = 1; i < vertices.count; ++i) ExpandBounds(vertices[i], boundsMin, boundsMax);
}

AreaPos* Area::CreatePos() {
    // Built in place in separately obtained memory, which is why DestroyPos runs the destructor
    // and releases the memory in two steps.
    auto* pos = new (MemNew(sizeof(AreaPos))) AreaPos;
    pos->owner = this;
    pos->next = positions;
    positions = pos;
    return pos;
}

void Area::DestroyPos(AreaPos* pos) {
    if (!pos) return;
    // A position of another area would stay in that area's list and be used after its deletion.
    VELTOR_ASSERT(pos->owner == this);
    // The position may stand on an area other than its creator; that area's array would otherwise
    // keep a pointer to freed memory.
    if (pos->attachedTo) pos->attachedTo->DetachPos(pos);
    for (AreaPos** link = &positions; *link; link = &(*link)->next) {
        if (*link == pos) {
            *link = pos->next;
            break;
        }
    }
    pos->~AreaPos();
    ::operator delete(pos);
}

void Area::AttachPos(AreaPos* pos) {
    if (pos->attachedTo == this) return;
    if (pos->attachedTo) pos->attachedTo->DetachPos(pos);
    int32_t index;
    // A failed search leaves in index the slot where pos belongs, so inserting there keeps the
    // array sorted.
    if (!BinarySearch(attached.data, attached.count, pos, ComparePos, &index)) attached.Insert(index, &pos);
    pos->attachedTo = this;
}

bool Area::DetachPos(AreaPos* pos) {
    int32_t index;
    if (!BinarySearch(attached.data, attached.count, pos, ComparePos, &index)) return false;
    attached.RemoveAt(index);
    if (pos->attachedTo == this) pos->attachedTo = nullptr;
    pos->ForgetArea(this);
    return true;
}

void Area::DetachAllPos() {
    // The triangles go next (a placed bridge deleted, the network rebuilt): a walker on them keeps
    // neither its triangle nor a path over them.
    for (AreaPos* pos : attached) {
        // DetachPos is not used here because it would remove entries from the array being walked.
        if (pos->attachedTo == this) pos->attachedTo = nullptr;
        pos->ForgetArea(this);
    }
    attached.count = 0;
}

void Area::Translate(const Vec3& v) {
    for (Vec3& p : vertices) p.AddInPlace(v);
    // Edge costs need no update, here or in Rotate: moving or turning the whole mesh leaves its
    // lengths as they were.
    for (AreaTriangle& t : triangles) t.centre.AddInPlace(v);
    for (AreaPos* pos : attached) pos->point.AddInPlace(v);
    // A second pass, so that every attached point has already moved when the first listener runs.
    for (int32_t i = 0; i < attached.count; ++i)
        if (attached[i]->listener) attached[i]->listener->MoveBy(v);
}

void Area::Rotate(const Vec3& centre, float angle) {
    // Only x and z turn; heights stay.
    auto turn = [&](Vec3& p) { RotatePointAbout(p.x, p.z, angle, centre.x, centre.z, &p.x, &p.z); };
    for (Vec3& p : vertices) turn(p);
    for (AreaTriangle& t : triangles) turn(t.centre);
    for (int32_t i = 0; i < attached.count; ++i)
        if (attached[i]->listener) attached[i]->listener->RotateAbout(centre, angle);
}

AreaTriangle* Area::TraceSegment(const Vec3& p0, const Vec3& p1, Vec3* hit, float* bestDistanceSquared) {
    AreaTriangle* found = nullptr;
    for (int32_t i = triangles.count - 1; i >= 0; --i) {
        AreaTriangle& t = triangles[i];
        Vec3 point;
        if (!IntersectSegmentTriangle(&point, Corner(t, 0), Corner(t, 1), Corner(t, 2), p0, p1, 0.0f)) continue;
        if (!bestDistanceSquared) {
            if (hit) *hit = point;
            return &t;
        }
        const float d = DistanceSquared(point, p0);
        // The starting value acts as a limit: 100 accepts only hits less than 10 units from p0. On
        // a tie the triangle met first, the one with the higher index, stays.
        if (d < *bestDistanceSquared) {
            *bestDistanceSquared = d;
            if (hit) *hit = point;
            found = &t;
        }
    }
    return found;
}

bool Area::FindTriangleBelow(const Vec3& point, Vec3* hit, AreaTriangle** triangle, bool firstHit) {
    const Vec3 top{point.x, point.y + 10000.0f, point.z};
    const Vec3 bottom{point.x, point.y - 10000.0f, point.z};
    // Above any squared distance possible here: the segment is 20000 long, at most 4e8 squared.
    // Distances count from the top, so the nearest hit is the highest surface.
    float best = 1e9f;
    AreaTriangle* found = TraceSegment(top, bottom, hit, firstHit ? nullptr : &best);
    if (!found) return false;
    if (triangle) *triangle = found;
    return true;
}

PathPoint* Area::GetNearestValidPos(PathPoint* result, const Vec3& point, float radius) {
    *result = PathPoint{point.x, point.y, point.z, nullptr};
    float best = radius * radius;
    for (AreaTriangle& t : triangles) {
        for (int e = 0; e < 3; ++e) {
            // An edge with a neighbour is interior; only border edges are candidates.
            if (t.neighbours[e]) continue;
            Vec3 a = Corner(t, e), b = Corner(t, (e + 1) % 3);
            // Clips to the square in x and z only; height first counts in the distance below.
            if (!ClipToPlane(&a, &b, 0, point.x + radius, 1.0f) || !ClipToPlane(&a, &b, 2, point.z + radius, 1.0f) ||
                !ClipToPlane(&a, &b, 0, point.x - radius, -1.0f) || !ClipToPlane(&a, &b, 2, point.z - radius, -1.0f))
                continue;
            Vec3 m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
            // Moves the point off the border line into the triangle returned with it: a middle at
            // x = 10 with the centre at x = 30 gives 11.
            m.Set(m.x + (t.centre.x - m.x) * 0.05f, m.y + (t.centre.y - m.y) * 0.05f, m.z + (t.centre.z - m.z) * 0.05f);
            const float d = DistanceSquared(m, point);
            // best starts at the squared radius, so the square's corners do not count: with radius
            // 10, a point 9 away in both x and z gives 162, over 100, and is refused.
            if (d < best) {
                best = d;
                *result = PathPoint{m.x, m.y, m.z, &t};
            }
        }
    }
    return result;
}
