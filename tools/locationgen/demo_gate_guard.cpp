// The valley's gate guard: the "guard" whose greeting the lake-shore scene speaks stands on the beach
// at the edge of the scene's view, off the ways the hero walks, so that the speaker is someone there.

#include <string>

#include "characters/actor/actor.h"
#include "demo_location.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

bool PlaceGateGuard(Location& location, std::string& error) {
    static const char kGuard[] = "data\\actors\\guard.actor";
    auto* guard = dynamic_cast<Actor*>(DynamicObjectManager::CreateByName(kGuard, 0, nullptr));
    if (!guard) {
        error = std::string(kGuard) + " cannot be read";
        return false;
    }
    // The dialogue's speaker is the object's own name; the pointer shows it as obj.guard.
    guard->SetOwnName("guard");
    guard->SetPosition(Vec3{kDemoGateGuardX, location.TerrainHeightAt(kDemoGateGuardX, kDemoGateGuardZ), kDemoGateGuardZ});
    location.dynamicObjects->Add(guard, true);
    return true;
}
