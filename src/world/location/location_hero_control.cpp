// The player's mouse control of the hero: a left click walks, attacks, uses or approaches, holding
// the right button aims the prepared spell along a route and releasing it casts, Shift stands still
// and Ctrl runs. Only the orders are given here; the hero carries them out.

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "app/shell/key_bindings.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "level/path_buffer.h"
#include "magic/spells/spell.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "world/location/hero_movement_quad.h"
#include "world/location/location.h"

namespace {

// How the pick ray, the walk searches and the walk orders are bounded.
constexpr float kRayBeyondGround = 100.0f;
// Reach of the searches for the nearest point on an area, in world units; the next constant bounds
// the search on the navigation map in cells.
constexpr float kWalkSearchRadius = 150.0f;
constexpr int32_t kWalkSearchCells = 5;
constexpr int32_t kWalkSpeed = 60;

// One mouse button's edge and hold as the game sees them: a press the GUI took is not the game's.
struct ButtonState {
    // True only in the frame of the press or double click, while held lasts as long as the button
    // is down.
    bool isNew = false;
    bool held = false;
    bool released = false;
};

// The latch survives between frames and is set only by a press seen here. A button that went down
// elsewhere and is still down gives neither held nor released.
ButtonState ReadButton(uint32_t mask, uint8_t& latch) {
    ButtonState button;
    button.isNew = mouse.WasPressed(mask) || mouse.WasDoubleClicked(mask);
    if (button.isNew) latch = 1;
    // A press and release within one frame gives isNew and released together, without held.
    if (latch) {
        if (mouse.IsDown(mask)) {
            button.held = true;
        } else {
            button.released = true;
            latch = 0;
        }
    }
    return button;
}

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Raises the waits but never shortens one that is already longer.
void RaiseCooldowns(Location& location, float attack, float use) {
    location.attackCooldown = std::max(location.attackCooldown, attack);
    location.useCooldown = std::max(location.useCooldown, use);
}

// The walk on a click on empty ground: onto a walkable area object, or onto the navigation map;
// between the two the hero walks in two legs through the nearest point of the other surface.
void OrderWalk(Location& location, Actor& hero, LevelObject* areaUnderCursor, AreaTriangle* areaTriangle,
               const Vec3& areaPoint, NavQuad* mapQuad, const Vec3& mapPoint) {
    NavigationMap& map = *location.navigationMap;
    Area* mapArea = &map.area;
    Area* heroArea = hero.currentArea;
    // A hero with no area of its own counts as standing on the navigation map.
    const bool heroOnMapSurface = !heroArea || heroArea == mapArea;
    if (areaUnderCursor && areaTriangle) {
        Area* clicked = areaTriangle->owner;
        // Start and goal share one area, so a single leg is enough.
        if (heroArea == clicked) {
            hero.WalkToPoint(areaPoint, clicked, nullptr, kWalkSpeed, 0);
        } else if (heroOnMapSurface && map.NearestQuad(areaPoint, kWalkSearchCells, nullptr, 0)) {
            PathPoint entry = {};
            // Finds the area's point nearest to the click, which becomes the start of the second
            // leg.
            clicked->GetNearestValidPos(&entry, areaPoint, kWalkSearchRadius);
            // NearestQuad leaves its result in the map's lastPoint and lastQuad. This second
            // search replaces the first one's result, so the first leg ends on the map close to
            // the entry point.
            if (map.NearestQuad(entry.Point(), kWalkSearchCells, nullptr, 0)) {
                hero.WalkToPoint(map.lastPoint, nullptr, map.lastQuad, kWalkSpeed, 0);
                hero.SetSecondLeg(entry.Point(), clicked, nullptr);
            }
        }
        // A click on an area ends here even if no order was given; the map behind it is not tried.
        return;
    }
    if (!mapQuad) return;
    if (heroOnMapSurface) {
        hero.WalkToPoint(mapPoint, nullptr, mapQuad, kWalkSpeed, 0);
        return;
    }
    PathPoint exit = {};
    // The hero leaves an area for the map: first the area's border point nearest to the click,
    // then the map point nearest to that.
    heroArea->GetNearestValidPos(&exit, mapPoint, kWalkSearchRadius);
    if (!exit.triangle || !map.NearestQuad(exit.Point(), kWalkSearchCells, nullptr, 0)) return;
    // The first leg ends at the hero's area where it meets the network: near the network's point
    // found for the border point, not near the clicked point.
    PathPoint leg = {};
    heroArea->GetNearestValidPos(&leg, map.lastPoint, kWalkSearchRadius);
    if (!leg.triangle) return;
    hero.WalkToPoint(leg.Point(), leg.triangle->owner, nullptr, kWalkSpeed, 0);
    // The second leg uses the clicked point and quad that the caller saved, as the searches above
    // have overwritten the map's own.
    hero.SetSecondLeg(mapPoint, nullptr, mapQuad);
}

}  // namespace

// Filter for the first cursor pick. Shown objects that are not actors pass without a hostility
// test; an actor passes only if the hero given as user data is hostile to it.
bool AcceptHostileTarget(DynamicObject* object, void* hero) {
    if (!object || !object->IsShown()) return false;
    Actor* actor = AsActor(object);
    if (!actor) return true;
    auto* self = static_cast<Actor*>(hero);
    return self && self->IsHostileTo(actor);
}

// Filter for the second pick: shown objects, but actors only if they can talk.
bool AcceptInteractionTarget(DynamicObject* object, void* /*user*/) {
    if (!object || !object->IsShown()) return false;
    Actor* actor = AsActor(object);
    return !actor || actor->CanTalk(false);
}

// Runs once a frame in stages: time and fog, the mouse buttons, what lies under the cursor, then
// the left button's order, the cursor's shape and the right button's spell. Edit mode and a portal
// fade skip all of it.
void Location::UpdateHeroControl() {
    if (editMode || heroFadeTimer != 0.0f) return;
    if (!gameSession.IsPaused()) {
        UpdateDayTime(static_cast<float>(frameTime), 3.0f);
        if (behaviours) behaviours->ProcessQueues();
    }
    // Outside the pause test, so the fog opens around the hero while the game is paused too.
    RevealAroundHero();

    // While the GUI has the mouse, play time stands still as well as control.
    if (!guiManager.mouseFree) return;
    gameSession.playTime += realFrameTime;
    // Returns before the buttons are read, so their latches keep their state through a cutscene.
    if (cutsceneBlend != 0.0f || (behaviours && behaviours->HasActiveCutscene(nullptr))) return;

    const ButtonState left = ReadButton(MouseLeft, leftLatch);
    const ButtonState right = ReadButton(MouseRight, rightLatch);

    // Cleared each frame, so a target from the frame before cannot be acted on.
    cursorObject = nullptr;
    areaObject = nullptr;
    Actor* heroActor = AsActor(hero);
    const bool heroFree =
        heroActor && (heroActor->stateFlags & (Actor::kStateFlying | Actor::kStateBecomingDemon)) == 0;
    if (heroFree) {
        Actor& self = *heroActor;
        if (reloadKey && reloadKey->WasStruck()) self.Reload(true);
        // Counted in real time and only while the hero can be controlled. A wait may end slightly
        // below 0, so the tests use <= 0.
        if (attackCooldown > 0.0f) attackCooldown -= static_cast<float>(realFrameTime);
        if (useCooldown > 0.0f) useCooldown -= static_cast<float>(realFrameTime);

        const bool shift = keyboard.IsDown(KeyShift);
        // Shift makes the hero stand still, so a walk under way is broken off.
        if (shift && (self.stateFlags & Actor::kStateMoving)) self.PlayIdle(0.2f, true);

        // What the cursor points at: a labelled item, an active box, a hostile object or an object to
        // interact with. The walk surfaces under the cursor are taken before a search moves them.
        NavQuad* mapQuad = navigationMap->lastTriangle ? navigationMap->lastQuad : nullptr;
        // Copied because OrderWalk's searches overwrite the map's last point.
        const Vec3 mapPoint = navigationMap->lastPoint;
        bool secondPickFound = false;
        if (!shift && showLabels) {
            const int screenHeight = renderDevice ? renderDevice->height : guiManager.screenHeight;
            // The pick takes its height from the opposite edge of the screen to the mouse, hence
            // the subtraction.
            cursorObject = dynamicObjects->PickAtScreen(mouse.x, screenHeight - mouse.y);
        }
        if (!cursorObject) {
            const Vec3 eye = camera.eye;
            const float full = Distance(eye, cursorFarPoint);
            // Shortens the ray to 100 units past the ground under the cursor, so things far behind
            // it are not picked. With the ground at 500 and the far point at 2000, s is 600 / 2000
            // = 0.3.
            const float wanted = Distance(eye, cursorGroundPoint) + kRayBeyondGround;
            if (wanted < full && full > 0.0f) {
                const float s = wanted / full;
                cursorFarPoint = Vec3{eye.x + (cursorFarPoint.x - eye.x) * s, eye.y + (cursorFarPoint.y - eye.y) * s,
                                      eye.z + (cursorFarPoint.z - eye.z) * s};
            }
            Vec3 hit;
            if (!shift)
                areaObject = levelObjects->RayPick(hit, eye, cursorFarPoint, nullptr, 0, LevelObject::kPickActiveBox);
            // An active box under the cursor wins over items and actors.
            if (!areaObject) {
                cursorObject = dynamicObjects->RayPick(hit, eye, cursorFarPoint, nullptr,
                                                       DynamicObject::kKindItem | DynamicObject::kKindToDestroy, &self,
                                                       false, AcceptHostileTarget, &self);
                if (!shift) {
                    DynamicObject* found =
                        dynamicObjects->RayPick(hit, eye, cursorFarPoint, nullptr, DynamicObject::kKindActor, &self,
                                                false, AcceptInteractionTarget, nullptr);
                    if (found) {
                        // Set even if the waits below refuse the object, and it then still holds
                        // back the attack cursor.
                        secondPickFound = true;
                        Actor* foundActor = AsActor(found);
                        // After an attack this keeps a click from turning into an interaction by
                        // accident: the object counts only once attackCooldown has run out, or
                        // once useCooldown has for an actor that can talk. Otherwise the first
                        // pick stays.
                        if (attackCooldown <= 0.0f ||
                            (useCooldown <= 0.0f && foundActor && foundActor->CanTalk(true)))
                            cursorObject = found;
                    }
                }
            }
        }
        auto* target = dynamic_cast<DynamicObject*>(cursorObject.Get());

        if (guiManager.infoWindow) {
            if (areaObject) {
                if (auto* box = dynamic_cast<ActiveBox*>(areaObject)) {
                    char buffer[256] = {};
                    if (const char* caption = box->Caption(buffer)) guiManager.ShowInfoText(caption, 0, 1);
                }
            } else if (target && !(target->kindMask & DynamicObject::kObjectNoDescription)) {
                target->DescribeAllProperties(guiManager.defaultMemo, 0x1001);
            }
        }

        if (!target && !areaObject) {
            // With the button held, the walk is ordered again each frame while the hero moves, so
            // it follows the cursor. A hero that has stopped needs a new click.
            const bool keepsWalking = left.held && (self.stateFlags & Actor::kStateMoving) &&
                                      (self.stateFlags & Actor::kStatesStoppingHeldWalk) == 0;
            LevelObject* walkObject = levelObjects->pickedAreaObject;
            AreaTriangle* walkTriangle = levelObjects->pickedAreaElement;
            if (!shift && (walkObject || mapQuad) && (left.isNew || keepsWalking))
                OrderWalk(*this, self, walkObject, walkTriangle, levelObjects->pickedAreaPoint, mapQuad, mapPoint);
        } else if (left.isNew) {
            if (areaObject) {
                if (auto* box = dynamic_cast<ActiveBox*>(areaObject)) box->TryUse(&self);
            } else if (target) {
                Actor* actor = AsActor(target);
                // An actor that can talk is spoken to; others, and plain objects, are attacked if
                // hostile or else picked up if usable.
                if (!actor || !actor->CanTalk(false)) {
                    if ((target->kindMask & DynamicObject::kObjectAttackable) && self.IsHostileTo(target)) {
                        if (actor)
                            RaiseCooldowns(*this, 6.0f, 1.2f);
                        else
                            RaiseCooldowns(*this, 5.0f, 0.6f);
                        // Passes on Shift, the key that holds the hero in place.
                        self.Attack(target, shift, false);
                    } else if (target->kindMask & DynamicObject::kObjectUsable) {
                        RaiseCooldowns(*this, 5.0f, 0.6f);
                        self.PickUp(target);
                    }
                } else {
                    self.Accost(actor);
                }
            }
        }

        if (target) {
            // Merely pointing at a usable object keeps the wait at 3 seconds or more, so it starts
            // running down only after the cursor leaves.
            if (target->kindMask & DynamicObject::kObjectUsable) attackCooldown = std::max(attackCooldown, 3.0f);
            if (!secondPickFound && (target->kindMask & DynamicObject::kObjectAttackable) &&
                self.IsHostileTo(target)) {
                // With an attack distance of 100, a ranged weapon shows "target_far" between 100
                // and 200 and "target_tofar" from 200 on; other weapons show "target_tofar" as
                // soon as they are out of reach.
                const float d = self.DistanceTo(target);
                const float r = self.AttackDistance();
                const char* cursor = "target";
                if (d > r)
                    cursor =
                        (self.WeaponFlags() & Actor::kWeaponRanged) && d < 2.0f * r ? "target_far" : "target_tofar";
                guiManager.SetCursor(cursor, 255);
                attackCooldown = std::max(attackCooldown, 3.0f);
                if (target->kindMask & DynamicObject::kObjectEnemy) useCooldown = std::max(useCooldown, 0.6f);
            }
        } else if (shift) {
            guiManager.SetCursor("stop", 255);
        }

        // Null tells the cast that the cursor is over no ground patch or no walkable quad.
        const Vec3* groundPoint = cursorPatch ? &cursorGroundPoint : nullptr;
        const Vec3* navigationPoint = mapQuad ? &mapPoint : nullptr;
        NavQuad* heroCell = HeroMovementQuad(&self);
        if (right.isNew) {
            if (self.activeSpell) spellRange = self.activeSpell->IndicatorValue(0);
            // A spell with range 0 needs no aiming and is cast on the press. Any other waits for
            // the release, unless the cursor or the hero has no quad to route between.
            if (spellRange == 0)
                self.CastSelectedSpell(cursorObject, groundPoint, navigationPoint, nullptr);
            else if (!mapQuad || !heroCell)
                spellRange = 0;
        }
        // The route is rebuilt every held frame, so it follows both the hero and the cursor.
        if (right.held && spellRange != 0 && mapQuad && heroCell) {
            routePoints.clear();
            routeQuads.count = 0;
            routeStart = self.position;
            routeEnd = mapPoint;
            navigationMap->SearchQuadsDiagonal(heroCell, mapQuad, spellRange, &routeQuads,
                                               static_cast<int32_t>(self.kindMask));
            for (NavQuad* quad : routeQuads) routePoints.push_back(quad->centre);
        }
        // held is already false in this frame, so the route is not rebuilt and the last one found
        // is passed on.
        if (right.released && spellRange != 0) self.CastSelectedSpell(nullptr, groundPoint, navigationPoint, &routeQuads);
    }
    // Applied even in states where the hero takes no other orders.
    if (heroActor) heroActor->SetRunMode(keyboard.IsDown(KeyCtrl));
    // Ends the aiming. It comes after the cast on release, which needs the range to be non-zero.
    if (!right.held) spellRange = 0;
}
