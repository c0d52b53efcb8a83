// The hero link, the portal fade, cutscenes and the camera's hold on the hero.

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "foundation/math/vector.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"

namespace {

// Hostile actors within this distance of a portal fade, and within the band below, are told to
// walk away.
constexpr float kFadeNeighbourRadius = 150.0f;
constexpr float kFadeNeighbourBand = 50.0f;
constexpr float kPortalAlertness = 0.8f;
constexpr float kFocusLift = 60.0f;

}  // namespace

// Hands control from one hero to the next. Passing the present hero switches it off and leaves no
// hero; passing null or an object without a positive id only lets the old one go.
void Location::SetHero(GameObject* actor) {
    // The id may be known while the pointer is not yet set, so the object is looked up by id in
    // that case.
    GameObject* current = hero ? hero : heroId > 0 ? dynamicObjects->FindById(heroId) : nullptr;
    if (current || heroId > 0) {
        // The old hero gets its AI back before the new one loses its own.
        if (Actor* previous = AsActor(current)) previous->RestoreAiControl();
        heroId = 0;
        if (actor && actor == current) {
            hero = nullptr;
            return;
        }
    }
    hero = nullptr;
    if (!actor || actor->id <= 0) return;
    if (Actor* next = AsActor(actor)) next->ReleaseAiControl();
    hero = actor;
    heroId = actor->id;
}

// The timer is exactly 0 only when no fade runs; its sign tells the direction otherwise.
bool Location::IsHeroFadeIdle(GameObject* actor) const { return actor && heroFadeTimer == 0.0f; }

// Refuses a null actor or a fade already running, and then changes nothing.
bool Location::StartHeroFade(GameObject* actor, bool fadeOut) {
    if (!IsHeroFadeIdle(actor)) return false;
    // A portal time of 0 would read as "no fade" and a negative one would run it backwards.
    const float seconds = gameSession.PortalFadeSeconds();
    auto* mover = dynamic_cast<DynamicObject*>(actor);
    Actor* walker = AsActor(actor);
    // Negative means fading out, positive fading in. The alpha set next is the fade's starting
    // value: 1 when leaving, 0 when arriving.
    heroFadeTimer = fadeOut ? -seconds : seconds;
    if (mover) mover->SetAlpha(fadeOut ? 1.0f : 0.0f);
    if (walker) {
        // A dead actor that fades out keeps its pose instead of standing up into idle.
        if (!fadeOut || !walker->IsDead()) walker->PlayIdle(0.2f, true);
        if (fadeOut) walker->ResetHands();
    }
    Vec3 position = {0.0f, 0.0f, 0.0f};
    actor->GetPosition(position);
    std::vector<DynamicObject*> near;
    dynamicObjects->FindInRadius(position, kFadeNeighbourRadius, kFadeNeighbourBand, DynamicObject::kKindActor, DynamicObject::kLivingActionStates,
                                 &near, mover, nullptr, true);
    for (DynamicObject* object : near) {
        Actor* other = AsActor(object);
        if (!other || !other->IsHostileTo(walker)) continue;
        // Only an actor that accepted the order to walk away becomes more alert, and a sensitivity
        // already above 0.8 is kept.
        if (other->WalkAwayFrom(position, 150.0f, 100.0f, 0, 0) && other->aiController)
            other->aiController->sensitivity = std::max(other->aiController->sensitivity, kPortalAlertness);
    }
    gameSession.SpawnPortalEffects(position);
    return true;
}

// Returns 0 when there is no hero.
int32_t Location::ForwardToHero(Skill** out, uint32_t hookKinds, DynamicObject* actor) {
    Actor* heroActor = HeroActor();
    return heroActor ? heroActor->CollectSkills(out, hookKinds, actor) : 0;
}

int32_t Location::HeroItemValue(int32_t id) {
    Actor* heroActor = HeroActor();
    return heroActor ? heroActor->ItemValue(id) : 0;
}

void Location::OnCutsceneStart() {
    // A cutscene plays at normal speed, whatever slowed the game before it.
    gameSpeed = 1.0;
    Actor* heroActor = HeroActor();
    if (!heroActor) return;
    heroActor->SetRunMode(false);
    heroActor->ReturnToOwnController();
    // A walk to an active box stops; other approaches go on under the cutscene.
    if ((heroActor->actionState & Actor::kActionApproaching) && heroActor->order.kind == Actor::kOrderUseBox)
        heroActor->PlayIdle(0.2f, true);
}

// Stops the camera's path and drops the hero's link to a controller; the controller itself is not
// deleted here.
void Location::OnCutsceneEnd() {
    camera.StopPath();
    if (Actor* heroActor = HeroActor()) heroActor->aiController = nullptr;
}

// Returns false for an unknown id with the camera untouched.
bool Location::FocusCameraOnObject(int32_t id, const char* pathName, float zoom) {
    DynamicObject* object = dynamicObjects->FindById(id);
    if (!object) return false;
    Vec3 target;
    object->GetPosition(target);
    target.y += kFocusLift;
    camera.target = target;
    // The path lends only its viewing angles at its present time; the look-at point stays on the
    // object.
    if (pathName && *pathName) {
        CameraPath* path = camera.FindPath(pathName);
        if (path && path->keys.count != 0) {
            Vec3 point;
            float pitch = 0.0f, yaw = 0.0f;
            path->Evaluate(path->elapsed, &point, &pitch, &yaw);
            camera.SetDirectionFromAngles(pitch, yaw);
        }
    }
    // zoom runs from 0, the nearest play distance, to 1, the farthest, with 0.5 halfway between.
    // It is not clamped here.
    camera.distance = Camera::kPlayMinDistance + (Camera::kPlayMaxDistance - Camera::kPlayMinDistance) * zoom;
    camera.SetTarget(&camera.target);
    return true;
}

// Pulls the camera in front of whatever stands between it and its target, then adjusts the pitch
// limit to keep clear of placed models.
void Location::UpdateCameraClearance() {
    // The camera keeps no object of its own choice yet, so only the hero decides.
    if (!HeroActor()) return;
    const Vec3 from = camera.target;
    Vec3 to;
    // The segment runs from the target back along the view and ends one unit behind the eye.
    Vec3Scale(&to, camera.direction, -(camera.distance + 1.0f));
    Vec3Add(&to, from, to);

    float nearest = 1e30f;  // squared
    bool blocked = false;
    const LevelObjectList& list = levelObjects->objects;
    for (int32_t i = 0; i < list.count; ++i) {
        LevelObject* object = list[i];
        if (!(object->kindMask & LevelObject::kKindModel)) continue;
        const uint8_t flags = object->GetCameraFlags();
        Vec3 hit;
        if (flags & LevelObject::kCameraBlocks) {
            // The same nearest value goes into every blocking pick, so it carries over from object
            // to object. The view-covering pick below passes null to stay out of it.
            if (object->RayPick(hit, from, to, &nearest, false, 0)) blocked = true;
        }
        if (flags & LevelObject::kCameraCoversView)
            object->coversView = object->RayPick(hit, from, to, nullptr, false, 0) ? 1 : 0;
    }
    Vec3 ground;
    float groundDistance = 1e30f;
    if (terrainRoot.SegmentPick(from, to, &ground, &groundDistance, nullptr, nullptr, nullptr, nullptr, false, false,
                                false)) {
        const float dx = ground.x - from.x, dy = ground.y - from.y, dz = ground.z - from.z;
        // Squared here to be comparable with the objects' distance.
        nearest = std::min(nearest, dx * dx + dy * dy + dz * dz);
        blocked = true;
    }
    // Stops 10 units short of the hit: a squared distance of 10000 gives 90.
    if (blocked) camera.SetZoom(std::sqrt(nearest) - 10.0f);

    const float pitch = camera.pitchLimit != 0.0f ? camera.pitchLimit : camera.pitch;
    Vec3 eye;
    camera.EyeForAngles(eye, pitch + 0.25f, camera.yaw);
    // From a pitch of 1.0, a hit at 1.25 lowers the limit to 0.75. Otherwise a free view at 1.35
    // raises it to 1.15, and a hit only at 1.35 leaves it alone.
    if (levelObjects->HitTestPlacedModels(from, eye)) {
        camera.SetPitchLimit(pitch - 0.25f, 0.0f);
        return;
    }
    camera.EyeForAngles(eye, pitch + 0.35f, camera.yaw);
    if (!levelObjects->HitTestPlacedModels(from, eye)) camera.SetPitchLimit(pitch + 0.15f, 0.0f);
}
