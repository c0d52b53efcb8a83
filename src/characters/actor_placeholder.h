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
    virtual void PlayIdle(float /*blendSeconds*/, bool /*playAnimation*/) {}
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

    // --- What the location asks of its actors and hero (stand-ins until the characters land) ---
    // Run mode on or off.
    virtual void SetRunMode(bool /*on*/) {}
    // True when the actor's side is an enemy of the other's; nobody is hostile yet.
    virtual bool IsHostileTo(Actor* /*other*/) { return false; }
    // Recomputes the statistics from attributes and equipment.
    virtual void RecomputeStats() {}
    // Recomputes the maxima (health, reserves) from level and attributes.
    virtual void RecomputeMaxima() {}
    // Empties both hand slots.
    virtual void ResetHands() {}
    // Walks away from the point; false when no route leads away.
    virtual bool WalkAwayFrom(const Vec3& /*from*/, float /*distance*/, float /*minimum*/, int /*a*/, int /*b*/) {
        return false;
    }
    // Another actor died in sight.
    virtual void OnWitnessDeath(GameObject* /*dead*/) {}
    virtual void AddExperience(int32_t amount) { experience += amount; }
    // The hero's skill bonus query the actor and AI code forward through the location.
    virtual int32_t CollectSkills(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) { return 0; }
    // How much of the item of that id the actor carries.
    virtual int32_t ItemValue(int32_t /*id*/) { return 0; }
    // Registers the actor's notes with the location's note list again.
    virtual void RefreshNotes(bool /*force*/) {}
    // The hero's two GUI windows: closed, or taken out of the GUI.
    virtual void CloseGuiWindows() {}
    virtual void RemoveGuiWindows() {}
    // True while the actor dies or is dead.
    virtual bool IsDying() { return (actionState & 0x80) != 0; }
    // The experience at which the level begins (truncated).
    static int32_t ExperienceForLevel(float level);

    int32_t level = 0;
    int32_t experience = 0;
    int32_t levelStartExperience = 0;  // experience bounds of the current level
    int32_t nextLevelExperience = 0;
    int32_t freePoints = 0;            // attribute points not spent yet
    int32_t baseAttributes[4] = {0, 0, 0, 0};  // strength, dexterity, knowledge, vitality
    int32_t gold = 0;
    int32_t skillPoints = 0;
    DynArray<uint8_t> skillsLearned;   // one byte per skill
    float reserveMaximum = 0.0f;       // the refillable reserve; 0: the actor has none
    float reserveValue = 0.0f;
    uint8_t newCharacter = 0;
    uint8_t hasCharacterSheet = 0;
    const char* heroCodeName = nullptr;  // the hero definition's code name; not owned
    float alertness = 0.0f;              // of the active AI controller
    uint8_t hasAiController = 1;         // an active AI controller drives the actor
    uint32_t busyState = 0;              // state bits of the action it is busy with
    int32_t actionCode = 0;
};

// The object as an actor when its kind mask has the actor bit, else null.
Actor* AsActor(GameObject* object);
