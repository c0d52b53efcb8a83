// The location's step of the shared day clock.

#include "app/shell/developer_mode.h"
#include "game/session/game_session.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"

void Location::UpdateDayTime(float seconds, float blendSeconds) {
    // A designer's location (developer mode, no game running) keeps the time of day it was loaded with.
    if (developerMode && !gameSession.GameRuns()) return;
    if (!updateDayTime) {
        // The clock shows this location's own time of day while it does not let time run.
        if (dayTime != 0) dayClock.phase = static_cast<int8_t>(DayPhaseFromMask(dayTime));
        return;
    }
    if (seconds > 0.0f) {
        const int phase = dayClock.phase;
        int share = 0;  // a phase outside the four has none and moves on at once
        if (phase >= 0 && phase <= 3) share = dayTimes[1] != 0 ? static_cast<int8_t>(dayTimes[phase]) : kDefaultDayShares[phase];
        AdvanceDayClock(seconds, share);
    }
    const int mask = DayPhaseToMask(dayClock.phase);
    if (mask != dayTime && timeEnvironments) timeEnvironments->GoToDayTime(mask, blendSeconds);
}
