// The session's locations: the visited list (sorted by lower-cased name), loading a location, the
// change from one location to another with the objects that travel, and the links that portals,
// gateways and the way home set up.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "app/shell/console.h"
#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "events/active_box.h"
#include "events/slide_show.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/files/pak_stream.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "sound/sound3d.h"
#include "world/location/location.h"
#include "world/location/location_path_rules.h"
#include "world/sky/time_environment_table.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr int kEntryBoxKind = 3;
constexpr int kReturnPortalKind = 2;
constexpr float kArrivalSearchRadius = 100.0f;

std::string LowerLocationName(const char* text) {
    std::string lower = text ? text : "";
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool EqualNoCase(const char* a, const char* b) { return a && b && LowerLocationName(a) == LowerLocationName(b); }

// Location names come from portals, events, scripts and saves and become file paths: long names,
// absolute paths and paths that climb out of the data folders are refused here.
bool AcceptLocationName(const char* name) {
    if (!name || !*name) {
        debugLog->Printf("Location change: no location name given\n");
        return false;
    }
    if (std::strlen(name) > GameSession::kMaxLocationName) {
        debugLog->Printf("Location change: the name \"%.64s...\" is longer than %zu bytes\n", name,
                         GameSession::kMaxLocationName);
        return false;
    }
    if (!IsScriptReadPathAllowed(name)) {
        debugLog->Printf("Location change: \"%s\" lies outside the data folders\n", name);
        return false;
    }
    return true;
}

// The slide show shown on the way into a location: its path with the extension "img".
std::string SlideShowPath(const char* locationPath) {
    std::string path = locationPath ? locationPath : "";
    const size_t dot = path.find_last_of('.');
    const size_t folder = path.find_last_of("\\/");
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder)) path.resize(dot);
    return path + ".img";
}

bool GameFileExists(const std::string& path) {
    PakStream stream;
    return stream.Open(path.c_str(), 'r') == 0;
}

void EnterByMode(Location* location, int mode) {
    if (!location) return;
    if (mode == 1) location->Enter();
    else if (mode == 2) location->Activate();
}


void EnterAfterSlideShow(void*) { EnterByMode(gameSession.currentLocation, gameSession.slideShowEntryMode); }

void GiveSessionLibraries(Location* location) {
    location->terrainTextureLibrary = &terrainTextureLibrary;
    location->terrainModelLibrary = &terrainModelLibrary;
}

// A hero that lost its mana shield on the way selects the shield's spell again: from its book, else
// from its magic items.
void ReselectManaShield(const std::vector<DynamicObject*>& movers) {
    for (DynamicObject* mover : movers) {
        Actor* actor = AsActor(mover);
        if (!actor || actor->rememberedManaShield == 0 || actor->manaShieldSpellId != 0) continue;
        if (!actor->SelectSpellBy(1, actor->rememberedManaShield)) actor->SelectSpellBy(2, actor->rememberedManaShield);
        actor->rememberedManaShield = 0;
    }
}

}  // namespace

struct GameSession::Arrival {
    std::optional<Vec3> point;
    std::optional<Vec3> direction;
    bool reverse = false;
    ActiveBox* box = nullptr;  // the active box arrived at, when the entry names one
    bool endShield = false;    // arrived at a box that is not an entry box: mana shields end
    bool reselectShield = false;  // arrived at an object or a position: remembered shields come back
};

Location* GameSession::CreateLocation(const char* name, int32_t cellsX, int32_t cellsZ, bool* useStored) {
    if (!AcceptLocationName(name)) {
        if (useStored) *useStored = false;
        return nullptr;
    }
    const std::string lower = LowerLocationName(name);
    auto* location = new Location();
    GiveSessionLibraries(location);

    // Objects and sounds made while the file loads belong to the new location; no list is heard
    // meanwhile, so nothing the load does reaches the sounds of the location still current.
    LocationSounds* previousLoadingSounds = sound3D.loadingSounds;
    LocationSounds* previousActiveSounds = sound3D.activeSounds;
    sound3D.loadingSounds = &location->sounds;
    sound3D.activeSounds = nullptr;
    Location* previousCurrent = currentLocation;
    currentLocation = location;

    ChunkReader reader;
    ChunkReader* stored = useStored && *useStored ? OpenStoredLocation(lower.c_str(), reader) : nullptr;
    // A fresh location has applied nothing yet: a stored state whose update count happens to match
    // the new location's must not be taken for one already applied (the objects come only from it).
    if (stored) location->frameNumber = 0;
    bool loaded = false;
    try {
        loaded = location->Load(lower.c_str(), stored, cellsX, cellsZ);
    } catch (...) {
        // A damaged file: the location that was current stays so, whoever catches the error.
        currentLocation = previousCurrent;
        sound3D.loadingSounds = previousLoadingSounds;
        sound3D.activeSounds = previousActiveSounds;
        location->Clear();
        delete location;
        throw;
    }
    if (useStored && *useStored && !stored) *useStored = false;

    currentLocation = previousCurrent;
    sound3D.loadingSounds = previousLoadingSounds;
    sound3D.activeSounds = previousActiveSounds;
    if (loaded) return location;
    debugLog->Printf("Location %s could not be loaded\n", name);
    location->Clear();
    delete location;
    return nullptr;
}

void GameSession::AbandonLocationChange() {
    // A portal's fade left its traveller invisible for the arrival: it stays visible where it is.
    for (int32_t id : travellers)
        if (auto* object = currentLocation ? FindObjectById(id) : nullptr) object->SetAlpha(1.0f);
    // The travellers and the link were meant for this change: a later one must not take them.
    travellers.clear();
    locationLink.Clear();
}

Location* GameSession::LoadNewLocation(const char* name, int32_t cellsX, int32_t cellsZ, int mode, bool useStored) {
    bool stored = useStored;
    // Created before the old location's sounds go, so that a failed load leaves the game as it was.
    Location* location = nullptr;
    try {
        location = CreateLocation(name, cellsX, cellsZ, &stored);
    } catch (...) {
        AbandonLocationChange();
        throw;
    }
    if (!location) {
        AbandonLocationChange();
        return nullptr;
    }
    return ChangeToNewLocation(location, stored ? mode : 1);
}

Location* GameSession::LoadAskedLocation(const char* asker, const char* name, int32_t cellsX, int32_t cellsZ) {
    Location* location = nullptr;
    try {
        location = CreateLocation(name, cellsX, cellsZ, nullptr);
    } catch (const Exception& e) {
        if (!RefusedAsDamaged(e, asker, name ? name : "", "the current location stays")) throw;
        AbandonLocationChange();
        return nullptr;
    }
    if (!location) {
        WarnOnConsole("", name, 0, "%s: \"%s\" cannot be read; the current location stays", asker, name ? name : "");
        AbandonLocationChange();
        return nullptr;
    }
    // A designer's load ends the game that ran before it (its locations go, and the game mode with
    // them): the location is edited, whatever was played first, and no game-flow event of a game
    // plays it meanwhile. Only a load that succeeded ends it.
    if (gameMode != 0) ReleaseLocations();
    return ChangeToNewLocation(location, 1);
}

bool GameSession::WriteLocation(const char* asker, Location& location, const char* path, bool rename) {
    // A played location's events have moved objects and taken some along (a guardian that joined the
    // hero is off the map): written, its file would lose them.
    if (GameFlowActs()) {
        WarnOnConsole("", path, 0,
                      "%s: \"%s\" is not written: the location is played, and its events have moved and taken its "
                      "objects; a location is saved from the editor (started with -editor, loaded with TerrainLoad)",
                      asker, path ? path : "");
        return false;
    }
    if (!location.HasTerrain()) {
        WarnOnConsole("", path, 0,
                      "%s: the location has no terrain grid, and its file would not load again; \"%s\" is not written",
                      asker, path ? path : "");
        return false;
    }
    if (location.Write(path, rename)) return true;
    WarnOnConsole("", path, 0, "%s: the location could not be written to \"%s\"", asker, path ? path : "");
    return false;
}

Location* GameSession::ChangeToNewLocation(Location* location, int mode) {
    sound3D.DetachLocationSounds();
    AddAndChange(location, 0);
    // Input given while the location loaded is dropped.
    CheckQuit();
    keyboard.Update();
    mouse.Update();
    slideShowEntryMode = mode;
    const std::string show = SlideShowPath(location->filePath);
    if (!GameFileExists(show) || !StartSlideShow(show.c_str(), EnterAfterSlideShow)) EnterByMode(location, mode);
    return location;
}

Location* GameSession::LoadLocation(const char* name, int mode) {
    if (!AcceptLocationName(name)) {
        AbandonLocationChange();
        return nullptr;
    }
    // A location reached the game's way (a game begun, the hero choice, a portal, a saved game) is a
    // game's: set before it is entered, whose day-time step asks. A designer's loads (the console's,
    // the editor's) go through LoadAskedLocation, which ends a game that ran.
    const uint8_t gameModeBefore = gameMode;
    gameMode = 1;
    int32_t index = -1;
    if (Location* location = FindLocation(name, &index)) {
        ChunkReader reader;
        if (ChunkReader* stored = OpenStoredLocation(location->filePath, reader)) location->ReadSaveState(*stored);
        else mode = 1;
        ChangeLocation(index, mode);
        return location;
    }
    Location* loaded = LoadNewLocation(name, 0, 0, mode, true);
    if (!loaded) gameMode = gameModeBefore;
    return loaded;
}

void GameSession::FindArrival(Location* previous, Location* next, Arrival& arrival) const {
    const LocationLink& link = locationLink;
    if (link.entryName) {
        // An entry name that names no object leaves no arrival point: the travellers stay where they are.
        LevelObject* object = next->levelObjects ? next->levelObjects->FindByName(link.entryName->c_str(), 0) : nullptr;
        if (!object) {
            debugLog->Printf("Location change: %s has no entry \"%s\"\n", next->filePath ? next->filePath : "",
                             link.entryName->c_str());
            return;
        }
        auto* box = (object->kindMask & LevelObject::kKindDevActiveBox) ? dynamic_cast<ActiveBox*>(object) : nullptr;
        if (box) {
            Vec3 point, direction;
            box->TargetPosition(point, &direction);
            arrival.point = point;
            arrival.direction = direction;
            arrival.box = box;
            if (box->kind == kEntryBoxKind) arrival.reverse = box->parBool1 != 0;
            else arrival.endShield = true;
        } else {
            Vec3 point, direction;
            arrival.point = object->GetPosition(point);
            arrival.direction = object->GetFacing(direction);
            arrival.reselectShield = true;
        }
        return;
    }
    if (link.targetPosition) {
        arrival.point = link.targetPosition;
        arrival.direction = link.targetDirection;
        arrival.reselectShield = true;
        return;
    }
    if (!previous || !next->levelObjects) return;
    LevelObjectList boxes;
    next->levelObjects->CollectMarkersByKind(boxes, LevelObject::kKindDevActiveBox);
    for (int32_t i = boxes.count - 1; i >= 0; --i) {
        auto* box = dynamic_cast<ActiveBox*>(boxes[i]);
        if (!box || box->kind != kEntryBoxKind || !EqualNoCase(box->parStr0.c_str(), previous->filePath)) continue;
        Vec3 point, direction;
        box->TargetPosition(point, &direction);
        arrival.point = point;
        arrival.direction = direction;
        arrival.reverse = box->parBool1 != 0;
        return;
    }
}

void GameSession::PlaceTravellers(const std::vector<DynamicObject*>& movers, Location* next, const Arrival& arrival) {
    for (DynamicObject* mover : movers) {
        if (next->dynamicObjects) next->dynamicObjects->Add(mover, false);
        Vec3 from;
        if (arrival.point) from = *arrival.point;
        else mover->GetPosition(from);
        Vec3 placed = from;
        if (!next->navigationMap ||
            !next->navigationMap->FindFreePosition(from, kArrivalSearchRadius, &placed, nullptr, nullptr, mover))
            placed = from;
        // Placed, not only moved: its place on the walk area, made when it was added, still stands
        // where it stood in the location it left, and every walk would start from there.
        mover->PlaceAt(nullptr, nullptr, placed);
        if (arrival.direction) mover->SetYaw(HeadingDegrees(*arrival.direction));
        Actor* actor = AsActor(mover);
        if (!actor) continue;
        next->SetHero(actor);
        if (!arrival.endShield) continue;
        const int32_t spell = actor->manaShieldSpellId;
        if (actor->EndManaShield() && spell != 0) actor->rememberedManaShield = spell;
    }
}

void GameSession::ChangeLocation(int32_t index, int mode) {
    if (index < 0 || index >= static_cast<int32_t>(visited.size())) return;
    guiManager.CloseAll();
    Location* previous = currentLocation;
    Location* next = visited[static_cast<size_t>(index)];
    currentLocation = next;
    currentIndex = index;
    background.clearColour = next->backgroundColour.packed;

    // The travellers leave the old location; ids it no longer knows are skipped.
    std::vector<DynamicObject*> movers;
    if (previous && previous->dynamicObjects) {
        for (int32_t id : travellers) {
            DynamicObject* object = previous->dynamicObjects->FindById(id);
            if (object && previous->dynamicObjects->RemoveById(id, false)) movers.push_back(object);
        }
    }
    travellers.clear();

    Arrival arrival;
    if (!movers.empty()) {
        FindArrival(previous, next, arrival);
        if (arrival.reselectShield) ReselectManaShield(movers);
        PlaceTravellers(movers, next, arrival);
    }

    if (arrival.direction) {
        Vec3 look = *arrival.direction;
        if (locationLink.portal == 0) {
            look.x = -look.x;
            look.z = -look.z;
        }
        if (arrival.reverse) {
            look.x = -look.x;
            look.z = -look.z;
        }
        Camera& camera = next->camera;
        camera.yaw = camera.targetYaw = YawOfVector(look);
        camera.zoomLimit = Camera::kNoZoomLimit;
        camera.zoomLimitAge = 0.3f;
        camera.UpdateDirectionFromAngles();
    }

    if (locationLink.portal) {
        SetBackLink(locationLink.sourceName ? locationLink.sourceName->c_str() : nullptr,
                    locationLink.sourcePosition ? &*locationLink.sourcePosition : nullptr,
                    locationLink.sourceDirection ? &*locationLink.sourceDirection : nullptr);
        if (arrival.box) arrival.box->kind = kReturnPortalKind;
    }

    if (previous && previous != next) {
        previous->Leave();
        StoreLocationState(previous);
        if (locationLink.unloadOld || previous->removeFlag) RemoveLocation(previous);
    }

    next->heroFadeTimer = 0.0f;
    if (arrival.point && locationLink.portal && next->hero) next->StartHeroFade(next->hero, false);
    locationLink.Clear();

    gameSpeed = 1.0;
    CallHudClear();
    EnterByMode(next, mode);

    guiManager.RefreshVisibleWindows();
    const float brightness = background.gamma.target[1];
    background.SetGammaChannel(1, -1.0f, 0.0f);
    background.SetGammaChannel(1, brightness, 0.2f);
    guiManager.SyncToggles();
    paused = 0;
    ResetFrameTimer();
}

int32_t GameSession::AddLocation(Location* location) {
    const std::string key = LowerLocationName(location->filePath);
    auto at = std::lower_bound(visited.begin(), visited.end(), key,
                               [](Location* entry, const std::string& name) { return LowerLocationName(entry->filePath) < name; });
    const auto index = static_cast<int32_t>(at - visited.begin());
    // A designer's load (the console's, the editor's reload, an import or copy) of a location already
    // in memory: the earlier copy goes and this one takes its place. Kept, each load would add a
    // location of the same name, which the list's look-ups cannot tell apart, and memory would grow
    // with every reload.
    if (at != visited.end() && *at != location && LowerLocationName((*at)->filePath) == key) {
        RemoveLocationAt(index);
        at = visited.begin() + index;
    }
    visited.insert(at, location);
    if (currentIndex >= index) ++currentIndex;
    return index;
}

void GameSession::AddAndChange(Location* location, int mode) { ChangeLocation(AddLocation(location), mode); }

Location* GameSession::FindLocation(const char* name, int32_t* index) const {
    const std::string key = LowerLocationName(name);
    auto at = std::lower_bound(visited.begin(), visited.end(), key,
                               [](Location* entry, const std::string& text) { return LowerLocationName(entry->filePath) < text; });
    if (index) *index = static_cast<int32_t>(at - visited.begin());
    if (at == visited.end() || LowerLocationName((*at)->filePath) != key) return nullptr;
    return *at;
}

void GameSession::RemoveLocation(Location* location) {
    const auto at = std::find(visited.begin(), visited.end(), location);
    if (at != visited.end()) RemoveLocationAt(static_cast<int32_t>(at - visited.begin()));
}

void GameSession::RemoveLocationAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(visited.size())) return;
    Location* location = visited[static_cast<size_t>(index)];
    if (location == currentLocation) {
        location->Leave();
        currentLocation = nullptr;
        currentIndex = -1;
        background.clearColour = 0;
    } else if (location->entered) {
        // The location a copy or an import was built from, made current while it was built: it goes
        // as a location left goes (its music, sounds, lights and its hero's windows).
        location->Leave();
    }
    visited.erase(visited.begin() + index);
    if (currentIndex > index) --currentIndex;
    if (location == menuLocation) menuLocation = nullptr;
    location->Clear();
    delete location;
}

void GameSession::SetCurrent(Location* location) {
    if (location == currentLocation) return;
    if (currentLocation) currentLocation->Leave();
    currentLocation = location;
    const auto it = std::find(visited.begin(), visited.end(), location);
    currentIndex = location && it != visited.end() ? static_cast<int32_t>(it - visited.begin()) : -1;
    if (location) {
        if (location->visitCount > 0) location->Activate();
        else location->Enter();
    }
    ResetFrameTimer();
}

void GameSession::SetPendingLocation(const char* name) { pendingLocation = LowerLocationName(name); }

Location* GameSession::CreateEmptyLocation() {
    auto* location = new Location();
    GiveSessionLibraries(location);
    sound3D.DetachLocationSounds();
    sound3D.AttachLocationSounds(&location->sounds, location->camera.eye, location->camera.direction);
    currentLocation = location;
    currentIndex = -1;
    return location;
}

void GameSession::AdoptLocation(Location* location) {
    currentLocation = nullptr;
    currentIndex = -1;
    sound3D.DetachLocationSounds();
    AddAndChange(location, 1);
}

Location* GameSession::BuildAskedLocation(const char* asker, const char* path,
                                          const std::function<bool(Location&)>& build) {
    Location* previous = currentLocation;
    const int32_t previousIndex = currentIndex;
    LocationSounds* heard = sound3D.activeSounds;
    const Vec3 listener = sound3D.listenerPosition;
    Location* location = CreateEmptyLocation();
    // The empty location goes; the one that was current is so again, and heard again.
    auto giveBack = [&] {
        location->Clear();
        delete location;
        currentLocation = previous;
        currentIndex = previousIndex;
        if (heard) sound3D.AttachLocationSounds(heard, listener, previous ? previous->camera.direction : Vec3{0, 0, 1});
    };
    const char* name = path ? path : "";
    bool built = false;
    try {
        built = build(*location);
    } catch (const Exception& e) {
        giveBack();
        if (!RefusedAsDamaged(e, asker, name, "the current location stays")) throw;
        return nullptr;
    } catch (...) {
        giveBack();
        throw;
    }
    if (!built) {
        giveBack();
        WarnOnConsole("", name, 0, "%s: \"%s\" cannot be read; the current location stays", asker, name);
        return nullptr;
    }
    // A location without a grid could be neither edited nor saved.
    if (!location->HasTerrain()) {
        giveBack();
        WarnOnConsole("", name, 0, "%s: \"%s\" gives no terrain; the current location stays", asker, name);
        return nullptr;
    }
    // As a designer's load does, a location a tool built ends the game that ran before it.
    if (gameMode != 0) {
        currentLocation = previous;
        currentIndex = previousIndex;
        ReleaseLocations();
    }
    AdoptLocation(location);
    return location;
}

void GameSession::FreeOtherLocations() {
    dayClock.phase = 1;
    dayClock.phaseFraction = 0.5f;
    Location* shown = GetLocation();
    std::vector<Location*> kept;
    for (Location* location : visited) {
        if (location == currentLocation || location == shown) {
            kept.push_back(location);
            continue;
        }
        if (location == menuLocation) menuLocation = nullptr;
        location->Clear();
        delete location;
    }
    visited = std::move(kept);
    const auto it = std::find(visited.begin(), visited.end(), currentLocation);
    currentIndex = currentLocation && it != visited.end() ? static_cast<int32_t>(it - visited.begin()) : -1;
    BuildSaveTree(2);
}

bool GameSession::LinkToBase() {
    if (!baseLocation || !currentLocation || !currentLocation->portalsEnabled) return false;
    locationLink.ClearSource();
    locationLink.Set(baseLocation->c_str(), baseEntry.empty() ? nullptr : baseEntry.c_str(), 1);
    return true;
}

bool GameSession::LinkBack() {
    if (backLinkName.empty() || !currentLocation) return false;
    locationLink.ClearSource();
    locationLink.SetTarget(backLinkName.c_str(), backLinkPosition ? &*backLinkPosition : nullptr,
                           backLinkDirection ? &*backLinkDirection : nullptr, 1);
    return true;
}

void GameSession::SetBackLink(const char* name, const Vec3* position, const Vec3* direction) {
    backLinkName = name ? name : "";
    backLinkPosition = position ? std::optional<Vec3>(*position) : std::nullopt;
    backLinkDirection = direction ? std::optional<Vec3>(*direction) : std::nullopt;
}

void GameSession::SpawnPortalEffects(const Vec3& point) {
    if (!currentLocation || !currentLocation->effects) return;
    if (portalEffects.empty()) ReportMissing("effect list", "portalFx", "the portal");
    for (EffectLibraryEntry* entry : portalEffects) {
        if (!entry) continue;
        std::unique_ptr<EffectInstance> effect = entry->Instantiate();
        if (!effect) continue;
        effect->SetPosition(point);
        effect->Start();
        currentLocation->effects->Add(std::move(effect));
    }
}

// --- Around a change of display mode ---

// The fog layer is a location's one device surface: kept as a chunk while the mode changes.
void GameSession::StoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it)
        if (*it) (*it)->StashFog();
}

void GameSession::RestoreMapStates() {
    for (auto it = visited.rbegin(); it != visited.rend(); ++it)
        if (*it) (*it)->RestoreFog();
}

void GameSession::ReleaseDeviceObjects() { StoreMapStates(); }

void GameSession::RestoreDeviceObjects() { RestoreMapStates(); }
