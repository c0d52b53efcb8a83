// The location's per-object passes: the frame's draw lists, drawing a list in one pass, the
// environment-mapped layer, shadows and the per-object lighting switch.

#include "world/lighting_cache.h"
#include "world/location.h"

void Location::BuildDrawLists() {}

void Location::DrawObjectList(std::vector<GameObject*>& /*list*/, int /*passWord*/, bool /*backToFront*/,
                              bool /*mirrorOnly*/) {}

void Location::DrawEnvironmentMapped(std::vector<GameObject*>& /*list*/) {}

void Location::DrawShadowVolumes() {}

void Location::DrawSimpleShadows() {}

void Location::SetObjectLighting(GameObject* /*object*/) {}

bool Location::SetLightingCached(bool on) {
    const bool previous = lightingOn != 0;
    lightingOn = on ? 1 : 0;
    return previous;
}

bool SetLightingCached(bool on) { return on; }
