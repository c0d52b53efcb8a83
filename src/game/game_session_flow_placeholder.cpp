// Stand-ins of the session until the locations rebuild their device objects and keep a map state
// around a change of display mode: each says its call to the stand-in trace and changes nothing.

#include "foundation/stand_in_trace.h"
#include "game/game_session.h"

void GameSession::ReleaseDeviceObjects() { TraceStandIn("GameSession::ReleaseDeviceObjects"); }

void GameSession::RestoreDeviceObjects() { TraceStandIn("GameSession::RestoreDeviceObjects"); }

// The visited locations, last first, are only traced.
void GameSession::StoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) TraceStandIn("GameSession::StoreMapStates");
}

void GameSession::RestoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) TraceStandIn("GameSession::RestoreMapStates");
}
