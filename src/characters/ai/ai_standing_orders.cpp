// The orders a controller carries out between enemy searches: going back to its stay point,
// following its commander, raising dead allies, and the spell that turns it against its own side
// for a while.

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/object_side.h"
#include "foundation/math/random.h"
#include "level/building.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/kinds/single_target_magic.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

// The kindMask bits SetCommander keeps as a commander's sides; the low sixteen bits are among
// those dropped.
constexpr uint32_t kCommanderSideMask = 0x4FFD0000u;
// A raiser of an enemy side (any of the enemy group, bosses too) looks among the three enemy
// factions and their commanders.
constexpr uint32_t kRaisedEnemySides = 0x03F00000u;

// Ground distance: a height difference counts for nothing, so a body on a ledge overhead is as
// near as its ground position.
float StayFlat(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float StaySpatial(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Handed to the search as its untyped user pointer. The raiser's building place is worked out once
// here and not again for each candidate.
struct RaiseSearch {
    Actor* actor;
    BuildingPlace place;
};

// The search filter of TryResurrect. A raiser with profileCode 0 takes a corpse of any profile,
// another raiser just its own; a corpse whose building place is separated from the raiser's is
// refused.
bool AcceptDeadAlly(DynamicObject* object, void* user) {
    const auto* search = static_cast<RaiseSearch*>(user);
    Actor* dead = AsActor(object);
    if (!dead || !(dead->actionState & DynamicObject::kActionDead)) return false;
    if (search->actor->profileCode != 0 && dead->profileCode != search->actor->profileCode) return false;
    return !AiIsSeparated(search->place, ObjectBuildingPlace(object));
}

}  // namespace

// On false, out keeps what it held, so the result must be checked before its values are used.
bool ResurrectSpellReach(const Spell* spell, ResurrectReach* out) {
    const auto* magic = spell ? dynamic_cast<const ResurrectOtherMagic*>(spell->effect.get()) : nullptr;
    if (!magic || !out) return false;
    out->chance = magic->resProb;
    out->approachDistance = magic->resRange[0];
    out->castRange = magic->resRange[1];
    out->searchRadius = magic->resRange[2];
    return true;
}

// --- Stay point ---

void AiController::SetStay(float distance, int32_t chance) {
    // A chance of 0 means "keep the earlier chance", while a negative one is clamped to 0 and so
    // switches staying off.
    if (chance != 0) stayChance = static_cast<uint8_t>(std::clamp(chance, 0, 100));
    if (stayChance == 0) stayPoint.reset();
    if (distance != 0.0f) stayDistance = distance;
    // With stayChance 30 the rolls 0 to 29 take the present position as the stay point, and 100
    // takes it on each roll. A failed roll also drops a point set before.
    if (actor && RandomInt(0, 99) < stayChance) {
        if (!stayPoint) stayPoint = std::make_unique<Vec3>();
        *stayPoint = actor->position;
    } else {
        stayPoint.reset();
    }
}

// Returns true when a walk back has begun. An actor already walking or running is left alone, so
// repeated calls do not restart its walk.
bool AiController::ReturnToStay() {
    if (!stayPoint || noReturnTime != 0.0f || !actor) return false;
    if (!actor->walker || !actor->walker->triangle) return false;
    if (actor->actionState & (Actor::kActionWalking | Actor::kActionRunning)) return false;
    // A commander outranks the stay point. The point is dropped for good, not just ignored, so
    // losing the commander later does not send the actor back.
    if (commanderId != 0) {
        stayPoint.reset();
        return false;
    }
    const Vec3 point = *stayPoint;
    const float d = StaySpatial(actor->position, point);
    if (d < stayDistance) return false;
    const NavigationMap* map = actor->location ? actor->location->navigationMap : nullptr;
    // A step of 0 stands for "no map or no cell size" and keeps the division below from running;
    // the plain walk is then used.
    const float gridStep = map && map->cellSize > 0.0f ? map->cellSize : 0.0f;
    bool walking;
    // With cells of 0.5 a distance of 25 makes 50 cells and counts as far. Here d is above zero,
    // which the divisions by d rely on.
    if (gridStep > 0.0f && static_cast<int32_t>(d / gridStep) >= 50) {
        // Far away: a path search that long would not end; the walk heads that way instead.
        const Vec3 away{actor->position.x + (actor->position.x - point.x) / d, actor->position.y,
                        actor->position.z + (actor->position.z - point.z) / d};
        // The point to walk away from lies just behind the actor as seen from the stay point. With
        // the actor at x 100 and the stay point at x 0, it is x 101, so leaving it leads towards
        // 0.
        walking = actor->WalkAwayFrom(away, d, 0.5f * d, 0, 0);
    } else {
        walking = actor->WalkToPoint(point, 100);
    }
    if (!walking) return false;
    // The behaviour step ends the walk once the actor stands within the order's distance.
    actor->WalkOrder(point, RandomWhole(0.05f, 0.65f) * stayDistance);
    return true;
}

// --- Commander ---

void AiController::SetCommander(GameObject* object, float distance) {
    // The commander is held by id, not by pointer, and looked up again at each use, so one that
    // has gone shows as a failed lookup. A null object clears both id and sides.
    commanderId = object ? object->id : 0;
    auto* commander = dynamic_cast<DynamicObject*>(object);
    commanderSides = commander ? commander->kindMask & kCommanderSideMask : 0;
    commanderDistance = distance;
}

// Forgets the id when the lookup yields no actor, but leaves commanderSides, from which
// FollowCommander can seek a replacement.
Actor* AiController::Commander() {
    if (commanderId == 0 || !actor || !actor->location || !actor->location->dynamicObjects) return nullptr;
    Actor* commander = AsActor(actor->location->dynamicObjects->FindById(commanderId, 0));
    if (!commander) commanderId = 0;
    return commander;
}

bool AiController::FollowCommander() {
    if (!actor) return false;
    if (commanderId != 0) {
        DynamicObject* commander = actor->location && actor->location->dynamicObjects
                                       ? actor->location->dynamicObjects->FindById(commanderId, 0)
                                       : nullptr;
        // The call that notices the loss only clears the id and reports true; the search for a new
        // commander waits for the next call.
        if (!commander) {
            commanderId = 0;
            return true;
        }
        // The two distances keep the actor from starting and stopping at one border. With
        // commanderDistance 10 it stays put below 10, and once following it is asked to close to
        // 3.
        if (actor->DistanceTo(commander) < commanderDistance) return false;
        return actor->FollowIfFar(commander, 0.3f * commanderDistance, 0, commanderApproach);
    }
    return commanderSides != 0 && FindCommander();
}

bool AiController::FindCommander() {
    if (!actor || !actor->location || !actor->location->dynamicObjects || commanderSides == 0) return false;
    DynamicObject* nearest = nullptr;
    // Searches the larger of the two radii, so a short follow distance does not shrink the area in
    // which a commander can be found.
    actor->location->dynamicObjects->FindInRadius(actor->position, std::max(commanderDistance, hearRadius), 300.0f,
                                                  commanderSides, DynamicObject::kLivingActionStates, nullptr, actor,
                                                  &nearest, true);
    Actor* commander = AsActor(nearest);
    if (!commander) return false;
    commanderId = commander->id;
    // Taken into the commander's helper slot, it leaves until the commander calls it.
    if (constantHelper) commander->AdoptHelper(actor);
    return true;
}

// --- Resurrection ---

bool AiController::TryResurrect() {
    ResurrectReach reach;
    if (!actor || !resurrectSpell || !ResurrectSpellReach(resurrectSpell.get(), &reach)) return false;
    // The roll's lower bound lies just above 0, so a chance of 0 does not succeed.
    if (RandomWhole(0.0001f, 1.0f) > reach.chance) return false;
    uint32_t sides = actor->GetSide();
    // The wider sides are used only with a nonzero profileCode, since AcceptDeadAlly then narrows
    // the finds to the same profile. With profileCode 0 the raiser keeps to its own side.
    if (actor->profileCode != 0 && (sides & kSideEnemyGroup)) sides = kRaisedEnemySides;
    if (!actor->location || !actor->location->dynamicObjects) return false;
    RaiseSearch search{actor, ObjectBuildingPlace(actor)};
    DynamicObject* nearest = nullptr;
    // No action state is asked for here, as AcceptDeadAlly itself tests for the dead state.
    actor->location->dynamicObjects->FindInRadius(actor->position, reach.searchRadius, 200.0f, sides, 0, nullptr,
                                                  actor, &nearest, false, AcceptDeadAlly, &search);
    return nearest && TryResurrectTarget(nearest);
}

// Takes one step towards the raising per call: walk closer, get round an obstacle, or cast. True
// means that a walk or the cast was started, not that the target has risen.
bool AiController::TryResurrectTarget(GameObject* dead) {
    auto* target = dynamic_cast<DynamicObject*>(dead);
    ResurrectReach reach;
    if (!actor || !target || !target->IsDead() || !resurrectSpell ||
        !ResurrectSpellReach(resurrectSpell.get(), &reach))
        return false;
    const float distance = StayFlat(actor->position, target->position);
    if (distance >= reach.castRange) return actor->FollowIfFar(target, reach.approachDistance, AiController::kApproachToRaise, 35);
    // In range but with the line blocked, it halves the gap: from 8 it asks for 4, and the next
    // call tests the line again from the new place.
    if (actor->location && actor->location->SegmentHitsObjects(actor->WeaponPoint(nullptr, nullptr),
                                                               target->position, nullptr))
        return actor->FollowIfFar(target, 0.5f * distance, AiController::kApproachToRaise, 35);
    // As the actor's own cast: refused while it casts already, and the spell's magic event finds it.
    if (!actor->CastSpell(resurrectSpell.get(), target, nullptr, nullptr, nullptr)) return false;
    // Turning and resetting quietTime come after the cast is accepted, so a refused cast changes
    // neither.
    actor->TurnToward(target->position, 1.0f);
    quietTime = 0.0f;
    return true;
}

// --- Possession ---

void AiController::BeginPossession(float duration, uint32_t sides) {
    // An earlier possession must end first. Otherwise its altered enemySides would be saved below
    // as the real ones, and ending the new possession would bring those back.
    if (possession) EndPossession();
    possession = std::make_unique<Possession>();
    possession->savedEnemySides = static_cast<int32_t>(enemySides);
    // With no sides given, the actor's own side becomes its enemy.
    enemySides = sides != 0 ? sides : (actor ? actor->GetSide() : 0);
    possession->timeLeft = duration;
    if (actor) actor->PlayIdle(0.2f, true);
}

void AiController::EndPossession() {
    if (!possession) return;
    enemySides = static_cast<uint32_t>(possession->savedEnemySides);
    if (actor) actor->StopFxByName("POSSESSION");
    possession.reset();
}

// The real enemySides are put back before the behaviour is dropped; without a possession the first
// call does nothing.
void AiController::OnOwnerDeath() {
    EndPossession();
    DropBehaviour();
}
