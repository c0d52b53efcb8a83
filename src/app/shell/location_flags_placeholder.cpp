/*
 * Sets a list of flags to one value, then resets the current location's environment if there is
 * one.
 */
#include "app/shell/location_flags_placeholder.h"

#include "events/dialogue/flag_set.h"
#include "game/game_session.h"
#include "world/location/location.h"

void SetObjectFlagAndRefreshLocation(const DynArray<Flag*>& flags, int value) {
    FlagSet::SetAllValues(flags, value);
    if (Location* location = gameSession.currentLocation) location->ResetEnvironment();
}
