// Cursor picking and segment tests against the terrain, the level objects and the navigation map.

#include <cmath>

#include "characters/actor/actor.h"
#include "level/area.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/system/keyboard.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "world/location/hero_movement_quad.h"
#include "world/location/location.h"

namespace {

constexpr float kNoDistanceLimit = 1e10f;  // squared: any hit along the ray counts
constexpr float kContainerSnap = 25.0f;    // half a terrain cell

}  // namespace

// The quad of the triangle the walker stands on comes first; currentCell serves when any link of
// that chain is missing. Null for anything but an actor.
NavQuad* HeroMovementQuad(GameObject* hero) {
    const Actor* actor = AsActor(hero);
    if (!actor) return nullptr;
    if (actor->walker && actor->walker->triangle && actor->walker->triangle->quad) return actor->walker->triangle->quad;
    return actor->currentCell;
}

// Id 0 stands for no object. Level objects are searched first, so they win over a dynamic object
// with the same id.
GameObject* Location::FindObjectById(int32_t id) const {
    if (id == 0) return nullptr;
    if (levelObjects)
        if (LevelObject* object = levelObjects->FindById(id)) return object;
    return dynamicObjects ? dynamicObjects->FindById(id) : nullptr;
}

// Follows the segment from the eye to the far point under the cursor: first the terrain, then the
// objects in front of it, then the navigation quad near the point found. With a container open in
// the editor, only the plane y = 0 is used. When the terrain is missed, the ground point and patch
// of the previous pick stay as they were.
void Location::PickCursor() {
    const Vec3 start = camera.Eye();
    const Vec3 end = cursorFarPoint;

    if (editMode && openContainer) {
        // Objects are arranged in a container on the plane y = 0, not on the terrain.
        if (start.y == 0.0f) {
            cursorGroundPoint = start;
        } else if (end.y != start.y) {
            // The fraction of the segment at which y reaches 0: from y 30 down to -10 it is 30 /
            // 40 = 0.75. A level segment never meets the plane, and the check above keeps it from
            // dividing by zero.
            const float t = start.y / (start.y - end.y);
            cursorGroundPoint = {start.x + (end.x - start.x) * t, 0.0f, start.z + (end.z - start.z) * t};
        }
        // There is no terrain under a container's cursor, so what an earlier pick found must not
        // linger.
        cursorPatch = nullptr;
        cursorCornerVertex = nullptr;
        cursorVertex = nullptr;
        brushCentre = nullptr;
        cursorCorner = 0;
        GameObject* selected = EditorSelection();
        // Alt frees the cursor from the grid, as does a selected object whose lowest place flag is
        // off; with nothing selected the cursor snaps.
        const bool free = keyboard.IsDown(KeyAlt) || (selected && !(selected->editPlaceFlags & 1));
        if (!free) {
            // With a step of 25, 37 becomes 25 and 38 becomes 50.
            cursorGroundPoint.x = std::round(cursorGroundPoint.x / kContainerSnap) * kContainerSnap;
            cursorGroundPoint.z = std::round(cursorGroundPoint.z / kContainerSnap) * kContainerSnap;
        }
        return;
    }

    float best = kNoDistanceLimit;
    Vec3 groundHit = {0.0f, 0.0f, 0.0f};
    TerrainRect* rect = nullptr;
    TerrainCornerVertex* corner = nullptr;
    TerrainVertex* vertex = nullptr;
    int quarter = 0;
    const bool terrainHit =
        terrainRoot.SegmentPick(start, end, &groundHit, &best, &rect, &corner, &vertex, &quarter, true, false, false);
    if (terrainHit) {
        cursorGroundPoint = groundHit;
        cursorPatch = rect;
        cursorCornerVertex = corner;
        cursorVertex = vertex;
        cursorCorner = static_cast<uint8_t>(quarter);
    }
    // The corner tools work on the coarse grid of patch corners.
    brushCentre = (editorTool == 4 || editorTool == 8) ? cursorCornerVertex : cursorVertex;

    bool objectHit = false;
    if (levelObjects) {
        Vec3 hit;
        // The search ends at the ground hit, so objects hidden behind the terrain are not picked;
        // without a ground hit it runs to the far end.
        if (levelObjects->FindSegmentBlocker(hit, start, terrainHit ? cursorGroundPoint : end)) {
            cursorPoint = hit;
            cursorHit = 1;
            objectHit = true;
        }
    }
    if (!objectHit && terrainHit) {
        cursorHit = 1;
        cursorPoint = cursorGroundPoint;
    }

    if (!navigationMap) return;
    if (!cursorHit) {
        // Nothing under the cursor: the triangle of an earlier pick must not be taken for this
        // one.
        navigationMap->lastTriangle = nullptr;
        return;
    }
    NavQuad* from = hero ? HeroMovementQuad(hero) : nullptr;
    // At most two searches run. If this one fails, the second uses the ground point when an object
    // covered it, and otherwise the same point without the hero's quad.
    if (navigationMap->NearestQuad(cursorPoint, 2, from, 60)) return;
    // A point on an object may lie off the walk network; the ground under the cursor may not.
    if (terrainHit && objectHit)
        navigationMap->NearestQuad(cursorGroundPoint, 2, from, 60);
    else
        navigationMap->NearestQuad(cursorPoint, 2, nullptr, 0);
}

// The network is tested only as far as the ground hit, so a network hit lies in front of the
// ground and replaces it, as for a walkway above the terrain. When both miss, the result is false
// and out is untouched.
bool Location::PickTerrainOrNavigation(Vec3& out, const Vec3& start, const Vec3& end) {
    float best = kNoDistanceLimit;
    Vec3 groundHit;
    const bool terrainHit = terrainRoot.SegmentPick(start, end, &groundHit, &best, nullptr, nullptr, nullptr, nullptr,
                                                    true, true, false);
    if (terrainHit) out = groundHit;
    if (navigationMap) {
        Vec3 point;
        NavQuad* quad = nullptr;
        AreaTriangle* triangle = nullptr;
        if (navigationMap->root.RayHit(start, terrainHit ? groundHit : end, &point, nullptr, &quad, &triangle,
                                       false)) {
            out = point;
            return true;
        }
    }
    return terrainHit;
}

bool Location::SegmentHitsObjects(const Vec3& from, const Vec3& to, Vec3* out) {
    // A little beyond the end still counts, so a target standing at the end point is found.
    float maxDistance = SquaredDistance(from, to) + 30.0f;
    Vec3 point = {0.0f, 0.0f, 0.0f};
    bool hit = false;
    if (levelObjects) {
        Vec3 objectPoint;
        if (levelObjects->root.SegmentTest(from, to, objectPoint, &maxDistance, false, 8, 0, nullptr)) {
            // A caller that wants no point needs no nearest hit, so the terrain test is skipped.
            if (!out) return true;
            point = objectPoint;
            hit = true;
        }
    }
    Vec3 groundPoint;
    // Both tests share maxDistance, and a ground hit replaces the object's point. For out to be
    // the nearer of the two, the object test has to leave its own hit's distance in the limit.
    if (terrainRoot.SegmentPick(from, to, &groundPoint, &maxDistance, nullptr, nullptr, nullptr, nullptr, false, false,
                                true)) {
        point = groundPoint;
        hit = true;
    }
    if (hit && out) *out = point;
    return hit;
}
