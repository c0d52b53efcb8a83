/*
 * Keeps the actor's links to its group, items and behaviour consistent, and answers casts,
 * requirement checks and aiming points for other code. Group membership is held on both sides, in
 * groupList and in the list itself, so SetGroupList and the destructor update them together. The
 * casts test kind bits after the dynamic cast to DynamicObject, so those bits must match the
 * object's real class.
 */
#include "characters/actor_placeholder.h"

#include "items/item.h"
#include "level/dynamic_object_manager.h"

Actor::~Actor() {
    if (groupList) ActorGroupList::RemoveMember(groupList, this);
}

GameObject* Actor::Clone() {
    auto* copy = new Actor;
    copy->CopyFrom(*this);
    copy->points = points;
    return copy;
}

void Actor::SetGroupList(ActorGroupList* list) {
    // Rejoining the same list must stop here: removing its last member would delete the list
    // before the insert below.
    if (groupList == list) return;
    if (groupList) ActorGroupList::RemoveMember(groupList, this);
    groupList = list;
    if (list) list->Insert(this);
}

Actor* AsActor(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    return dynamic && (dynamic->kindMask & DynamicObject::kKindActor) ? static_cast<Actor*>(dynamic) : nullptr;
}

Actor* AsHero(GameObject* object) {
    auto* dynamic = dynamic_cast<DynamicObject*>(object);
    return dynamic && (dynamic->kindMask & kKindHeroBit) ? static_cast<Actor*>(dynamic) : nullptr;
}

void Actor::DeleteBehaviourCommand(BehaviourCommandList* list) {
    // Ownership is taken before the test, so a refused list is destroyed on the early return.
    std::unique_ptr<BehaviourCommandList> owned(list);
    if ((stateFlags & kBehaviourRefusingStates) || !hasAiController) return;
    behaviourList = std::move(owned);
}

void Actor::RemoveItem(Item* item, bool /*notify*/) {
    if (!item || item->owner != this) return;
    // An item owned by someone else is left untouched. The pointer is cleared, but ownerId still
    // records this actor.
    item->owner = nullptr;
    item->ownerId = id;
}

bool Actor::MeetsRequirements(const Item* item) {
    if (!item || IsDead()) return false;
    for (int i = 2; i >= 0; --i)
        if (baseAttributes[i] < item->requirements[i]) return false;
    return true;
}

void Actor::SetSecondLeg(const Vec3& point, Area* area, NavQuad* cell) {
    move.stateFlags |= MoveRecord::kSecondLegFollows;
    move.routeLength = move.routeIndex = 0;
    move.moveKind = MoveRecord::kMoveSecondLeg;
    move.finalPoint = point;
    move.finalArea = area;
    move.finalCell = cell;
}

uint32_t TargetKindBit(int32_t kind) {
    switch (kind) {
    case 1: return 128;
    case 2: return 256;
    case 4: return 512;
    default: return 0;
    }
}

void ActorTargetPoint(DynamicObject* object, Vec3& out) {
    if (auto* target = dynamic_cast<DestructibleObject*>(object)) {
        target->ActorTargetPoint(out, nullptr);
    } else {
        out = object->position;
    }
}
