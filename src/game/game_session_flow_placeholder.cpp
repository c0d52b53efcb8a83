// Stand-ins of the session's flow until location changes, saved games, user profiles and the game's
// start and end land: each says its call to the stand-in trace and changes nothing else, except
// where a line says so.

#include <string>

#include "foundation/debug_log.h"
#include "foundation/stand_in_trace.h"
#include "game/game_session.h"

// Stand-in: names the start action in the log instead of carrying it out.
void GameSession::StartNewGame() {
    TraceStandIn("GameSession::StartNewGame");
    debugLog->Printf("start action: kind %d, \"%s\" (not carried out yet)\n", startAction.kind,
                     startAction.argument ? startAction.argument->c_str() : "");
}

void GameSession::BeginGame() { TraceStandIn("GameSession::BeginGame"); }

void GameSession::EndGame() { TraceStandIn("GameSession::EndGame"); }

void GameSession::RunCheat(const char* /*text*/) { TraceStandIn("GameSession::RunCheat"); }

bool GameSession::LoadLocation(const char* /*name*/, int /*mode*/) {
    TraceStandIn("GameSession::LoadLocation");
    return false;
}

bool GameSession::LoadNewLocation(const char* /*name*/, int /*mode*/) {
    TraceStandIn("GameSession::LoadNewLocation");
    return false;
}

bool GameSession::LoadLastGame() {
    TraceStandIn("GameSession::LoadLastGame");
    return false;
}

bool GameSession::QuickSave() {
    TraceStandIn("GameSession::QuickSave");
    return false;
}

bool GameSession::AutoSave() {
    TraceStandIn("GameSession::AutoSave");
    return false;
}

void GameSession::RefreshUsers() { TraceStandIn("GameSession::RefreshUsers"); }

// Stand-in: stores the folder name lower-cased; its users are not read yet.
void GameSession::SetSaveDir(const char* folder) {
    TraceStandIn("GameSession::SetSaveDir");
    std::string name = folder ? folder : "";
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    saveFolder = name;
}

// Stand-in until portal effects are spawned: the list is kept but nothing plays.
void GameSession::SpawnPortalEffects(const Vec3& /*point*/) { TraceStandIn("GameSession::SpawnPortalEffects"); }

// Stand-ins until the locations keep a map state: the visited locations, last first, are only traced.
void GameSession::StoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) TraceStandIn("GameSession::StoreMapStates");
}

void GameSession::RestoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it) TraceStandIn("GameSession::RestoreMapStates");
}
