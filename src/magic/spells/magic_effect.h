#pragma once
// What a spell does. Every Spell owns at most one effect, made by CreateMagicEffect from the kind
// word of the definition's "type" list; the kind reads its own keys from the rest of that list. The
// Spell asks the effect whether and how a cast starts, lets it act later, lets it adjust the visual
// effects it starts, asks it for tooltip numbers and hands it item magic modifiers.
//
// Base keys (each a sub-list of the "type" list): ("type" WORD [NUMBER]) the spell's four-byte code:
// up to three characters of the word, then the number as the fourth byte; ("action" WORD...) the
// action flags.

#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"

class Actor;
class Effect;
class GameObject;
class LevelScaledValue;
class ParconCursor;
class Spell;
struct NavQuad;

// A path cast's navigation quads, the first at the caster's side.
using SpellPath = DynArray<NavQuad*>;

// actionFlags bits; DETER carries MIND with it.
enum : uint8_t { kActionFreeze = 0x01, kActionPoison = 0x02, kActionMind = 0x04, kActionDeter = 0x0C };

// Result bits of Cast and CastOnPath: 0 refused; at once; or started with the casting animation
// "magic", "magic_fire" or "magic_ground", the effect acting later through Execute(OnPath).
enum : uint8_t { kCastRefused = 0, kCastDone = 1, kCastAnimMagic = 2, kCastAnimFire = 4, kCastAnimGround = 8 };

// GetParameter kinds (tooltip numbers); mana (1) is the Spell's own.
enum : int { kParamDamage = 2, kParamDamagePerSecond = 4, kParamTime = 8, kParamSlowTime = 16, kParamRange = 32 };

class MagicEffect {
public:
    MagicEffect() = default;
    MagicEffect(const MagicEffect&) = delete;
    MagicEffect& operator=(const MagicEffect&) = delete;

    // --- Virtual operations, in slot order ---
    virtual ~MagicEffect() = default;
    // A new effect of the same kind with CopyFrom; the caller sets its spell.
    virtual std::unique_ptr<MagicEffect> Clone() const;
    // The action flags; the spell stays.
    virtual void CopyFrom(const MagicEffect& other);
    // The cursor on the kind word (or the form word): ReadKey on each further non-empty sub-list,
    // plain words skipped; then AfterLoad's answer.
    virtual bool ReadKeys(ParconCursor& list);
    // One key list (the cursor on its key word); false when no reader knows the key.
    virtual bool ReadKey(ParconCursor& keyList);
    virtual bool AfterLoad() { return true; }
    // False while the kind cannot start a cast now; the spell shows its "off" icon then.
    virtual bool CanCast() { return true; }
    virtual uint8_t CastOnPath(Actor* /*caster*/, const SpellPath* /*path*/) { return kCastRefused; }
    virtual uint8_t Cast(Actor* /*caster*/, GameObject* /*target*/, const Vec3* /*point*/) { return kCastRefused; }
    // The spell's pending path; a kind that keeps it moves it out, and only when it answers true.
    virtual bool ExecuteOnPath(Actor* /*caster*/, std::unique_ptr<SpellPath>& /*path*/) { return false; }
    virtual bool Execute(Actor* /*caster*/, GameObject* /*target*/, const Vec3* /*point*/) { return false; }
    // Once for every effect instance the spell starts, with its list: 0 fxOwner, 1 fxObject,
    // 2 fxPos, 3 fxFirePos.
    // The effect arrives as the setup hook of its new instance sees it.
    virtual void TuneEffects(int /*listIndex*/, Effect* /*effect*/) {}
    // The two damage values of a weapon that casts the spell.
    virtual void SetFixedDamage(float /*first*/, float /*second*/) {}
    // An item magic modifier the spell does not take itself: the tag's four bytes in memory are its
    // characters; the value replaces the kind's whole.
    virtual void SetParameter(uint32_t /*tag*/, const LevelScaledValue* /*value*/) {}
    virtual float GetParameter(int /*kind*/, int /*level*/) { return 0.0f; }

    uint8_t actionFlags = 0;
    Spell* spell = nullptr;  // the owner; not owned
};

// The effect setup hook the spell hands to the effect starters: TuneEffects (list index, effect) of
// the magic effect given as the context.
void TuneEffectsAdapter(Effect* effect, void* magicEffect, int32_t listIndex);

// A new effect of the kind the word names (exact, letter case counts), without a spell; none for an
// unknown word.
std::unique_ptr<MagicEffect> CreateMagicEffect(const char* kindWord);
