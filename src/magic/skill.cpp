// Stand-in until the skills land.
#include "magic/skill.h"

#include <cstring>

#include "characters/actor.h"
#include "foundation/stand_in_trace.h"
#include "gui/gui_image.h"

// A null skill is accepted and does nothing, so the caller need not check first. The item
// parameter stays unnamed because nothing here reads it; the other trace-only hooks follow the
// same pattern.
void Skill::CallDropHook(Skill* skill, Item* /*item*/) {
    if (skill) TraceStandIn("Skill::CallDropHook");
}

bool Skill::CallWearHook(Skill* skill, float* /*wear*/) {
    if (skill) TraceStandIn("Skill::CallWearHook");
    return false;
}

// Null owner or out gives 0, so a loop over the count simply does not run. No buffer size is
// passed on, so out must have room for as many skills as CollectSkills writes.
int32_t Skill::Collect(Actor* owner, int32_t hookKind, Actor* actor, Skill** out) {
    return owner && out ? owner->CollectSkills(out, static_cast<uint32_t>(hookKind), actor) : 0;
}

void Skill::CallActorUpdateHook(Skill* skill, Actor* /*actor*/) {
    if (skill) TraceStandIn("Skill::CallActorUpdateHook");
}

void Skill::CallAttackHook(Skill* skill, Actor* /*actor*/, float* /*speed*/) {
    if (skill) TraceStandIn("Skill::CallAttackHook");
}

void Skill::CallAttackStartHook(Skill* skill, Actor* /*actor*/, Actor* /*target*/, bool* /*noDamage*/,
                                bool* /*whirl*/) {
    if (skill) TraceStandIn("Skill::CallAttackStartHook");
}

void Skill::CallAttackDamageHook(Skill* skill, Actor* /*actor*/, Actor* /*target*/, float* /*base*/,
                                 float /*factor*/, float* /*dayFactor*/) {
    if (skill) TraceStandIn("Skill::CallAttackDamageHook");
}

void Skill::CallMissileCreatedHook(Skill* skill, Missile* /*missile*/) {
    if (skill) TraceStandIn("Skill::CallMissileCreatedHook");
}

void Skill::CallOnHitHook(Skill* skill, Actor* /*actor*/, DynamicObject* /*target*/, int32_t /*hitCounter*/) {
    if (skill) TraceStandIn("Skill::CallOnHitHook");
}

Skill::Skill() = default;
Skill::~Skill() = default;

// shownIcon only borrows the picture that images[0] owns, so call this again after replacing that
// picture. With an empty images[0] it becomes null and DrawIcon draws nothing.
void Skill::ResetIcon() { shownIcon = images[0].get(); }

void Skill::DrawIcon() {
    if (shownIcon) shownIcon->Draw(0.0f, 0.0f, 1.0f);
}

void Skill::PlaceIcons(float x, float y, float cellWidth, float cellHeight) {
    for (auto& image : images)
        if (image) {
            image->x = x;
            image->y = y;
            // One missing dimension is enough to replace both: a 32 x 0 image in a 40 x 50 cell
            // becomes 40 x 50. Once sized, an image keeps that size on later calls, even if the
            // cell changes.
            if (image->width == 0 || image->height == 0) {
                image->width = cellWidth;
                image->height = cellHeight;
            }
        }
}

void Skill::ForEachIcon(int32_t screenWidth, int32_t screenHeight, GUIWindow* window) {
    for (auto& image : images)
        if (image) image->SetScreenSize(screenWidth, screenHeight, window);
}

// With base 5 and step 2, skill level 3 needs hero level 5 + 2 * 3 = 11. The result is not
// clamped.
int32_t Skill::RequiredHeroLevel(int32_t atLevel) const { return heroLevelBase + heroLevelStep * atLevel; }

std::string Skill::Describe(int32_t /*atLevel*/) const { return {}; }

uint8_t SkillGroupFromName(const char* word) {
    // strcmp needs a real string, so null is tested first and ends up in the "other" group.
    if (word && std::strcmp(word, "OFFENSIVE") == 0) return kSkillGroupOffensive;
    if (word && std::strcmp(word, "DEFENSIVE") == 0) return kSkillGroupDefensive;
    return kSkillGroupOther;
}

void Skill::CallResistanceHook(Skill* skill, Actor* /*actor*/, int32_t /*index*/, int32_t* /*resist*/) {
    if (skill) TraceStandIn("Skill::CallResistanceHook");
}

bool Skill::CallDamageTakenHook(Skill* skill, Actor* /*actor*/, DynamicObject* /*attacker*/, uint32_t /*damageFlags*/,
                                float* /*damage*/, float* /*resist*/) {
    if (skill) TraceStandIn("Skill::CallDamageTakenHook");
    // True lets the hit go on, since false would cancel it; a null skill gives the same answer.
    return true;
}

bool Skill::LoadFile(const char* /*path*/) {
    TraceStandIn("Skill::LoadFile");
    return false;
}

// The caller must delete the result. Owner, images and shownIcon keep their defaults, so the copy
// has no owner and no pictures. The description pointer is shared, so its text must outlive both
// skills. A new value field has to be added here by hand.
Skill* Skill::Clone() const {
    auto* copy = new Skill;
    copy->id = id;
    copy->name = name;
    copy->description = description;
    copy->group = group;
    copy->level = level;
    copy->maxLevel = maxLevel;
    copy->flags = flags;
    copy->requiredSkill = requiredSkill;
    copy->requiredSkillLevel = requiredSkillLevel;
    copy->heroLevelBase = heroLevelBase;
    copy->heroLevelStep = heroLevelStep;
    return copy;
}

void Skill::SetLevel(int32_t newLevel) {
    if (newLevel <= 0) return;
    // The clamp comes before the narrowing to int8_t, so with a maximum of 10 a request for 300
    // gives 10 instead of a wrapped value.
    level = static_cast<int8_t>(newLevel > maxLevel ? maxLevel : newLevel);
}

bool Skill::CallRegenerationHookA(Skill* /*skill*/, float* /*value*/) { return false; }
bool Skill::CallRegenerationHookB(Skill* /*skill*/, float* /*delta*/) { return false; }
bool Skill::CallRegenerationHookC(Skill* /*skill*/, float* /*value*/) { return false; }
bool Skill::CallFactorHook(Skill* /*skill*/, float* /*factor*/) { return false; }
void Skill::CallHeroFieldHook(Skill* /*skill*/, int16_t* /*bonuses*/) {}
