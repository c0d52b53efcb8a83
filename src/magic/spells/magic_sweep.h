#pragma once
// The rules the striking magic kinds share (flash, call, thunder and the kinds after them): the cast
// level, the caster's bonus factor, a victim's resistance factor and effect scale, the sweep over
// the enemies around a centre, and the drive away with the stun that follows it.

#include <cstdint>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"
#include "fx/core/fx_attachment.h"

class Actor;
class DynamicObject;
class MagicEffect;

// The enemy sweep's masks: the caster's enemy sides within these kind bits, and the living states.
constexpr uint32_t kSweepKindMask = 0x4FFD0010u;
constexpr uint32_t kSweepStateMask = 0xFEECFF3Fu;

// A creature the sweep found, with its resistance factor (0: resists fully) and effect scale. Kept as
// a reference: the sweep's callers strike each in turn, and a strike that kills may delete another.
struct SweepVictim {
    WeakRef<Actor> actor;
    float factor = 1.0f;
    float scale = 1.0f;
};

// The owning spell's cast level; 1 without a spell.
int CastLevel(const MagicEffect& kind);
// The owning spell's school; 0 without a spell.
uint8_t CastSchool(const MagicEffect& kind);
// 1 + the caster's weapon bonus for the spell's code and school.
float BonusFactor(const MagicEffect& kind, Actor* caster);
// Copies the action flags of the spell's current magic effect into the kind.
void RefreshActionFlags(MagicEffect& kind);
// The victim's resistance factor for the school with the caster as attacker; scale gets the effect
// scale. A school other than fire, water and ether gives 1 and 1.
float VictimFactor(Actor* victim, Actor* caster, uint8_t school, float* scale);

// The creatures of the caster's enemy sides around the centre, within radius horizontally and in
// height (their own radius taken off their distance), the caster left out, in visiting order: the
// last found first. Each carries its factor and scale. With skips, the immune (for the kind's action
// flags) and the fully resisting are left out. Only actors are kept: the others have no resistance.
std::vector<SweepVictim> SweepEnemies(const MagicEffect& kind, Actor* caster, const Vec3& centre, float radius,
                                      bool skips);

// The victim walks away from the centre by distance (detours within the same distance); then an AI
// controller's off time becomes time, during which it does nothing but count it down.
void DriveAwayAndStun(Actor* victim, const Vec3& centre, float distance, float time);

// The four-byte tag of an item magic modifier: its bytes in memory are the text's characters.
uint32_t ParameterTag(const char* text);

// Modifier 1 of the prototype effect behind each attachment (the last first); instances made from
// the entries afterwards take it.
void SetPrototypeModifier(const FxAttachmentList& list, float value);
// The life in seconds of the prototype instance behind each attachment.
void SetPrototypeLife(const FxAttachmentList& list, float seconds);
// Starts the list's effects on the object, without a name; periodFlag is the records' caller tag.
void StartKindEffects(DynamicObject* object, const FxAttachmentList& list, int32_t periodFlag);
