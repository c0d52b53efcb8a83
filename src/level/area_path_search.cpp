// Ways across an area: the least-cost search over neighbouring triangles, the straight walk across
// triangle edges, the probing walk away from a point, and the smoothing that joins both.

#include <cmath>
#include <cstdint>

#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "level/area.h"

namespace {

constexpr float kUnreached = 1e30f;
constexpr float kCornerTolerance = 0.001f;

// The straight line from `from` toward `to` in the x-z plane. S is zero on the line and changes sign
// across it; T grows along it and is 0 at `from`.
struct StraightLine {
    float x, z, dx, dz;

    float S(const Vec3& p) const { return (p.x - x) * dz - (p.z - z) * dx; }
    float T(const Vec3& p) const { return (p.x - x) * dx + (p.z - z) * dz; }

    // Where the line crosses the edge a-b, interpolated in x, y and z; false when both ends lie on
    // the same side (by sign bit).
    bool Crosses(const Vec3& a, const Vec3& b, Vec3* at) const {
        const float sa = S(a), sb = S(b);
        if (std::signbit(sa) == std::signbit(sb)) return false;
        const float span = sa - sb;  // 0 only for +0 against -0: both ends on the line
        const float t = span != 0.0f ? sa / span : 0.0f;
        at->Set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        return true;
    }
};

int32_t StepCount(float distance, float step) {
    const float n = std::ceil(distance / step);
    if (!(n > 0.0f)) return 0;
    return n < 2147483520.0f ? static_cast<int32_t>(n) : INT32_MAX;
}

PathPoint At(const Vec3& p, AreaTriangle* triangle) { return PathPoint{p.x, p.y, p.z, triangle}; }

}  // namespace

void Area::HeapSiftUp(int32_t slot) {
    AreaTriangle* rising = heap[slot];
    while (slot > 0) {
        const int32_t parent = (slot - 1) / 2;
        if (!(heap[parent]->cost > rising->cost)) break;
        heap[slot] = heap[parent];
        heap[slot]->heapIndex = slot;
        slot = parent;
    }
    heap[slot] = rising;
    rising->heapIndex = slot;
}

void Area::HeapSiftDown(int32_t slot) {
    AreaTriangle* sinking = heap[slot];
    while (slot < heapSize / 2) {
        int32_t child = 2 * slot + 1;
        if (child + 1 < heapSize && heap[child]->cost > heap[child + 1]->cost) ++child;
        if (!(sinking->cost > heap[child]->cost)) break;
        heap[slot] = heap[child];
        heap[slot]->heapIndex = slot;
        slot = child;
    }
    heap[slot] = sinking;
    sinking->heapIndex = slot;
}

AreaTriangle* Area::SearchTriangles(AreaTriangle* start, AreaTriangle* goal) {
    start->cost = 0.0f;
    start->link = nullptr;
    start->heapIndex = -1;
    if (start == goal || triangles.count <= 1) return start;
    // Each triangle but the start takes a slot at most once, so the heap must fit the triangles.
    VELTOR_ASSERT(heap && heapCapacity >= triangles.count);

    if (++searchCount == 0) {
        // The numbers came round: forget the marks of earlier searches once.
        for (AreaTriangle& t : triangles) t.search = 0;
        searchCount = 1;
    }
    const uint32_t search = searchCount;
    start->search = search;

    // The start's neighbours go in first with their step costs; no test here, as in the search.
    // A neighbour listed twice (a damaged link) is taken once.
    heapSize = 0;
    for (int e = 0; e < 3; ++e) {
        AreaTriangle* n = start->neighbours[e];
        if (!n || n->search == search) continue;
        n->search = search;
        n->cost = start->edgeCosts[e];
        n->link = start;
        n->heapIndex = heapSize;
        heap[heapSize++] = n;
    }
    auto swap = [this](int32_t a, int32_t b) {
        AreaTriangle* t = heap[a];
        heap[a] = heap[b];
        heap[b] = t;
        heap[a]->heapIndex = a;
        heap[b]->heapIndex = b;
    };
    if (heapSize >= 2 && heap[0]->cost > heap[1]->cost) swap(0, 1);
    if (heapSize == 3 && heap[0]->cost > heap[2]->cost) swap(0, 2);

    bool reached = false;
    while (heapSize > 0) {
        AreaTriangle* t = heap[0];
        if (t->cost == kUnreached) return nullptr;
        if (--heapSize > 0) {
            heap[0] = heap[heapSize];
            heap[0]->heapIndex = 0;
            HeapSiftDown(0);
        }
        t->heapIndex = -1;
        if (t == goal) {
            if (IsExcluded(*goal)) return nullptr;
            reached = true;
            break;
        }
        if (IsExcluded(*t)) continue;
        for (int e = 0; e < 3; ++e) {
            AreaTriangle* n = t->neighbours[e];
            if (!n) continue;
            const bool met = n->search == search;
            if ((met && n->heapIndex < 0) || IsExcluded(*n)) continue;
            const float cost = t->cost + t->edgeCosts[e];
            if (!(cost < (met ? n->cost : kUnreached))) continue;
            if (!met) {
                // Reached for the first time: it enters the heap.
                n->search = search;
                n->heapIndex = heapSize;
                heap[heapSize++] = n;
            }
            n->cost = cost;
            n->link = t;
            HeapSiftUp(n->heapIndex);
        }
    }
    // A goal that is not a triangle of this area is never taken.
    if (!reached) return nullptr;

    // Turn the back links into a chain from the start forward.
    AreaTriangle* ahead = nullptr;
    for (AreaTriangle* t = goal; t;) {
        AreaTriangle* back = t->link;
        t->link = ahead;
        ahead = t;
        t = back;
    }
    return start;
}

bool Area::FindPath(const PathPoint& from, const PathPoint& to, PathBuffer* path) {
    path->count = 0;
    if (!from.triangle || !to.triangle) return false;
    AreaTriangle* t = SearchTriangles(from.triangle, to.triangle);
    if (!t) return false;
    path->Append(from);
    for (; t; t = t->link) {
        AreaTriangle* next = t->link;
        PathPoint point;
        if (next) {
            const int edge = t->neighbours[0] == next ? 0 : (t->neighbours[1] == next ? 1 : 2);
            point = At(EdgeMiddle(*t, edge), t);
        } else {
            point = PathPoint{to.x, to.y, to.z, t};
        }
        // A path longer than the buffer ends at the last edge middle that fits.
        if (!path->Append(point)) break;
    }
    return true;
}

bool Area::TracePath(const PathPoint& from, const PathPoint& to, float* maxDistance, PathBuffer* path,
                     int32_t mask) {
    if (!from.triangle) return false;
    if (from.triangle == to.triangle || (from.x == to.x && from.z == to.z)) {
        path->Append(to);
        return true;
    }
    const StraightLine line{from.x, from.z, to.x - from.x, to.z - from.z};

    // The exit from the start triangle: the crossing farthest along the line.
    AreaTriangle* current = from.triangle;
    int onCorner = -1;
    for (int k = 0; k < 3 && onCorner < 0; ++k) {
        const Vec3& c = Corner(*current, k);
        if (std::fabs(c.x - from.x) <= kCornerTolerance && std::fabs(c.y - from.y) <= kCornerTolerance &&
            std::fabs(c.z - from.z) <= kCornerTolerance)
            onCorner = k;
    }
    bool crosses[3];
    int exit = -1;
    float best = -kUnreached;
    Vec3 crossing{0.0f, 0.0f, 0.0f};
    for (int e = 0; e < 3; ++e) {
        Vec3 at;
        crosses[e] = line.Crosses(Corner(*current, e), Corner(*current, (e + 1) % 3), &at);
        if (!crosses[e]) continue;
        const float along = line.T(at);
        if (along >= best) {
            best = along;
            exit = e;
            crossing = at;
        }
    }
    // From a corner the line must pass through the triangle, across the opposite edge.
    if (onCorner >= 0 && !crosses[(onCorner + 1) % 3]) return false;
    if (exit < 0 || (onCorner >= 0 && best < 0.0f)) return false;

    const bool walkingDistance = to.triangle == nullptr;
    float walked = 0.0f;
    Vec3 previous = from.Point();
    auto fail = [&] {
        if (maxDistance) *maxDistance = walkingDistance ? walked : 0.0f;
        return false;
    };
    static constexpr int kOtherEdges[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    while (!path->IsFull()) {
        path->Append(At(crossing, current));
        if (walkingDistance) {
            Vec3 stepVector;
            const float step = Vec3Length(*Vec3Sub(&stepVector, crossing, previous));
            walked += step;
            if (maxDistance && walked >= *maxDistance) {
                if (step > 0.0f) {
                    const float keep = (step - (walked - *maxDistance)) / step;
                    const Vec3 end{previous.x + stepVector.x * keep, previous.y + stepVector.y * keep,
                                   previous.z + stepVector.z * keep};
                    path->points[path->count - 1] = At(end, current);
                }
                return true;
            }
            previous = crossing;
        }
        AreaTriangle* next = current->neighbours[exit];
        if (!next || IsExcluded(*next) || (mask != 0 && (next->passageFlags & mask) == 0)) return fail();
        if (next == to.triangle) return path->Append(to) ? true : fail();
        int entry = -1;
        for (int k = 0; k < 3 && entry < 0; ++k)
            if (next->neighbours[k] == current) entry = k;
        if (entry < 0) return fail();  // a one-way link: no edge to enter by
        exit = -1;
        for (int k : kOtherEdges[entry]) {
            if (line.Crosses(Corner(*next, k), Corner(*next, (k + 1) % 3), &crossing)) {
                exit = k;
                break;
            }
        }
        current = next;
        if (exit < 0) return fail();
    }
    return fail();
}

AreaTriangle* Area::ProbeWalk(AreaTriangle* /*start*/, Vec3* point, const Vec3& awayFrom, float step, float distance,
                              float sideDistance) {
    if (!(step > 0.0f)) return nullptr;
    const int32_t forwardSteps = StepCount(distance, step);
    if (forwardSteps == 0) return nullptr;
    Vec3 forward{point->x - awayFrom.x, 0.0f, point->z - awayFrom.z};
    Vec3Normalize(&forward)->Scale(distance / static_cast<float>(forwardSteps));
    int32_t sideSteps = 0;
    Vec3 side{0.0f, 0.0f, 0.0f};
    if (sideDistance != 0.0f) {
        sideSteps = StepCount(sideDistance, step);
        RotatePoint(forward.x, forward.z, kTwoPi * 0.25f, &side.x, &side.z);
        if (sideSteps > 0) Vec3Normalize(&side)->Scale(sideDistance / static_cast<float>(sideSteps));
    }

    const float y = point->y;
    float x = point->x, z = point->z;
    AreaTriangle* last = nullptr;
    // A vertical probe at (px, pz); on a hit the walk moves there.
    auto tryStep = [&](float dx, float dz) {
        Vec3 hit;
        AreaTriangle* t = TraceSegment(Vec3{x + dx, y + 500.0f, z + dz}, Vec3{x + dx, y - 500.0f, z + dz}, &hit, nullptr);
        if (!t) return false;
        x += dx;
        z += dz;
        last = t;
        return true;
    };
    int32_t forwardDone = 0;
    int32_t sideDone = 0;  // positive to one side, negative to the other
    while (forwardDone < forwardSteps) {
        if (tryStep(forward.x, forward.z)) {
            ++forwardDone;
            continue;
        }
        if ((sideDone < 0 ? -sideDone : sideDone) >= sideSteps) break;
        if (sideDone >= 0 && tryStep(side.x, side.z)) {
            ++sideDone;
            continue;
        }
        // Once on the positive side the walk never turns to the other.
        if (sideDone > 0) break;
        if (!tryStep(-side.x, -side.z)) break;
        --sideDone;
    }
    if (!last) return nullptr;
    point->x = x;
    point->z = z;
    return last;
}

bool Area::FindPathAway(const PathPoint& from, PathBuffer* path, const Vec3& awayFrom, float step, float distance,
                        float sideDistance) {
    Vec3 point = from.Point();
    AreaTriangle* reached = ProbeWalk(from.triangle, &point, awayFrom, step, distance, sideDistance);
    if (!reached) return false;
    return FindPath(from, At(point, reached), path);
}

namespace {

// R into O as far as O holds; returns the count copied.
int32_t CopyPath(const PathBuffer& raw, PathBuffer* out) {
    const int32_t n = raw.count < out->capacity ? raw.count : out->capacity;
    for (int32_t k = 0; k < n; ++k) out->points[k] = raw.points[k];
    out->count = n;
    return n;
}

}  // namespace

void SmoothPath(Area* area, AreaPos* pos, PathBuffer* path, int32_t mask) {
    PathBuffer& raw = *routeScratchPath;
    PathBuffer& out = *path;
    VELTOR_ASSERT(&raw != &out);
    if (raw.count < 2) {
        CopyPath(raw, &out);
    } else {
        for (int pass = 0; pass < 2; ++pass) {
            int32_t n = 1;  // point 0 is the raw start, written last
            int32_t i = 0, j = 1;
            float unused = 0.0f;
            for (;;) {
                // The farthest raw point that a straight walk from raw point i reaches.
                for (++j; j < raw.count; ++j) {
                    out.count = n;
                    if (!area->TracePath(raw.points[i], raw.points[j], &unused, &out, mask)) break;
                }
                --j;
                if (pass == 1 && j == i) {
                    n = CopyPath(raw, &out);
                    break;
                }
                out.count = n;
                area->TracePath(raw.points[i], raw.points[j], &unused, &out, mask);
                // Standing still would never end: not even the point itself could be appended.
                const bool stalled = j == i && out.count == n;
                n = out.count;
                i = j;
                if (j + 1 >= raw.count || out.IsFull() || stalled) break;
            }
            out.points[0] = raw.points[0];
            out.count = n;
            if (pass == 1) break;

            // The first pass's result, sampled every 5 units for up to 30 samples and then followed
            // point by point, is the raw path of the second pass.
            AreaPos walker;
            walker.mask = pos->mask;
            walker.StartPath(out.points[0], &out);
            int32_t k = 0;
            for (int sample = 0; sample < 30 && k < raw.capacity; ++sample) {
                raw.points[k++] = walker.Where();
                if (!walker.Advance(5.0f)) break;
            }
            for (int32_t q = walker.segment; q < out.count && k < raw.capacity; ++q) raw.points[k++] = out.points[q];
            raw.count = k;
            out.count = 0;
        }
    }
    const int32_t stepState = pos->stepState;
    pos->StartPath(pos->Where(), path);
    pos->stepState = stepState;
}
