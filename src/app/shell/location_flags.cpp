/*
 * Writes story flags and then makes the current location re-evaluate what depends on them; the
 * flags are written first so the refresh works from the new values.
 */
#include "app/shell/location_flags.h"

#include "events/dialogue/flag_set.h"
#include "game/session/game_session.h"
#include "world/location/location.h"

namespace {

void RefreshLocation() {
    // Without a current location the flags still change and nothing is refreshed.
    if (Location* location = gameSession.currentLocation) {
        location->ResetEnvironment();
        location->RequestRefresh();
    }
}

}  // namespace

void SetValueAndRefreshLocation(Flag* flag, uint8_t value) {
    if (!flag) return;
    flag->value = value;
    RefreshLocation();
}

void SetObjectFlagAndRefreshLocation(const DynArray<Flag*>& flags, int value) {
    FlagSet::SetAllValues(flags, value);
    RefreshLocation();
}

void SetNamedFlagAndRefreshLocation(const char* name, int value) {
    if (!name) return;
    globalFlags.GetOrAdd(name, value, nullptr);
    RefreshLocation();
}
