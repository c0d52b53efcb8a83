// The menu's background (data/levels/demo/vista.trn): the valley as it stands, with its ground, sky,
// weather, scenery and lying objects, but without a soul in it. The menu runs its background
// location live behind its pages, so the game's valley there would have its creatures come for its
// hero while the player reads the menu: fights, "A new level!" over the title, a hero who may fall.
// Without the hero and the creatures, and without the valley's events (they wait for the hero),
// nothing happens there but the day, the weather and the water.

#include "demo_location.h"

#include <vector>

#include "characters/objects/dynamic_object.h"
#include "events/behaviour/behaviour_manager.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

void MakeMenuVista(Location& location) {
    location.SetHero(nullptr);
    if (location.dynamicObjects) {
        std::vector<DynamicObject*> people;
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (object && (object->GetKindMask() & (DynamicObject::kKindActor | DynamicObject::kKindHeroClass)))
                people.push_back(object);
        for (DynamicObject* person : people) location.dynamicObjects->Remove(person, true);
    }
    if (location.behaviours) location.behaviours->Clear();
    // The valley's flag says the valley is being played; the menu's view of it is not.
    location.SetOnActiveFlag("");
}
