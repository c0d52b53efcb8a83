// Becoming the current location and leaving it.

#include <cstdlib>

#include "app/shell/location_flags.h"
#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/ai/level_scaling.h"
#include "events/active_box.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/note_list.h"
#include "game/session/game_session.h"
#include "gui/text/timed_text_queue.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "sound/sound3d.h"
#include "sound/sound_manager.h"
#include "world/location/location.h"

namespace {

constexpr int32_t kEntryBoxType = 3;
constexpr float kEntryRevealRadius = 300.0f;

}  // namespace

// The hero pointer wins over the id, and an id of 0 or less names nobody. The result can be null,
// so callers test it.
Actor* Location::HeroActor() const {
    if (hero) return AsActor(hero);
    return heroId > 0 ? AsActor(dynamicObjects->FindById(heroId)) : nullptr;
}

// Camera, terrain visibility, sounds, music and lights: what entering and activating share.
void Location::BecomeCurrent() {
    gameSession.currentLocation = this;
    entered = 1;
    heroFadePending = 0;
    activationState = 2;
    background.view.farClip = ViewDistance();
    camera.ApplyToView();
    terrainRoot.UpdateVisibility();
    Vec3 listener;
    // Sounds are heard from the point the camera focuses on, facing the way the camera does.
    camera.FocusPoint(listener);
    sound3D.AttachLocationSounds(&sounds, listener, camera.direction);
    if (soundManager) soundManager->PlayLocationMusic(musicName, -1, 0, -500);
    InitLights();
}

void Location::PrepareFirstVisit() {
    // The entry box (type 3) last placed reveals the map around the place it leads to. Active boxes
    // are markers: they are filed in the markers' list, not the ordinary one.
    LevelObjectList list;
    levelObjects->CollectMarkersByKind(list, LevelObject::kKindDevActiveBox);
    // Searching from the end finds the last box of the type, and the break stops there even when
    // that box has no target.
    for (int32_t i = list.count - 1; i >= 0; --i) {
        auto* box = dynamic_cast<ActiveBox*>(list[i]);
        if (!box || box->kind != kEntryBoxType) continue;
        if (GameObject* target = box->ResolveTarget()) RevealAroundObject(target, kEntryRevealRadius);
        break;
    }
    Actor* heroActor = HeroActor();
    // This only raises the hero: 1200 against a previous 2000 adds 800, while a hero already ahead
    // keeps what it has.
    if (gameSession.masterMode && heroActor && heroActor->experience < levelScaling.previousExperience)
        heroActor->AddExperience(levelScaling.previousExperience - heroActor->experience);
    levelScaling.Update(dynamicObjects, DynamicObject::kEnemySides);
    // The basis is read after Update so that it takes the scaled experience Update leaves.
    if (balance) {
        levelScaling.SetCheckpoint();
        experienceBasis = levelScaling.scaledExperience;
    }
    RollItemTables();
    // A hook may add or remove objects: one removed before its turn reads null.
    const std::vector<WeakRef<DynamicObject>> objects(dynamicObjects->objects.begin(), dynamicObjects->objects.end());
    for (size_t i = objects.size(); i-- > 0;)
        if (DynamicObject* object = objects[i]) object->OnLocationPrepare();
}

void Location::Enter() {
    bigText->Clear(false);
    SetEditMode(false);
    gameSession.currentLocation = this;
    // Zero seconds do not advance the clock; the call only brings clock and environment into step,
    // with no blend time.
    UpdateDayTime(0.0f, 0.0f);
    ++visitCount;
    entered = 1;
    SetValueAndRefreshLocation(onActiveFlag, 1);
    SetValueAndRefreshLocation(onVisitFlag, 1);
    BecomeCurrent();
    // visitCount has already been raised above, so 1 means the first visit.
    const bool firstVisit = visitCount == 1;
    if (firstVisit) PrepareFirstVisit();
    dynamicObjects->NotifyEntered();
    RefreshActorNotes();
    RequestRefresh();
    if (Actor* heroActor = HeroActor()) heroActor->RegisterGuiWindows();
    if (firstVisit) behaviours->Start();
    UpdateEnvironmentZone();
    // A negative time makes the next call snap to the zone's fog and sky instead of fading over
    // 0.8 seconds.
    zoneBlendTime = -1.0f;
    BlendEnvironment(0.0f);
    weather.StartSoundsIfActive();
    if (!editMode) behaviours->ProcessQueues();
}

// The lighter way back in: no visit is counted, no flags are set and no first-visit work runs. The
// zone blend is not cut short either, so a changed zone fades in from the old fog.
void Location::Activate() {
    BecomeCurrent();
    RefreshActorNotes();
    if (Actor* heroActor = HeroActor()) heroActor->RegisterGuiWindows();
    UpdateEnvironmentZone();
    BlendEnvironment(0.0f);
    weather.StartSoundsIfActive();
}

void Location::Leave() {
    bigText->Clear(true);
    entered = 0;
    SetValueAndRefreshLocation(onActiveFlag, 0);
    notes->Clear();
    weather.StopAllSounds();
    sound3D.DetachLocationSounds(&sounds);
    // The override has to be passed here, before it is freed below; without one the location's own
    // music is stopped.
    if (soundManager) soundManager->StopLocationMusic(musicOverride ? musicOverride : musicName, -500);
    ReleaseLights();
    if (Actor* heroActor = HeroActor()) heroActor->UnregisterGuiWindows();
    std::free(musicOverride);
    // Nulled so that the next Leave neither passes on nor frees a dead pointer.
    musicOverride = nullptr;
}
