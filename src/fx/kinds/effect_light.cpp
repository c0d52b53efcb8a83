/*
 * Keeps one point light in step with its owner: Place finds the light manager through the owner's
 * location and adds, refreshes or withdraws the record there, and remembers that manager for
 * Remove.
 */
#include "fx/kinds/effect_light.h"

#include "app/draw/light_manager.h"
#include "models/objects/game_object.h"
#include "world/location/location.h"

namespace {

constexpr float kAmbientShare = 0.4f;

}  // namespace

void EffectLight::Place(GameObject* owner, const Vec3& position, uint32_t colour, float range, int32_t attenuation0,
                        float linear, float quadratic) {
    Location* location = owner ? owner->GetLocation() : nullptr;
    LightManager* lights = location ? location->lightManager : nullptr;
    if (!lights) return;
    if (!owner->IsActiveAtDayTime()) {
        // Remove reaches the remembered manager only, which may belong to an earlier location, so
        // the present one is cleared separately.
        lights->RemoveLight(&light);
        Remove();
        return;
    }
    // An owner that moved to another location leaves the old manager holding our address.
    if (manager && manager != lights) Remove();
    InitPointLight(&light, position, colour, range, static_cast<float>(attenuation0), linear, quadratic, kAmbientShare);
    if (!lights->AddLight(&light, kLightDynamic)) lights->UpdateLight(&light);
    manager = lights;
}

void EffectLight::Remove() {
    if (!manager) return;
    manager->RemoveLight(&light);
    manager = nullptr;
}
