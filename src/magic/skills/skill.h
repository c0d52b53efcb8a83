#pragma once
// One of the hero's learnable abilities, read from its own definition file. It has a level from 0
// (not learnt) to a maximum and one behaviour (SkillLogic) chosen by its type; the game calls its
// hooks through the static forwarders below, which ask the logic only while the level is above 0.
//
// Definition keys (root lists, first word the key; other lists are ignored):
//   (type NAME (logic's own keys ...))   skill name (SkillIdFromName); the logic reads the sub-lists
//   (img ...)                            a GUI image named "on" (or unnamed), "ton" or "toff"
//   (fx TARGET (attachment ...) ...)     effects for OWNER, ACTOR, ENEMY or WEAPON
//   (level N) (maxLevel N) (require SKILL N) (requireLevel BASE [STEP] ...) (group NAME) (name KEY)

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/containers/weak_ref.h"
#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/skills/skill_logic.h"

class Actor;
class DynamicObject;
class GUIImage;
class GUIMemo;
class GUIWindow;
class Item;
class Missile;
class Location;
class ParconCursor;
class Spell;

// Skill ids by name ("BRAVE_LOOK" 1 .. "GIFT" 31, letter case counts); -1 for any other text.
int32_t SkillIdFromName(const char* word);
// Effect list kinds by name: "OWNER" 0, "ACTOR" 1, "ENEMY" 2, "WEAPON" 3; -1 for any other text.
int32_t SkillTargetFromName(const char* word);

class Skill : public Referable {
public:
    // Hook kinds (bits of the hook mask).
    static constexpr uint32_t kHookAttackStart = 0x1, kHookAttackSpeed = 0x2, kHookHold = 0x4,
                              kHookBelief = 0x8, kHookAttackDamage = 0x10, kHookHitLanded = 0x20,
                              kHookItemDropped = 0x40, kHookStamina = 0x80, kHookDamageTaken = 0x100,
                              kHookFriendUpdate = 0x200, kHookPursuit = 0x400, kHookLookRange = 0x800,
                              kHookMagicMissile = 0x1000, kHookMana = 0x2000, kHookMissileCreated = 0x4000,
                              kHookRequirement = 0x8000, kHookWear = 0x10000, kHookSpeed = 0x20000,
                              kPassive = 0x40000, kHookResistance = 0x80000;
    // Effect lists.
    enum FxList : int32_t { kFxOwner = 0, kFxActor = 1, kFxEnemy = 2, kFxWeapon = 3 };

    Skill();
    ~Skill();
    Skill(const Skill&) = delete;
    Skill& operator=(const Skill&) = delete;

    // Reads the definition; false when it cannot be parsed or names no known type. Without "name"
    // the texts come from "skill.<ident>" and "skillDescr.<ident>".
    bool LoadFile(const char* path);
    void ReadKeys(ParconCursor& root);
    // One root list; false for a key the skill does not know.
    bool ReadKey(ParconCursor& keyList);
    // Role 0 "on", 1 "ton", 2 "toff"; the picture in that role is replaced.
    void SetPicture(int32_t role, std::unique_ptr<GUIImage> picture);
    // A copy with its own logic, pictures and effect lists, owned by nobody and in no slot.
    Skill* Clone() const;
    void CopyFrom(const Skill& other);

    // Below 1 is ignored, above the maximum takes the maximum; an active skill's logic is
    // deactivated and activated again (its "SKILL" effects keep running).
    void SetLevel(int32_t newLevel);
    // The hero level the skill level needs; 0 or less: none.
    int32_t ValueAtLevel(int32_t atLevel) const { return requireLevel.RoundedAt(atLevel); }
    int32_t RequiredHeroLevel(int32_t atLevel) const { return ValueAtLevel(atLevel); }
    // With an owner: restarts the owner's "SKILL" effects from the OWNER list, then the logic's.
    void Activate();
    // With an owner: stops the owner's "SKILL" effects, then the logic's.
    void Deactivate();
    // Whether the hooks apply to the target on the owner's behalf (by target kind).
    bool MatchesTarget(Actor* owner, DynamicObject* target) const;
    bool IsPassive() const { return (flags & kPassive) != 0; }
    // True when the skill sits in one of its owner's active slots.
    bool IsActive() const;

    // The forwarders: the logic's hook while the level is above 0, else the neutral answer (no
    // skill answers neutrally too).
    static bool CallAttackStartHook(Skill* skill, Actor* actor, Actor* target, bool* attackFlag, bool* swirl);
    static bool CallAttackHook(Skill* skill, Actor* actor, float* speed);
    static bool CallHoldHook(Skill* skill, Actor* actor, int32_t escapeKind);
    static bool CallRegenerationHookA(Skill* skill, float* value);  // belief recovery
    static bool CallAttackDamageHook(Skill* skill, Actor* actor, Actor* target, float* base, float factor,
                                     float* dayFactor);
    static void CallOnHitHook(Skill* skill, Actor* actor, DynamicObject* target, int32_t hitCounter);
    static void CallDropHook(Skill* skill, Item* item);
    static bool CallRegenerationHookB(Skill* skill, float* delta);  // stamina drain
    // False cancels the hit.
    static bool CallDamageTakenHook(Skill* skill, Actor* actor, DynamicObject* attacker, uint32_t damageFlags,
                                    float* damage, float* resist);
    static bool CallResistanceHook(Skill* skill, Actor* actor, int32_t index, int32_t* resist);
    static bool CallActorUpdateHook(Skill* skill, Actor* actor);
    static bool CallAiEventHook(Skill* skill, float* timeLimit);
    static bool CallAiThinkHook(Skill* skill, float* range);
    static void CallMagicMissileHook(Skill* skill, Missile* missile, Spell* spell);
    static bool CallRegenerationHookC(Skill* skill, float* value);  // mana recovery
    static void CallMissileCreatedHook(Skill* skill, Missile* missile);
    static void CallHeroFieldHook(Skill* skill, int16_t* bonuses);
    static bool CallWearHook(Skill* skill, float* wear);
    static bool CallFactorHook(Skill* skill, float* factor);

    // --- What the skill window shows ---
    // The logic's lines at the level, whatever the skill's own level.
    void Describe(GUIMemo* memo, int32_t atLevel, uint32_t colour) const;
    // The same as text, one line each, for the tooltips.
    std::string Describe(int32_t atLevel) const;
    // The shown icon becomes picture 0.
    void ResetIcon();
    void DrawIcon();
    // Every picture at (x, y): the bottom-left corner in the window's reference units; each keeps
    // its own size.
    void PlaceIcons(float x, float y);
    void ForEachIcon(int32_t screenWidth, int32_t screenHeight, GUIWindow* window);

    int32_t id = 0;                 // the type (SkillIdFromName)
    std::unique_ptr<SkillLogic> logic;
    uint32_t flags = 0;             // the hook mask, written by the logic
    uint8_t target = 0;             // 0 anyone, 1 the owner, 2 a follower of the owner, 3 an enemy of the owner
    uint8_t group = 0;              // SkillGroupFromName; the index of the active slot
    int8_t level = 0, maxLevel = 5;
    int8_t requiredSkill = 0;       // a skill id; -1 for a name that is no skill
    int8_t requiredSkillLevel = 0;
    LevelScaledValue requireLevel;  // the hero level each skill level needs
    std::unique_ptr<GUIImage> images[3];  // learned ("on"), unlearned ("ton") and selected ("toff")
    GUIImage* shownIcon = nullptr;
    std::string ident;              // the definition file's name without folder and extension
    std::string name;               // the localised name; empty: none
    const char* description = nullptr;  // the localised description; not owned; null: none
    FxAttachmentList fx[4];
    Actor* owner = nullptr;         // set by the hero that has the skill
};

// Skill groups by name: "OFFENSIVE" 0, "DEFENSIVE" 2, any other word 1 (letter case counts).
constexpr uint8_t kSkillGroupOffensive = 0, kSkillGroupOther = 1, kSkillGroupDefensive = 2;
uint8_t SkillGroupFromName(const char* word);

// The skills one hook point asks. Every hook point walks its skills through here: collected once
// from the active slots (offensive, neutral, defensive), then asked from the last collected to the
// first, so a defensive skill answers before an offensive one and may end the walk.
class HookedSkills {
public:
    // The owner's own active skills of the hook kinds that apply to the actor (only a hero has any).
    HookedSkills(Actor* owner, uint32_t hookKinds, DynamicObject* actor);
    // The same for the location's hero; none without a location or a hero.
    static HookedSkills OfHero(Location* location, uint32_t hookKinds, DynamicObject* actor);

    // Hands each skill to visit, the last collected first. A visit that answers false ends the
    // walk, and the walk then answers false; a visit without an answer always goes on.
    template <class Visit>
    bool Walk(Visit&& visit) const {
        for (int32_t i = count; i-- > 0;) {
            if constexpr (std::is_void_v<std::invoke_result_t<Visit&, Skill*>>) {
                visit(skills[i]);
            } else if (!visit(skills[i])) {
                return false;
            }
        }
        return true;
    }
    // In collected order (a missile keeps the ids of its shooter's hit skills).
    int32_t Count() const { return count; }
    Skill* At(int32_t index) const { return skills[index]; }

private:
    HookedSkills() = default;
    Skill* skills[kSkillScratchSize] = {};
    int32_t count = 0;
};
