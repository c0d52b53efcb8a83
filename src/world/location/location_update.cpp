// The location's frame step: what runs this frame (paused game, blocked view, editor), the hero's
// portal fades, the cursor ray and pick, the hero control, every object registry and effect list,
// the environment, the dirty terrain, the sound listener and the cut-scene bars.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/view/background.h"
#include "app/shell/developer_mode.h"
#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "characters/actor/actor.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/quest_log.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/missile_generator_list.h"
#include "events/fields/wall_emitters.h"
#include "events/dialogue/note_list.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "game/session/location_link.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/text/timed_text_queue.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "platform/sdl_input.h"
#include "sound/sound3d.h"
#include "sound/sound_manager.h"
#include "world/location/location.h"
#include "world/location/shortcut_keys.h"
#include "world/sky/sky_dome.h"
#include "world/terrain/terrain_vertex.h"
#include "world/sky/time_environment_table.h"

namespace {

// The far end of the cursor ray lies on this plane, far below any ground.
constexpr float kCursorRayDepth = -100000.0f;

bool CutsceneBlendRuns(const Location& location) { return location.cutsceneBlend > 0.0f; }

// The hero's share of the frame: its statistics are brought up to date even when nothing else runs.
void RefreshHeroStatistics(GameObject* hero) {
    Actor* actor = AsActor(hero);
    if (!actor || !actor->statsChanged) return;
    actor->RecomputeStats();
    actor->RecomputeLevelStats();
}

// Where the listener hears from: close behind the camera in a cut scene, else a little above the
// ground in front of it, drawn 40 units back toward the eye so that sounds pan as the view turns.
Vec3 ListenerPosition(const Camera& camera, bool cutscene) {
    const Vec3& e = camera.eye;
    const Vec3& d = camera.direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (cutscene) {
        if (length <= 0.0f) return e;
        const float s = 180.0f / length;
        return Vec3{e.x + d.x * s, e.y + d.y * s, e.z + d.z * s};
    }
    const Vec3 p = {e.x + d.x * camera.distance, e.y + d.y * camera.distance - 30.0f, e.z + d.z * camera.distance};
    const float hx = e.x - p.x, hz = e.z - p.z;
    const float h = std::sqrt(hx * hx + hz * hz);
    if (h <= 0.0f) return p;
    return Vec3{p.x + hx * (40.0f / h), p.y, p.z + hz * (40.0f / h)};
}

// The editor switch of this frame: only in developer mode while no game runs (a designer's location),
// with no menu or editing-blocking window.
bool EditorWanted() {
    return developerMode != 0 && !gameSession.GameRuns() && !guiManager.editDisabled && !guiManager.IsMenuModeOn();
}

}  // namespace

void Location::Update() {
    const bool paused = gameSession.IsPaused();

    if (mapImageRequest) {
        RenderMapImage(mapImageRequest, mapImagePixelsPerCell, mapImageFlags,
                       (mapImageFlags & kMapImageRect) ? mapImageRect : nullptr);
        std::free(mapImageRequest);
        mapImageRequest = nullptr;
        mapImagePixelsPerCell = 0;
        mapImageFlags = kMapImageObjects | kMapImageVertexColours;
    }

    background.view.farClip = ViewDistance();

    if (musicOverride && soundManager && !soundManager->IsMusicActive()) {
        std::free(musicOverride);
        musicOverride = nullptr;
        if (musicName) soundManager->PlayLocationMusic(musicName, -1, 0, -500);
    }

    if (bigText && viewActive && !paused)
        if (auto* window = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow)) bigText->Update(*window);

    // A hidden view, an unloaded location or a window that holds the game: only the hero's
    // statistics follow.
    if (!viewActive || cellsX < 1 || cellsZ < 1 || guiManager.IsAnyWindowBlocking()) {
        RefreshHeroStatistics(hero);
        return;
    }

    frameNumber = frameNumber == -1 ? 1 : frameNumber + 1;

    if (!editMode && !guiManager.FindWindow("magics", false)) {
        int32_t shortcutId = 0;
        const int32_t kind = StruckShortcut(shortcutId);
        if (kind != 0)
            if (Actor* actor = AsActor(hero)) actor->UseShortcutItem(kind, shortcutId);
    }

    if (editMode) {
        aiHoldState = 1;
    } else if (CutsceneBlendRuns(*this)) {
        aiHoldState = behaviours && behaviours->cutsceneHoldsAi ? 2 : 3;
    } else {
        aiHoldState = guiManager.IsAiLocked() ? 2 : 0;
    }
    if (skyDome) skyDome->Update();

    if (!CutsceneBlendRuns(*this)) {
        const Actor* actor = AsActor(hero);
        gameSpeed =
            actor && (actor->stateFlags & Actor::kStateSlowed) && (actor->conditionFlags & Actor::kConditionSlowed)
                ? 0.6
                : 1.0;
    }

    const bool capsLock = (PlatformKeyState(VirtualKeyCapsLock) & (kKeyStateToggled | kKeyStateHeld)) != 0;
    showLabels = !editMode && !CutsceneBlendRuns(*this) && (keyboard.IsDown(KeyAlt) || capsLock) ? 1 : 0;
    cursorObject = nullptr;

    if (!paused && heroFadeTimer != 0.0f) {
        const float portalTime = std::max(gameSession.portalTime, 0.001f);
        auto* dynamicHero = dynamic_cast<DynamicObject*>(hero);
        if (heroFadeTimer > 0.0f) {
            heroFadeTimer -= static_cast<float>(frameTime);
            if (heroFadeTimer <= 0.0f) {
                heroFadeTimer = 0.0f;
                if (dynamicHero) dynamicHero->SetAlpha(1.0f);
                return;
            }
            if (dynamicHero) dynamicHero->SetAlpha(1.0f - heroFadeTimer / portalTime);
        } else {
            heroFadeTimer += static_cast<float>(frameTime);
            if (heroFadeTimer >= 0.0f) {
                heroFadeTimer = 0.0f;
                if (gameSession.portalBlocked) {
                    if (dynamicHero) dynamicHero->SetAlpha(1.0f);
                } else {
                    if (dynamicHero) dynamicHero->SetAlpha(0.0f);
                    gameSession.locationLink.Use(hero);
                }
                return;
            }
            if (dynamicHero) dynamicHero->SetAlpha(-heroFadeTimer / portalTime);
        }
    }

    camera.Update();
    if (!editMode) UpdateCameraClearance();

    SetEditMode(EditorWanted());

    lastCursorPatch = cursorPatch;
    lastCursorCornerVertex = cursorCornerVertex;
    lastCursorVertex = cursorVertex;
    lastCursorGroundPoint = cursorGroundPoint;
    lastCursorPoint = cursorPoint;
    lastCursorHit = cursorHit;
    cursorPatch = nullptr;
    cursorCornerVertex = nullptr;
    cursorVertex = nullptr;
    cursorHit = 0;

    levelObjects->CollectVisible(editMode && editorTool != 32 && editorTool != 128);
    damageFields->FlushPending();
    missileGenerators->FlushPending();
    electricFields->FlushPending();
    thunderFields->FlushPending();
    dynamicObjects->CollectVisible();

    if (timeEnvironments && timeEnvironments->UpdateBlend()) timeEnvironments->ApplyBlendToLocation();

    navigationMap->UpdateZones();

    int bitmapX = 0, bitmapY = 0;
    background.ViewportToScreen(mouse.x, mouse.y, &bitmapX, &bitmapY);
    ScreenToGroundPoint(&cursorFarPoint, bitmapX, bitmapY, kCursorRayDepth);

    // The editor moves a selected object with Shift held; the pick would take the cursor from it.
    if (!(editMode && selectedObject != 0 && keyboard.IsDown(KeyShift))) PickCursor();

    if (notes) notes->Update();
    if (questCheckPending) {
        questLog.Update();
        questCheckPending = 0;
    }

    UpdateHeroControl();

    hero = heroId > 0 ? dynamicObjects->FindById(heroId, DynamicObject::kKindActor) : nullptr;

    if (paused) {
        dynamicObjects->UpdatePaused();
    } else {
        dynamicObjects->Update();
        levelObjects->Update();
        if (effects) effects->UpdateAll();
        damageFields->Update(static_cast<float>(frameTime));
        electricFields->Update(static_cast<float>(frameTime));
        thunderFields->Update(static_cast<float>(frameTime));
        missileGenerators->Update(static_cast<float>(frameTime));
    }

    UpdateEnvironmentZone();
    if (!paused) BlendEnvironment(static_cast<float>(frameTime));
    UpdateHeroBuilding();

    hoveredObject = 0;
    hoveredPart = 0;
    hoveredClass = 0;
    levelObjects->PickAreaObject(navigationMap->pickDistance);

    UpdateEditor();

    weather.Update(camera.eye, camera.direction);

    bool terrainChanged = false;
    RefreshDirtyVertices();
    if (terrainRoot.boundsDirty) {
        terrainRoot.RefreshHeights(false);
        terrainChanged = true;
    }
    levelObjects->root.RefreshBounds(false);
    dynamicObjects->root.Refit(false);
    RefreshDirtyPatches();
    RefreshDirtyPatchTiles();

    if (editMode && lightChanged) {
        // A new sun direction moves every shadow footprint the sun test looks things up by.
        for (TerrainVertex* vertex : vertexBlocks) vertex->UpdateShadowPoint();
        terrainRoot.UpdateFootprint();
        levelObjects->root.RefreshFootprints();
        lightChanged = 0;
        for (LevelObject* object : levelObjects->objects) object->UpdateShadowFootprint();
    }

    if (renderDevice) renderDevice->SetWorldMatrix(nullptr);

    if (terrainChanged || camera.moved || viewChanged || CutsceneBlendRuns(*this)) {
        visibleWaterIndex = -1;
        terrainRoot.UpdateVisibility();
    }

    sound3D.SetListenerPosition(ListenerPosition(camera, CutsceneBlendRuns(*this)));
    sound3D.SetListenerDirection(camera.direction);

    // A bar speed of 0 or below (gui.cfg) moves the bars at once instead of dividing by it.
    const float speed = guiManager.csMarginsSpeed;
    const float step = speed > 0.0f ? static_cast<float>(realFrameTime) / speed : 1.0f;
    if (behaviours && behaviours->HasActiveCutscene(nullptr))
        cutsceneBlend = std::min(cutsceneBlend + step, 1.0f);
    else
        cutsceneBlend = std::max(cutsceneBlend - step, 0.0f);

    viewChanged = 0;
}
