/*
 * Start-up reads config.txt and hands each known top-level list to the subsystem it configures,
 * while shutdown drops the current location and clears the texture and model effect libraries. The
 * queries for the camera eye, the hero and the drop point go through currentLocation, which starts
 * null, so they give false, null or the zero point until a location is set. Shutdown also takes
 * back the eye source that Init installed.
 */
#include "game/game_session_placeholder.h"

#include "app/shell/key_bindings.h"
#include "app/textures/texture_library.h"
#include "characters/dynamic_object_placeholder.h"
#include "foundation/debug_draw.h"
#include "foundation/debug_log.h"
#include "foundation/parcon.h"
#include "foundation/stand_in_trace.h"
#include "level/navigation_map.h"
#include "models/model_effect_library.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"
#include "world/sky/time_environment_table.h"
#include "world/sky/time_of_day.h"

#include <string_view>

GameSession gameSession;

void GameSession::Init() {
    const char* const path = "data\\config\\config.txt";
    // Set before the file is read, so debug drawing has its eye source even when config.txt cannot
    // be loaded and Init returns early.
    cameraEyeSource = CameraEye;
    ResetDayClock();
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return;
    // Items of the top level that are not lists are skipped, and the lists after them still read;
    // the log says so once, since such items mostly mean a damaged or mistyped file.
    int skipped = 0;
    const char* firstSkipped = nullptr;
    const ParconList* root = parcon.root;
    for (int32_t i = 1; i < root->count; ++i) {
        ParconList* list = root->items[i].AsList();
        if (!list) {
            if (skipped++ == 0) firstSkipped = root->items[i].Text();
            continue;
        }
        const char* name = list->Name();
        if (!name) continue;
        if (std::string_view(name) == "useDynTemplates") {
            ParconCursor value(list);
            useDynTemplates = value.NextInt(false, 1);
            continue;
        }
        if (std::string_view(name) == "dynModelLayers") {
            ParconCursor value(list);
            modelEffectLibrary.LoadList(value.NextString(true, ""));
            continue;
        }
        if (std::string_view(name) == "skarpHeight") {
            ParconCursor value(list);
            skarpHeight = value.NextFloat(true, 0.0f) * kTerrainCellSize;
            SetEscarpmentStep(skarpHeight);
            continue;
        }
        if (std::string_view(name) == "dayTime") {
            ParconCursor value(list);
            dayClock.startPhase = static_cast<int8_t>(DayPhaseFromMask(TimeOfDayFromName(value.NextString(true, ""))));
            const float fraction = value.NextFloat(false, 0.0f);
            // Held to 0 .. 1: 1.5 becomes 1 and -0.2 becomes 0; a NaN fails both comparisons and
            // also becomes 0.
            dayClock.startFraction = fraction >= 0.0f && fraction <= 1.0f ? fraction : fraction > 1.0f ? 1.0f : 0.0f;
            // Needed again: the reset at the top of Init ran before this start phase and fraction
            // were stored.
            ResetDayClock();
            continue;
        }
        if (std::string_view(name) != "shortCutKeys") continue;
        ParconCursor keys(list);
        keyBindings.Read(keys);
    }
    if (skipped)
        debugLog->Printf("\"%s\": %d item(s) outside any list skipped, the first \"%s\"\n", path, skipped,
                         firstSkipped ? firstSkipped : "");
}

void GameSession::Shutdown() {
    // Another source installed in the meantime stays in place.
    if (cameraEyeSource == CameraEye) cameraEyeSource = nullptr;
    currentLocation = nullptr;
    textureLibrary.Clear();
    textureLibrary2.Clear();
    modelEffectLibrary.Clear();  // loaded by Init from the configuration's layer list
}

bool GameSession::CameraEye(Vec3* eye) {
    // A static function has no session of its own, so it reads the global one; without a location,
    // *eye stays unwritten.
    Location* location = gameSession.currentLocation;
    if (!location) return false;
    *eye = location->camera.Eye();
    return true;
}

DynamicObject* GameSession::GetHero() const {
    return currentLocation ? dynamic_cast<DynamicObject*>(currentLocation->hero) : nullptr;
}

Vec3 GameSession::GetNavigationPoint() const {
    // A location without a navigation map gives the zero point too.
    if (!currentLocation || !currentLocation->navigationMap) return Vec3{0.0f, 0.0f, 0.0f};
    return currentLocation->navigationMap->mouseRayPick.point;
}

void GameSession::SpawnPortalEffects(const Vec3& /*point*/) { TraceStandIn("GameSession::SpawnPortalEffects"); }
