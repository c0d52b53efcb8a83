// The AI controller's parameters and definition keys, its update and think steps, the enemy search
// with its building filter, the engage step and the behaviour-list slot.

#include "characters/ai/ai_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/ai/behaviour_command.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "game/session/game_session.h"
#include "items/weapon.h"
#include "level/building.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

// Both searches in FindEnemy pass this same band, so a change here moves the plain and the
// defensive search together.
constexpr float kAiHeightBand = 200.0f;

// Clamps as integers before widening, so callers can narrow the result to one or two bytes without
// wrapping: 250 limited to 0..100 gives 100.
float AiClamped(int32_t value, int32_t low, int32_t high) { return static_cast<float>(std::clamp(value, low, high)); }

// Lives on FindEnemy's stack and reaches the filter as a void pointer. The searcher's place is
// worked out once per search, not once per candidate.
struct AiSearchContext {
    AiController* controller;
    BuildingPlace place;
    bool reduced;
};

// Returns true to keep a candidate. A reduced search decides non-actors, heroes and the good group
// on the spot; the remaining actors still fall through to the building test that a normal search
// applies to everything.
bool AiAcceptCandidate(DynamicObject* object, void* user) {
    const auto* context = static_cast<AiSearchContext*>(user);
    // The mask is the exact complement of kDeadOrDying, so an object whose state is zero or holds
    // only those bits is dropped.
    if (!(object->actionState & AiController::kCandidateStates)) return false;
    if (context->reduced) {
        Actor* actor = AsActor(object);
        if (!actor) return true;
        if (AsHero(actor)) return false;
        if (actor->kindMask & AiController::kGoodGroup) return !actor->IsUnderScriptControl();
    }
    return !AiIsSeparated(context->place, ObjectBuildingPlace(object));
}

// The keys of an actor's behaviour, in its definition's "ai" list.
constexpr auto kAiKeys = MakeKeyTable("actor ai", "*.actor *.hero *.helper *.demon", "update", "enemy",
    "ignoreNoEnemy", "break", "leave", "hear", "minDist", "walkWherever", "back", "lurk", "commander", "sensitive",
    "stay", "resurrect_other", "defence", "defenceOnCommand");
const KeyTableRegistration kAiKeysRegistered(kAiKeys);

}  // namespace

// Works from the two places alone, in three cases: both outside, one inside, both inside. The
// argument order matters in the last case, where only the candidate's level data is asked about
// joined buildings.
bool AiIsSeparated(const BuildingPlace& searcher, const BuildingPlace& candidate) {
    if (!searcher.building && !candidate.building) return false;
    if (!searcher.building || !candidate.building) {
        const BuildingPlace& inside = searcher.building ? searcher : candidate;
        // Levels up to 1 can be seen into and out of; from level 2 up, only an open part can.
        return inside.level > 1 && !inside.open;
    }
    if (searcher.building == candidate.building) {
        if (searcher.level == candidate.level) return false;
        // On neighbouring levels the one standing lower must be on the stairs. A searcher on level
        // 2 sees a candidate on level 1 stairs, but a candidate on level 2 stairs stays hidden
        // from a searcher on level 1 who is off them.
        if ((candidate.stairs & kStairBits) && candidate.level == searcher.level - 1) return false;
        if ((searcher.stairs & kStairBits) && searcher.level == candidate.level - 1) return false;
        return true;
    }
    // Without level data for the candidate, two different buildings count as separated.
    return !(candidate.levelData && candidate.levelData->IsJoinedTo(searcher.building, searcher.level));
}

// The class flag guards the downcast. For null or a non-dynamic object the outputs are still
// written, with the values of a default BuildingPlace.
Building* HeroBuildingQuery(GameObject* hero, int32_t* level, int32_t* flags) {
    BuildingPlace place;
    if (hero && (hero->classFlags & kDynamicObjectClass)) place = static_cast<DynamicObject*>(hero)->BuildingPlace();
    if (level) *level = place.level;
    if (flags) *flags = static_cast<int32_t>(place.stairs);
    return place.building;
}

BuildingPlace ObjectBuildingPlace(const DynamicObject* object) { return object ? object->BuildingPlace() : BuildingPlace{}; }

bool AiController::InActiveGroup() const {
    // The null group test comes first, otherwise an actor and a hero that both lack a group would
    // compare equal.
    if (!actor || !actor->groupList || !actor->location) return false;
    const Actor* hero = AsActor(actor->location->hero);
    return hero && hero->groupList == actor->groupList;
}

// Constructor and destructor are defined here because the header only forward-declares Spell and
// BehaviourCommandList, and the unique_ptr members need the complete types to delete them.
AiController::AiController() = default;
AiController::~AiController() = default;

// The list's name picks the key and the cursor then hands out its values in order, so the sequence
// of reads in each branch is the file format. Side and event words are OR-ed in, so a repeated key
// adds to them, while plain numbers are overwritten.
bool AiController::ReadKey(ParconCursor& item) {
    const char* key = item.list ? item.list->Name() : nullptr;
    if (!key) return false;
    if (IsKey(key, kAiKeys("update"))) {
        updateInterval = item.NextFloat(true, 0.25f);
    } else if (IsKey(key, kAiKeys("enemy"))) {
        while (item.Next())
            if (const char* word = item.CurrentText()) enemySides |= ObjectSideFromName(word);
    } else if (IsKey(key, kAiKeys("ignoreNoEnemy"))) {
        ignoreNoEnemy = item.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (IsKey(key, kAiKeys("break"))) {
        breakTime = item.NextFloat(true, 0.7f);
        giveUpBreakTime = item.NextFloat(true, 1.5f);
    } else if (IsKey(key, kAiKeys("leave"))) {
        // One number sets both the parameter and the running limit, which keeps them equal until
        // something changes the limit at run time.
        chaseLimit = leaveTime = item.NextFloat(true, 5.0f);
        leaveDistance = item.NextFloat(false, leaveDistance);
    } else if (IsKey(key, kAiKeys("hear"))) {
        hearRadius = item.NextFloat(true, 180.0f);
        // The first number serves as the fallback here, so when two are given the second is kept.
        hearRadius = item.NextFloat(false, hearRadius);
    } else if (IsKey(key, kAiKeys("minDist"))) {
        minDistance = item.NextFloat(true, 0.0f);
        if (item.IsNextList()) {
            item.NextList();
            // "(a b)" carries a as its name item, "[a b]" an empty name.
            ParconList* pair = item.CurrentList();
            // Starting at -1 makes the name item the first value read; starting at 0 passes over
            // the empty name.
            ParconCursor angles(pair, pair && pair->Name() ? -1 : 0);
            const float a = AiClamped(angles.NextInt(true, 0), 0, 180);
            const float b = AiClamped(angles.NextInt(true, 0), 0, 180);
            // Each angle is at most 180 and so fits a byte: (30 90) is stored as 30 * 256 + 90 =
            // 7770. The single-number form below fills only the low byte, leaving the first angle
            // 0.
            minDistanceAngles = static_cast<uint16_t>(static_cast<int>(a) * 256 + static_cast<int>(b));
        } else {
            minDistanceAngles = static_cast<uint16_t>(AiClamped(item.NextInt(false, 0), 0, 180));
        }
        minDistanceHits = static_cast<uint8_t>(item.NextInt(false, 0));
    } else if (IsKey(key, kAiKeys("walkWherever"))) {
        wanderChance = item.NextFloat(true, 0.0f);
    } else if (IsKey(key, kAiKeys("back"))) {
        while (item.Next())
            if (const char* word = item.CurrentText()) backEvents |= static_cast<uint8_t>(AiEventCode(word));
    } else if (IsKey(key, kAiKeys("lurk"))) {
        lurkTime = item.NextFloat(true, 0.0f);
        lurkRadius = item.NextFloat(false, 0.0f);
    } else if (IsKey(key, kAiKeys("commander"))) {
        while (item.Next()) {
            const char* word = item.CurrentText();
            if (!word) continue;
            if (const uint32_t side = ObjectSideFromName(word)) {
                // Side names and the distance may come in any order; sides accumulate, while the
                // last word that is no side sets the distance.
                commanderSides |= side;
            } else {
                commanderDistance = ParconAtof(word);  // a word that is no side and no number reads 0
            }
        }
    } else if (IsKey(key, kAiKeys("sensitive"))) {
        sensitivity = item.NextFloat(true, 1.0f);
    } else if (IsKey(key, kAiKeys("stay"))) {
        stayChance = static_cast<uint8_t>(AiClamped(item.NextInt(true, 0), 0, 100));
        stayDistance = item.NextFloat(true, 180.0f);
    } else if (IsKey(key, kAiKeys("resurrect_other"))) {
        std::string buffer;
        // The buffer is declared outside the call so that it outlives any path pointing into it
        // while the spell is created.
        resurrectSpell.reset(Spell::CreateFromFile(item.NextPath(&buffer, true, nullptr)));
    } else if (IsKey(key, kAiKeys("defence"))) {
        defenceDistance = item.NextFloat(true, 0.0f);
    } else if (IsKey(key, kAiKeys("defenceOnCommand"))) {
        defenceOnCommandDistance = item.NextFloat(true, 0.0f);
    } else {
        return false;
    }
    return true;
}

// Fails before any parameter is touched. Unknown keys don't make it fail, since ReadKeys drops the
// result of ReadKey.
bool AiController::LoadFile(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    ParconCursor top(parcon.root);
    ReadKeys(top);
    return true;
}

void AiController::ReadKeys(ParconCursor& cursor) {
    while (SkipToNextList(cursor)) {
        ParconCursor item(cursor.CurrentList());
        ReadKey(item);
    }
    // Done after the loop because "break" may stand anywhere in the list, and the first wait must
    // use its final value.
    ResetWait(breakTime);
}

// Draws the next wait around the given time, so 0.7 asks for 0.35 to 1.05, and restarts the quiet
// clock that Think compares with it.
void AiController::ResetWait(float seconds) {
    waitTime = RandomWhole(0.5f * seconds, 1.5f * seconds);
    quietTime = 0.0f;
    chaseTime = 0.0f;
}

// Copies field by field: a new parameter must be added here too, or clones get the header's
// default. The wait is not rolled, so it starts at 0. The caller owns the result.
AiController* AiController::Clone(Actor* newOwner) const {
    auto* copy = new AiController();
    copy->actor = newOwner;
    copy->enemySides = enemySides;
    copy->ignoreNoEnemy = ignoreNoEnemy;
    copy->updateInterval = updateInterval;
    copy->breakTime = breakTime;
    copy->giveUpBreakTime = giveUpBreakTime;
    copy->leaveTime = leaveTime;
    copy->leaveDistance = leaveDistance;
    copy->hearRadius = hearRadius;
    copy->minDistance = minDistance;
    copy->minDistanceAngles = minDistanceAngles;
    copy->minDistanceHits = minDistanceHits;
    copy->wanderChance = wanderChance;
    copy->backEvents = backEvents;
    copy->lurkRadius = lurkRadius;
    copy->lurkTime = lurkTime;
    copy->sensitivity = sensitivity;
    copy->stayChance = stayChance;
    copy->stayDistance = stayDistance;
    copy->commanderSides = commanderSides;
    copy->commanderDistance = commanderDistance;
    copy->defenceDistance = defenceDistance;
    copy->defenceOnCommandDistance = defenceOnCommandDistance;
    // Taken from the parameter, not from the source's chaseLimit, which is runtime state.
    copy->chaseLimit = leaveTime;
    if (resurrectSpell) copy->resurrectSpell.reset(resurrectSpell->Clone());
    return copy;
}

void AiController::Update(float seconds) {
    thinkTime += seconds;
    // A waiting list is polled every frame, independent of the think interval.
    if (behaviour && behaviour->waiting) RunBehaviour();
    // An interval of 0 (or one that did not parse) thinks every frame: a modulo by it would be NaN.
    if (!(updateInterval > 0.0f)) {
        const float elapsed = thinkTime;
        thinkTime = 0.0f;
        Think(elapsed);
        return;
    }
    if (thinkTime >= updateInterval) {
        // Whole intervals are handed over in one step and the rest is carried on. With an interval
        // of 0.25 and 0.6 accumulated, Think runs once with 0.5 and 0.1 remains.
        const float remainder = std::fmod(thinkTime, updateInterval);
        const float elapsed = thinkTime - remainder;
        thinkTime = remainder;
        Think(elapsed);
    }
}

// A ladder of gates followed by choices: the first choice that acts ends the step, so their order
// is their priority. The state is read once at the top, and the later tests use that snapshot even
// if a call has changed the actor since.
void AiController::Think(float seconds) {
    if (!actor) return;
    const uint32_t state = actor->actionState;
    if (state & kDeadOrDying) return;
    if (possession) {
        // Counted before the off checks, so a possession also runs out while the AI is switched
        // off or held.
        possession->timeLeft -= seconds;
        if (possession->timeLeft <= 0.0f) EndPossession();
    }
    if (offTime != 0.0f) {
        offTime = std::max(0.0f, offTime - seconds);
        // Returns even on the step that brings the timer to 0; thinking resumes with the next one.
        return;
    }
    if (noReturnTime != 0.0f) noReturnTime = std::max(0.0f, noReturnTime - seconds);
    const bool busy = (state & kBusy) != 0;
    // Lets an actor's list go on while the AI itself may not choose, but only if the actor is
    // neither scripted nor busy.
    const auto runList = [&] {
        if (behaviour && !(state & kStateScripted) && !busy) RunBehaviour();
    };
    if (off || gameSession.aiOff) {
        runList();
        return;
    }
    // 0 is normal thinking and 3 the reduced search; other values hold the AI and leave only the
    // list running. An actor without a location counts as 0.
    const uint8_t mode = actor->location ? actor->location->aiHoldState : 0;
    if (mode != 0 && mode != 3) {
        runList();
        return;
    }
    const bool reduced = mode == 3;
    if (busy) {
        // Keeps the quiet clock at 0 while busy, so the wait is measured from the end of the
        // action.
        quietTime = 0.0f;
        return;
    }
    quietTime += seconds;
    if (quietTime > waitTime && TryResurrect()) return;
    if (!(state & kStateScripted) && (ReturnToStay() || FollowCommander())) return;
    // The scripted state is not tested here, so a scripted actor can still turn to an enemy,
    // though it skips the standing orders above and the idle choices below.
    if (enemySides != 0 && quietTime > waitTime) {
        if (DynamicObject* enemy = FindEnemy(reduced)) {
            Engage(enemy, reduced, reduced);
            // The step ends even if Engage started nothing, so the list, lurking and wandering
            // don't run while an enemy is found.
            return;
        }
    }
    if (state & kStateScripted) return;
    if ((state & (kStateIdle | kStateBored | kStateLurking)) && RunBehaviour()) return;
    if ((state & (kStateIdle | kStateBored)) && lurkTime != 0.0f && quietTime > lurkTime && actor->TryLurk(0.2f))
        return;
    // The roll comes last and is made only when wandering is otherwise possible. A hearing radius
    // of 180 gives a distance between 36 and 126.
    if ((state & kStateIdle) && wanderChance != 0.0f && wanderPermitted && actor->idleTime > 2.5f &&
        RandomWhole(0.0f, 1.0f) < wanderChance)
        actor->Wander(RandomWhole(0.2f * hearRadius, 0.7f * hearRadius));
}

DynamicObject* AiController::FindEnemy(bool reduced) {
    if (!actor || !actor->location || !actor->location->dynamicObjects || enemySides == 0) return nullptr;
    DynamicObjectManager& manager = *actor->location->dynamicObjects;
    // A lurking actor uses its own radius, unless that is 0, which falls back to hearing.
    float radius = (actor->actionState & kStateLurking) && lurkRadius != 0.0f ? lurkRadius : hearRadius;
    // The hero's skills may shorten how far it is seen.
    HookedSkills::OfHero(actor->location, Skill::kHookLookRange, actor).Walk([&radius](Skill* skill) {
        Skill::CallAiThinkHook(skill, &radius);
    });
    AiSearchContext context{this, ObjectBuildingPlace(actor), reduced};
    // The actor's own defence distance wins; the on-command one counts only with a commander. A
    // result of 0 selects the plain nearest-enemy search.
    const float defence =
        defenceDistance != 0.0f ? defenceDistance : (commanderId != 0 ? defenceOnCommandDistance : 0.0f);
    if (defence == 0.0f) {
        DynamicObject* nearest = nullptr;
        manager.FindInRadius(actor->position, radius, kAiHeightBand, enemySides, 0, nullptr, actor, &nearest, true,
                             AiAcceptCandidate, &context);
        return nearest;
    }
    std::vector<DynamicObject*> candidates;
    manager.FindInRadius(actor->position, radius, kAiHeightBand, enemySides, 0, &candidates, actor, nullptr, true,
                         AiAcceptCandidate, &context);
    // Nearest first, so the loop can return the first match; equal distances keep the order of the
    // query.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DynamicObject* a, const DynamicObject* b) { return a->queryDistance < b->queryDistance; });
    for (DynamicObject* candidate : candidates) {
        // With a defence distance of 60, an enemy at 50 is taken outright, while one at 100 must
        // be an actor targeting this actor or its commander. Other objects beyond the distance are
        // passed over.
        if (candidate->queryDistance < defence) return candidate;
        if (Actor* other = AsActor(candidate)) {
            if (other->IsTargeting(actor->id) || (commanderId != 0 && other->IsTargeting(commanderId)))
                return candidate;
        }
    }
    return nullptr;
}

// True means Attack was called and the target recorded; whether the target could be reached is
// told only through outOfReach.
bool AiController::Engage(DynamicObject* target, bool keepDistance, bool noDamage, bool* outOfReach) {
    if (!actor || !target || !target->queryable) return false;
    if (auto* destructible = dynamic_cast<DestructibleObject*>(target); destructible && destructible->aiIgnores)
        return false;
    const float distance = std::sqrt(SquaredDistance(actor->position, target->position));
    // Must come before wieldedWeapon is read, since the choice may change it.
    actor->PickWeaponForDistance(distance);
    Weapon* weapon = AsWeapon(actor->wieldedWeapon);
    if (weapon && (weapon->attackFlags & Weapon::kRanged) && !weapon->missile && actor->location) {
        Vec3 aimed;
        ActorTargetPoint(target, aimed);
        Vec3 hit;
        // Two lines are tried: to the target point, then to the target's position. Only if both
        // are blocked does the actor walk closer, for example asking for 150 at a distance of 300;
        // if the second is clear it attacks. With keepDistance the first block already ends the
        // attempt.
        if (actor->location->SegmentHitsObjects(actor->AimPoint(), aimed, &hit)) {
            if (keepDistance) return false;
            if (actor->location->SegmentHitsObjects(actor->AimPoint(), target->position, &hit)) {
                actor->FollowIfFar(target, 0.5f * distance, kApproachToEngage, 35);
                return false;
            }
        }
    }
    actor->Attack(target, keepDistance, noDamage, outOfReach);
    targetId = target->id;
    // Starts a new wait, so Think doesn't search again until it has passed.
    ResetWait(breakTime);
    return true;
}

void AiController::SetBehaviour(BehaviourCommandList* list) {
    // Done while the old list still exists: an actor left in the scripted state would otherwise
    // keep the action that list gave it.
    if (behaviour && actor && (actor->actionState & kStateScripted)) actor->PlayIdle(0.2f, true);
    behaviour.reset(list);
    ++behaviourGeneration;
    spinReported = 0;
    if (!behaviour) return;
    // A new list wakes an AI switched off with 1, but not one with 2; dropping the list changes
    // neither.
    if (off == 1) off = 0;
    behaviour->ResetPosition();
    // The first commands run at once instead of waiting for the next think step.
    RunBehaviour();
}
