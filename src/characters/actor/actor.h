#pragma once
// The creature class: monsters, townspeople, merchants, helpers, demons and the hero derive from
// it. It adds to the destructible object levels and experience, four attributes, resistances and
// immunities, the thirty attribute sums of its equipment, natural weapons, a spell book, dialogues,
// an optional AI controller and optional inventory and shop windows.
//
// The operations are kept in files by concern: actor.cpp (construction, copy, destruction, groups,
// debug text, instance lines, process-wide values), actor_definition.cpp (definition keys and the
// work after the definition), actor_attributes.cpp (attribute names, resistances, the experience
// curve, levels, kill experience, properties lines, tags), actor_stats.cpp (attribute sums,
// requirements, armour, maxima).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "characters/ai/behaviour_command.h"
#include "characters/objects/catch_set.h"
#include "characters/objects/destructible_object.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"

class ActiveBox;
class ActorGroupList;
class AiController;
class AiProfile;
class Area;
class CalBone;
class Dialogue;
class EffectInstance;
class FxAttachment;
class GUIMemo;
class GUIShop;
class HeroEquipment;
class Item;
class MagicItemStackList;
class ModelNode;
class ScreenText;
class SharedNameList;
class Skill;
class Spell;
struct AreaTriangle;
struct WeaponShots;
struct NavQuad;
using SpellPath = DynArray<NavQuad*>;  // a path spell's route (magic/spells/magic_effect.h)
struct PathBuffer;
struct WeaponGlow;

// One hit as an actor's damage pipeline takes it. Each caller names the fields it gives; a field it
// leaves out is 0 (none), so a value a blow should carry cannot go missing behind a shorter call.
struct DamageHit {
    float amount = 0.0f;
    const Vec3* from = nullptr;           // where the blow comes from; none: no point
    DynamicObject* attacker = nullptr;    // none: nobody hit it
    uint32_t damageFlags = 0;             // the attacker's weapon flags; 0x80, 0x100, 0x200 pick the element
    int32_t recoilStrength = 0;
    int32_t recoilKind = 0;
    int32_t* outCancelled = nullptr;      // set to 1 when a skill cancels the hit
    int32_t attackerLevel = 0;            // 0: no level factor
    float attackValue = 0.0f;             // the attacker's fight OFF against the victim's DEF; 0: none
    float falloff = 0.0f;                 // how fast the attack value falls off with the distance; 0: it does not
};

// The thirty attribute values an item carries and an actor sums.
enum ActorAttribute : int {
    kAttrLife = 0, kAttrMana, kAttrLifeRecovery, kAttrManaRecovery, kAttrEnduranceRecovery, kAttrStealLife,
    kAttrStealMana, kAttrDamage, kAttrChanceToHit, kAttrArmour, kAttrAttackSpeed, kAttrSpellLevel, kAttrSpellSpeed,
    kAttrSpellDamage, kAttrStrength, kAttrMagic, kAttrDexterity, kAttrVitality, kAttrAllAttributes, kAttrExtraHit,
    kAttrExtraArmour, kAttrStun, kAttrRecoil, kAttrActiveBlock, kAttrStrongDemon, kAttrEasyDemonCall, kAttrDurability,
    kAttrAddDamageFire, kAttrAddDamageWater, kAttrAddDamageEther,
    kAttributeRecordSize
};
// The four main attributes.
enum MainAttribute : int { kStrength = 0, kDexterity = 1, kKnowledge = 2, kVitality = 3 };

// Adds the thirty values of the record to the sum, element by element.
void AddAttributeRecord(int16_t* sum, const int16_t* record);
// "STRENGTH", "DEXTERITY", "KNOWLEDGE", "VITALITY" for 0..3 (the index taken as a byte); null otherwise.
const char* AttributeName(int index);
// The index named by the first letter only: 'D' 1, 'K' 2, 'E' or 'V' 3, anything else 0.
int AttributeFromLetter(const char* name);
// Resistances (fire, water, ether) and immunity bits from words such as "IALL RFIR"; both cleared first.
void ParseResistanceWords(const char* text, uint8_t* resistances, uint8_t* immunities);

// The attack value left after a distance d, never below 20: value - (d x fightDistFactor + d² x
// fightDistFactor2) x falloff, value - d x fightSpellDistFactor2, value - d² x fightSpellDistFactor2.
float FalloffCombined(float value, float distance, float falloff);
float FalloffLinear(float value, float distance);
float FalloffQuadratic(float value, float distance);
// 0.989^(d x 0.0005): what is left of area damage after the distance d.
float DistanceDamageFactor(float distance);

// The streak that follows the wielded weapon's blade: from the bone "blade_0" of the weapon's model to
// the bone after it.
struct BladeTrail {
    BladeTrail() = default;
    ~BladeTrail();  // deletes the instance
    BladeTrail(const BladeTrail&) = delete;
    BladeTrail& operator=(const BladeTrail&) = delete;

    ModelNode* node = nullptr;           // the weapon's model; not owned
    CalBone* bones[2] = {nullptr, nullptr};
    EffectInstance* instance = nullptr;  // owned; runs a StreakEffect
};

class Actor : public DestructibleObject {
public:
    Actor();
    ~Actor() override;

    // --- Overrides of the bases ---
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "ACTOR"; }
    void CopyFrom(const DynamicObject& other) override;
    bool ReadDefinition(ParconCursor& cursor) override;
    void OnDefinitionLoaded() override;
    // dialogs, hpFactor, damFactor; then the destructible object's keys.
    bool ReadInstance(ParconCursor* cursor) override;
    void WriteInstance(Stream& out) override;
    // Lines 2 .. 5: hit points, damage, level and fight values (actor_debug.cpp); others are the
    // dynamic object's.
    const char* DebugText(int line, char* buffer, GameObject* context) override;
    // The group relation: 17 to itself as leader (1 otherwise), 25 or 9 to another member.
    int GetRelation(GameObject* other) override { return GroupRelation(other); }
    // Property group 0x1000: the night, immunity and resistance lines.
    void DescribeProperties(GUIMemo* memo, uint32_t property) override;
    // Moves the path with the walker's region.
    void MoveBy(const Vec3& displacement) override;
    void RotateAbout(const Vec3& centre, float angle) override;

    // --- Virtual operations the actor adds, in their order ---
    // A helper or enemy that is not the hero, while labels are shown or it is pointed at (actor_label.cpp).
    virtual bool IsLabelShown();
    // The per-frame step (actor_update.cpp); full is false for an actor updated off screen.
    virtual void Update(bool full);
    // Attribute points, belief, full hit points, mana and stamina for the levels gained.
    virtual void OnLevelUp(int32_t levels);
    // The named action with the weapon tag and variant; kOwnTag takes the actor's own (actor_animation.cpp).
    // loops: negative loops forever; true when an animation of that name started.
    virtual bool PlayAction(const char* name, float blend, float loops, float speed, uint32_t weaponTag,
                            uint32_t variant);
    // True when a weapon is wielded, taking the selected natural weapon when none is.
    virtual bool HasWeapon();
    // True when the actor meets the item's requirements; otherwise it takes the item back.
    virtual bool CheckItemUsable(Item* item);
    virtual void OnWeaponChanged() {}
    // (100 + ATTACK_SPEED) percent times the weapon's speed factor; (100 + SPELL_SPEED) percent.
    virtual float AttackSpeedFactor();
    virtual float SpellSpeedFactor();
    // The steal attributes of a hit the actor dealt; nothing when dead or without damage flags.
    virtual void OnDamageDealt(float damage, DynamicObject* victim, uint32_t damageFlags);
    // Passed on to the master, else to the AI controller's commander.
    virtual void OnKill(DynamicObject* victim);
    // One hit's damage against the target (may be none); 0 without weapon (actor_combat.cpp).
    virtual float AttackDamage(DynamicObject* target);
    // Bonus plus the weapon's mean, low or high damage, raised by the DAMAGE percent; no chance.
    virtual float MeanAttackDamage();
    virtual float MinAttackDamage();
    virtual float MaxAttackDamage();
    // False when dead; each of the item's strength, dexterity and knowledge requirements at most
    // the current attribute.
    virtual bool MeetsRequirements(const Item* item);
    // False when dead; the current main attribute of the index is at least the value.
    virtual bool AttributeAtLeast(int index, int value);
    // The level-dependent maxima; the hero and helper fill it.
    virtual void RecomputeLevelStats() {}
    virtual Skill* FindSkill(int32_t /*id*/) { return nullptr; }  // the hero's skills
    // The hero's active skills whose hook kinds share a bit with the mask (0: any) and that apply to
    // the target, into out (room for kSkillScratchSize); the count.
    virtual int32_t CollectSkills(Skill** /*out*/, uint32_t /*mask*/, DynamicObject* /*target*/) { return 0; }
    virtual int32_t FreeSkillPoints() { return 0; }
    virtual int32_t SkillRaiseLimit(Skill* /*skill*/) { return 0; }
    virtual void RaiseSkill(Skill* /*skill*/, int32_t /*levels*/) {}
    virtual void CopySkills(std::vector<Skill*>& /*out*/) {}
    // Into the active slot of the skill's group, unless passive or already there (actor_spells.cpp).
    virtual void ActivateSkill(Skill* skill);
    virtual void ApplyRequirementBonusSkill() {}
    virtual const int16_t* RequirementBonuses() { return nullptr; }
    virtual void RecomputeFightValues() {}

    // --- Groups ---
    // Leaves its group (deleted when it becomes empty), then joins the new one.
    void SetGroupList(ActorGroupList* list);
    // False when it is in no group.
    bool LeaveGroup();
    int GroupRelation(GameObject* other);

    // --- Levels and experience (actor_attributes.cpp) ---
    // The experience at which the level is complete, on this actor's curve.
    int32_t ExperienceForLevel(float level) const;
    // The level reached with the experience on this actor's curve, unrounded (truncated by callers).
    double LevelForExperience(int32_t total) const;
    void SetExperience(int32_t total);
    // One OnLevelUp for all levels gained; a fall in level calls nothing.
    virtual void AddExperience(int32_t amount);
    // The experience a killer receives, from level, maximum hit points, damage and drop class.
    int32_t ExperienceValue();
    // The same formula for a drop class, level, maximum hit points and average damage (AI profiles).
    static int32_t ExperienceValueFor(int32_t dropClass, double level, double hitPoints, double damage);
    int32_t GainKillExperience(Actor* victim);
    int32_t GainDamageExperience(Actor* victim, float fraction);
    // Level 0 takes the AI profile's level first.
    int32_t GetLevel();
    bool IsStrongerAtNight();
    // The day-time factor of the time of day (SUNRISE 1, DAY 2, SUNSET 4, NIGHT 8); 0 when none.
    float DayTimeFactor(int timeOfDay) const;
    // Stores the factor of that time of day (others change nothing); a night factor above 1 makes the
    // actor stronger at night (actor_damage.cpp).
    void SetDayTimeFactor(int timeOfDay, float factor);

    // --- Attributes and stats (actor_stats.cpp) ---
    // Lazy: only when statsChanged is set.
    virtual void RecomputeStats();
    // The sum of the index when not 0, else the default.
    float Attribute(int index, float defaultValue);
    bool SpendAttributePoint(int index);
    int32_t ArmourLow() const { return armourLow; }
    int32_t ArmourHigh() const { return armourHigh; }
    void SetBaseMaxHitPoints(float value);
    void SetMana(float value);
    void SetMaxMana(float value);
    void SetBaseMaxMana(float value);
    void SetMaxStamina(float value);
    void AddBelief(float seconds);

    // --- Orders of the mouse control and the frame update (actor_orders.cpp, actor_movement.cpp) ---
    // Where a walk goes on after its first leg.
    struct MoveRecord {
        static constexpr uint32_t kSecondLegFollows = 0x20;  // stateFlags
        static constexpr uint32_t kMoveSecondLeg = 0x20000;  // moveKind
        uint32_t stateFlags = 0;
        uint32_t moveKind = 0;
        Vec3 finalPoint = {0.0f, 0.0f, 0.0f};
        WeakRef<Area> finalArea;        // the leg ends on this walkable area ...
        int32_t finalCellId = -1;       // ... or on the navigation cell of this packed id; -1 none
        WeakRef<Location> finalLocation;  // where the leg was ordered: its area and cell belong there
        int32_t routeLength = 0, routeIndex = 0;  // the route being walked; cleared for a new leg
    };
    // Stops moving (idle state) and plays the idle animation when asked.
    virtual void PlayIdle(float blendSeconds, bool playAnimation);
    // Drops the pending action, target, cast and movement, and restarts its own command list from
    // its first command (actor_orders.cpp).
    void ClearOrders();
    // Takes the item out of the bag or its equipment place; with clearOwner it no longer names the
    // actor as its owner. Wields the selected natural weapon when nothing is wielded any more.
    Actor* RemoveItem(Item* item, bool clearOwner);
    // The general way of giving an item: consumed, placed, stashed or (with allowDrop) dropped.
    // False when the actor keeps nothing of it.
    virtual bool TakeItem(Item* item, bool allowDrop = false);
    // Uses the box where it stands, else walks to its entry point first (actor_orders.cpp).
    virtual void UseActiveBox(ActiveBox* box);
    // Walks to the point on the walkable area or on the navigation cell (one of them is given); step is
    // the path search step.
    virtual void WalkToPoint(const Vec3& point, Area* area, NavQuad* cell, int32_t step, int32_t flags);
    // Makes the walk just ordered go on to the point on the area or the cell.
    void SetSecondLeg(const Vec3& point, Area* area, NavQuad* cell);
    // The magic of a shortcut slot: kinds 1 and 3 from the spell book, 2 from the scroll stacks,
    // becomes the active spell when the actor has it.
    virtual void UseShortcutItem(int32_t kind, int32_t id) { SelectSpellBy(kind, id); }
    // A shop window, talk dialogues or (unless ignoreKind2) finished ones to read again (actor_talk.cpp).
    virtual bool CanTalk(bool ignoreKind2);
    // The attack mode bits of the weapon in hand (melee 1, ranged 2, magic 4, far 0x400, energy
    // bits); 0 without one.
    virtual uint32_t WeaponFlags();
    static constexpr uint32_t kWeaponRanged = 0x400;  // a "far" weapon that also attacks beyond its reach
    // Run mode on or off (the run toggle: Ctrl held, or off for a cutscene); a walk under way changes
    // to running or walking at once. The actor runs while the run wish and the run toggle differ.
    virtual void SetRunMode(bool on);
    // An attackable object without sides, or one on a side of EnemyMask (actor_orders.cpp): an actor
    // or any other object with a kind mask, such as a destructible of a side.
    virtual bool IsHostileTo(DynamicObject* other);
    // Called as the hero fades out through a portal; no rule says what a hand slot's reset changes, so
    // it keeps both slots as they are.
    virtual void ResetHands() {}
    // Walks distance away from the point, with detours allowed within detour; false when no route
    // leads away.
    virtual bool WalkAwayFrom(const Vec3& from, float distance, float detour, int backwards, int keepAnimation);
    // Another actor died in sight: the active AI controller reacts while the actor lives.
    virtual void NotifyActorDied(GameObject* dead);
    // The location's hero item query; no rule gives the value of an item id, so every id answers 0.
    virtual int32_t ItemValue(int32_t /*id*/) { return 0; }
    // The dialogues with the notes manager: with unregisterFirst handed back and rebuilt first; then
    // registered and split (actor_dialogues.cpp).
    virtual void RefreshNotes(bool unregisterFirst);
    // The inventory and shop windows join the GUI manager (entering a location, becoming the hero) or
    // leave it (leaving the location).
    virtual void RegisterGuiWindows();
    virtual void UnregisterGuiWindows();
    // Death hides the inventory window when it shows.
    void CloseGuiWindows();
    // The active AI controller becomes the actor's own again, switched off and mortal.
    virtual void ReturnToOwnController();
    // Ends a raised shield (its effects and hit callback); false when none was up (actor_status.cpp).
    virtual bool EndManaShield();
    // Selects the spell of that kind and id when the actor has it (actor_spells.cpp); kind 0: false.
    virtual bool SelectSpellBy(int32_t kind, int32_t id);
    // Whether the spell is the wielded weapon's own (actor_combat.cpp).
    virtual bool IsWeaponSpell(const Spell* spell);
    // 1 - EASY_DEMON_CALL percent (at most 0.8 off) on a demon spell's belief cost (actor_helpers.cpp).
    virtual float DemonCallCostFactor();
    int32_t rememberedManaShield = 0;  // hero: the shield spell to select again after a change of location
    // The talk dialogues (available) and the finished ones read again (actor_dialogues.cpp).
    virtual void SplitDialogues();
    // Alive, at least 0.4 missing and a potion carried: the reserve is filled and the potion used up
    // (actor_spells.cpp).
    virtual bool DrinkHealthPotion();
    virtual bool DrinkManaPotion();
    // Carried items whose kind shares a bit with the mask (or equals it when exact).
    virtual int32_t CountCarriedOfKind(uint32_t mask, bool exact);
    // A kind-3 spell in the spell book.
    virtual bool HasDemonSpell();
    // The weapon of hand set 0 or 1: its left item when that is a weapon, else its right one.
    Item* HandSetWeapon(int32_t set) const;
    // The carried and the equipped item of exactly that name, searched from the last.
    virtual Item* FindCarriedItemByName(const char* name);
    virtual Item* FindEquippedItemByName(const char* name);
    // Hands the list to the active AI controller as its behaviour (replacing the old one), or destroys
    // it when the actor is busy (kBehaviourRefusingStates) or has no active controller.
    void DeleteBehaviourCommand(BehaviourCommandList* list);
    static constexpr uint32_t kBehaviourRefusingStates = 0x11300C0u;

    // --- What fields ask of the actors they touch (actor_damage.cpp, actor_status.cpp) ---
    // The resistance factor of damage kind 1, 2 or 4 (fire, water, ether; 0: immune), 1 for others;
    // outScaled (may be null) gets the factor, a quarter of it for a boss.
    virtual float DamageTypeFactor(int32_t kind, DynamicObject* attacker, float* outScaled);
    // Immunity bits kImmune*: true when the actor has any of them.
    virtual bool HasImmunity(uint32_t bits);
    // The status countdown: a lock on hit effects for the seconds.
    virtual void StartStatusEffect(float seconds);
    void EndStatusEffect();
    bool StatusRunning() const { return statusActive != 0 && statusTime > 0.0f; }
    // Adds the fraction of the maximum belief, within 0 .. maximum; nothing without a maximum.
    void RestoreBeliefFraction(float fraction) { AddBelief(fraction); }
    // Starts the effects of the list on the actor under the name (caller tag 0, no setup).
    void StartFxList(const std::vector<std::unique_ptr<FxAttachment>>& list, const char* name);

    // --- Inventory and equipment (actor_inventory.cpp) ---
    // Place bytes and hand-set places of an item.
    static constexpr uint8_t kPlaceInBag = 2, kPlaceClearHandSet = 4, kPlaceInactiveSet = 8;
    static constexpr int32_t kCodeLeft = 1, kCodeRight = 2, kCodeBoth = 3, kCodeHead = 4, kCodeTrunk = 8,
                             kCodeRings = 0xF0;
    // Puts the item into an equipment place; the place code, 0 when none takes it. take false hangs
    // an item up again at its stored code. A ring code 16..128 names the ring place, whose previous
    // item goes out through replaced (refused when it is taken and replaced is null).
    int32_t AddItem(Item* item, bool take, int32_t code, Item** replaced, int32_t weaponTag);
    // Takes an equipped item off; with freePlace its places are emptied. Answers the wielded weapon.
    Item* Unequip(Item* item, bool freePlace, bool replay);
    void StashItem(Item* item);
    // Creates the weapon of that definition name and takes it; with wield it is wielded.
    bool TakeItemByName(const char* name, bool wield);
    void DropEquipment();
    // The set in hand: 0, 1, or -1 for none.
    int32_t ActiveHandSet() const { return activeHandSet == 0 || activeHandSet == 1 ? activeHandSet : -1; }
    void SelectHandSet(int32_t set);
    // After loading: the item goes back into the place its code names.
    Item* RestorePlace(Item* item);
    void ClearHandSetEntries(Item* item);
    CatchSet* AttachItemModel(Item* item);
    void DetachItemModel(Item* item);
    CatchSet* CatchSetFor(uint32_t typeMask) const;
    // "itemCatch": the type word has been read; the rest of the entry follows at the cursor.
    CatchSet* DefineCatchSet(const char* typeWord, ParconCursor& cursor);
    // The sorted item lists, by unique id (byUniqueId: the saved copy of the id).
    bool ItemListInsert(DynArray<Item*>& list, Item* item);
    static bool ItemListRemove(DynArray<Item*>& list, Item* item);
    static int32_t ItemListFind(const DynArray<Item*>& list, int32_t id, bool byUniqueId);
    static Item* ItemListFindKind(const DynArray<Item*>& list, int32_t id, uint32_t kindMask, bool byUniqueId);
    // --- Gold, demon items, books, scrolls and the scroll stacks (actor_magic_items.cpp) ---
    // Gold and demon items are used up as they are picked up; not when dead.
    bool ConsumeOnPickup(Item* item);
    bool PickUpGold(Item* item);
    bool TryDemonItem(Item* item);
    bool UseDemonItem(Item* item);
    bool UseBook(Item* item);
    bool UseScroll(Item* item);
    // A potion, else a magic item; not when dead.
    bool UseItem(Item* item);
    bool UseMagicItem(Item* item);
    void AddToMagicStacks(Item* item);
    // The next scroll of the stack takes the active spell's place when the scroll held it.
    bool RemoveFromMagicStacks(Item* item);
    void RebuildMagicStacks();
    // The spell of each stack's first scroll, the last stack first; with onlyUsable only those the
    // actor knows enough for.
    void CollectScrollSpells(std::vector<Spell*>& out, bool onlyUsable);
    // The item leaves the world: switched off where it lies, else deleted at the manager's next step.
    void DiscardUsedItem(Item* item);
    // A potion or scroll used up: deleted at the manager's next step (the spell of a scroll may still
    // be running), at once when there is no manager.
    void DeleteUsedItem(Item* item);

    // --- Weapons (actor_weapons.cpp) ---
    void AddNaturalWeapon(Item* weapon);
    Item* NaturalWeapon(int32_t index) const;
    int32_t NaturalWeaponIndex(const DynamicObject* weapon) const;
    void ClearNaturalWeapons();
    void SetNaturalWeapons(Item* const* weapons, int32_t count, Item* selected);
    // By ascending attack distance.
    void SortNaturalWeapons();
    // The AI profile of the definition's file name is kept (none when the table has none).
    void AttachProfile();
    void WieldSelectedNatural();
    void SwitchWeapon(Item* item, float blend, int32_t weaponTag);
    void Wield(Item* weapon, CatchSet* catchSet);
    void WieldWith(Item* weapon, CatchSet* catchSet, float blend, int32_t weaponTag);
    void Unwield(Item* weapon, bool replay);
    void DropWielded();
    // The natural weapon that suits the distance; none with fewer than two.
    Item* ChooseNaturalWeapon(float distance);
    bool PickWeaponForDistance(float distance);
    bool SetPreferredWeaponTag(uint32_t tag);
    // Null or "<DEFAULT>": no preference; otherwise the tag of the first four characters.
    bool SetPreferredWeaponName(const char* name);
    // The wear of its weapon on a hit, and of its armour when hit; only the location's hero wears.
    void WearWeapon(DynamicObject* target);
    void WearArmour(DynamicObject* attacker, float damage);

    // --- The frame (actor_update.cpp) ---
    void Update() override;
    void Animate() override;
    void AnimateOffScreen() override;
    // The behaviour step: carries out the current order.
    void UpdateBehaviour();
    // What follows the end of an animation.
    void NextAction();
    // What follows the end of a walk (the path follower calls it).
    virtual bool OnPathEnd();
    void OnModelEvent(int32_t type, AnimationEventData* payload, void* argument, int32_t ordinal) override;
    // The ground's step sound; a negative material is the one under the actor.
    virtual void PlayStepSound(int32_t material);
    void PlaceAt(LevelObject* areaObject, AreaTriangle* triangle, const Vec3& point) override;
    void OnAddedToLocation() override;
    void OnRemovedFromLocation() override;
    // Also releases the placed helpers and the summoned creatures.
    void StopAllFx() override;
    // Action states of this family beyond walking.
    static constexpr uint32_t kActionAttacking = 0x8, kActionWaiting = 0x10, kActionApproaching = 0x20,
                              kActionDying = 0x40, kActionAiDriven = 0x600, kActionReloading = 0x1000,
                              kActionScripted = 0x8000, kActionSentAway = 0x20000, kActionCasting = 0x40000,
                              kActionHeld = 0x200000, kActionHeldWaiting = 0x400000;
    static constexpr uint32_t kBusyStates = 0x2071608u, kDeadOrDyingStates = 0x11300C0u;
    // True while the actor does nothing but approach under its order. An approach always walks, so
    // the walk's own bits (walking, running, the bored walk) are left aside: with them the state is
    // never the approach bit alone.
    bool IsOnlyApproaching() const {
        return (actionState & ~(kActionWalking | kActionRunning | kActionBoreWalk)) == kActionApproaching;
    }

    // --- Combat (actor_combat.cpp) ---
    // The order record of the attack, wait and walk orders.
    struct Order {
        Vec3 point = {0.0f, 0.0f, 0.0f};
        int32_t targetId = 0;
        int32_t kind = 0;  // kOrder* bits
        float distance = 0.0f;
        float elapsed = 0.0f;  // seconds approached under this order
        int32_t parameter = 0;  // kind 1: the target's side bits; kind 8: the spread
        uint8_t noDamage = 0;
        int32_t last = 0;
    };
    static constexpr int32_t kOrderAttack = 1, kOrderAttackPoint = 2, kOrderPickUp = 4, kOrderKeepDistance = 8,
                             kOrderFollow = 0x10, kOrderWalk = 0x20, kOrderWait = 0x40, kOrderBackwards = 0x80,
                             kOrderTalk = 0x200, kOrderUseBox = 0x1000, kOrderFly = 0x20000;
    // attackFlags bits.
    static constexpr uint8_t kAttackExtended = 1, kAttackExtraHit = 2, kAttackWhirl = 4;
    // The order to attack an object: walks up first when out of reach; outOfReach (may be null) is
    // set when it cannot get there.
    virtual bool Attack(DynamicObject* target, bool keepDistance, bool noDamage, bool* outOfReach = nullptr);
    // The attack animation against a target already in reach.
    void StartAttack(DynamicObject* target, bool noDamage, bool quiet);
    void AttackPoint(const Vec3& point, bool noDamage);
    void SetPendingTarget(DynamicObject* target);
    // A hit event of the attack animation.
    bool StrikeHit(int32_t eventValue, float recoilStrength, int32_t recoilKind);
    void StrikePoint(const Vec3& point, bool noDamage);
    void FireShot(const WeaponShots* shotEffects, const Vec3& from, const Vec3& to, float recoilStrength,
                  int32_t recoilKind, bool noDamage);
    bool KeepAttackDistance(DynamicObject* target, float range, float delay, bool backwards, int32_t spread);
    bool IsKeepingAttackDistance() const;
    void Wait(float seconds);
    // Starts the "reload" action when the weapon is empty (or, with whenNotFull, not full).
    virtual bool Reload(bool whenNotFull);
    // The model's base point raised by 0.15 x its size; the position without a model.
    Vec3 AimPoint();
    Vec3 WeaponPoint(int32_t* outDamageKind, float* outBonus);
    float WeaponBonusPercent(uint32_t animCode, int32_t damageKind);
    // Distances of the weapon in hand (0 without one): where an attack may start, where its hit lands
    // and where the approach stops.
    virtual float AttackDistance();
    virtual float WeaponReach();
    virtual float WeaponCloseRange();
    float WeaponDistFactor();
    // Rounds to a multiple of 25 degrees and sets the aim variant; the new variant.
    virtual uint32_t SetAimAngle(float degrees, bool replay);
    void AimAtPoint(const Vec3& target, const Vec3& from, bool replay);
    void NoteAttacked(Actor* attacker);
    bool IsTargeting(int32_t id);
    // Side bits that count as enemies: the own controller's, else every side but its own (actor_orders.cpp).
    uint32_t EnemyMask();
    // The level of the master, else its own.
    int32_t CommanderLevel();

    // --- Turning and walking (actor_movement.cpp) ---
    // The wanted heading follows a yaw set from outside; GetYaw answers the wanted heading.
    void SetYaw(float degrees) override;
    float GetYaw() override { return wantedYaw; }
    // The end of a reload first rests the weapon's own model (actor_combat.cpp). The landed location
    // code still reads stateFlags: it mirrors the action state.
    void SetActionState(uint32_t state) override;
    // The wanted heading toward the point (or along the direction); turn speed = factor x rotation speed.
    void TurnToward(const Vec3& point, float factor);
    void TurnTowardDirection(const Vec3& direction, float factor);
    // Takes the wanted heading at once.
    void FaceWantedHeading();
    // The frame's turn toward the wanted heading, slowing over the last 90 degrees.
    void TurnStep();
    // The walk of the player's and the AI's orders.
    bool WalkToAreaPoint(const Vec3& point, AreaTriangle* triangle, int32_t step, bool reset);
    // The nearest walkable point to the target or point first, then WalkToAreaPoint.
    bool WalkToObject(DynamicObject* target, int32_t step);
    bool WalkToPoint(const Vec3& point, int32_t step);
    // The path search alone, without walking.
    bool FindPathTo(const Vec3& point, AreaTriangle* triangle, int32_t step, bool reset);
    bool FindPathToPoint(const Vec3& point, int32_t step);
    // The frame's walking step; only while walking.
    void FollowPath();
    void UpdateRunMode();
    void SetSpeedFactor(float factor);
    // The cheat box's factor on the hero's move speed; 0: none.
    static float heroSpeedMultiplier;

    // --- Animation choice (actor_animation.cpp) ---
    static constexpr uint32_t kOwnTag = 0xFFFFFFFFu;  // PlayAction: the actor's own tag or variant
    bool PlayAnimationSimple(const char* name, float blend, float loops, float speed) override;
    void ChooseNextBoreTime();
    bool TryBore(float blend);
    bool TryLurk(float blend);
    // Walk, run or walk-back with their speeds; with start the start animation first.
    bool PlayWalkAnimation(bool start);
    // The current animation again with the current weapon tag and variant.
    void Replay(float blend);
    // The location's walking style changed: the current animation again in the matching set.
    void OnVillageChanged() override;
    void SetFirstVariant(uint32_t tag, float blend);
    void SetSecondVariant(uint32_t tag, float blend);
    // The mood variant ("vil") or none.
    void SetMoodFirst(bool on, float blend);
    void SetMoodSecond(bool on, float blend);
    // The bore and swirl bits for the weapon animation tag.
    void RefreshWeaponAnimations();

    // --- Weapon glow, blade trail and the drawn effects (actor_fx.cpp) ---
    // The shown glow bits of the wielded weapon (1 on its model, 2 at the missile bone).
    void SetWeaponGlow(uint8_t bits);
    // Takes the wielded weapon's glow record: shown at once, or only through animation events.
    void UpdateWeaponGlow();
    void WeaponGlowOff();
    // A new trail when the wielded weapon's model has "blade_0" and a bone after it.
    void CreateBladeTrail();
    void DestroyBladeTrail();
    // After the object's own effects: the blade trail drawn in the light of the location, stepped
    // along the blade, and stopped.
    void CollectDrawnFx(std::vector<GameObject*>& drawList) override;
    void UpdateFx() override;
    void StopFxByFlags(uint32_t mask) override;
    // The second variant, else the location's, else the first, else the aim variant.
    uint32_t OwnVariant() const;
    static const uint32_t kMoodTag;
    // Action states of walking.
    static constexpr uint32_t kActionIdle = 0x1, kActionWalking = 0x2, kActionRunning = 0x4,
                              kActionBoring = 0x800, kActionLurking = 0x2000, kActionBoreWalk = 0x4000;
    // States after which an emptied weapon is reloaded: walking, the fight's states and the AI's.
    static constexpr uint32_t kReloadAfterStates =
        kActionWalking | kActionAttacking | kActionWaiting | kActionApproaching | 0x100u | kActionAiDriven;
    // States that keep the idle animation as it is: boring, bore-walking, scripted.
    static constexpr uint32_t kIdleKeptStates = kActionBoring | kActionBoreWalk | kActionScripted;
    // animationBits.
    static constexpr uint8_t kHasIdle = 0x1, kHasBore = 0x2, kHasLurk = 0x4, kHasBoreWalk = 0x8,
                             kHasRecoil = 0x10, kHasRecoilUp = 0x20, kHasSwirl = 0x40;

    // stateFlags bits. Becoming a demon and flying to a point take control from the player.
    static constexpr uint32_t kStateMoving = 0x2, kStateSlowed = 0x8;
    static constexpr uint32_t kStateBecomingDemon = 0x80000, kStateFlying = 0x2000000;
    // Any of these stops a held left button from renewing the hero's walk.
    static constexpr uint32_t kStatesStoppingHeldWalk = 0x28F0738u;
    static constexpr uint8_t kConditionSlowed = 0x2;  // conditionFlags
    // dayTimeMask bits beside the times of day.
    static constexpr uint8_t kStrongerAtNight = 0x10;
    static constexpr uint8_t kImmuneFreeze = 1, kImmunePoison = 2, kImmuneMind = 4;
    static constexpr uint8_t kAccostHealing = 1;
    static constexpr int kPathCapacity = 1024;
    static constexpr uint32_t kPlaceEquipped = 1;  // Item::placeFlags

    // --- Fields ---
    ActorGroupList* groupList = nullptr;  // the group it belongs to, shared with its members
    float experienceBase;                 // "expLevel1": the experience level 2 takes
    int32_t level = 1;                    // 0: taken from the AI profile
    int32_t experience = 0;
    int32_t levelStartExperience = 0;     // experience bounds of the current level
    int32_t nextLevelExperience = 0;
    int32_t freePoints = 0;               // attribute points not spent yet; 5 per level
    int32_t points = 0;                   // the experience a killer receives (0: computed); group-leader criterion
    float wantedYaw = 0.0f;               // degrees
    float rotationSpeed = 500.0f;         // "rotSpeed", degrees per second
    float turnSpeed = 500.0f;
    float animSpeedFactors[3] = {0.0f, 0.0f, 0.0f};  // walk, run, back
    float fixedAnimationSpeed = 0.0f;
    float moveSpeeds[3] = {70.0f, 125.0f, 60.0f};     // walk, run, back
    float moveSpeed = 70.0f;
    float speedFactor = 1.0f;
    uint32_t actorType = 0;               // "actorType" tag
    uint8_t movingBackwards = 0;
    uint8_t trimHiddenPath = 0;
    PathBuffer* path = nullptr;           // owned; the walking path, room for kPathCapacity points
    DynArray<Item*> naturalWeapons;       // owned; "weapon"
    Item* wieldedWeapon = nullptr;        // not owned
    Item* selectedNaturalWeapon = nullptr;
    float damageBonus = 0.0f;             // "damage"
    int32_t activeHandSet = 0;            // index into handSets; -1 none
    Item* headItem = nullptr;             // owned equipment places
    Item* trunkItem = nullptr;
    Item* rings[4] = {nullptr, nullptr, nullptr, nullptr};
    Item* handSets[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // {left, right}
    uint32_t weaponTag = 0, preferredWeaponTag = 0;
    uint32_t animationVariants[2] = {0, 0};
    uint32_t aimVariant = 0;
    float idleTime = 0.0f, walkTime = 0.0f;
    uint8_t animationBits = 0;            // idle 1, bore 2, lurk 4, bore_walk 8, recoil 0x10, recoil-up 0x20, swirl 0x40
    float nextBoreTime = 0.0f;
    float boreFrequency = 6.0f;           // "boreFreq"
    uint8_t weaponGlowShown = 0, weaponGlowWanted = 1;
    std::shared_ptr<WeaponGlow> weaponGlow;  // the wielded weapon's record while it glows
    std::unique_ptr<BladeTrail> bladeTrail;
    int32_t pendingTargetId = 0;
    int32_t lastAttackerId = 0;
    uint8_t attackFlags = 0;
    float orderTimer = 0.0f;
    uint8_t runWish = 0, runToggle = 0;
    std::string animationNames[5];        // walk, run, walk-start, run-start, idle; empty: the default
    AiController* aiController = nullptr;     // the active one; not owned unless it is ownAiController
    AiController* ownAiController = nullptr;  // owned
    HeroEquipment* equipment = nullptr;   // "guiInv"; owned
    GUIShop* shop = nullptr;              // "guiShop"; owned
    float baseMaxHitPoints = 100.0f;      // "hp"
    float mana = 100.0f, maxMana = 100.0f, baseMaxMana = 100.0f;
    float belief = 25.0f, maxBelief = 25.0f;
    float stamina = 100.0f, maxStamina = 100.0f;
    uint8_t exhausted = 0;
    WeakRef<Actor> master;
    // A placed helper is its location's (which may delete it); one kept off the map is the master's.
    WeakRef<Actor> helpers[2];
    int16_t attributeSums[kAttributeRecordSize] = {};
    int32_t armourLow = 0, armourHigh = 0;
    float armourFactors[2] = {1.0f, 1.0f};
    uint8_t statsChanged = 0;             // attributes or equipment changed: recomputed at the next query
    int32_t gold = 0;                     // "gold"
    uint8_t startAnimationWishes = 0;
    uint8_t movementLocked = 0;
    float extraArmourTime = 0.0f;
    int16_t pathSearchStep = 50;
    WeakRef<Spell> activeSpell;           // not owned
    WeakRef<Spell> castingSpell;
    DynArray<Spell*> spellBook;           // owned
    int32_t lastSpellId = 0;
    std::vector<WeakRef<Actor>> summoned;  // not owned; in creation order
    MagicItemStackList* magicItems = nullptr;
    Skill* activeSkills[3] = {nullptr, nullptr, nullptr};
    float manaShieldRatio = 0.0f;         // 0: no shield
    int32_t manaShieldSpellId = 0;
    float hitReactionTimes[3] = {0.0f, 0.0f, 0.0f};
    uint8_t idleChangeLock = 0;
    struct PoisonRecord {
        float damagePerSecond = 0.0f;
        float timeLeft = 0.0f;
    };
    std::unique_ptr<PoisonRecord> poison;  // none: not poisoned
    using ShieldHitFunction = void (*)(Actor* actor, Actor* attacker, void* argument);
    using ArgumentDeleter = void (*)(void* argument);
    struct ShieldHitCallback {
        ShieldHitFunction function = nullptr;
        void* argument = nullptr;
        ArgumentDeleter deleter = nullptr;  // set when the argument is owned
    };
    ShieldHitCallback shieldHitCallback;
    DynArray<Dialogue*> dialogues;        // the actor's dialogue records; not owned
    ScreenText* speechText = nullptr;
    uint8_t showNameLabel = 0;
    int16_t attributes[4] = {10, 10, 10, 10};      // current STRENGTH, DEXTERITY, KNOWLEDGE, VITALITY
    int16_t baseAttributes[4] = {10, 10, 10, 10};  // "points"
    float statusTime = 0.0f;              // seconds left of the status countdown
    uint8_t statusActive = 0;
    float hitEventCount = 1.0f;
    int32_t hitCounter = 0;
    uint8_t wandering = 0;
    std::string talkMarker;               // "quest", "dialog" or empty
    uint8_t questGiver = 0;
    SharedNameList* defaultItemNames = nullptr;  // "itemDefault"; one use each by the actor and its copies
    uint8_t dayTimeMask = 0;              // SUNRISE 1, DAY 2, SUNSET 4, NIGHT 8, kStrongerAtNight
    uint8_t lowestDayTimeFactor = 0;
    uint8_t dayTimeFactors[4] = {0, 0, 0, 0};  // factor / 0.02 per time of day
    float lastAttackedTime = 0.0f;
    uint8_t immunities = 0;               // kImmune* bits
    uint8_t resistances[3] = {0, 0, 0};   // fire, water, ether percent; 100 immune
    uint8_t canRecoil = 1;
    float fightDef = 75.0f, fightOff = 75.0f, fightSpell = 75.0f;
    AiProfile* aiProfile = nullptr;       // not owned
    uint32_t profileCode = 0;             // the AI profile's "code"; its low 16 bits tell actors of one kind
    std::vector<WeakRef<DynamicObject>> ownedObjects;  // its location deletes them
    CalBone* headBone = nullptr;
    CalBone* magicBone = nullptr;
    CalBone* magicBone2 = nullptr;
    std::string headBoneName, magicBoneName, magicBone2Name;  // looked up again in a copy's model
    uint8_t hpFactor = 0, damFactor = 0;  // instance keys, percent
    float lowLifeFraction = 0.0f;
    int32_t lowLifeEvent = 0;
    float behaviourCountdown = 0.0f;
    uint8_t alwaysUpdate = 0;
    uint8_t accostFlags = 0;              // kAccostHealing
    DynArray<CatchSet*> catchSets;        // owned; sorted by type mask
    DynArray<Item*> equippedItems;        // owned; sorted by unique id
    DynArray<Item*> carriedItems;         // owned; the bag, sorted by unique id
    CalBone* missileBone = nullptr;       // the "missile" entry of the wielded weapon's catch set

    // State the location, the orders and the GUI read.
    uint32_t stateFlags = 0;              // kState* bits
    uint8_t conditionFlags = 0;           // kCondition* bits
    Area* currentArea = nullptr;          // the walkable area it stands in; null: none
    NavQuad* currentCell = nullptr;       // its navigation quad; null: off the navigation map
    MoveRecord move;
    uint8_t newCharacter = 0;
    uint8_t hasCharacterSheet = 0;

    // Leaves the conversation state as the talk window closes: the PlayIdle called just before has
    // already ended the talking state, and no rule gives the time a use, so nothing is left to do.
    virtual void EndInteraction(float /*seconds*/) {}

    // --- The current order and the cast waiting for its target (actor_orders.cpp, actor_spells.cpp) ---
    Order order;
    int32_t pendingCastFlags = 0;
    int32_t pendingCastTargetId = 0;
    Vec3 pendingCastPoint = {0.0f, 0.0f, 0.0f}, pendingCastPoint2 = {0.0f, 0.0f, 0.0f};
    uint8_t behaviourScriptOut = 0;

    // --- Damage, defence and death (actor_damage.cpp) ---
    // The six values that fields, generators and magic give any object: the full pipeline with no
    // skill cancel, attacker level, attack value or falloff, which those callers never pass.
    float TakeDamage(float amount, const Vec3& from, DynamicObject* attacker, uint32_t kindBits,
                     int32_t recoilStrength, int32_t recoilKind) override;
    // The full pipeline. The damage applied; 0 when refused or when the hit killed the actor.
    virtual float TakeDamage(const DamageHit& hit);
    bool OnHit(float amount, const Vec3& from, uint32_t kindBits, int32_t recoilStrength, int32_t recoilKind) override;
    // Kinds 0 push back, 1 short push, 2 thrown, 5 thrown when near the point, else pushed back.
    bool Recoil(const Vec3& from, float distance, int32_t kind);
    // A recoil's thrown flight keeps the actor facing back along its path and lands it playing
    // "recoil-collapse"; other flights as the base.
    bool FollowFlight() override;
    bool EndFlight() override;
    // The events of the "hit" animation, without playing it; skipSounds leaves its sound events out.
    void PlayHitEvents(bool skipSounds);
    void Die() override;
    // Back from death playing "resurrect"; false unless dead.
    bool Resurrect();
    // A helper called again rises at the point; Collapse: a helper falls before it leaves.
    void Arise(const Vec3& point);
    bool Collapse();
    // index 0 fire, 1 water, 2 ether; the resist may be lowered by the hero's skills for the attacker.
    float ResistanceFactor(int32_t index, DynamicObject* attacker, float* outScaled);
    // The resist (0..1) of the hit's element flag, 0 without one.
    float ElementResistance(uint32_t damageFlags) const;
    // A random factor between the two armour powers.
    float ArmourFactor();
    // The master of its master and so on; itself without one.
    Actor* TopMaster();
    // True when the actor is this one or stands somewhere in its chain of masters.
    bool MasteredBy(const Actor* actor);
    // A dying helper is sent away by its master; false when it is nobody's helper.
    bool SendHelperActorAway() { return master && master->SendHelperActorAway(this); }

    // --- Status effects, mana shield and speech (actor_status.cpp) ---
    void SetPoison(float damagePerSecond, float seconds, std::vector<FxAttachment*>* effects);
    void UpdatePoison();
    void EndPoison();
    bool Poisoned() const { return poison != nullptr; }
    void UpdateStatusTimer(float seconds);
    // Only an actor with an active AI controller: the stun effects run and the controller is off.
    void Stun(float seconds);
    // The function is called for each hit by another actor while the shield absorbs; an owned
    // argument is destroyed with the callback.
    void SetShieldHitCallback(ShieldHitFunction function, void* argument, ArgumentDeleter owned);
    void ClearShieldHitCallback();
    // Calls the shield's answer to the attacker with the record held in this frame; false when the
    // answer deleted this actor.
    bool AnswerShieldHit(Actor* attacker);
    // The model effect of that name (Item::ApplyModelEffect on the actor's model) on each equipped
    // item whose type shares a bit with the mask.
    void ApplyEffectToArmour(const char* name, uint32_t typeMask);
    // Inserted in priority order (the dialogue id) unless a dialogue of that name is there.
    void AddDialogue(Dialogue* entry);
    // The existing dialogue of that name, when there is one.
    void AddDialogueByName(const char* name);
    // The dialogue line of the key with its voice; an unknown key stops the speech and says nothing.
    void Say(const char* key);
    // A plain text shown above the actor for its reading time; stops the speech before.
    void SayText(const char* text);
    // The voice file "<speech folder>\<name>.wav" at the actor; 0 without a name or file.
    int32_t PlayVoice(const char* name);
    // A text ends after its reading time, a voice when it no longer plays.
    void UpdateSpeech();
    void StopSpeech();
    // The speech text centred above the label's screen point, raised by that many text-scale units.
    void DrawSpeech(float raise);
    // False when silent; true for an empty key, else when the line said has that key.
    bool IsSaying(const char* key) const;
    float speechTimeLeft = 0.0f;
    int32_t speechVoice = 0;
    std::string speechKey;
    bool RunBehaviourScript();                     // the AI's list with behaviourScriptOut (behaviour_interpreter.cpp)
    // The low-life floor and its event, then the base setter; the hero's hit-point alert (actor_damage.cpp).
    void SetHitPoints(float value) override;
    // What the skill window, the magic book and the HUD ask (actor_spells.cpp): a skill slot
    // deactivated and emptied, the active spell chosen, and the magics the book lists: the spell book
    // followed by the carried scrolls whose knowledge the actor has.
    virtual void DeactivateSkillSlot(int32_t slot);
    virtual void SelectSpell(Spell* spell);
    virtual void CollectMagicSpells(std::vector<Spell*>& out) {
        out.assign(spellBook.data, spellBook.data + spellBook.count);
        CollectScrollSpells(out, true);
    }
    uint8_t helperUsed = 0;  // the HUD's: the helper was called or sent away once

    // --- Dialogues, talk marker and name label (actor_dialogues.cpp, actor_label.cpp) ---
    // The dialogues the library gives for the actor's name are looked up again; those of the
    // instance lines stay. The list ends in priority order (ascending dialogue id).
    void RebuildDialogues();
    // "quest", "dialog" or null.
    const char* TalkMarker();
    void SetOwnName(const char* name) override;
    bool CheckVisible() override;
    bool IsTransparent() override;
    bool TestContentFlags(int8_t bits) override;
    void Render(int passBits, int arg1, int arg2, int arg3) override;
    // The name label and the health bar, faded with the distance to the hero.
    void RenderOverlay() override;
    // The name and health bar of steps 1-3; the bar's height, 0 when none is drawn.
    float DrawNameLabel();
    // The label's strength at the squared distance to the hero: 0 hidden, else up to 1.
    static float LabelFade(float distanceSquared, bool pointedAt);
    static constexpr uint32_t kStateTalkMarker = 4;  // TestContentFlags bit while a marker shows
    std::vector<Dialogue*> talkDialogues;       // kind 1: available to talk about; not owned
    std::vector<Dialogue*> availableDialogues;  // kind 2: finished, to read again; not owned
    std::vector<Dialogue*> dialoguesByName;     // those the library gave for the name; not owned

    // --- Allegiance and orders (actor_orders.cpp) ---
    bool IsAllyOf(DynamicObject* other);
    // Taken at once within reach, else walked to first.
    virtual void PickUp(DynamicObject* item);
    void TakeItemNow(DynamicObject* item);
    // The box's answer.
    bool ActivateBoxNow(ActiveBox* box);
    bool Follow(DynamicObject* target, float distance, int32_t bits, int32_t within);
    bool FollowIfFar(DynamicObject* target, float distance, int32_t bits, int32_t within);
    // Only while walking: ends the walk within distance of the point.
    bool WalkOrder(const Vec3& point, float distance);
    bool Wander(float distance);
    // The base's own box when there, else the portal home; false when nothing starts.
    bool ReturnToBase();
    // The hand-over between the player and the AI controller.
    void ReleaseAiControl();
    void RestoreAiControl();
    // The run wish (the HUD's run switch, a behaviour's walk mode); a walk under way changes to
    // running or walking at once.
    void SetRunWish(bool on);
    bool IsUnderScriptControl();
    // Behaviour commands' own animation names; "<DEFAULT>" or empty takes the default again.
    void SetWalkAnimName(const char* name);
    void SetRunAnimName(const char* name);
    void SetWalkStartAnimName(const char* name);
    void SetRunStartAnimName(const char* name);
    void SetIdleAnimName(const char* name);
    // Each entry of the location (not a load, which activates it): a trader restocks his shop and
    // the first animation variant is cleared.
    void OnLocationEntered() override;

    // --- Talk and trade (actor_talk.cpp) ---
    // The player's or the behaviour's approach to talk; false when refused or out of reach.
    virtual bool Accost(DynamicObject* partner);
    // The shop window, when the actor keeps one, restocks at the actor's level.
    void RestockShop() override;
    // The actor goes idle and the partner opens the talk with it.
    void TalkNow(DynamicObject* partner);
    // On the actor spoken to: its first talk dialogue, else its topic list.
    bool OpenTalk(Actor* partner);
    bool OpenTrade(Actor* partner);

    // --- Helpers, summoned creatures and owned objects (actor_helpers.cpp) ---
    // The HELPER class's own slot; -1 for other actors.
    virtual int32_t HelperId() { return -1; }
    // The slot taken, -1 for a helper that fits none. Adopted, the helper is sent away until it is
    // called.
    int32_t AdoptHelper(Actor* helper);
    void SetHelper(int32_t slot, Actor* helper);
    // Summons the slot's helper or sends it away; a different helper out in the other slot goes.
    virtual bool CallHelper(int32_t slot, Actor** outHelper = nullptr);
    void SummonHelper(int32_t slot);
    void SendHelperAway(int32_t slot);
    void SendHelpersAway();
    void DismissHelper(int32_t slot, bool byId);
    void DismissHelpers(bool byId);
    void ReleaseHelper(int32_t slot, bool byId);
    void ReleaseHelpers(bool byId);
    // The destructor's first step of release: its placed helpers and the placed creatures its spells
    // hold leave their location without their removal step, which would show or hide windows.
    void LetCompanionsGo();
    void DismissHelperActor(Actor* helper);
    bool SendHelperActorAway(Actor* helper);
    static constexpr int32_t kHelperNone = 0, kHelperPlaced = 1, kHelperKept = 2;
    virtual int32_t HelperState(int32_t slot);
    void AdoptSummoned(Actor* creature, DynamicObject* target);
    void ReleaseSummoned(Actor* creature, bool byId);
    void UpdateSummoned(bool releaseAll);
    void RemoveDemonSpell(Actor* creature);
    float DemonStrengthFactor();
    void AddOwnedObject(DynamicObject* object);
    void RemoveOwnedObjects();
    // The demon's release: out of the list, master cleared, left where it is.
    void ReleaseSummon(Actor* demon) {
        if (ForgetSummoned(demon) || (demon && demon->master == this)) demon->master = nullptr;
    }
    // Forgets the creature without touching its place; true when it was held.
    bool ForgetSummoned(Actor* creature);

    // --- Spell book, casting, active skills and potions (actor_spells.cpp) ---
    // Appended; selected when no spell is active.
    void AddSpell(Spell* spell);
    void ChooseHandSetForSpell(uint32_t spellId);
    Spell* FindSpellById(uint32_t id);
    // Kinds 1 and 3 from the book, 2 from the scroll stacks.
    Spell* FindSpell(int32_t kind, uint32_t id);
    Spell* FindSameSpell(const Spell* spell);
    Spell* FindStackSpell(uint32_t id);
    int32_t SpellLevel(uint32_t id);
    // What casting adds to a learnt spell's level: the spell-level attribute and the cheat bonus.
    int32_t SpellLevelBonus();
    // Casts the active spell now, walks up first when out of range, or remembers it while busy
    // (false then). Any of the target, points and path may be none.
    virtual bool CastSelectedSpell(GameObject* target, const Vec3* point, const Vec3* point2, const SpellPath* path);
    bool CastSpell(Spell* spell, GameObject* target, const Vec3* point, const Vec3* point2, const SpellPath* path);
    bool ContinueCast();
    bool ResumeCast();
    void RememberCast(GameObject* target, const Vec3* point, const Vec3* point2);
    // Called by the spell as it is cast: a scroll pays with itself, the wielded weapon's own spell
    // costs nothing, any other mana and belief.
    void PaySpellCost(Spell* spell);
    Skill* FindActiveSkill(uint32_t mask);
    int32_t CountHealthPotions();
    int32_t CountManaPotions();
    Item* FindCarriedOfKind(uint32_t mask, bool exact);
    // 1 when dead or when less than 0.4 is missing, 0 for no such potion, 2 when used.
    int32_t UseHealthPotion(Item* item);
    int32_t UseManaPotion(Item* item);
    // Busy states that make a cast wait.
    static constexpr uint32_t kCastWaitingStates = 0x2070608u;
    static constexpr int32_t kOrderCastAtPoint = 0x2000, kOrderCastAtActor = 0x4000, kOrderCastAtObject = 0x8000;

    // --- Saved state (actor_save.cpp) ---
    // The destructible object's chunks, then the actor's, each under its condition.
    void SaveState(ChunkWriter& writer) override;
    // Clears gold, items, spells, hand sets and the active controller, then reads every chunk.
    void LoadState(ChunkReader& reader) override;
    bool LoadStateChunk(ChunkReader& reader) override;
    // "help", "demo" and "holo": objects found by id once the whole location exists.
    bool LoadDeferredChunk(ChunkReader& reader) override;
    // Magic stacks, stats (hit points kept), hit events, dialogues and the helpers' own after-load.
    void AfterLoad() override;

private:
    // The chances that refuse a hit before its damage is reckoned (actor_damage.cpp).
    bool AbsorbedByExtraArmour();
    bool BlockedActively(DynamicObject* attacker);
    // Definition keys of actor_definition.cpp that need several lines.
    void ReadDayTimeFactors(ParconCursor& cursor);
    void ReadResistances(ParconCursor& cursor);
    void GiveDefaultItem(const char* path);
    void DeleteOwnedItems();
    void LoadWalk(Chunk* list);
    // True when the helper stands in the location and is linked by id later.
    bool LoadHelper(Chunk* list);
    void LoadShieldCallback(Chunk* list);
};

// The object as an actor when its kind mask has the actor bit, else null.
Actor* AsActor(GameObject* object);
// The hit on any object: an actor takes the whole record; any other object takes its first six
// values, all it knows of a hit (no point reads as the origin). The damage applied.
float DealDamage(DynamicObject* victim, const DamageHit& hit);
// The object as the hero class (kind bit HERO); null for any other.
Actor* AsHero(GameObject* object);

// The point to aim at on an object: a destructible object's target point, else its position.
void ActorTargetPoint(DynamicObject* object, Vec3& out);

// The level (a real number) reached with the experience on the configured curve.
float LevelForExperience(int32_t experience);

// --- Process-wide values of the actor file ---
// config.txt "headSpeaksDir": the folder of the talking heads; null or empty stores none.
void SetHeadSpeaksDir(const char* folder);
const char* HeadSpeaksDir();
// config.txt "stunFx": the effect attachments after the cursor; the old list is cleared first.
void LoadStunEffects(ParconCursor& cursor);
void ClearStunEffects();
const std::vector<std::unique_ptr<FxAttachment>>& StunEffects();
// The script message binding "OnManaShieldHit": registered at start-up, released at exit.
void RegisterActorMessages();
void ReleaseActorMessages();
