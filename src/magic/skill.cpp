// Stand-in until the skills land.
#include "magic/skill.h"

#include <cstring>

#include "foundation/stand_in_trace.h"
#include "gui/gui_image.h"

void Skill::CallDropHook(Skill* skill, Item* /*item*/) {
    if (skill) TraceStandIn("Skill::CallDropHook");
}

bool Skill::CallWearHook(Skill* skill, float* /*wear*/) {
    if (skill) TraceStandIn("Skill::CallWearHook");
    return false;
}

int32_t Skill::Collect(Actor* /*owner*/, int32_t /*hookKind*/, Actor* /*actor*/, Skill** /*out*/) { return 0; }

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

bool Skill::CallHoldHook(Skill* skill, Actor* /*actor*/, int32_t /*eventBit*/) {
    if (skill) TraceStandIn("Skill::CallHoldHook");
    return false;
}

void Skill::CallAiEventHook(Skill* skill, Actor* /*actor*/, float* /*chaseLimit*/) {
    if (skill) TraceStandIn("Skill::CallAiEventHook");
}

void Skill::CallMissileCreatedHook(Skill* skill, Missile* /*missile*/) {
    if (skill) TraceStandIn("Skill::CallMissileCreatedHook");
}

void Skill::CallOnHitHook(Skill* skill, Actor* /*actor*/, DynamicObject* /*target*/, int32_t /*hitCounter*/) {
    if (skill) TraceStandIn("Skill::CallOnHitHook");
}

Skill::Skill() = default;
Skill::~Skill() = default;

void Skill::ResetIcon() { shownIcon = images[0].get(); }

void Skill::DrawIcon() {
    if (shownIcon) shownIcon->Draw(0.0f, 0.0f, 1.0f);
}

void Skill::PlaceIcons(float x, float y, float cellWidth, float cellHeight) {
    for (auto& image : images)
        if (image) {
            image->x = x;
            image->y = y;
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

int32_t Skill::RequiredHeroLevel(int32_t atLevel) const { return heroLevelBase + heroLevelStep * atLevel; }

std::string Skill::Describe(int32_t /*atLevel*/) const { return {}; }

uint8_t SkillGroupFromName(const char* word) {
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
    return true;
}
