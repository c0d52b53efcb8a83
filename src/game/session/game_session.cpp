/*
 * Brings the playing session up, takes it down and answers questions about its state. Init applies
 * the configuration before it loads the terrain libraries, sets the clock and lists the users;
 * Shutdown releases the locations first and the libraries they were built with afterwards.
 * ReleaseCurrent only detaches the current location, while ReleaseLocations builds on it and
 * deletes the visited ones. Some queries switch to the menu's scene in menu mode and others stay
 * with currentLocation, so the two kinds can answer for different locations.
 */
#include "game/session/game_session.h"

#include <string>

#include "app/draw/light_manager.h"
#include "app/shell/developer_mode.h"
#include "app/textures/texture_library.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "foundation/files/pak_stream.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "models/effects/model_effect_library.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

GameSession gameSession;

namespace {

constexpr const char* kConfigPath = "data\\config\\config.txt";

// Open returns 0 on success; the stream is local, so the probe keeps nothing open for the load
// that follows.
bool GameFileOpens(const char* path) {
    PakStream stream;
    return stream.Open(path, 'r') == 0;
}

}  // namespace

// At process exit the other subsystems' globals may be gone already, so only the members go here;
// StopGameServices has run Shutdown.
GameSession::~GameSession() = default;

void GameSession::Init() {
    cameraEyeSource = CameraEye;
    lightManager.Reset();
    ReadConfig(kConfigPath);
    std::string localConfig;
    ReadConfig(MakeLanguagePath(localConfig, "config.txt"));
    // A missing library leaves the locations without ground tiles; the game still reaches its menus.
    if (GameFileOpens(kDefaultTextureLibrary)) terrainTextureLibrary.Load(kDefaultTextureLibrary);
    else debugLog->Printf("\"%s\": cannot open the terrain texture library\n", kDefaultTextureLibrary);
    if (GameFileOpens(kDefaultModelLibrary)) terrainModelLibrary.Load(kDefaultModelLibrary);
    else debugLog->Printf("\"%s\": cannot open the terrain model library\n", kDefaultModelLibrary);
    // Must follow both configuration reads, since the configuration can set the start time of day.
    ResetDayClock();
    RefreshUsers();
}

void GameSession::Shutdown() {
    ReleaseLocations();
    pendingScriptCalls.clear();  // the scripts go with the program
    // Goes with the list: the flag stands for a call waiting in it.
    heldCallLeftForStep = false;
    FreeSaveTree();
    FreeConfig();
    users.clear();
    terrainTextureLibrary.Clear();
    terrainModelLibrary.Clear();
    textureLibrary.Clear();
    textureLibrary2.Clear();
    modelEffectLibrary.Clear();  // loaded by the configuration's layer list
    // Another source installed since Init is left in place.
    if (cameraEyeSource == CameraEye) cameraEyeSource = nullptr;
}

void GameSession::ReleaseCurrent() {
    if (currentLocation) {
        // Leave runs while currentLocation still points here, so code that asks the session for it
        // finds it.
        currentLocation->Leave();
        currentLocation = nullptr;
    }
    currentIndex = -1;
    locationLink.Clear();
    travellers.clear();
    backLinkName.clear();
    backLinkPosition.reset();
    backLinkDirection.reset();
    destination.clear();
    to.clear();
    from.clear();
    portalBlocked = 0;
    aiOff = 0;
    playTime = 0.0;
    lightManager.Clear();
}

void GameSession::ReleaseLocations() {
    ReleaseCurrent();
    for (Location* location : visited) {
        // The menu's scene can be in the visited list too; its reference is dropped before the
        // object is deleted.
        if (location == menuLocation) menuLocation = nullptr;
        location->Clear();
        delete location;
    }
    visited.clear();
    currentLocation = nullptr;
    gameMode = 0;
    paused = 0;
    portalBlocked = 0;
    aiOff = 0;
    playTime = 0.0;
}

// In menu mode without a scene this is null, even when a game location is current.
Location* GameSession::GetLocation() const { return guiManager.IsMenuModeOn() ? menuLocation.Get() : currentLocation; }

DynamicObject* GameSession::GetHero() const {
    Location* location = GetLocation();
    return location ? dynamic_cast<DynamicObject*>(location->hero) : nullptr;
}

bool GameSession::IsPaused() const { return !guiManager.IsMenuModeOn() && paused != 0; }

bool GameSession::IsUpdateEnabled() const { return currentLocation && currentLocation->viewActive; }

bool GameSession::GameRuns() const { return gameMode != 0 && currentLocation != nullptr; }

// Without developer mode this is true even with no current location, so callers must still check
// for one.
bool GameSession::GameFlowActs() const { return !developerMode || GameRuns(); }

// Searches currentLocation even in menu mode, where GetHero looks in the menu's scene.
DynamicObject* GameSession::FindObjectById(int32_t id, uint32_t kindMask) const {
    if (!currentLocation || !currentLocation->dynamicObjects) return nullptr;
    return currentLocation->dynamicObjects->FindById(id, kindMask);
}

// The zero vector also stands for a missing navigation map, and cannot be told from a pick at the
// origin.
Vec3 GameSession::GetNavigationPoint() const {
    if (!currentLocation || !currentLocation->navigationMap) return Vec3{0.0f, 0.0f, 0.0f};
    return currentLocation->navigationMap->mouseRayPick.point;
}

bool GameSession::IsAtBase() const {
    return currentLocation && baseLocation && IsCurrentLocationName(baseLocation->c_str());
}

// Static, hence the global; on false, *eye is left unwritten.
bool GameSession::CameraEye(Vec3* eye) {
    Location* location = gameSession.currentLocation;
    if (!location) return false;
    *eye = location->camera.Eye();
    return true;
}
