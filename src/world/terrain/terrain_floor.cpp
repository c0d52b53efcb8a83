/*
 * Gathers the heights at which something can stand at a terrain vertex into one sorted list per
 * vertex, created when first needed. The ground and object floors go in first, and levels without
 * enough headroom are dropped. FindFloor then matches a level of one vertex with a level of
 * another, and the use counts raised from such matches decide which levels NumberFloors numbers.
 * Levels are addressed by index, so the lists must stay unchanged between matching and the last
 * use of an index.
 */
#include <cmath>

#include "models/objects/level_object.h"
#include "world/terrain/terrain_floor.h"
#include "world/terrain/terrain_vertex.h"

namespace {

FloorLevel GroundLevel(float height) {
    FloorLevel level{};
    level.height = height;
    return level;
}

FloorList* EnsureList(void*& slot) {
    if (!slot) slot = new FloorList;
    return static_cast<FloorList*>(slot);
}

}  // namespace

// Ground sorts as if it lay 1000 lower. Ground at 50 has the key -950 and an object floor at 20
// the key 20, so the ground comes first. The factor 1000 keeps differences down to 0.001 from
// being cut to zero by the cast.
int TerrainVertex::CompareFloors(const FloorLevel& a, const FloorLevel& b) {
    const float keyA = a.object ? a.height : a.height - 1000.0f;
    const float keyB = b.object ? b.height : b.height - 1000.0f;
    return static_cast<int>((keyA - keyB) * 1000.0f);
}

void TerrainVertex::AddGroundFloor() {
    FloorList* list = Floors();
    if (list && (list->listFlags & FloorList::kGroundAdded)) return;
    // Object floors may already be present from another quarter that shares this vertex. With the
    // ground at 10, a lowest floor at 60 is below 75 and leaves no headroom, so no ground level is
    // added.
    if (list && list->levels.count > 0 && list->levels[0].height < position.y + kFloorHeadroom) return;
    list = EnsureList(floors);
    list->listFlags |= FloorList::kGroundAdded;
    const FloorLevel ground = GroundLevel(position.y);
    list->levels.Insert(0, &ground);
}

void TerrainVertex::AddObjectFloors(LevelObject* const* objects, int count) {
    if (count == 0) return;
    if (Floors() && (Floors()->listFlags & FloorList::kObjectsAdded)) return;
    FloorList* list = EnsureList(floors);
    // Set before any object is tested, so the vertex is processed once even when nothing is hit.
    list->listFlags |= FloorList::kObjectsAdded;
    DynArray<FloorLevel>& levels = list->levels;
    for (int i = 0; i < count; ++i) {
        LevelObject* object = objects[i];
        if (position.x < object->boxMin.x || position.x > object->boxMax.x || position.z < object->boxMin.z ||
            position.z > object->boxMax.z)
            continue;
        Vec3 hit{0.0f, 0.0f, 0.0f};
        float limit = 1e10f;
        const Vec3 from{position.x, position.y + 5000.0f, position.z};
        const Vec3 to{position.x, position.y - 20.0f, position.z};
        if (!object->HitPaths(hit, from, to, &limit)) continue;
        FloorLevel level{};
        // The path reaches 20 below the vertex, so a surface slightly sunk into the terrain still
        // counts, raised to the vertex height.
        level.height = hit.y > position.y ? hit.y : position.y;
        level.object = object;
        level.objects[0] = object;
        level.objectCount = 1;
        int32_t lo = 0, hi = levels.count;
        // Finds the first level that sorts after the new one; equal levels keep their order of
        // insertion.
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (CompareFloors(levels[mid], level) <= 0) lo = mid + 1;
            else hi = mid;
        }
        levels.Insert(lo, &level);
    }
    if (levels.count < 2) return;
    // From the top down: whatever lies too close below the kept level is no floor of its own.
    int32_t kept = levels.count - 1;
    for (int32_t i = levels.count - 2; i >= 0; --i) {
        FloorLevel& lower = levels[i];
        const float gap = levels[kept].height - lower.height;
        // With the kept level at 100, a level at 30 has a gap of 70 and becomes the next kept one.
        // One at 60 is removed, and one at 95 is removed after passing its object to the kept
        // level, which holds at most four.
        if (gap >= kFloorHeadroom) {
            kept = i;
            continue;
        }
        FloorLevel& top = levels[kept];
        if (gap < kFloorMergeDistance && lower.object && top.objectCount < 4) top.objects[top.objectCount++] = lower.object;
        levels.RemoveAt(i);
        // The removed level lay below the kept one, whose index therefore moves down by one.
        --kept;
    }
}

// A level of the same object wins at once; ground must also agree in height unless anyGround is
// set. Otherwise an object level sharing a merged object with the reference counts as exact, and
// failing that the nearest object level less than 20 away is returned with exactOut at 0. The
// outputs mean something only when the result is not null.
FloorLevel* TerrainVertex::FindFloor(float height, const LevelObject* object, int* indexOut, bool objectsOnly,
                                     bool anyGround, const FloorLevel* reference, int* exactOut) {
    FloorList* list = Floors();
    if (!list || list->levels.count == 0 || (objectsOnly && !object)) return nullptr;
    *exactOut = 0;
    float best = kFloorFallbackLimit;
    FloorLevel* candidate = nullptr;
    for (int32_t i = 0; i < list->levels.count; ++i) {
        FloorLevel& level = list->levels[i];
        if (objectsOnly && !level.object) continue;
        if (level.object == object) {
            if (object || anyGround || std::fabs(level.height - height) <= floorMatchTolerance) {
                *indexOut = i;
                *exactOut = 1;
                return &level;
            }
            continue;
        }
        if (!level.object) continue;
        bool shared = false;
        for (int a = 0; a < level.objectCount && !shared; ++a)
            for (int b = 0; reference && b < reference->objectCount; ++b)
                if (level.objects[a] == reference->objects[b]) shared = true;
        if (shared) {
            candidate = &level;
            *indexOut = i;
            // No height difference is below zero, so a later level that is merely near cannot
            // displace this one.
            best = 0.0f;
            *exactOut = 1;
        } else if (std::fabs(level.height - height) < best) {
            candidate = &level;
            *indexOut = i;
            best = std::fabs(level.height - height);
        }
    }
    return candidate;
}

void TerrainVertex::NumberFloors(int32_t& counter) {
    FloorList* list = Floors();
    if (!list) return;
    // Unused levels get -1 without advancing the counter, which keeps the numbers of used levels
    // consecutive.
    for (FloorLevel& level : list->levels) level.number = level.useCount < 1 ? -1 : counter++;
}

void TerrainVertex::ReleaseFloors() {
    delete Floors();
    floors = nullptr;
}
