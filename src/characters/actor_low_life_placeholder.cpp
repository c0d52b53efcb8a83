// Stand-ins for the hit points' low-life floor and the release of a summoned creature, until the
// damage pipeline and summoning land: no hero alerts, no AI.

#include "characters/actor.h"
#include "events/behaviour/behaviour_manager.h"
#include "world/location/location.h"

void Actor::SetHitPoints(float value) {
    const float floor = lowLifeFraction * maxHitPoints;
    if (lowLifeFraction > 0.0f && value < floor) {
        value = floor;
        const int32_t event = lowLifeEvent;
        lowLifeFraction = 0.0f;
        lowLifeEvent = 0;
        Location* location = GetLocation();
        if (location && location->behaviours) location->behaviours->RunEventById(event);
    }
    DestructibleObject::SetHitPoints(value);
}

void Actor::ReleaseSummon(Actor* demon) {
    if (!demon) return;
    summoned.RemoveAll(demon);
    if (demon->master == this) demon->master = nullptr;
}
