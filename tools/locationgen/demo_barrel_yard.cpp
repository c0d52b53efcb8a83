// The valley's barrel yard: a row of barrels of five strengths east of the road short of the south gateway,
// clear of the road and of the burning torch across it. The supply barrel, packed like a chest, holds a
// revolver besides its chest's drop and marks the global flag "supply_barrel_broken" when it breaks;
// the rain butt holds a shotgun and nothing else (its own drop is withheld); the keg, the ale cask and
// the powder keg each hold a blade for both hands (the twin blades, the two-handed sword and axe)
// besides their own drops.

#include <string>
#include <vector>

#include "characters/objects/destructible_object.h"
#include "demo_location.h"
#include "foundation/formats/parcon.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

// Reads one of the placed object's own keys from its list as the location's objects file writes it.
bool ReadBarrelYardKey(DestructibleObject& object, const std::string& list, std::string& error) {
    size_t position = 0;
    std::string buffer;
    ParconList* parsed = ParconParseString(true, list.c_str(), &position, buffer);
    if (!parsed) {
        error = "the barrel yard's key (" + list + ") does not parse";
        return false;
    }
    ParconCursor cursor(parsed);
    const bool read = object.ReadInstance(&cursor);
    ParconFreeNodeList(parsed);
    if (!read) error = "the barrel yard's key (" + list + ") is not read";
    return read;
}

}  // namespace

bool PlaceBarrelYard(Location& location, std::string& error) {
    const struct {
        const char* file;
        std::vector<std::string> keys;
    } barrels[] = {
        {"data\\objects\\supply_barrel.todestroy",
         {"extItOnDie \"data\\items\\weapons\\revolver.weapon\" (attrProb 0)", "flagsOnDie \"supply_barrel_broken\""}},
        {"data\\objects\\rain_butt.todestroy",
         {"normItOnDie 0", "extItOnDie \"data\\items\\weapons\\shotgun.weapon\" (attrProb 0)"}},
        {"data\\objects\\keg.todestroy", {"extItOnDie \"data\\items\\weapons\\twin_blades.weapon\" (attrProb 0)"}},
        {"data\\objects\\ale_cask.todestroy",
         {"extItOnDie \"data\\items\\weapons\\two_handed_sword.weapon\" (attrProb 0)"}},
        {"data\\objects\\powder_keg.todestroy",
         {"extItOnDie \"data\\items\\weapons\\two_handed_axe.weapon\" (attrProb 0)"}},
    };
    float z = kDemoBarrelYardZ;
    for (const auto& barrel : barrels) {
        auto* object = dynamic_cast<DestructibleObject*>(DynamicObjectManager::CreateByName(barrel.file, 0, nullptr));
        if (!object) {
            error = std::string(barrel.file) + " cannot be read";
            return false;
        }
        for (const std::string& key : barrel.keys)
            if (!ReadBarrelYardKey(*object, key, error)) {
                delete object;
                return false;
            }
        // Set where it stands before it joins the location: a thing to strike has a walker, which
        // placing would move onto the walk network.
        const float x = DemoRoadX(z) + kDemoBarrelYardSide;
        object->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
        location.dynamicObjects->Add(object, true);
        z += kDemoBarrelYardStep;
    }
    return true;
}
