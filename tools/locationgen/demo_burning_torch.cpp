// The valley's burning torch: a torch that can be struck, beside the road at the south gateway, away
// from the entry and the things ahead of it that a player clicks on.

#include <string>

#include "characters/objects/dynamic_object.h"
#include "demo_location.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

bool PlaceBurningTorch(Location& location, std::string& error) {
    static const char kBurningTorch[] = "data\\objects\\burning_torch.todestroy";
    DynamicObject* torch = DynamicObjectManager::CreateByName(kBurningTorch, 0, nullptr);
    if (!torch) {
        error = std::string(kBurningTorch) + " cannot be read";
        return false;
    }
    // Set where it stands before it joins the location: a thing to strike has a walker, which placing
    // would move onto the walk network.
    const float x = DemoRoadX(kDemoBurningTorchZ) + kDemoBurningTorchSide, z = kDemoBurningTorchZ;
    torch->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
    location.dynamicObjects->Add(torch, true);
    return true;
}
