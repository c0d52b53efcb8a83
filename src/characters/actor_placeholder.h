#pragma once
// Stand-in for the actor until the characters land: the fields and calls of the dynamic-object
// registry, its group lists, the location's hero and the record the actor view is filled with.

#include <cstdint>
#include <memory>
#include <vector>

#include "characters/behaviour_command.h"
#include "characters/destructible_object.h"
#include "foundation/dyn_array.h"
#include "foundation/vector.h"

class ActorGroupList;
class Area;
struct NavQuad;
class Dialogue;
class FxAttachment;
class HeroEquipment;
class Item;
class Spell;

class Actor : public DestructibleObject {
public:
    Actor() { kindMask |= kKindActor; }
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
    // Stand-in until the actor's items land: it carries nothing, so it takes nothing.
    virtual bool TakeItem(Item* /*item*/) { return false; }

    // --- Hero orders of the mouse control and the frame update (stand-ins until the characters
    // land: each order is accepted and does nothing) ---
    // Where a walk goes on after its first leg.
    struct MoveRecord {
        static constexpr uint32_t kSecondLegFollows = 0x20;  // stateFlags
        static constexpr uint32_t kMoveSecondLeg = 0x20000;  // moveKind
        uint32_t stateFlags = 0;
        uint32_t moveKind = 0;
        Vec3 finalPoint = {0.0f, 0.0f, 0.0f};
        Area* finalArea = nullptr;      // the leg ends on this walkable area ...
        NavQuad* finalCell = nullptr;   // ... or on this navigation cell
        int32_t routeLength = 0, routeIndex = 0;  // the route being walked; cleared for a new leg
    };
    virtual void AttackTarget(GameObject* /*target*/, bool /*holdPosition*/, int32_t /*mode*/, GameObject* /*with*/) {}
    virtual void AttackObject(Actor* /*actor*/) {}
    virtual void UseObject(GameObject* /*object*/) {}
    // Any of target, ground point, navigation point and route may be none.
    virtual void CastSpellAt(GameObject* /*target*/, const Vec3* /*groundPoint*/, const Vec3* /*navigationPoint*/,
                             const std::vector<Vec3>* /*route*/) {}
    // Walks to the point on the walkable area or on the navigation cell (one of them is given).
    virtual void WalkToPoint(const Vec3& /*point*/, Area* /*area*/, NavQuad* /*cell*/, int32_t /*speed*/,
                             int32_t /*flags*/) {}
    // Makes the walk just ordered go on to the point on the area or the cell.
    void SetSecondLeg(const Vec3& point, Area* area, NavQuad* cell);
    virtual void Reload() {}
    // Finds the item of the shortcut (kind 1 or 3 by item id, 2 by the second lookup) and uses it.
    virtual void UseShortcutItem(int32_t /*kind*/, int32_t /*id*/) {}
    // Whether the actor attacks from afar (flag 0: at all; 1: this frame's use counts as one).
    virtual bool HasRangedAttack(int32_t /*flag*/) { return false; }
    // How far the weapon in hand reaches; the bare hands' reach without one.
    virtual float WeaponReach() { return 60.0f; }
    // Flags of the weapon in hand.
    virtual uint32_t WeaponFlags() { return 0; }
    static constexpr uint32_t kWeaponRanged = 0x400;  // a missile weapon that also hits beyond its reach

    // stateFlags bits. Becoming a demon and flying to a point take control from the player.
    static constexpr uint32_t kStateMoving = 0x2, kStateSlowed = 0x8;
    static constexpr uint32_t kStateBecomingDemon = 0x80000, kStateFlying = 0x2000000;
    // Any of these stops a held left button from renewing the hero's walk.
    static constexpr uint32_t kStatesStoppingHeldWalk = 0x28F0738u;
    static constexpr uint8_t kConditionSlowed = 0x2;  // conditionFlags
    uint32_t stateFlags = 0;                          // kState* bits
    uint8_t conditionFlags = 0;                       // kCondition* bits
    uint8_t statsChanged = 0;    // attributes or equipment changed: the statistics are recomputed
    Area* currentArea = nullptr;     // the walkable area it stands in; null: none
    NavQuad* currentCell = nullptr;  // its navigation quad; null: off the navigation map
    MoveRecord move;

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
    // The active AI controller becomes the actor's own again, in state 2.
    virtual void ReturnToOwnController() {
        hasAiController = 1;
        aiState = 2;
    }
    // Stand-in until the inventory lands: the carried and the worn item of that name; none yet.
    virtual Item* FindInventoryItem(const char* /*name*/) { return nullptr; }
    virtual Item* FindWornItem(const char* /*name*/) { return nullptr; }
    // Stand-in until the AI controller lands: takes the list as the actor's behaviour (replacing the
    // old one), or destroys it when the actor is busy (kBehaviourRefusingStates) or has no controller.
    void DeleteBehaviourCommand(BehaviourCommandList* list);
    static constexpr uint32_t kBehaviourRefusingStates = 0x11300C0u;
    std::unique_ptr<BehaviourCommandList> behaviourList;  // the running behaviour; null: none
    // The experience at which the level is complete (truncated): the next level begins there.
    static int32_t ExperienceForLevel(float level);

    // --- What fields ask of the actors they touch (stand-ins until the characters land) ---
    // The actor's factor for damage kind 1, 2 or 4 (0: immune); duration scales the status time.
    // Stand-in: 1 and 1.
    virtual float DamageTypeFactor(int32_t /*kind*/, DynamicObject* /*attacker*/, float* duration) {
        if (duration) *duration = 1.0f;
        return 1.0f;
    }
    // Stand-in: immune to nothing.
    virtual bool HasImmunity(uint32_t /*bits*/) { return false; }
    // Marks a status as running for the seconds (stand-in: kept, never counted down).
    virtual void StartStatusEffect(float seconds) { statusTime = seconds; }
    bool StatusRunning() const { return statusTime > 0.0f; }
    // Adds the fraction of the maximum belief. Stand-in: nothing.
    virtual void RestoreBeliefFraction(float /*fraction*/) {}
    // Starts the effects of the list on the model under the name. Stand-in: nothing.
    virtual void StartFxList(const std::vector<std::unique_ptr<FxAttachment>>& /*list*/, const char* /*name*/) {}
    float statusTime = 0.0f;  // stand-in: seconds of the running status; 0 none

    // Stand-in until the hand sets land: the set in hand (-1: none) and the choice of another.
    int32_t ActiveHandSet() const { return activeHandSet; }
    virtual void SelectHandSet(int32_t set) { activeHandSet = set; }
    int32_t activeHandSet = 0;
    HeroEquipment* equipment = nullptr;  // stand-in: the hero's equipment window; not owned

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
    int32_t aiState = 0;                 // of the active AI controller

    // --- What the HUD reads and asks of the hero (stand-ins until the characters land) ---
    float mana = 0.0f, maxMana = 0.0f;
    float belief = 0.0f, maxBelief = 0.0f;
    float stamina = 0.0f, maxStamina = 0.0f;
    int16_t currentAttributes[4] = {0, 0, 0, 0};  // with equipment, in baseAttributes' order
    int32_t armourLow = 0, armourHigh = 0;
    float fightValues[3] = {0.0f, 0.0f, 0.0f};    // the first is the defensive one
    float minDamage = 0.0f, maxDamage = 0.0f;
    uint8_t runSwitch = 0;
    Actor* helpers[2] = {nullptr, nullptr};       // the hero's helper slots; not owned
    virtual float MinimumDamage() { return minDamage; }
    virtual float MaximumDamage() { return maxDamage; }
    // Unspent skill points; 0 for actors that are not heroes.
    virtual int32_t FreeSkillPoints() { return (kindMask & kKindHeroClass) ? skillPoints : 0; }
    virtual void SetRunSwitch(bool on) { runSwitch = on ? 1 : 0; }
    // Stand-ins: nothing carried, so no kit is used and no item counted.
    virtual bool DrinkHealthPotion() { return false; }
    virtual bool UseManaKit() { return false; }
    virtual int32_t CountItemsOfType(uint32_t /*typeMask*/, bool /*exact*/) { return 0; }
    virtual bool HasDemonSpell() { return false; }
    // The weapon of the hand set (0 or 1); stand-in: no hand items yet.
    virtual DynamicObject* HandSetWeapon(int32_t /*set*/) { return nullptr; }
    // One unspent point raises the base attribute (0..3) by one.
    virtual bool SpendAttributePoint(int32_t attribute) {
        if (freePoints < 1 || attribute < 0 || attribute > 3) return false;
        ++baseAttributes[attribute];
        --freePoints;
        RecomputeStats();
        return true;
    }
    // Stand-in until the actor lands: false while dead, else each of strength, dexterity and knowledge
    // reaches the item's requirement of the same index.
    virtual bool MeetsRequirements(const Item* item);
    // --- Mana shield across a change of location (stand-ins until the characters land) ---
    // Ends a raised mana shield; false when none was up (stand-in: none ever is).
    virtual bool EndManaShield() { return false; }
    // Selects the spell of that id: kind 1 from the book, 2 from the magic items. Stand-in: none found.
    virtual bool SelectSpellBy(int32_t /*kind*/, int32_t /*id*/) { return false; }
    int32_t manaShieldSpell = 0;       // the spell of the raised mana shield; 0: none up
    int32_t rememberedManaShield = 0;  // hero: the shield spell to select again after a change of location
    // Stand-in until the actor's dialogues land: its topics, and their sorting into the available
    // and finished lists (here only counted, so the note list's re-sorting shows).
    DynArray<Dialogue*> dialogues;  // ascending by dialogue id; not owned
    virtual void SplitDialogues() { ++dialogueSorts; }
    int32_t dialogueSorts = 0;
};

// The object as an actor when its kind mask has the actor bit, else null.
Actor* AsActor(GameObject* object);
// The object as the hero class (kind bit HERO); null for any other.
Actor* AsHero(GameObject* object);

// The damage-kind bit of damage kind 1, 2 or 4 (128, 256, 512); 0 for others.
uint32_t TargetKindBit(int32_t kind);
// The point to aim at on an object: a destructible object's target point, else its position.
void ActorTargetPoint(DynamicObject* object, Vec3& out);
