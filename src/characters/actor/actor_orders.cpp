// The actor's small orders besides fighting (pick up, use a box, follow, walk, wander, go home), who
// it counts as enemy or ally, the hand-over between the player and the AI controller, and the
// animation names behaviour commands give it.

#include <cmath>
#include <cstring>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/behaviour_command.h"
#include "characters/objects/object_side.h"
#include "events/active_box.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/gui_shop.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"

namespace {

// Carries out an order at once when its target is within reach, and otherwise records it in order,
// starts a walk and marks the actor as approaching. The mark comes after the walk because starting
// one replaces the action state. Who is an enemy or ally is read from the side bits in the upper
// half of kindMask, which this mask selects. Control passes between player and AI through
// aiController, null while the player has it, whereas ownAiController stays in place to be
// restored.
constexpr uint32_t kSidesUpper = 0xFFFF0000u;
constexpr float kPickUpHeight = 30.0f, kPickUpGap = 25.0f;
constexpr float kBoxHeight = 30.0f, kBoxGap = 10.0f;

float HorizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Stores the name as the override, or none for an empty name or "<DEFAULT>".
bool StoreAnimationName(std::string& slot, const char* name) {
    if (!name || !*name || std::strcmp(name, "<DEFAULT>") == 0) {
        slot.clear();
        return false;
    }
    slot = name;
    return true;
}

}  // namespace

// --- Allegiance ---

uint32_t Actor::EnemyMask() {
    // The actor's own controller decides even while the player is in control, so its enemies do
    // not change with the hand-over.
    if (ownAiController) return ownAiController->enemySides;
    // Flips the side bits, making an enemy of each side the actor is not on: a kindMask of
    // 0x00010005 gives 0xFFFE0000.
    return (kindMask & kSidesUpper) ^ kSidesUpper;
}

bool Actor::IsHostileTo(DynamicObject* other) {
    if (!other || !(other->kindMask & kKindToDestroyBit)) return false;
    const uint32_t sides = other->kindMask & kSidesUpper;
    // A destructible object that belongs to no side may be attacked by anyone.
    return sides == 0 || (sides & EnemyMask()) != 0;
}

bool Actor::IsAllyOf(DynamicObject* other) {
    if (!other || !(other->kindMask & kKindToDestroyBit)) return false;
    // The good group is tested first, so an actor with bits of both groups has its allies there.
    // An actor in neither group has none, and not being an ally does not imply being hostile.
    if (kindMask & kSideGoodGroup) return (other->kindMask & kSideGoodGroup) != 0;
    if (kindMask & kSideEnemyGroup) return (other->kindMask & kSideEnemyGroup) != 0;
    return false;
}

// --- Orders ---

void Actor::ClearOrders() {
    order = Order{};
    move = MoveRecord{};
    pendingCastFlags = 0;
    if (ownAiController && ownAiController->behaviour) ownAiController->behaviour->ResetPosition();
}

void Actor::PickUp(DynamicObject* object) {
    auto* item = dynamic_cast<Item*>(object);
    // An item that already has an owner is refused, so nothing is taken out of someone's
    // inventory.
    if (!item || IsDead() || item->owner) return;
    TurnToward(item->position, 1.0f);
    // The free space between the two outlines, negative when they overlap: 60 apart with radii 25
    // and 15 leaves 20, which is near enough to take the item without walking.
    const float gap = HorizontalDistance(position, item->position) - GetRadius() - item->GetRadius();
    if (std::fabs(item->position.y - position.y) <= kPickUpHeight && gap <= kPickUpGap) {
        TakeItemNow(item);
        return;
    }
    order = Order{};
    order.kind = kOrderPickUp;
    order.targetId = item->id;
    order.point = item->position;
    if (WalkToObject(item, 35)) {
        SetActionState(actionState | kActionApproaching);
    } else {
        PlayIdle(0.2f, true);
    }
}

void Actor::TakeItemNow(DynamicObject* object) {
    // What the actor cannot keep falls back where it lay.
    if (auto* item = dynamic_cast<Item*>(object)) TakeItem(item, true);
    PlayIdle(0.2f, true);
}

void Actor::UseActiveBox(ActiveBox* box) {
    if (!box || IsDead()) return;
    Vec3 entry;
    box->EntryPosition(entry, nullptr);
    // Measured to the entry position, not to the box itself. With a radius of 25, a distance of 35
    // activates the box and 36 starts a walk.
    if (std::fabs(entry.y - position.y) <= kBoxHeight && HorizontalDistance(position, entry) - GetRadius() <= kBoxGap) {
        ActivateBoxNow(box);
        return;
    }
    order = Order{};
    order.kind = kOrderUseBox;
    order.targetId = box->id;
    order.point = entry;
    if (WalkToPoint(entry, 35)) {
        SetActionState(actionState | kActionApproaching);
    } else {
        PlayIdle(0.2f, true);
    }
}

bool Actor::ActivateBoxNow(ActiveBox* box) {
    // Idle comes first; played after Activate, it would replace an action the box gives the actor.
    // A null box still ends in idle and returns false.
    PlayIdle(0.2f, true);
    return box && box->Activate(this);
}

bool Actor::Follow(DynamicObject* target, float distance, int32_t bits, int32_t within) {
    // The walk is tried before the order is written, so a target that cannot be reached leaves the
    // previous order record standing.
    if (!target || !WalkToObject(target, within)) return false;
    order = Order{};
    order.kind = kOrderFollow | bits;
    order.targetId = target->id;
    order.point = target->position;
    order.distance = distance;
    order.parameter = within;
    SetActionState(actionState | kActionApproaching);
    if (aiController) aiController->OnApproachStarted(target);
    return true;
}

bool Actor::FollowIfFar(DynamicObject* target, float distance, int32_t bits, int32_t within) {
    // False can also mean that the target is already near enough, so callers cannot take it as a
    // failed walk.
    if (!target || DistanceTo(target) < distance) return false;
    return Follow(target, distance, bits, within);
}

bool Actor::WalkOrder(const Vec3& point, float distance) {
    // Starts no walk itself: it turns one already under way into an order, so the walk has to be
    // started first.
    if (!(actionState & kActionWalking)) return false;
    order = Order{};
    order.kind = kOrderWalk;
    order.point = point;
    order.distance = distance;
    SetActionState(actionState | kActionApproaching);
    if (aiController) aiController->OnApproachStarted(nullptr);
    return true;
}

bool Actor::Wander(float distance) {
    const float radians = RandomWhole(0.0f, 360.0f) * 0.017453292f;
    // Picks a point one unit away in a random direction and flees from it. At 90 degrees the point
    // lies towards positive z, so the actor heads roughly towards negative z.
    const Vec3 from{position.x + std::cos(radians), position.y, position.z + std::sin(radians)};
    if (!WalkAwayFrom(from, distance, distance, 0, 0)) return false;
    // Set after the call, because WalkAwayFrom clears it.
    wandering = 1;
    return true;
}

bool Actor::ReturnToBase() {
    if (IsDead() || !location) return false;
    // In the base the way leads through the box named by baseEntry; elsewhere the base is linked
    // and the hero fades out.
    if (gameSession.IsAtBase()) {
        if (gameSession.baseEntry.empty() || !location->levelObjects) return false;
        LevelObject* named = location->levelObjects->FindByName(gameSession.baseEntry.c_str(), ActiveBox::kKindBit);
        auto* box = dynamic_cast<ActiveBox*>(named);
        return box && box->IsUsable() && box->TryUse(this);
    }
    // An event's return block ("blok") forbids the way back until it is lifted.
    if (gameSession.portalBlocked || !location->portalsEnabled || !location->IsHeroFadeIdle(this)) return false;
    if (!gameSession.LinkToBase()) return false;
    return location->StartHeroFade(this, true);
}

// --- Control ---

void Actor::ReleaseAiControl() {
    aiController = nullptr;
    RegisterGuiWindows();
}

void Actor::RestoreAiControl() {
    aiController = ownAiController;
    UnregisterGuiWindows();
    // Clears the toggle the player may have left on, which would otherwise invert the run wishes
    // of the AI.
    SetRunMode(false);
}

// The actor keeps owning both windows; the manager only lists them while the actor is in play.
void Actor::RegisterGuiWindows() {
    for (GUIWindow* window : {static_cast<GUIWindow*>(equipment), static_cast<GUIWindow*>(shop)})
        if (window && window->manager != &guiManager) {
            // The actor deletes its own windows; clearing the GUI only lets them go.
            window->ownerKeeps = true;
            guiManager.AddWindow(window, false);
        }
}

void Actor::UnregisterGuiWindows() {
    for (GUIWindow* window : {static_cast<GUIWindow*>(equipment), static_cast<GUIWindow*>(shop)})
        if (window && window->manager == &guiManager) guiManager.RemoveWindow(window);
}

void Actor::CloseGuiWindows() {
    if (equipment && equipment->visible) guiManager.ShowWindow(equipment, false, 0, true);
}

void Actor::SetRunWish(bool on) {
    const uint8_t wish = on ? 1 : 0;
    if (wish == runWish) return;
    runWish = wish;
    UpdateRunMode();
}

void Actor::NotifyActorDied(GameObject* dead) {
    // An actor under the player's control has no aiController and is not told.
    if (!IsDead() && aiController) aiController->OnActorDied(dead);
}

bool Actor::IsUnderScriptControl() { return aiController && aiController->off != 0; }

void Actor::SetWalkAnimName(const char* name) {
    // The bit is set even when the name is cleared, so WalkToAreaPoint replays the animation for a
    // return to the default as well.
    startAnimationWishes |= 1;
    StoreAnimationName(animationNames[0], name);
}

void Actor::SetRunAnimName(const char* name) {
    startAnimationWishes |= 2;
    StoreAnimationName(animationNames[1], name);
}

void Actor::SetWalkStartAnimName(const char* name) {
    startAnimationWishes |= 4;
    StoreAnimationName(animationNames[2], name);
}

void Actor::SetRunStartAnimName(const char* name) {
    startAnimationWishes |= 8;
    StoreAnimationName(animationNames[3], name);
}

void Actor::SetIdleAnimName(const char* name) {
    // An override takes away the bore bit, so the idle bore variants do not break into the named
    // animation; without one the weapon's animations are looked up afresh.
    if (StoreAnimationName(animationNames[4], name)) {
        animationBits &= static_cast<uint8_t>(~kHasBore);
    } else {
        RefreshWeaponAnimations();
    }
}

void Actor::OnLocationEntered() {
    RestockShop();
    // The first variant goes without a replay.
    animationVariants[0] = 0;
}
