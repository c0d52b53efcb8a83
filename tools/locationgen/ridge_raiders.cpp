// The ridge's raiders: three foes camped on the flat west of the arrival point, beyond the vapour
// vent and out of hearing of the arrival and of the pass's scene. Their type is met first on the
// ridge, so the level scaling makes them as strong as the valley's foes have made the game.

#include <string>

#include "characters/objects/dynamic_object.h"
#include "level/dynamic_object_manager.h"
#include "ridge_location.h"
#include "world/location/location.h"

bool PlaceRidgeRaiders(Location& location, std::string& error) {
    static constexpr const char* kRaider = "data\\actors\\raider.actor";
    static constexpr struct {
        float x, z;
    } kCamp[] = {{-270.0f, -200.0f}, {-310.0f, -250.0f}, {-260.0f, -300.0f}};
    for (const auto& at : kCamp) {
        DynamicObject* raider = DynamicObjectManager::CreateByName(kRaider, 0, nullptr);
        if (!raider) {
            error = std::string(kRaider) + " cannot be read";
            return false;
        }
        raider->SetPosition(Vec3{at.x, location.TerrainHeightAt(at.x, at.z), at.z});
        location.dynamicObjects->Add(raider, true);
    }
    return true;
}
