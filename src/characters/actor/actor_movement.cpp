// How an actor turns and walks: the wanted heading and the frame's turning step, the path searches
// on the location's walkable area (to a point or away from one), the frame-by-frame walk along the
// path with its hidden-corner shortcut, and the choice between walking, running and walking back.

#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/actor/actor.h"
#include "level/area.h"
#include "level/navigation_map.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

// Moves the actor in two stages: an order finds a path and sets speed, action state and animation,
// then FollowPath advances the walker along that path frame by frame and copies its place to the
// actor. Turning works the same way: a wish is stored in wantedYaw and turnSpeed, and TurnStep
// works it off. The path, the walker and the walking bit of actionState link the stages; without
// that bit FollowPath does nothing. This multiplier scales the hero's speed on walks to a goal,
// and 0 means that it is not applied.
float Actor::heroSpeedMultiplier = 0.0f;

namespace {

// Radius within which a sub-area looks for the walkable point nearest a goal off the area.
constexpr float kSubAreaSearchRadius = 150.0f;

float FrameSeconds() { return static_cast<float>(frameTime); }

}  // namespace

// --- Turning ---

void Actor::SetYaw(float degrees) {
    DynamicObject::SetYaw(degrees);
    // Copies the yaw the base class stored, so TurnStep finds both equal and an earlier turning
    // wish is dropped.
    wantedYaw = yaw;
}

void Actor::TurnToward(const Vec3& point, float factor) {
    TurnTowardDirection(Vec3{point.x - position.x, point.y - position.y, point.z - position.z}, factor);
}

void Actor::TurnTowardDirection(const Vec3& towards, float factor) {
    wantedYaw = HeadingDegrees(towards);
    // Degrees per second; the actor itself does not turn until TurnStep runs.
    turnSpeed = factor * rotationSpeed;
}

void Actor::FaceWantedHeading() {
    if (yaw != wantedYaw) DynamicObject::SetYaw(wantedYaw);
}

void Actor::TurnStep() {
    if (yaw == wantedYaw) return;
    const float full = turnSpeed * FrameSeconds() * timeScale;
    // Signed difference to the wanted heading, positive when yaw has to grow. With a full step of
    // 8 degrees, a difference of 120 gives 10.7 and is cut to 8, 60 gives 5.3, and 30 gives 2.7
    // and is raised to 4.
    const float f = AngleDifferenceDeg(yaw, wantedYaw);
    // Slows down over the last 90 degrees, never below half speed.
    float step = full * std::fabs(f) / 90.0f;
    if (step < 0.5f * full) step = 0.5f * full;
    if (step > full) step = full;
    float heading;
    if (f > 0.0f) {
        // A step that would overshoot lands exactly on wantedYaw; without this the equality test
        // at the top would rarely hold and the actor would swing around its goal. Otherwise 355
        // plus 10 wraps to 5.
        heading = f < step ? wantedYaw : std::fmod(yaw + step, 360.0f);
    } else {
        heading = -step < f ? wantedYaw : std::fmod(yaw - step, 360.0f);
    }
    // Calls the base class on purpose: Actor::SetYaw would overwrite wantedYaw and end the turn
    // after one step.
    DynamicObject::SetYaw(heading);
}

// --- Walking ---

bool Actor::WalkAwayFrom(const Vec3& from, float distance, float detour, int backwards, int keepAnimation) {
    if (!location || IsDead() || movementLocked) return false;
    wandering = 0;
    moveSpeed = backwards ? moveSpeeds[2] : runWish ? moveSpeeds[1] : moveSpeeds[0];
    if (moveSpeed < 0.001f) return false;
    movingBackwards = backwards ? 1 : 0;
    trimHiddenPath = 0;
    SetAimAngle(0.0f, true);
    // Emptied before the search, so a failed flight leaves no old path behind; the action state is
    // not changed until a route is found.
    path->count = 0;
    NavigationMap* map = location->navigationMap;
    if (!map || !walker || !walker->triangle) return false;
    if (!map->FindFleeRoute(walker, from, path, distance, detour, static_cast<int32_t>(GetSide()))) return false;
    const bool walking = (actionState & kActionWalking) != 0;
    const bool boreWalkStays = walking && (actionState & kActionBoreWalk);
    if (!boreWalkStays) walkTime = 0.0f;
    // The animation runs on when the actor already walks at the same gait or the caller asks to
    // keep it. A walking actor that now wants to run gets a restart.
    const bool restart = !keepAnimation && !(walking && ((actionState & kActionRunning) != 0) == (runWish != 0));
    uint32_t state = kActionWalking;
    if (boreWalkStays) state |= kActionBoreWalk;
    if (runWish) state |= kActionRunning;
    SetActionState(state);
    if (restart) PlayWalkAnimation(false);
    return true;
}

bool Actor::WalkToAreaPoint(const Vec3& point, AreaTriangle* triangle, int32_t step, bool reset) {
    if (!location || IsDead() || movementLocked) return false;
    wandering = 0;
    // The toggle inverts the wish: wish 0 with toggle 1 runs, 1 with 1 walks. Exhaustion forces a
    // walk in either case.
    const bool run = runWish != runToggle && !exhausted;
    moveSpeed = run ? moveSpeeds[1] : moveSpeeds[0];
    if (location->hero == this && heroSpeedMultiplier != 0.0f) moveSpeed *= heroSpeedMultiplier;
    if (moveSpeed < 0.001f) return false;
    // Kept for FollowPath, which hands it to MoveAlong in later frames; the value has to fit 16
    // bits.
    pathSearchStep = static_cast<int16_t>(step);
    movingBackwards = 0;
    trimHiddenPath = 0;
    SetAimAngle(0.0f, true);
    if (!FindPathTo(point, triangle, step, reset)) return false;
    pendingTargetId = 0;
    const bool walking = (actionState & kActionWalking) != 0;
    const bool boreWalkStays = walking && (actionState & kActionBoreWalk);
    if (!boreWalkStays) walkTime = 0.0f;
    const bool restart = !walking || ((actionState & kActionRunning) != 0) != run;
    uint32_t state = kActionWalking;
    if (run) state |= kActionRunning;
    if (boreWalkStays) state |= kActionBoreWalk;
    // Replaces the whole action state, so an approaching bit is lost here. Orders that need it add
    // it after the walk has started.
    SetActionState(state);
    if (restart) {
        PlayWalkAnimation(true);
    } else if (startAnimationWishes != 0) {
        // Bits 8 and 4 are set by SetRunStartAnimName and SetWalkStartAnimName. The bit for the
        // current gait is used up by one start; other pending bits lead to a plain replay and stay
        // set.
        const uint8_t wish = run ? 8 : 4;
        if (startAnimationWishes & wish) {
            PlayWalkAnimation(true);
            startAnimationWishes = static_cast<uint8_t>(startAnimationWishes & ~wish);
        } else {
            PlayWalkAnimation(false);
        }
    }
    return true;
}

bool Actor::FindPathTo(const Vec3& point, AreaTriangle* triangle, int32_t step, bool reset) {
    if (reset) path->count = 0;
    NavigationMap* map = location ? location->navigationMap : nullptr;
    if (!map || !walker || !walker->triangle) return false;
    if (map->FindRoute(walker, point, triangle, path, step, static_cast<int32_t>(GetSide()))) return true;
    // With the old path already dropped, the walker is reset too, so that it does not hold on to a
    // route that no longer exists.
    if (reset) walker->Reset();
    return false;
}

namespace {

// The walkable goal nearest the point: in the walker's sub-area when it stands in one, else on the
// navigation map.
bool NearestGoal(Location* location, AreaPos* walker, const Vec3& point, Vec3* goal, AreaTriangle** triangle) {
    if (!location || !location->navigationMap) return false;
    if (walker && walker->attachedTo && walker->attachedTo != walker->owner) {
        // Zeroed first, so a search that finds nothing leaves a null triangle, which is reported
        // as failure.
        PathPoint found = {};
        walker->attachedTo->GetNearestValidPos(&found, point, kSubAreaSearchRadius);
        *goal = found.Point();
        *triangle = found.triangle;
        return found.triangle != nullptr;
    }
    return location->navigationMap->NearestWalkablePoint(point, goal, triangle, nullptr) && *triangle;
}

}  // namespace

bool Actor::WalkToObject(DynamicObject* target, int32_t step) {
    if (!target) return false;
    Vec3 goal;
    AreaTriangle* triangle = nullptr;
    // A target with its own place on the walkable area supplies point and triangle directly, which
    // saves the search.
    if (target->walker && target->walker->triangle) {
        goal = target->walker->point;
        triangle = target->walker->triangle;
    } else if (!NearestGoal(location, walker, target->position, &goal, &triangle)) {
        return false;
    }
    return WalkToAreaPoint(goal, triangle, step, true);
}

bool Actor::WalkToPoint(const Vec3& point, int32_t step) {
    Vec3 goal;
    AreaTriangle* triangle = nullptr;
    if (!NearestGoal(location, walker, point, &goal, &triangle)) return false;
    return WalkToAreaPoint(goal, triangle, step, true);
}

// Fills the path without touching speed, action state or animation. Loading a saved walk depends
// on this, since those values are restored separately.
bool Actor::FindPathToPoint(const Vec3& point, int32_t step) {
    Vec3 goal;
    AreaTriangle* triangle = nullptr;
    if (!NearestGoal(location, walker, point, &goal, &triangle)) return false;
    return FindPathTo(goal, triangle, step, true);
}

void Actor::WalkToPoint(const Vec3& point, Area* area, NavQuad* cell, int32_t step, int32_t /*flags*/) {
    AreaTriangle* triangle = nullptr;
    Vec3 goal = point;
    if (area) {
        Vec3 hit;
        if (area->FindTriangleBelow(point, &hit, &triangle, false)) goal = hit;
    } else if (cell && location && location->navigationMap) {
        location->navigationMap->NearestWalkablePoint(point, &goal, &triangle, nullptr);
    }
    // Without a triangle no walk starts. That covers a point with no ground below it in the area,
    // and a call with neither area nor cell.
    if (triangle) WalkToAreaPoint(goal, triangle, step, true);
}

void Actor::SetRunMode(bool on) {
    runToggle = on ? 1 : 0;
    UpdateRunMode();
}

void Actor::FollowPath() {
    if (!(actionState & kActionWalking) || !walker || !location || !location->navigationMap) return;
    // Nobody sees the actor: the hidden corners of its path are skipped.
    if (trimHiddenPath && !visibleInPass[0] && renderDevice) {
        int32_t skipped = 0;
        while (PathPoint* next = walker->PeekPoint(skipped + 1)) {
            bool visible;
            if (model && model->instance) {
                // Tests the actor's own box, in its present orientation, as if it stood at the
                // path point.
                Mat34 placed = *GetWorldMatrix();
                placed.pos = next->Point();
                renderDevice->SetWorldMatrix(placed);
                visible = renderDevice->IsBoxVisible(model->instance->boxMin, model->instance->boxMax, 0) != 0;
            } else {
                renderDevice->SetWorldMatrix(nullptr);
                const Vec3 at = next->Point();
                visible = renderDevice->IsBoxVisible(at, at, 0) != 0;
            }
            if (visible) break;
            ++skipped;
        }
        // If points 1 and 2 are hidden and 3 is visible, the actor jumps by 2 and walks on from
        // there, so it is not seen appearing at its new place.
        if (skipped > 0) {
            walker->JumpAhead(skipped);
            SnapToWalker();
        }
    }
    const float seconds = FrameSeconds();
    walkTime += seconds;
    const float distance = fixedAnimationSpeed != 0.0f ? 50.0f * seconds * timeScale * speedFactor
                                                        : moveSpeed * seconds * timeScale * speedFactor;
    // False means the path is done. The actor is placed at the end before OnPathEnd runs, and the
    // return keeps the rest of this walking step from acting on whatever that call starts.
    if (!location->navigationMap->MoveAlong(walker, distance, pathSearchStep, this)) {
        SnapToWalker();
        OnPathEnd();
        return;
    }
    SnapToWalker();
    const Vec3& along = walker->direction;
    TurnTowardDirection(movingBackwards ? Vec3{-along.x, -along.y, -along.z} : along, 1.0f);
    if ((animationBits & kHasBoreWalk) && !(actionState & kActionRunning) && walkTime > nextBoreTime) TryBore(0.2f);
    // When the clip has run out, the plain walk is played again, which also ends a bore walk and
    // restarts the time towards the next one.
    if (model && !model->IsAnimating()) {
        PlayWalkAnimation(false);
        walkTime = 0.0f;
        SetActionState(actionState & ~kActionBoreWalk);
    }
}

void Actor::UpdateRunMode() {
    if (!(actionState & kActionWalking)) return;
    const bool run = runWish != runToggle && !exhausted;
    // An unchanged gait returns here, so the animation is not restarted for nothing. A standing
    // actor needs no update, as WalkToAreaPoint reads the same flags.
    if (((actionState & kActionRunning) != 0) == run) return;
    SetActionState(run ? (actionState | kActionRunning) : (actionState & ~kActionRunning));
    moveSpeed = run ? moveSpeeds[1] : moveSpeeds[0];
    if (location && location->hero == this && heroSpeedMultiplier != 0.0f) moveSpeed *= heroSpeedMultiplier;
    PlayWalkAnimation(false);
}

void Actor::SetSpeedFactor(float factor) {
    // Compares with the last accepted factor, so slow drift still gets through: from 1.0, a factor
    // of 1.005 is ignored and 1.012 is taken.
    if (std::fabs(factor - speedFactor) < 0.01f) return;
    speedFactor = factor;
    if (actionState & kActionWalking) SetAnimationSpeed(factor);
}
