// Stand-ins of the session's flow until the game's start and end land: each says its call to the
// stand-in trace and changes nothing else, except where a line says so.

#include <string>

#include <algorithm>

#include "foundation/debug_log.h"
#include "foundation/exception.h"
#include "foundation/stand_in_trace.h"
#include "game/game_session.h"
#include "gui/gui_manager.h"
#include "items/item_generator.h"

// Stand-in: a MENU start action closes every window and opens the menu; any other is only named in
// the log.
void GameSession::StartNewGame() {
    TraceStandIn("GameSession::StartNewGame");
    if (startAction.kind == kActionMenu && startAction.argument) {
        guiManager.CloseAll();
        guiManager.OpenMenu(startAction.argument->c_str());
        return;
    }
    debugLog->Printf("start action: kind %d, \"%s\" (not carried out yet)\n", startAction.kind,
                     startAction.argument ? startAction.argument->c_str() : "");
}

// Stand-in: a BEGIN_NOW action closes the menu and makes the begin location current at the next
// frame step: the caller may be a window that is closing, and closing the menu closes it again.
void GameSession::BeginGame() {
    TraceStandIn("GameSession::BeginGame");
    if (beginGameAction.kind != kActionBeginNow || !beginLocation) return;
    if (pendingRequest != 1) {
        pendingRequest = 1;
        return;
    }
    pendingRequest = 0;
    // Counts of an earlier game must not block unique items in this one.
    ItemGenerator::ResetCounts();
    guiManager.CloseMenu(nullptr);
    LoadNewLocation(beginLocation->c_str(), 0, 0, 1, false);
}

void GameSession::AskQuit() {
    TraceStandIn("GameSession::AskQuit");
    quitState = 1;
}

void GameSession::ReleaseDeviceObjects() { TraceStandIn("GameSession::ReleaseDeviceObjects"); }

void GameSession::RestoreDeviceObjects() { TraceStandIn("GameSession::RestoreDeviceObjects"); }

void GameSession::EndGame() { TraceStandIn("GameSession::EndGame"); }

void GameSession::RunCheat(const char* /*text*/) { TraceStandIn("GameSession::RunCheat"); }

// Stand-ins until the locations keep a map state: the visited locations, last first, are only traced.
void GameSession::StoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) TraceStandIn("GameSession::StoreMapStates");
}

void GameSession::RestoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) TraceStandIn("GameSession::RestoreMapStates");
}
