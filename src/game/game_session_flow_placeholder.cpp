// Stand-ins of the session's flow until location changes, saved games, user profiles and the game's
// start and end land: each says its call to the stand-in trace and changes nothing else, except
// where a line says so.

#include <string>

#include <algorithm>

#include "foundation/debug_log.h"
#include "foundation/exception.h"
#include "foundation/stand_in_trace.h"
#include "game/game_session.h"
#include "gui/gui_manager.h"
#include "world/location/location.h"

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
    guiManager.CloseMenu(nullptr);
    Location* location = CreateLocation(beginLocation->c_str());
    if (!location) return;
    visited.push_back(location);
    SetCurrent(location);
}

void GameSession::SetCurrent(Location* location) {
    TraceStandIn("GameSession::SetCurrent");
    if (location == currentLocation) return;
    if (currentLocation) currentLocation->Leave();
    currentLocation = nullptr;
    currentIndex = -1;
    if (!location) return;
    if (location->visitCount == 0) {
        location->Enter();
    } else {
        location->Activate();
    }
    const auto it = std::find(visited.begin(), visited.end(), location);
    if (it != visited.end()) currentIndex = static_cast<int32_t>(it - visited.begin());
}

Location* GameSession::CreateLocation(const char* path) {
    TraceStandIn("GameSession::CreateLocation");
    auto* location = new Location();
    if (path && location->Load(path, nullptr, 0, 0)) return location;
    debugLog->Printf("Location %s could not be loaded\n", path ? path : "");
    location->Clear();
    delete location;
    return nullptr;
}

void GameSession::AskQuit() {
    TraceStandIn("GameSession::AskQuit");
    quitState = 1;
}

void GameSession::ReleaseDeviceObjects() { TraceStandIn("GameSession::ReleaseDeviceObjects"); }

void GameSession::RestoreDeviceObjects() { TraceStandIn("GameSession::RestoreDeviceObjects"); }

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
