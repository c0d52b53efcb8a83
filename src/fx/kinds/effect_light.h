#pragma once
// The one dynamic point light that a LIGHT or FLASH effect keeps in the light manager of its owner's
// location. The manager holds the record's address, so the light is taken out of it before the
// record goes.

#include <cstdint>

#include "foundation/math/vector.h"
#include "platform/render/render_types.h"

class GameObject;
class LightManager;

class EffectLight {
public:
    EffectLight() = default;
    ~EffectLight() { Remove(); }
    EffectLight(const EffectLight&) = delete;
    EffectLight& operator=(const EffectLight&) = delete;

    // Registers the light (dynamic, ambient 0.4 of the colour) with the light manager of the owner's
    // location, or refreshes it there. Nothing without an owner, a location or a manager; removed
    // while the owner is not active at the location's time of day. attenuation0 is the effect's
    // light flags value, which stands in that place.
    void Place(GameObject* owner, const Vec3& position, uint32_t colour, float range, int32_t attenuation0,
               float linear, float quadratic);
    // Out of the manager it is registered with; nothing when it is in none.
    void Remove();

    Light light{};
    LightManager* manager = nullptr;  // the manager holding the light; none while it is not placed
};
