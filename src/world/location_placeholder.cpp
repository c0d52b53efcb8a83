/*
 * Keeps each terrain vertex's object list in id order, and sets up and tears down the location
 * with the managers it owns.
 */
#include "world/location_placeholder.h"

#include <algorithm>
#include <cmath>

#include "app/background.h"
#include "foundation/fast_math.h"
#include "fx/effect_list.h"
#include "level/level_services_placeholder.h"
#include "level/navigation_map_placeholder.h"
#include "models/level_object.h"

void TerrainVertex::AttachObject(LevelObject* object) {
    if (std::find(objects.begin(), objects.end(), object) != objects.end()) return;
    // The binary search needs the list already sorted: id 5 goes between 3 and 8. Removal keeps
    // that order.
    auto at = std::lower_bound(objects.begin(), objects.end(), object,
                               [](const LevelObject* a, const LevelObject* b) { return a->id < b->id; });
    objects.insert(at, object);
}

void TerrainVertex::DetachObject(LevelObject* object) {
    auto at = std::find(objects.begin(), objects.end(), object);
    if (at != objects.end()) objects.erase(at);
}

Location::Location()
    : levelObjects(new LevelObjectManager(this)), effects(new EffectList(this)), navigationMap(new NavigationMap) {
    camera.owner = this;
    // Derives the direction from the default angle, replacing the straight-down initial value.
    SetSunAngle(sunAngle);
}

Location::~Location() {
    delete effects;  // before the map: instances stand on its quads
    delete navigationMap;
    delete levelObjects;
}

void Location::RefreshView() {
    viewChanged = 1;
    viewActive = background.viewVisible;
}

void Location::SetSunAngle(float degrees) {
    sunAngle = degrees;
    const float t = std::tan(degrees * 3.14159265f / 180.0f);
    // At 45 degrees the tangent is 1 and s about 0.707, so the horizontal length equals the drop
    // of 1.
    const float s = FastSqrt(0.5f / (t * t));
    sunDirection = {s, -1.0f, s};
    Vec3Normalize(&sunDirection);
}

void Location::AttachToNearestVertex(LevelObject* /*object*/) {}
