/*
 * Finds the enemies around a point and weighs how strongly a cast affects each, with small helpers
 * for cast level, bonus, parameter tags and effect prototypes. SweepEnemies gathers candidates
 * from the caster's location, passes each actor through VictimFactor and returns those left with
 * their factors; it applies nothing to them itself. Level, school and bonus are read through the
 * effect's spell and fall back to 1, 0 and 1 without one.
 */
#include "magic/spells/magic_sweep.h"

#include <cstring>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

int CastLevel(const MagicEffect& kind) { return kind.spell ? kind.spell->castLevel : 1; }

uint8_t CastSchool(const MagicEffect& kind) { return kind.spell ? kind.spell->school : 0; }

// The bonus is added as a fraction, whatever the callee's name says: a return of 0.25 gives the
// factor 1.25.
float BonusFactor(const MagicEffect& kind, Actor* caster) {
    if (!caster || !kind.spell) return 1.0f;
    uint32_t code = 0;
    std::memcpy(&code, kind.spell->spellCode, sizeof code);
    return 1.0f + caster->WeaponBonusPercent(code, kind.spell->school);
}

// Takes the flags from the effect the spell owns. This matters when kind is a separate effect,
// such as a clone, and changes nothing when it is that effect itself.
void RefreshActionFlags(MagicEffect& kind) {
    if (kind.spell && kind.spell->effect) kind.actionFlags = kind.spell->effect->actionFlags;
}

float VictimFactor(Actor* victim, Actor* caster, uint8_t school, float* scale) {
    // Any other school counts in full without asking the victim; for these three the victim must
    // not be null.
    if (school != kSchoolFire && school != kSchoolWater && school != kSchoolEther) {
        if (scale) *scale = 1.0f;
        return 1.0f;
    }
    float scaled = 1.0f;
    const float factor = victim->DamageTypeFactor(school, caster, &scaled);
    if (scale) *scale = scaled;
    return factor;
}

std::vector<SweepVictim> SweepEnemies(const MagicEffect& kind, Actor* caster, const Vec3& centre, float radius,
                                      bool skips) {
    std::vector<SweepVictim> victims;
    if (!caster || !caster->location || !caster->location->dynamicObjects) return victims;
    std::vector<DynamicObject*> found;
    caster->location->dynamicObjects->FindInRadius(centre, radius, radius, caster->EnemyMask() & kSweepKindMask,
                                                   kSweepStateMask, &found, caster, nullptr, true);
    const uint8_t school = CastSchool(kind);
    for (size_t i = found.size(); i-- > 0;) {
        Actor* victim = AsActor(found[i]);
        if (!victim) continue;
        // With skips false, immune victims stay in the result, possibly with a factor of 0.
        if (skips && victim->HasImmunity(kind.actionFlags)) continue;
        SweepVictim entry{victim, 1.0f, 1.0f};
        entry.factor = VictimFactor(victim, caster, school, &entry.scale);
        if (skips && entry.factor == 0.0f) continue;
        victims.push_back(entry);
    }
    return victims;
}

void DriveAwayAndStun(Actor* victim, const Vec3& centre, float distance, float time) {
    victim->WalkAwayFrom(centre, distance, distance, 0, 0);
    // Only a victim with an AI controller gets the off time; others are just told to walk.
    if (victim->aiController) victim->aiController->offTime = time;
}

uint32_t ParameterTag(const char* text) {
    // Up to four letters, the rest zero: a shorter tag ("HP") reads no further than its end.
    char letters[4] = {};
    for (int i = 0; i < 4 && text[i]; ++i) letters[i] = text[i];
    uint32_t tag;
    // Copying keeps the letters in memory order on any byte order, as SetParameter's tags require.
    std::memcpy(&tag, letters, sizeof tag);
    return tag;
}

// Changes the library entry's prototype, not the attachment, so attachments that name the same
// entry share the value.
void SetPrototypeModifier(const FxAttachmentList& list, float value) {
    for (size_t i = list.size(); i-- > 0;) {
        EffectLibraryEntry* entry = list[i]->libraryEntry;
        if (entry && entry->prototype && entry->prototype->effect) entry->prototype->effect->SetModifier(1, value);
    }
}

void SetPrototypeLife(const FxAttachmentList& list, float seconds) {
    for (const auto& attachment : list)
        if (attachment->libraryEntry && attachment->libraryEntry->prototype)
            attachment->libraryEntry->prototype->life = seconds;
}

void StartKindEffects(DynamicObject* object, const FxAttachmentList& list, int32_t periodFlag) {
    if (!object || list.empty()) return;
    // These pointers are borrowed; the attachments still belong to list.
    std::vector<FxAttachment*> definitions;
    for (const auto& attachment : list) definitions.push_back(attachment.get());
    object->StartFxList(definitions, nullptr, periodFlag, nullptr, nullptr, 0, 0, nullptr, nullptr);
}
