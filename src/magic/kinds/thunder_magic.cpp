/*
 * Strikes enemies with lightning in one of three ways, chosen in Execute: around an aimed point
 * with bolts from the caster, along a chain around a target, or around a point with bolts from
 * that point. All three find their victims with SweepEnemies and pass each one to StrikeVictim
 * with a Strike that says where the damage, the bolt and the push come from. Execute checks the
 * location and its effects first, because Bolt uses them unchecked.
 */
#include "magic/kinds/thunder_magic.h"

#include "characters/actor/actor.h"
#include "characters/objects/destructible_object.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "items/weapon.h"
#include "fx/core/effect_list.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

// How long the layer shows on a struck enemy.
constexpr float kLayerSeconds = 0.6f;

// The keys of THUNDER magic.
constexpr auto kThunderKeys = MakeKeyTable("thunder magic", "*.spell", "layer", "damage", "damageRange",
    "killAround", "fxs");
const KeyTableRegistration kThunderKeysRegistered(kThunderKeys);

}  // namespace

std::unique_ptr<MagicEffect> ThunderMagic::Clone() const {
    auto copy = std::make_unique<ThunderMagic>();
    copy->CopyFrom(*this);
    return copy;
}

// The away values are copied too, so changes made through SetParameter carry over to a clone.
void ThunderMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const ThunderMagic*>(&other);
    if (!from) return;
    layer = from->layer;
    damage = from->damage;
    killAround = from->killAround;
    damageRange = from->damageRange;
    FxAttachment::CopyList(fxs, from->fxs, nullptr);
    awayDistance = from->awayDistance;
    awayTime = from->awayTime;
}

bool ThunderMagic::ReadKeys(ParconCursor& list) {
    if (spell) {
        spell->targetKind = kTargetEnemyOrPoint;
        spell->repeatFlag = 1;
    }
    return MagicEffect::ReadKeys(list);
}

bool ThunderMagic::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    if (IsKey(key, kThunderKeys("layer"))) {
        layer = keyList.NextString(true, "");
        return true;
    }
    if (IsKey(key, kThunderKeys("damage"))) {
        damage.Load(keyList);
        return true;
    }
    if (IsKey(key, kThunderKeys("damageRange"))) {
        damageRange.Load(keyList);
        return true;
    }
    if (IsKey(key, kThunderKeys("killAround"))) {
        // Stored as 0 or 1: a 7 in the file becomes 1, and a missing number counts as 0.
        killAround = keyList.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    }
    if (IsKey(key, kThunderKeys("fxs"))) {
        FxAttachment::ParseList(keyList, fxs, nullptr, 0x05);
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

uint8_t ThunderMagic::Cast(Actor* caster, GameObject* target, const Vec3* point) {
    if (caster) {
        // A dynamic target wins over the point. A target of another type falls through to the
        // point, if there is one.
        if (auto* object = dynamic_cast<DynamicObject*>(target)) caster->TurnToward(object->position, 1.0f);
        else if (point) caster->TurnToward(*point, 1.0f);
    }
    return kCastAnimGround;
}

// The caller must have made sure that the caster has a location with effects; Execute does so
// before its first bolt.
void ThunderMagic::Bolt(Actor* caster, const Vec3& from, const Vec3& to) {
    if (fxs.empty()) return;
    caster->location->effects->SpawnAttachments(fxs, from, &to, nullptr, nullptr, 0, nullptr);
}

// The amount in the strike already includes the victim's factor, which is passed separately only
// to recognise full resistance. TakeDamage is called even for an immune victim; the immunity test
// here holds back only the bolt, the layer and the push.
void ThunderMagic::StrikeVictim(Actor* caster, Actor* victim, float factor, GameObject* target,
                                const Strike& strike) {
    const int level = CastLevel(*this);
    victim->TakeDamage(strike.amount, strike.source, caster, TargetKindBit(CastSchool(*this)), 0, 0);
    if (victim->HasImmunity(actionFlags) || factor == 0.0f) return;
    if (strike.boltOrigin) {
        Vec3 aim;
        ActorTargetPoint(victim, aim);
        Bolt(caster, *strike.boltOrigin, aim);
    }
    if (layer) victim->StartModelEffect(layer->c_str(), kLayerSeconds);
    const float away = awayDistance.ValueAt(level);
    // Tested after the damage, so an enemy killed by this strike is not pushed. In the chain form
    // the aimed target is left out as well, since the push would start from its own position.
    if (away == 0.0f || victim->IsDead() || (victim == target && strike.targetSpared)) return;
    // The scale shortens both values: a distance of 300 and a time of 2 at scale 0.5 become 150
    // and 1.
    DriveAwayAndStun(victim, strike.awayCentre, away * strike.scale, awayTime.ValueAt(level) * strike.scale);
}

bool ThunderMagic::Execute(Actor* caster, GameObject* target, const Vec3* point) {
    if (!caster) return false;
    caster->FaceWantedHeading();
    const int level = CastLevel(*this);
    const float bonus = BonusFactor(*this, caster);
    // StrikeVictim tests immunity against actionFlags, so they are refreshed before the first
    // strike.
    RefreshActionFlags(*this);
    const Vec3 from = caster->WeaponPoint(nullptr, nullptr);
    // The bonus widens the area as well as raising the damage: at 1.5 a range of 200 reaches 300.
    const float radius = damageRange.ValueAt(level) * bonus;
    const float amount = damage.ValueAt(level) * bonus;
    if (!caster->location || !caster->location->effects) return false;
    auto* struck = dynamic_cast<DynamicObject*>(target);

    if (killAround) {
        // Without a point there is nothing to sweep around, yet the cast still counts as carried
        // out.
        if (!point) return true;
        // Each Strike in the loop points at this copy, so it must live until the loop ends.
        const Vec3 casterPosition = caster->position;
        for (const SweepVictim& v : SweepEnemies(*this, caster, *point, radius, false))
            if (Actor* victim = v.actor)
                StrikeVictim(caster, victim, v.factor, target,
                             Strike{amount * v.factor, *point, &casterPosition, casterPosition, v.scale, false});
        return true;
    }

    if (struck) {
        // Copied once, so the sweep, the damage source and the push keep one centre even if the
        // target moves during the strikes.
        const Vec3 centre = struck->position;
        Vec3 aim;
        ActorTargetPoint(struck, aim);
        Bolt(caster, from, aim);
        // VictimFactor may change this scale for a target that is an actor; otherwise it stays 1.
        // It is then used for the push of every enemy in the chain in place of their own scales.
        float targetScale = 1.0f;
        Actor* targetActor = AsActor(struck);
        const float targetFactor =
            targetActor ? VictimFactor(targetActor, caster, CastSchool(*this), &targetScale) : 1.0f;
        // Only a destructible target is damaged directly here. Creatures take their damage from
        // the chain below, and only if the sweep returns them.
        if (auto* destructible = dynamic_cast<DestructibleObject*>(struck))
            destructible->TakeDamage(damage.ValueAt(level) * targetFactor, centre, caster,
                                     TargetKindBit(CastSchool(*this)), 0, 0);
        // The chain runs in visiting order; each link's bolt goes to the creature visited next,
        // and the last one's comes from the target.
        const std::vector<SweepVictim> chain = SweepEnemies(*this, caster, centre, radius, false);
        // With three creatures the bolts run from 0 to 1, from 1 to 2, and from the target to 2.
        // An entry without an actor is skipped, and no bolt is sent toward it either.
        for (size_t k = 0; k < chain.size(); ++k) {
            Actor* victim = chain[k].actor;
            if (!victim) continue;
            victim->PlayIdle(0.2f, true);
            Vec3 here;
            ActorTargetPoint(victim, here);
            if (k + 1 < chain.size()) {
                if (Actor* following = chain[k + 1].actor) {
                    Vec3 next;
                    ActorTargetPoint(following, next);
                    Bolt(caster, here, next);
                }
            } else {
                Bolt(caster, centre, here);
            }
            // The bolt origin is null because the loop has already drawn this link, which
            // therefore shows even when the creature is immune. The amount is scaled per creature:
            // 40 at factor 0.5 gives 20.
            StrikeVictim(caster, victim, chain[k].factor, target,
                         Strike{amount * chain[k].factor, centre, nullptr, centre, targetScale, true});
        }
        return true;
    }

    // The remaining case has no dynamic target: one bolt runs from the weapon to the point, then
    // one from the point to each enemy that is neither immune nor fully resistant.
    if (!point) return true;
    Bolt(caster, from, *point);
    for (const SweepVictim& v : SweepEnemies(*this, caster, *point, radius, false))
        if (Actor* victim = v.actor)
            StrikeVictim(caster, victim, v.factor, target, Strike{amount * v.factor, *point, point, *point, v.scale, false});
    return true;
}

// The two away curves have no key in ReadKey; this is where they get their values. Each match
// replaces the whole curve.
void ThunderMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) damage = *value;
    else if (tag == ParameterTag(kItemMagicColumns("RANG"))) damageRange = *value;
    else if (tag == ParameterTag(kItemMagicColumns("ATIM"))) awayTime = *value;
    else if (tag == ParameterTag(kItemMagicColumns("ADIS"))) awayDistance = *value;
}

// Answers with the curve values alone, while Execute also multiplies both by the caster's bonus.
float ThunderMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamage) return damage.ValueAt(level);
    if (kind == kParamRange) return damageRange.ValueAt(level);
    return 0.0f;
}
