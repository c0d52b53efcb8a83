// The actor's two helper slots (kept while sent away, placed while in the location), the summoned
// creatures that follow it, the objects that live and die with it, and the demon factors.
//
// A helper with a runtime id is placed: its location holds it and may delete it. A helper without
// one is held by its master alone, which destroys it on release.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/companions/demon.h"
#include "characters/ai/level_scaling.h"
#include "characters/objects/object_side.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "magic/spells/spell.h"
#include "magic/kinds/summon_magic.h"
#include "world/location/location.h"

namespace {

constexpr float kSummonedCommandDistance = 250.0f;
constexpr uint32_t kSummonedEnemyMask = 0x4FFD0000u;
constexpr float kSummonRadius = 150.0f;  // how far from the point behind the actor a free spot is looked for

bool SameText(const std::string& a, const char* b) {
    const size_t length = std::char_traits<char>::length(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsPlaced(const Actor* helper) { return helper && helper->id != 0 && helper->location; }

// Takes the object out of its location: by id through the dynamic-object manager, else through
// the manager's removal of that object. False when no location holds it.
bool LeaveLocation(DynamicObject* object, bool destroy) {
    Location* location = object ? object->location : nullptr;
    if (!location || !location->dynamicObjects) return false;
    return location->dynamicObjects->RemoveById(object->id, destroy);
}

// Takes an object out of its location by id: out of the manager's list alone, its removal step (and
// the windows it would hide) not run. False when no location holds it.
bool DetachQuietly(DynamicObject* object) {
    Location* location = object ? object->location : nullptr;
    return location && location->dynamicObjects && location->dynamicObjects->Detach(object);
}

// A summoned creature taken out so: one that no spell keeps has nobody else left to delete it.
void DetachSummoned(Actor* creature) {
    if (DetachQuietly(creature) && !creature->keptByOwner) delete creature;
}

int32_t ClampSlot(int32_t slot) { return std::clamp(slot, 0, 1); }

}  // namespace

// --- Helpers ---

int32_t Actor::AdoptHelper(Actor* helper) {
    if (!helper || helper->definitionName.empty()) return -1;
    int32_t slot = -1;
    if (helper->kindMask & kKindHelperBit) {
        slot = helper->HelperId();
    } else {
        const std::string name = helper->CopyRawName();
        if (SameText(name, "guardian")) slot = 0;
        else if (SameText(name, "orb")) slot = 1;
    }
    if (slot < 0 || slot > 1) return -1;
    SetHelper(slot, helper);
    SendHelperAway(slot);
    if (location && location->hero == this) {
        const std::string name = helper->CopyRawName();
        location->ShowTimedText(("helper." + name + ".available").c_str(), true, false, 0.0f);
        // The info window keeps the key, by which the HUD takes the line away again.
        guiManager.ShowInfo(("info." + name).c_str());
    }
    return slot;
}

void Actor::SetHelper(int32_t slot, Actor* helper) {
    slot = ClampSlot(slot);
    // The helper the slot already holds is kept: releasing it would destroy the one being set.
    if (!helper || helpers[slot] != helper) ReleaseHelper(slot, false);
    if (!helper) return;
    helper->SetSide(kSidePrivateHelper);
    if (helper->aiController) {
        helper->aiController->SetCommander(this, helper->aiController->commanderDistance);
        helper->aiController->commanderApproach = 100;
        helper->aiController->off = 0;
    }
    helper->PlayIdle(0.2f, true);
    helper->master = this;
    helpers[slot] = helper;
    helper->level = GetLevel();
    DismissHelper(1 - slot, false);
}

bool Actor::CallHelper(int32_t slot, Actor** outHelper) {
    if (slot < 0 || slot > 1 || !helpers[slot]) return false;
    Actor* called = helpers[slot];
    if (outHelper) *outHelper = called;
    for (int32_t i = 0; i < 2; ++i) {
        Actor* helper = helpers[i];
        if (!helper) continue;
        if (helper == called) {
            if (IsPlaced(helper)) SendHelperAway(i);
            else SummonHelper(i);
        } else if (IsPlaced(helper)) {
            SendHelperAway(i);
        }
    }
    return true;
}

void Actor::SummonHelper(int32_t slot) {
    if (slot < 0 || slot > 1) return;
    Actor* helper = helpers[slot];
    if (!location || !helper || IsPlaced(helper) || !(helper->hitPoints > 0.0f)) return;
    if (helper->aiController) helper->aiController->SetCommander(this, helper->aiController->commanderDistance);
    // Behind the actor as the camera sees it.
    const Vec3 eye = location->camera.Eye();
    const Vec3 target{position.x + 2.0f * (position.x - eye.x), position.y, position.z + 2.0f * (position.z - eye.z)};
    NavigationMap* map = location->navigationMap;
    if (!map || !location->dynamicObjects) return;
    // It rises on free ground near that point, nearest the actor's side, where no other object stands.
    Vec3 spot;
    AreaTriangle* triangle = nullptr;
    if (!map->FindFreePosition(target, kSummonRadius, &spot, &position, &triangle, helper)) return;
    location->dynamicObjects->Add(helper, true);
    helper->Arise(spot);
}

void Actor::SendHelperAway(int32_t slot) {
    if (slot < 0 || slot > 1) return;
    Actor* helper = helpers[slot];
    if (!IsPlaced(helper)) return;
    if (helper->Collapse()) return;
    LeaveLocation(helper, false);
}

void Actor::SendHelpersAway() {
    SendHelperAway(0);
    SendHelperAway(1);
}

void Actor::DismissHelper(int32_t slot, bool /*byId*/) {
    if (slot < 0 || slot > 1) return;
    // Both ways go through the manager, which runs the helper's removal step.
    if (IsPlaced(helpers[slot])) LeaveLocation(helpers[slot], false);
}

void Actor::DismissHelpers(bool byId) {
    DismissHelper(0, byId);
    DismissHelper(1, byId);
}

void Actor::ReleaseHelper(int32_t slot, bool /*byId*/) {
    if (slot < 0 || slot > 1) return;
    Actor* helper = helpers[slot];
    helpers[slot] = nullptr;
    // One that another actor has taken as its helper since is that actor's to release. (Its link to
    // this actor reads null from this actor's destructor on.)
    if (!helper || (helper->master && helper->master != this)) return;
    helper->master = nullptr;
    if (!IsPlaced(helper) || !LeaveLocation(helper, true)) delete helper;
}

void Actor::ReleaseHelpers(bool byId) {
    ReleaseHelper(0, byId);
    ReleaseHelper(1, byId);
}

void Actor::LetCompanionsGo() {
    // A creature bound to a spell goes with the spell, which finds it in no location.
    for (Spell* spell : spellBook)
        if (auto* summon = spell ? dynamic_cast<SummonMagic*>(spell->effect.get()) : nullptr; summon && summon->demon)
            DetachQuietly(summon->demon);
    // The master links to this actor read null already: a helper whose link names an actor has been
    // taken by that actor since. The others, out of the location, are released with the slots.
    for (WeakRef<Actor>& slot : helpers) {
        Actor* helper = slot;
        if (helper && !helper->master && DetachQuietly(helper) && helper->keptByOwner) slot = nullptr;
    }
}

void Actor::DismissHelperActor(Actor* helper) {
    for (int32_t slot = 0; slot < 2; ++slot)
        if (helper && helpers[slot] == helper) DismissHelper(slot, false);
}

bool Actor::SendHelperActorAway(Actor* helper) {
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (helper && helpers[slot] == helper) {
            SendHelperAway(slot);
            return true;
        }
    }
    return false;
}

int32_t Actor::HelperState(int32_t slot) {
    if (slot < 0 || slot > 1 || !helpers[slot]) return kHelperNone;
    return IsPlaced(helpers[slot]) ? kHelperPlaced : kHelperKept;
}

bool Actor::MasteredBy(const Actor* actor) {
    // Bounded as TopMaster is: a damaged save may have made a ring of masters already.
    Actor* link = this;
    for (int i = 0; i <= 16 && link; ++i, link = link->master)
        if (link == actor) return true;
    return false;
}

// --- Summoned creatures ---

void Actor::AdoptSummoned(Actor* creature, DynamicObject* target) {
    if (!creature) return;
    creature->master = this;
    // A demon flies in without its AI active: its own controller takes the orders all the same.
    if (AiController* ai = creature->aiController ? creature->aiController : creature->ownAiController) {
        ai->enemySides = EnemyMask() & kSummonedEnemyMask;
        ai->targetId = target ? target->id : 0;
        ai->SetCommander(this, kSummonedCommandDistance);
    }
    creature->SetSide(kSidePrivateHelper | kSideDemon);
    if (creature->aiProfile) creature->aiProfile->Rescale(creature, levelScaling.previousExperience);
    // Sorted by creation order (a key that, unlike the address, is the same in every run), each
    // creature once.
    // A load restores the saved order, which need not be this run's creation order: each creature
    // once is checked on the whole list.
    std::erase_if(summoned, [](const WeakRef<Actor>& held) { return !held; });
    if (std::find(summoned.begin(), summoned.end(), creature) != summoned.end()) return;
    auto at = std::lower_bound(summoned.begin(), summoned.end(), creature,
                               [](const WeakRef<Actor>& held, Actor* key) { return GameObject::MadeBefore(held, key); });
    summoned.insert(at, creature);
}

void Actor::ReleaseSummoned(Actor* creature, bool byId) {
    if (!creature || !ForgetSummoned(creature)) return;
    creature->master = nullptr;
    if (byId) DetachSummoned(creature);
    else LeaveLocation(creature, false);
}

void Actor::UpdateSummoned(bool releaseAll) {
    if (!releaseAll) {
        // A demon that serves has at least a whole life time left.
        for (Actor* creature : summoned)
            if (Demon* demon = creature ? AsDemon(creature) : nullptr; demon && IsPlaced(demon))
                demon->remainingLife = std::max(demon->remainingLife, demon->demonLifeTime);
        return;
    }
    std::vector<WeakRef<Actor>> released;
    std::swap(released, summoned);
    for (Actor* creature : released) {
        if (!creature) continue;
        creature->master = nullptr;
        DetachSummoned(creature);
    }
}

bool Actor::ForgetSummoned(Actor* creature) {
    if (!creature || std::find(summoned.begin(), summoned.end(), creature) == summoned.end()) return false;
    std::erase_if(summoned, [creature](const WeakRef<Actor>& held) { return held == creature; });
    return true;
}

void Actor::RemoveDemonSpell(Actor* creature) {
    Spell* bound = nullptr;
    SummonMagic* binding = nullptr;
    for (Spell* spell : spellBook) {
        auto* summon = spell && spell->form == kDemonForm ? dynamic_cast<SummonMagic*>(spell->effect.get()) : nullptr;
        if (summon && creature && summon->demon == creature) {
            bound = spell;
            binding = summon;
            break;
        }
    }
    if (bound) {
        // Unbound, a placed creature belongs to its location, which deletes it; one in no location
        // goes with its spell.
        if (creature->location) {
            binding->demon = nullptr;
            creature->keptByOwner = 0;
        }
        spellBook.RemoveAll(bound);
        if (castingSpell == bound) castingSpell = nullptr;
        if (activeSpell == bound) {
            activeSpell = nullptr;
            SelectSpell(lastSpellId ? FindSpell(kSpellForm, static_cast<uint32_t>(lastSpellId)) : nullptr);
        }
    }
    ForgetSummoned(creature);
    delete bound;
}

float Actor::DemonStrengthFactor() { return 1.0f + Attribute(kAttrStrongDemon, 0.0f) * 0.01f; }

float Actor::DemonCallCostFactor() {
    return 1.0f - std::min(Attribute(kAttrEasyDemonCall, 0.0f) * 0.01f, 0.8f);
}

// --- Owned objects ---

void Actor::AddOwnedObject(DynamicObject* object) {
    if (!object) return;
    // The owner link is the owned classes' own (holograms, damage sources).
    object->SetSide(kSidePrivateHelper);
    // A hologram whose time ran out has been deleted by its location: its entry goes.
    std::erase_if(ownedObjects, [](const WeakRef<DynamicObject>& owned) { return !owned; });
    ownedObjects.emplace_back(object);
    if (location && location->dynamicObjects) location->dynamicObjects->Add(object, true);
}

void Actor::RemoveOwnedObjects() {
    std::vector<WeakRef<DynamicObject>> owned;
    std::swap(owned, ownedObjects);
    // Each removal deletes at once, and may delete others of the list: each is read only while it exists.
    for (const WeakRef<DynamicObject>& entry : owned)
        if (DynamicObject* object = entry; object && object->location) LeaveLocation(object, true);
}
