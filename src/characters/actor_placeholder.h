#pragma once
// Stand-in for the actor until the characters land: the fields and calls of the dynamic-object
// registry, its group lists, the location's hero and the record the actor view is filled with.

#include <cstdint>

#include "characters/dynamic_object_placeholder.h"
#include "foundation/dyn_array.h"

class ActorGroupList;
class Dialogue;
class Item;
class Spell;

class Actor : public DynamicObject {
public:
    Actor() { kindMask |= 0x10; }
    ~Actor() override;

    GameObject* Clone() override;

    // Leaves its group list (deleted when it becomes empty), then joins the new one.
    void SetGroupList(ActorGroupList* list);
    // Back from hero control to its own behaviour: windows closed, run mode off.
    void ResetHeroState() {}
    // Made the player's hero: no AI controller, windows closed.
    void PrepareAsHero() {}
    // Stops moving and plays the idle animation; nothing to play without a model.
    void PlayIdle(float /*blendSeconds*/, bool /*playAnimation*/) {}
    // Drops the pending action, target and movement, and restarts its own command list.
    void ClearOrders() {}
    // Takes the item out of what the actor carries; it no longer names the actor as its owner. The
    // actor keeps no item lists yet, so only the item's links change.
    void RemoveItem(Item* item, bool notify);

    int32_t points = 0;                    // experience points; also the group-leader criterion
    ActorGroupList* groupList = nullptr;   // the group it belongs to, shared with its members
    // The actor's dialogues the actor view lists; null: the actor has no view.
    const DynArray<Dialogue*>* viewRecord = nullptr;
    Spell* selectedSpell = nullptr;  // not owned; the spell a right click casts
};

// The object as an actor when its kind mask has the actor bit, else null.
Actor* AsActor(GameObject* object);
