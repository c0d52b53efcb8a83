/*
 * Brings the caster or one of its helpers back to full hit points in a single call: ReadKey stores
 * the helper number, and Cast picks the actor from it, refuses if there is nothing to do, and
 * otherwise starts the effects and sets the hit points.
 */
#include "magic/kinds/healing_magic.h"

#include "characters/actor/actor.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"

namespace {

// Less missing than this counts as full health.
constexpr float kHealingLeastWound = 0.01f;

// The keys of HEALING magic.
constexpr auto kHealingKeys = MakeKeyTable("healing magic", "*.spell", "helper");
const KeyTableRegistration kHealingKeysRegistered(kHealingKeys);

}  // namespace

std::unique_ptr<MagicEffect> HealingMagic::Clone() const {
    auto copy = std::make_unique<HealingMagic>();
    copy->CopyFrom(*this);
    return copy;
}

void HealingMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    // A source of another kind fills the base part and leaves helper alone.
    if (const auto* from = dynamic_cast<const HealingMagic*>(&other)) helper = from->helper;
}

bool HealingMagic::ReadKey(ParconCursor& keyList) {
    if (IsKey(keyList.list ? keyList.list->Name() : nullptr, kHealingKeys("helper"))) {
        helper = keyList.NextInt(true, 0);
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

uint8_t HealingMagic::Cast(Actor* caster, GameObject* /*target*/, const Vec3* /*point*/) {
    if (!caster) return kCastRefused;
    // The definitions count the master as slot 0: their helpers 1 and 2 are the actor's slots 0 and 1.
    Actor* healed = helper == 1 || helper == 2 ? caster->helpers[helper - 1].Get() : caster;
    // An empty helper slot refuses the cast; it does not fall back to the caster.
    if (!healed) return kCastRefused;
    // At 99.995 of 100 the gap of 0.005 is below 0.01 and the cast is refused; at 99.5 it goes
    // ahead. The test comes before the effects, so a refused cast shows none.
    if (healed->maxHitPoints - healed->hitPoints < kHealingLeastWound) return kCastRefused;
    if (spell) StartKindEffects(healed, spell->effectLists[kFxObject], 0);
    healed->StartModelEffect("heal", 0.0f);
    healed->SetHitPoints(healed->maxHitPoints);
    return kCastDone;
}
