// The ridge's raiders: three foes camped on the flat west of the arrival point, beyond the vapour
// vent and out of hearing of the arrival and of the pass's scene. Their type is met first on the
// ridge, so the level scaling makes them as strong as the valley's foes have made the game. They are
// one band (the list's group), led by their chief at the back of the camp (a definition of his own,
// the side the others follow), who takes blows better and strikes harder than the other two (his own
// hit point and damage factors).

#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "level/dynamic_object_manager.h"
#include "ridge_location.h"
#include "world/location/location.h"

bool PlaceRidgeRaiders(Location& location, std::string& error) {
    static constexpr const char* kRaider = "data\\actors\\raider.actor";
    static constexpr const char* kChief = "data\\actors\\raider_chief.actor";
    static constexpr struct {
        float x, z;
        bool chief;
    } kCamp[] = {{-270.0f, -200.0f, false}, {-310.0f, -250.0f, true}, {-260.0f, -300.0f, false}};
    std::vector<Actor*> band;
    Actor* chief = nullptr;
    for (const auto& at : kCamp) {
        const char* definition = at.chief ? kChief : kRaider;
        DynamicObject* raider = DynamicObjectManager::CreateByName(definition, 0, nullptr);
        if (!raider) {
            error = std::string(definition) + " cannot be read";
            return false;
        }
        raider->SetPosition(Vec3{at.x, location.TerrainHeightAt(at.x, at.z), at.z});
        location.dynamicObjects->Add(raider, true);
        Actor* actor = AsActor(raider);
        if (!actor) continue;
        band.push_back(actor);
        if (at.chief) {
            // Percent: blows do him two thirds of their damage, his own do a quarter more.
            actor->hpFactor = 150;
            actor->damFactor = 125;
            chief = actor;
        }
    }
    if (ActorGroupList* group = ActorGroupList::FromArray(band); group && chief) group->leader = chief;
    return true;
}
