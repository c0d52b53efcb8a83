// Route search over the navigation quads: breadth-first searches stamped per search (no clearing
// pass), the quad chain turned into linked triangles and a path of edge middles, then smoothed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/math/float_to_int.h"
#include "level/navigation_map.h"
#include "level/path_buffer.h"

namespace {

// Flee distances come from radii and ranges in data. Beyond any world they are the longest flight the
// walk measures (its squared distances start below 1e9), so no conversion leaves the integers; not a
// number is 0.
float BoundedFleeDistance(float value) {
    constexpr float kLongest = 30000.0f;
    // Tested first because std::clamp would hand a NaN straight back.
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -kLongest, kLongest);
}

// Shared by every quad search; they only grow, so a search allocates nothing once warmed up.
std::vector<NavQuad*>& Frontier(int which) {
    // The searches share these two buffers, so none may start another while still reading them,
    // and they cannot run on two threads at once.
    static std::vector<NavQuad*> buffers[2] = {[] {
                                                   std::vector<NavQuad*> v;
                                                   v.reserve(8192);
                                                   return v;
                                               }(),
                                               [] {
                                                   std::vector<NavQuad*> v;
                                                   v.reserve(8192);
                                                   return v;
                                               }()};
    return buffers[which];
}

// A diagonal is found through two side links, x first and then z, falling back to z first when
// that way is missing. Only links are followed; whether the side quad between them is blocked is
// not looked at.
NavQuad* DiagonalOf(NavQuad* q, int dx, int dz) {
    NavQuad* sideX = dx < 0 ? q->lowX : q->highX;
    NavQuad* sideZ = dz < 0 ? q->lowZ : q->highZ;
    if (sideX) {
        NavQuad* d = dz < 0 ? sideX->lowZ : sideX->highZ;
        if (d) return d;
    }
    if (sideZ) return dx < 0 ? sideZ->lowX : sideZ->highX;
    return nullptr;
}

// Neighbours in search order: four sides, or the eight around.
int Neighbours(NavQuad* q, bool diagonal, NavQuad* out[8]) {
    if (!diagonal) {
        // Slots may be null, and the returned number counts slots rather than quads found, so
        // callers must skip nulls.
        out[0] = q->lowX, out[1] = q->lowZ, out[2] = q->highX, out[3] = q->highZ;
        return 4;
    }
    out[0] = q->lowX, out[1] = DiagonalOf(q, -1, -1), out[2] = q->lowZ, out[3] = DiagonalOf(q, 1, -1);
    out[4] = q->highX, out[5] = DiagonalOf(q, -1, 1), out[6] = q->highZ, out[7] = DiagonalOf(q, 1, 1);
    return 8;
}

// Finds the quad one step nearer the search's origin: from depth 3 it looks for depth 2. Depths of
// older searches stay in the quads, hence the stamp comparison. In diagonal mode the straight
// sides are tried first, so the traced route prefers them.
NavQuad* BackStep(NavQuad* q, bool diagonal, int32_t stamp) {
    NavQuad* candidates[8];
    int n = 0;
    if (diagonal) {
        candidates[n++] = q->highZ, candidates[n++] = q->highX, candidates[n++] = q->lowZ, candidates[n++] = q->lowX;
        candidates[n++] = DiagonalOf(q, 1, 1), candidates[n++] = DiagonalOf(q, -1, 1);
        candidates[n++] = DiagonalOf(q, 1, -1), candidates[n++] = DiagonalOf(q, -1, -1);
    } else {
        candidates[n++] = q->lowX, candidates[n++] = q->lowZ, candidates[n++] = q->highX, candidates[n++] = q->highZ;
    }
    for (int i = 0; i < n; ++i)
        if (candidates[i] && candidates[i]->stamp == stamp && candidates[i]->depth == q->depth - 1) return candidates[i];
    return nullptr;
}

// Mask 0 means no passage restriction; without that test FailsMask would turn down each quad that
// has a map.
bool Refused(const NavQuad* q, int32_t mask) { return q->IsBlocked() || (mask != 0 && q->FailsMask(mask)); }

// Searches level by level, so the first time the target is met is over the fewest steps. The depth
// limit is inclusive: 1 reaches direct neighbours. On success the list runs from start to target
// with both ends, so 3 steps give 4 entries; on failure it is left as it was. The start quad
// itself is never tested for being blocked.
bool Search(NavigationMap& map, NavQuad* from, NavQuad* to, int32_t depth, DynArray<NavQuad*>* list, int32_t mask,
            bool diagonal) {
    if (!from || !to || depth < 0) return false;
    if (from == to) {
        if (list) {
            list->Clear();
            list->Append(from);
        }
        return true;
    }
    const int32_t stamp = map.NextSearchStamp();
    from->stamp = stamp;
    from->depth = 0;
    std::vector<NavQuad*>* current = &Frontier(0);
    std::vector<NavQuad*>* next = &Frontier(1);
    current->clear();
    current->push_back(from);
    for (int32_t level = 1; !current->empty() && level <= depth; ++level) {
        next->clear();
        for (NavQuad* q : *current) {
            NavQuad* around[8];
            const int count = Neighbours(q, diagonal, around);
            for (int i = 0; i < count; ++i) {
                NavQuad* n = around[i];
                if (!n || n->stamp == stamp) continue;
                // Stamping comes before the refusal test, so a refused quad is examined once per
                // search and not again from its other neighbours.
                n->stamp = stamp;
                if (Refused(n, mask)) {
                    // BackStep never matches this mark: accepted depths end at 0x7FFE, so it looks
                    // for 0x7FFD at most.
                    n->depth = 0x7FFF;
                    continue;
                }
                // Depths past the 16-bit field would alias the refused mark; such a search is far
                // beyond any route a mover asks for.
                n->depth = static_cast<int16_t>(level < 0x7FFE ? level : 0x7FFE);
                next->push_back(n);
                // The target is compared after the refusal test, so a blocked target, or one
                // failing the mask, is not found.
                if (n != to) continue;
                if (list) {
                    list->Clear();
                    // The list is sized with nulls first because the route is written from its end
                    // backwards. Should a back step find nothing, the earlier entries stay null,
                    // and QuadRouteToTriangles skips those.
                    for (int32_t k = 0; k <= level; ++k) list->Append(nullptr);
                    NavQuad* step = to;
                    for (int32_t k = level; k >= 0 && step; --k) {
                        (*list)[k] = step;
                        step = k > 0 ? BackStep(step, diagonal, stamp) : nullptr;
                    }
                }
                return true;
            }
        }
        // Swaps the pointers only; the vectors keep their storage for the next level.
        std::swap(current, next);
    }
    return false;
}

}  // namespace

// Takes the unblocked quad whose centre is closest to the point, from the cells up to n away on
// each side. The result goes to lastPoint, lastTriangle and lastQuad, which change only on
// success.
bool NavigationMap::NearestQuad(const Vec3& point, int32_t n, NavQuad* from, int32_t depth) {
    if (cellsX < 1 || cellsZ < 1) return false;
    // A point off the grid still scans the block its coordinates give.
    const float width = (root.boundsMax.x - root.boundsMin.x) / static_cast<float>(cellsX);
    const float length = (root.boundsMax.z - root.boundsMin.z) / static_cast<float>(cellsZ);
    const float fx = (point.x - root.boundsMin.x) / width, fz = (point.z - root.boundsMin.z) / length;
    // Rejects NaN and infinity, such as a grid of zero width produces, and keeps the conversions
    // below within 32 bits.
    if (!(std::fabs(fx) < 1e9f && std::fabs(fz) < 1e9f)) return false;
    const int32_t cx = static_cast<int32_t>(fx), cz = static_cast<int32_t>(fz);
    // Sets the largest squared distance accepted: n = 2 with a cell diagonal of 35 gives a reach
    // of 70 and a limit of 9800. With n = 0 the limit is 0 and no quad qualifies.
    const float reach = static_cast<float>(n) * cellDiagonal;
    float best = 2.0f * reach * reach;
    NavQuad* winner = nullptr;
    // The upper ends are exclusive, hence the + 1. For a point far off the grid the range is empty
    // and nothing is found.
    const int32_t x0 = std::max(cx - n, 0), x1 = std::min(cx + n + 1, cellsX);
    const int32_t z0 = std::max(cz - n, 0), z1 = std::min(cz + n + 1, cellsZ);
    for (int32_t z = z0; z < z1; ++z)
        for (int32_t x = x0; x < x1; ++x) {
            NavCell* cell = z * cellsX + x < cells.count ? cells[z * cellsX + x] : nullptr;
            if (!cell) continue;
            for (int32_t i = cell->quads.count - 1; i >= 0; --i) {
                NavQuad* q = cell->quads[i];
                if (q->IsBlocked()) continue;
                const float d = Area::DistanceSquared(q->centre, point);
                if (d < best) best = d, winner = q;
            }
        }
    if (!winner) return false;
    // With from given, the winner must also be reachable within depth steps. If it is not, the
    // call fails; the next closest quad is not tried.
    if (from && QuadDistance(from, winner, depth) == 0) return false;
    Vec3 hit;
    AreaTriangle* triangle = nullptr;
    if (!winner->NearestPoint(area, &point, &hit, &triangle)) return false;
    lastPoint = hit;
    lastTriangle = triangle;
    lastQuad = winner;
    return true;
}

bool NavigationMap::SearchQuads(NavQuad* from, NavQuad* to, int32_t depth, DynArray<NavQuad*>* list, int32_t mask) {
    return Search(*this, from, to, depth, list, mask, false);
}

bool NavigationMap::SearchQuadsDiagonal(NavQuad* from, NavQuad* to, int32_t depth, DynArray<NavQuad*>* list,
                                        int32_t mask) {
    return Search(*this, from, to, depth, list, mask, true);
}

// Returns the number of side steps, or 0 when the target is missing, blocked or out of reach. The
// same quad gives 1, as a direct neighbour does, so that 0 can only mean failure. Passage flags
// are not considered.
int32_t NavigationMap::QuadDistance(NavQuad* from, NavQuad* to, int32_t limit) {
    if (!from || !to) return 0;
    if (from == to) return 1;
    const int32_t stamp = NextSearchStamp();
    from->stamp = stamp;
    std::vector<NavQuad*>* current = &Frontier(0);
    std::vector<NavQuad*>* next = &Frontier(1);
    current->clear();
    current->push_back(from);
    for (int32_t level = 1; !current->empty() && level <= limit; ++level) {
        next->clear();
        for (NavQuad* q : *current) {
            NavQuad* around[8];
            const int count = Neighbours(q, false, around);
            for (int i = 0; i < count; ++i) {
                NavQuad* n = around[i];
                if (!n || n->stamp == stamp || n->IsBlocked()) continue;
                n->stamp = stamp;
                if (n == to) return level;
                next->push_back(n);
            }
        }
        std::swap(current, next);
    }
    return 0;
}

AreaTriangle* NavigationMap::FindQuadRoute(AreaTriangle* from, AreaTriangle* to, int32_t depth, int32_t mask) {
    if (!from || !to || from->blocked || to->blocked || !from->quad || !to->quad) return nullptr;
    // The size hint follows the depth but is held between 1 and 32.
    DynArray<NavQuad*> quads(std::max(1, std::min(depth, 32)));
    if (!SearchQuads(from->quad, to->quad, depth, &quads, mask)) return nullptr;
    // The route is left in the triangles' link fields, starting at from, so it lasts until another
    // search rewrites those links.
    QuadRouteToTriangles(from, to, quads);
    return from;
}

// Works from the goal back to the start, pointing each triangle's link at the next one towards the
// goal. With Q0 on the low x side of Q1, going from Q0's B to Q1's A, the shared edge gives Q1's B
// and Q0's A, and the chain becomes Q0 B, Q0 A, Q1 B, Q1 A.
void NavigationMap::QuadRouteToTriangles(AreaTriangle* from, AreaTriangle* to, const DynArray<NavQuad*>& quads) {
    // The end triangles may hold links from an earlier route. A stale one on the goal would carry
    // the path on beyond it.
    from->link = nullptr;
    to->link = nullptr;
    AreaTriangle* current = to;
    for (int32_t k = quads.count - 1; k >= 1; --k) {
        int32_t own = -1, other = -1;
        if (!quads[k] || !quads[k - 1] || !quads[k]->SharedEdgeTriangles(quads[k - 1], own, other)) continue;
        AreaTriangle* mine = &area.triangles[own];
        // When the route enters and leaves a quad through different triangles, the second is
        // inserted, so the chain crosses the diagonal too.
        if (mine != current) {
            mine->link = current;
            current = mine;
        }
        AreaTriangle* theirs = &area.triangles[other];
        theirs->link = current;
        current = theirs;
    }
    // The start may be the other triangle of the first quad, which then needs its own step across
    // the diagonal.
    if (from != current) from->link = current;
}

// Writes the start position, the middle of each edge crossed, then the end, so a chain of 3
// triangles gives 4 points. Each middle carries the triangle being left, the end point the last
// triangle. Without links the path is just start and end.
bool NavigationMap::BuildPathFromTriangles(AreaPos* pos, PathBuffer* path, const Vec3& end) {
    path->count = 0;
    path->Append(pos->Where());
    AreaTriangle* t = pos->triangle;
    // A chain never visits a triangle twice; the bound only guards against stale links.
    for (int32_t steps = 0; t && t->link && steps < area.triangles.count + 1; ++steps) {
        AreaTriangle* next = t->link;
        // Edge 2 is assumed when the first two do not match, so consecutive triangles in the chain
        // must be neighbours.
        const int edge = t->neighbours[0] == next ? 0 : t->neighbours[1] == next ? 1 : 2;
        // Corner indices refer to the vertices of the triangle's own area, so its owner is asked
        // first.
        const Vec3 middle = t->owner ? t->owner->EdgeMiddle(*t, edge) : area.EdgeMiddle(*t, edge);
        path->Append(PathPoint{middle.x, middle.y, middle.z, t});
        t = next;
    }
    path->Append(PathPoint{end.x, end.y, end.z, t});
    return true;
}

// Leaves the unsmoothed path in routeScratchPath. Neither that buffer nor pos is checked for null
// here; FindRoute does so beforehand.
bool NavigationMap::PlanRoute(AreaPos* pos, const Vec3& target, AreaTriangle* targetTriangle, int32_t depth,
                              int32_t mask) {
    if (!FindQuadRoute(pos->triangle, targetTriangle, depth, mask)) return false;
    return BuildPathFromTriangles(pos, routeScratchPath, target);
}

void NavigationMap::SmoothRoute(AreaPos* pos, PathBuffer* path, int32_t mask) { SmoothPath(&area, pos, path, mask); }

bool NavigationMap::FindRoute(AreaPos* pos, const Vec3& target, AreaTriangle* targetTriangle, PathBuffer* path,
                              int32_t depth, int32_t mask) {
    if (!pos || !pos->triangle || !targetTriangle || !routeScratchPath) return false;
    // Keeps only passages the start triangle also has: mask 6 with flags 2 leaves 2, and flags of
    // -1 leave the mask unchanged. If nothing remains, the mask is 0 and Refused no longer tests
    // passages.
    mask &= pos->triangle->passageFlags;
    // A position attached to another surface is routed within that surface's own Area, and the
    // target must lie on the same one. The depth limit has no effect on this branch.
    if (pos->attachedTo && pos->attachedTo != pos->owner) {
        Area* surface = pos->attachedTo;
        if (targetTriangle->owner != surface) return false;
        if (!surface->FindPath(pos->Where(), PathPoint{target.x, target.y, target.z, targetTriangle},
                               routeScratchPath))
            return false;
        SmoothPath(surface, pos, path, mask);
        return true;
    }
    if (!PlanRoute(pos, target, targetTriangle, depth, mask)) return false;
    SmoothRoute(pos, path, mask);
    return true;
}

bool NavigationMap::RouteToPos(AreaPos* pos, const AreaPos& target, PathBuffer* path, int32_t depth, int32_t mask) {
    return FindRoute(pos, target.point, target.triangle, path, depth, mask);
}

// Chooses between an attached surface and this map's quads as FindRoute does, but resets the
// position when no flight is found, which FindRoute leaves to its caller.
bool NavigationMap::FindFleeRoute(AreaPos* pos, const Vec3& from, PathBuffer* path, float distance, float side,
                                  int32_t mask) {
    bool found = false;
    if (pos->triangle && routeScratchPath) {
        mask &= pos->triangle->passageFlags;
        if (pos->attachedTo && pos->attachedTo != pos->owner) {
            Area* surface = pos->attachedTo;
            found = surface->FindPathAway(pos->Where(), routeScratchPath, from, 25.0f, distance, side);
            if (found) SmoothPath(surface, pos, path, mask);
        } else {
            found = PlanFlee(pos, from, distance, side, mask);
            if (found) SmoothRoute(pos, path, mask);
        }
    }
    if (!found) pos->Reset();
    return found;
}

// The flight yields a triangle and no exact target, so the path ends at that triangle's centroid.
bool NavigationMap::PlanFlee(AreaPos* pos, const Vec3& from, float distance, float side, int32_t mask) {
    AreaTriangle* end = FleeFrom(pos->triangle, pos, from, distance, side, mask);
    if (!end) return false;
    const Area& owner = end->owner ? *end->owner : area;
    Vec3 centroid = {0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c) {
        const Vec3& v = owner.Corner(*end, c);
        centroid.x += v.x, centroid.y += v.y, centroid.z += v.z;
    }
    centroid.x *= 0.33333334f, centroid.y *= 0.33333334f, centroid.z *= 0.33333334f;
    return BuildPathFromTriangles(pos, routeScratchPath, centroid);
}

AreaTriangle* NavigationMap::FleeFrom(AreaTriangle* start, AreaPos* pos, const Vec3& from, float distance, float side,
                                      int32_t mask) {
    if (!start || !start->quad) return nullptr;
    distance = BoundedFleeDistance(distance);
    // Only the list's growth step: a far flight grows it a few times rather than reserving the world.
    DynArray<NavQuad*> quads(std::clamp(DoubleToInt32(distance * 1.45 / cellSize), 1, 4096));
    if (!FleeQuads(start->quad, pos, from, distance, side, quads, mask)) return nullptr;
    // FleeQuads returns true only with at least two quads in the list, so the last index is valid.
    // The flight ends on triangle A of the last quad.
    AreaTriangle* end = &area.triangles[quads[quads.count - 1]->triangleA];
    QuadRouteToTriangles(start, end, quads);
    return end;
}

// Walks greedily, one quad at a time, to the free neighbour nearest a goal point lying distance
// away from the threat. There is no backtracking: neighbours are stamped once looked at, so those
// passed over are not considered again. The list begins with the start quad even when the call
// returns false.
bool NavigationMap::FleeQuads(NavQuad* start, AreaPos* pos, const Vec3& from, float distance, float side,
                              DynArray<NavQuad*>& list, int32_t mask) {
    distance = BoundedFleeDistance(distance);
    side = BoundedFleeDistance(side);
    const int32_t stamp = NextSearchStamp();
    start->stamp = stamp;
    std::vector<NavQuad*>& walked = Frontier(0);
    walked.clear();
    walked.push_back(start);
    float awayX = pos->point.x - from.x, awayZ = pos->point.z - from.z;
    const float length = std::sqrt(awayX * awayX + awayZ * awayZ);
    // When the position is exactly on the threat, the direction stays zero and the goal is the
    // position itself.
    if (length > 0.0f) awayX /= length, awayZ /= length;
    // Whole units, as the corners are compared: c0 against points shifted down by half a quad.
    const int64_t goalX = static_cast<int64_t>(pos->point.x + awayX * distance - halfCell);
    const int64_t goalZ = static_cast<int64_t>(pos->point.z + awayZ * distance - halfCell);
    const int64_t startX = static_cast<int64_t>(pos->point.x - halfCell);
    const int64_t startZ = static_cast<int64_t>(pos->point.z - halfCell);
    auto cornerOf = [&](NavQuad* q, int64_t& x, int64_t& z) {
        const Vec3& c0 = q->Corner(area, 0);
        x = static_cast<int64_t>(c0.x), z = static_cast<int64_t>(c0.z);
    };
    // Comparisons below use squared whole units, which avoids square roots.
    const int64_t reach = static_cast<int64_t>(distance * distance);
    const int64_t sideReach = static_cast<int64_t>(side * side);
    // previous is the squared distance to the goal that the next step has to beat, and starts at
    // reach because the position begins that far away. best and its coordinates remember the
    // closest quad so far, from which sidesteps are measured.
    int64_t previous = reach, best = reach, bestX = startX, bestZ = startZ;
    NavQuad* current = start;
    for (;;) {
        NavQuad* chosen = nullptr;
        int64_t limit = 1000000000, chosenX = 0, chosenZ = 0;
        NavQuad* around[8];
        const int count = Neighbours(current, false, around);
        for (int i = 0; i < count; ++i) {
            NavQuad* n = around[i];
            if (!n || n->stamp == stamp) continue;
            // Stamped before the refusal test, so a refused quad is not looked at again later in
            // the walk.
            n->stamp = stamp;
            if (Refused(n, mask)) continue;
            int64_t x, z;
            cornerOf(n, x, z);
            const int64_t d = (x - goalX) * (x - goalX) + (z - goalZ) * (z - goalZ);
            if (d < limit) limit = d, chosen = n, chosenX = x, chosenZ = z;
        }
        if (!chosen) break;
        bool keepPrevious = false;
        // A step that comes no nearer is accepted only as a sidestep, within side of the best
        // quad. With side 50 the bound is 2500, so an offset of 30 and 40 (900 + 1600) still
        // passes. With side 0 the walk ends here.
        if (limit >= previous) {
            const int64_t aside = (chosenX - bestX) * (chosenX - bestX) + (chosenZ - bestZ) * (chosenZ - bestZ);
            if (side == 0.0f || aside > sideReach) break;
            keepPrevious = true;
        } else if (limit <= best) {
            best = limit, bestX = chosenX, bestZ = chosenZ;
        }
        walked.push_back(chosen);
        current = chosen;
        const int64_t fromStart = (chosenX - startX) * (chosenX - startX) + (chosenZ - startZ) * (chosenZ - startZ);
        // Checked after the quad is added, so the one that reaches the full distance is part of
        // the route.
        if (fromStart >= reach) break;
        // After a sidestep the old value stays, so moving away does not make the next step easier
        // to count as progress.
        if (!keepPrevious) previous = limit;
    }
    list.Clear();
    for (NavQuad* q : walked) list.Append(q);
    // The start quad alone is no flight.
    return walked.size() > 1;
}
