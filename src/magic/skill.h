#pragma once
// Stand-in for the skill until the skills land: the drop hook a destructible object calls.

#include <cstdint>
#include <memory>
#include <string>

class Actor;
class DynamicObject;
class GUIImage;
class GUIWindow;
class Item;
class Missile;

class Skill {
public:
    virtual ~Skill();
    // Calls the skill's hook for an item just dropped. Stand-in: reported to the stand-in trace.
    static void CallDropHook(Skill* skill, Item* item);
    // Lets the skill change the wear of an item (hook kind 0x10000). Stand-in: the wear stays; false.
    static bool CallWearHook(Skill* skill, float* wear);
    static constexpr int32_t kWearHookKind = 0x10000;
    // The combat hooks (stand-ins until the skills land: none is collected, each call does nothing).
    // Up to kScratchSize skills of the owner with the hook kind that apply to the actor; the count.
    static constexpr int32_t kScratchSize = 8;
    static int32_t Collect(Actor* owner, int32_t hookKind, Actor* actor, Skill** out);
    static void CallActorUpdateHook(Skill* skill, Actor* actor);
    static void CallAttackHook(Skill* skill, Actor* actor, float* speed);
    static void CallAttackStartHook(Skill* skill, Actor* actor, Actor* target, bool* noDamage, bool* whirl);
    static void CallAttackDamageHook(Skill* skill, Actor* actor, Actor* target, float* base, float factor,
                                     float* dayFactor);
    static void CallMissileCreatedHook(Skill* skill, Missile* missile);  // hook kind 0x4000
    static void CallOnHitHook(Skill* skill, Actor* actor, DynamicObject* target, int32_t hitCounter);  // 0x20
    // Hook kind 0x80000: may change the actor's resist of the element index against an attacker.
    static void CallResistanceHook(Skill* skill, Actor* actor, int32_t index, int32_t* resist);
    // Hook kind 0x100: may change a hit's damage and resist; false cancels the hit.
    static bool CallDamageTakenHook(Skill* skill, Actor* actor, DynamicObject* attacker, uint32_t damageFlags,
                                    float* damage, float* resist);
    int32_t id = 0;

    // --- Stand-ins until the skills land: what the skill window and the HUD read ---
    static constexpr uint32_t kPassive = 0x40000;
    Skill();
    bool IsPassive() const { return (flags & kPassive) != 0; }
    // The shown icon becomes the first GUI image.
    void ResetIcon();
    void DrawIcon();
    // Every GUI image at (x, y): the bottom-left corner in the window's reference units; an image
    // without a size of its own takes the cell's.
    void PlaceIcons(float x, float y, float cellWidth, float cellHeight);
    void ForEachIcon(int32_t screenWidth, int32_t screenHeight, GUIWindow* window);
    // The hero level the skill needs for that level; 0: none.
    int32_t RequiredHeroLevel(int32_t atLevel) const;
    // The effect at the level, for the info memo. Stand-in: no text.
    std::string Describe(int32_t atLevel) const;

    std::string name;
    const char* description = nullptr;  // not owned; null: none
    uint8_t group = 1;                   // SkillGroupFromName
    int8_t level = 0, maxLevel = 10;
    uint32_t flags = 0;
    uint8_t requiredSkill = 0;
    int8_t requiredSkillLevel = 0;
    int32_t heroLevelBase = 0, heroLevelStep = 0;  // hero level needed: base + step x level
    Actor* owner = nullptr;
    std::unique_ptr<GUIImage> images[3];  // learned, unlearned and selected pictures
    GUIImage* shownIcon = nullptr;

    // --- Stand-ins until the skills land: what the hero asks of its skills ---
    // Reads a skill definition. Stand-in: no skill definition loads yet; false.
    bool LoadFile(const char* path);
    // A copy of the skill's values, owned by nobody.
    Skill* Clone() const;
    // 0 or less changes nothing; above the maximum sets the maximum.
    void SetLevel(int32_t newLevel);
    // The hero level the skill level needs; 0 or less: none.
    int32_t ValueAtLevel(int32_t atLevel) const { return RequiredHeroLevel(atLevel); }
    // The skill's effects on its owner while it sits in an active slot. Stand-ins: nothing.
    void Activate() {}
    void Deactivate() {}
    // Whether the skill's hooks apply to the target on the owner's behalf. Stand-in: always.
    bool MatchesTarget(Actor* /*owner*/, DynamicObject* /*target*/) const { return true; }
    // The hero's hooks (stand-ins: none answers, nothing changes): belief (A), stamina drain (B) and
    // mana (C) recovery, the movement speed factor, the requirement bonuses.
    static bool CallRegenerationHookA(Skill* skill, float* value);
    static bool CallRegenerationHookB(Skill* skill, float* delta);
    static bool CallRegenerationHookC(Skill* skill, float* value);
    static bool CallFactorHook(Skill* skill, float* factor);
    static void CallHeroFieldHook(Skill* skill, int16_t* bonuses);
};

// Skill groups by name: "OFFENSIVE" 0, "DEFENSIVE" 2, any other word 1 (letter case counts).
constexpr uint8_t kSkillGroupOffensive = 0, kSkillGroupOther = 1, kSkillGroupDefensive = 2;
uint8_t SkillGroupFromName(const char* word);
