// The route search's dealings with other moving objects: stepping round the nearest one while
// walking, and finding a spot nobody occupies.

#include <cmath>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/math/vector.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "level/path_buffer.h"
#include "world/location/location.h"

namespace {

// All object searches in this unit pass this same mask, so side-stepping and free-spot placement
// agree on which objects count.
constexpr uint32_t kMovingStateMask = 0xFEECFF3Fu;

// Height is ignored, so an object on a floor directly above or below the point is at distance 0.
float HorizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Takes the sign of the cross product of the walking direction and the offset to the point. With
// all heights 0, pos at the origin and ahead at (1, 0, 0), a point at (0, 0, 1) gives value 1 and
// so -1. A point exactly on the line also gives -1, so the result is never 0 and can be used
// directly as a factor for an angle.
int PointSide(const AreaPos& pos, const Vec3& ahead, const Vec3& point) {
    const Vec3& p = pos.point;
    const float value = (ahead.x - p.x) * point.z + p.y * point.y + (p.z - ahead.z) * point.x -
                        ((ahead.x - p.x) * p.z + p.y * p.y + (p.z - ahead.z) * p.x);
    return value >= 0.0f ? -1 : 1;
}

// Overlap is the ground distance minus the scaled radii, so negative means overlapping and the
// lowest value is the deepest. With two radii of 10 and factor 0.6 the reach is 12, and a distance
// of 9 gives -3. Exact contact does not count, and null means nobody overlaps. With firstOnly the
// list order decides, not the depth.
DynamicObject* NearestOverlappingObject(const std::vector<DynamicObject*>& objects, const Vec3& point, float radius,
                                        float factor, bool firstOnly) {
    DynamicObject* nearest = nullptr;
    float lowest = 0.0f;
    for (DynamicObject* object : objects) {
        const float overlap =
            HorizontalDistance(object->position, point) - factor * object->GetRadius() - factor * radius;
        if (overlap >= 0.0f) continue;
        if (firstOnly) return object;
        if (!nearest || overlap < lowest) nearest = object, lowest = overlap;
    }
    return nearest;
}

bool NavigationMap::MoveAlong(AreaPos* pos, float distance, int32_t depth, DynamicObject* self) {
    if (!pos->triangle || pos->triangle->blocked) return false;
    // Kept because Advance changes the position in place: the goal case below returns to it, and
    // the side step is turned about it.
    const AreaPos saved = *pos;
    if (!pos->Advance(distance)) return false;
    if (pos->attachedTo && pos->attachedTo != pos->owner) return true;
    DynamicObjectManager* objects = location ? location->dynamicObjects : nullptr;
    if (!objects || !pos->path || pos->path->count < 1) return true;

    std::vector<DynamicObject*> around;
    DynamicObject* obstacle = nullptr;
    objects->FindInRadius(pos->point, pos->radius, 50.0f, DynamicObject::kKindToDestroy, kMovingStateMask, &around,
                          self, &obstacle, true);
    if (!obstacle) return true;
    // Copied before the second search, whose result is read from the same field and may concern
    // the same object.
    const float obstacleDistance = obstacle->queryDistance;
    // The goal is copied by value, since the path is emptied and refilled when a detour is
    // planned.
    const PathPoint goal = pos->path->points[pos->path->count - 1];

    if (NearestOverlappingObject(around, goal.Point(), pos->radius, 0.6f, true) == obstacle) {
        // Someone stands on the goal: stop just short of them.
        *pos = saved;
        // The gap between the two outlines, measured from the restored position. At distance 30
        // with radii 10 and 8 the walker may still go 12; with no gap left it stays where it was.
        const float room = HorizontalDistance(obstacle->position, pos->point) - obstacle->GetRadius() - pos->radius;
        if (room > 0.0f) pos->Advance(room);
        return false;
    }

    const Vec3 ahead = {pos->point.x + pos->direction.x, pos->point.y + pos->direction.y,
                        pos->point.z + pos->direction.z};
    const int side = PointSide(*pos, ahead, obstacle->position);
    NavQuad* here = pos->triangle->quad;
    // The side chosen by PointSide is tried first, the opposite one when that spot is not walkable
    // or not connected.
    for (const float angle : {side * 45.0f, -side * 45.0f}) {
        Vec3 turned;
        RotateAroundY(&turned, pos->point, angle, saved.point);
        Vec3 spot;
        AreaTriangle* triangle = nullptr;
        NavQuad* quad = nullptr;
        if (!NearestWalkablePoint(turned, &spot, &triangle, &quad) || !triangle || triangle->blocked) continue;
        // QuadDistance gives 0 when the spot's quad is not met within two side steps, which
        // rejects ground across a gap or on another level of the same cell.
        if (QuadDistance(here, quad, 2) == 0) continue;
        around.clear();
        DynamicObject* next = nullptr;
        objects->FindInRadius(spot, pos->radius, 50.0f, DynamicObject::kKindToDestroy, kMovingStateMask, &around, self,
                              &next, true);
        // The side step would bring the walker at least as close to somebody as it is now, so the
        // forward step stands and the other side is not tried.
        if (next && next->queryDistance <= obstacleDistance) return true;
        pos->point = spot;
        pos->triangle = triangle;
        // FindRoute leaves the path untouched on failure, so emptying it first keeps the walker
        // from following points planned from its old position.
        pos->path->count = 0;
        // The same walk mask as the first route: the side bits where they lie in the kind mask.
        const int32_t mask = self ? static_cast<int32_t>(self->GetSide()) : 0;
        return FindRoute(pos, goal.Point(), goal.triangle, pos->path, depth, mask);
    }
    // Neither side offered a usable spot; the forward step already made is kept.
    return true;
}

// False means that the cell of point has no walkable spot. True does not promise a free one: the
// outputs are filled with the nearest walkable spot first, and that remains the answer when no
// clear quad is found.
bool NavigationMap::FindFreePosition(const Vec3& point, float radius, Vec3* out, const Vec3* direction,
                                     AreaTriangle** triangle, DynamicObject* self) {
    Vec3 spot;
    AreaTriangle* spotTriangle = nullptr;
    NavQuad* quad = nullptr;
    if (!NearestWalkablePoint(point, &spot, &spotTriangle, &quad)) return false;
    if (out) *out = spot;
    if (triangle) *triangle = spotTriangle;

    std::vector<Occupant> occupants;
    if (DynamicObjectManager* objects = location ? location->dynamicObjects : nullptr) {
        std::vector<DynamicObject*> found;
        objects->FindInRadius(point, radius, radius, 0, kMovingStateMask, &found, self, nullptr, true);
        for (DynamicObject* object : found) occupants.push_back({object->CurrentPosition(), object->GetRadius()});
    }
    // NearestWalkablePoint does not look at blocking, so a blocked quad has to be ruled out here.
    bool clear = !quad->IsBlocked();
    for (const Occupant& o : occupants)
        if (HorizontalDistance(o.position, spot) - o.radius < halfCell) clear = false;
    if (clear) return true;
    if (NavQuad* free = FindClearQuad(quad, radius, occupants, direction)) {
        Vec3 centre;
        AreaTriangle* centreTriangle = nullptr;
        // The centre lies on the quad's diagonal, where the vertical test can slip between its two
        // triangles; the clamped form nudges it off the diagonal.
        if (free->NearestPoint(area, nullptr, &centre, &centreTriangle) ||
            free->NearestPoint(area, &free->centre, &centre, &centreTriangle)) {
            if (out) *out = centre;
            if (triangle) *triangle = centreTriangle;
        }
    }
    return true;
}

// Spreads outwards from start one ring at a time and returns the best-aligned clear quad of the
// first ring that has one. A better-aligned quad farther out is not considered. The start quad is
// stamped at once and so is no candidate itself.
NavQuad* NavigationMap::FindClearQuad(NavQuad* start, float radius, const std::vector<Occupant>& objects,
                                      const Vec3* direction) {
    float preferX = 0.0f, preferZ = 1.0f;
    // The direction is a point to lean towards, not a vector: it is taken relative to the centre
    // of start. Without one, or when it equals that centre, the preference stays on +z.
    if (direction) {
        const Vec3 offset = {direction->x - start->centre.x, direction->y - start->centre.y,
                             direction->z - start->centre.z};
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        if (length > 0.0f) preferX = offset.x / length, preferZ = offset.z / length;
    }
    const int32_t stamp = NextSearchStamp();
    start->stamp = stamp;
    std::vector<NavQuad*> current{start}, next;
    while (!current.empty()) {
        next.clear();
        NavQuad* winner = nullptr;
        // Scores lie between -1 and 1, so -2 lets the first clear quad of the ring win even when
        // it lies straight against the preference.
        float bestScore = -2.0f;
        for (NavQuad* q : current) {
            NavQuad* ring[8] = {q->lowX,  nullptr, q->lowZ,  nullptr, q->highX, nullptr, q->highZ, nullptr};
            // The diagonals through either side neighbour.
            auto diagonal = [](NavQuad* a, bool lowX, bool lowZ) -> NavQuad* {
                NavQuad* sx = lowX ? a->lowX : a->highX;
                NavQuad* sz = lowZ ? a->lowZ : a->highZ;
                // A corner quad counts as a neighbour if it can be reached through either side, x
                // first.
                if (sx && (lowZ ? sx->lowZ : sx->highZ)) return lowZ ? sx->lowZ : sx->highZ;
                return sz ? (lowX ? sz->lowX : sz->highX) : nullptr;
            };
            ring[1] = diagonal(q, true, true), ring[3] = diagonal(q, false, true);
            ring[5] = diagonal(q, true, false), ring[7] = diagonal(q, false, false);
            for (NavQuad* n : ring) {
                if (!n || n->stamp == stamp || n->IsBlocked()) continue;
                // Stamping on first sight keeps a quad from entering the ring twice and lets the
                // search end.
                n->stamp = stamp;
                const Vec3 offset = {n->centre.x - start->centre.x, n->centre.y - start->centre.y,
                                     n->centre.z - start->centre.z};
                const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
                if (length > radius) continue;
                // Occupied quads are queued too, so the search can pass through a crowd to free
                // ground behind it.
                next.push_back(n);
                bool clear = true;
                for (const Occupant& o : objects)
                    if (HorizontalDistance(o.position, n->centre) - o.radius < halfCell) clear = false;
                if (!clear || length <= 0.0f) continue;
                // The share of the offset that runs along the preference. Preferring +x, a quad at
                // (25, 0, 0) scores 1 and one at (25, 0, 25) about 0.71.
                const float score = (offset.x * preferX + offset.z * preferZ) / length;
                if (score > bestScore) bestScore = score, winner = n;
            }
        }
        if (winner) return winner;
        std::swap(current, next);
    }
    return nullptr;
}
