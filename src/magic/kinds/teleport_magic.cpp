/*
 * Moves a caster to the end of a path, or stands a hologram at an aimed point. In both kinds
 * ReadKeys tells the spell how it is aimed, the cast step turns the caster and picks the
 * animation, and the execute step does the work. The hologram's values are kept as level curves,
 * loaded from keys or replaced by SetParameter, and are evaluated only when it is made.
 */
#include "magic/kinds/teleport_magic.h"

#include "characters/actor/actor.h"
#include "characters/companions/hologram.h"
#include "characters/ai/level_scaling.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "level/navigation_map.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_sweep.h"
#include "magic/spells/spell.h"

namespace {

// The keys of HOLOGRAM magic.
constexpr auto kHologramKeys = MakeKeyTable("hologram magic", "*.spell", "life", "damageFactor", "consumption",
    "layer");
const KeyTableRegistration kHologramKeysRegistered(kHologramKeys);

}  // namespace

// --- TELEPORT ---

std::unique_ptr<MagicEffect> TeleportMagic::Clone() const {
    auto copy = std::make_unique<TeleportMagic>();
    copy->CopyFrom(*this);
    return copy;
}

bool TeleportMagic::ReadKeys(ParconCursor& list) {
    if (spell) {
        spell->targetKind = kTargetPath;
        spell->repeatFlag = 1;
    }
    return MagicEffect::ReadKeys(list);
}

uint8_t TeleportMagic::CastOnPath(Actor* caster, const SpellPath* path) {
    if (!caster || (caster->actionState & Actor::kActionAttacking) || !path || path->count <= 0) return kCastRefused;
    // Node 1 gives the direction. A path of one node is still cast, but without the turn and the
    // model effect.
    if (path->count >= 2 && (*path)[1]) {
        caster->TurnToward((*path)[1]->centre, 1.0f);
        caster->StartModelEffect("blank", 0.5f);
    }
    return kCastAnimGround;
}

// The path is freed only on success; after a false return the caller still holds it. The last node
// is at count - 1, so index 3 for four nodes, and its centre is used before the path is released.
bool TeleportMagic::ExecuteOnPath(Actor* caster, std::unique_ptr<SpellPath>& path) {
    if (!caster || !path || path->count <= 0) return false;
    NavQuad* last = (*path)[path->count - 1];
    if (!last) return false;
    caster->PlayIdle(0.2f, true);
    caster->PlaceAt(nullptr, nullptr, last->centre);
    path.reset();
    return true;
}

// --- HOLOGRAM ---

std::unique_ptr<MagicEffect> HologramMagic::Clone() const {
    auto copy = std::make_unique<HologramMagic>();
    copy->CopyFrom(*this);
    return copy;
}

// The base part is copied from an effect of whatever kind; the hologram's own values are copied
// only from another HologramMagic.
void HologramMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const HologramMagic*>(&other);
    if (!from) return;
    life = from->life;
    damageFactor = from->damageFactor;
    consumption = from->consumption;
    layerName = from->layerName;
}

bool HologramMagic::ReadKeys(ParconCursor& list) {
    if (spell) spell->targetKind = kTargetPathPoint;
    return MagicEffect::ReadKeys(list);
}

bool HologramMagic::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    // The three levelled keys differ only in the member they fill, so the key picks a pointer and
    // one Load serves them all.
    LevelScaledValue* value = IsKey(key, kHologramKeys("life"))           ? &life
                              : IsKey(key, kHologramKeys("damageFactor")) ? &damageFactor
                              : IsKey(key, kHologramKeys("consumption"))  ? &consumption
                                                           : nullptr;
    if (value) {
        value->Load(keyList);
        return true;
    }
    if (IsKey(key, kHologramKeys("layer"))) {
        layerName = keyList.NextString(true, "");
        return true;
    }
    return MagicEffect::ReadKey(keyList);
}

uint8_t HologramMagic::Cast(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster) return kCastRefused;
    if (point) caster->TurnToward(*point, 1.0f);
    return kCastAnimFire;
}

bool HologramMagic::Execute(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    // A hologram stands in its owner's location: without one nobody would keep it.
    if (!caster || !point || !caster->location) return false;
    // With a bonus of 1.5, a life of 10 becomes 15 seconds and a damage factor of 0.4 becomes 0.6,
    // which then goes through levelScaling. The consumption is passed on as the curve gives it.
    const int level = CastLevel(*this);
    const float bonus = BonusFactor(*this, caster);
    const float reflect = levelScaling.Scale(damageFactor.ValueAt(level) * bonus);
    const float seconds = life.ValueAt(level) * bonus;
    // The earlier objects must go before the new hologram is added, or it would be removed along
    // with them.
    caster->RemoveOwnedObjects();
    auto* hologram = new Hologram;
    // Stands in when there is no spell to take effects from; being static, it outlives this call.
    static const FxAttachmentList kNoEffects;
    hologram->Setup(seconds, reflect, consumption.ValueAt(level), spell ? spell->effectLists[kFxPos] : kNoEffects);
    hologram->damageKind = CastSchool(*this);
    caster->AddOwnedObject(hologram);
    hologram->Place(caster, *point, layerName.c_str());
    return true;
}

// A modifier replaces the whole curve, so the new values hold at every level. A null value or
// another tag changes nothing.
void HologramMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    if (tag == ParameterTag(kItemMagicColumns("DAMA"))) damageFactor = *value;
    else if (tag == ParameterTag(kItemMagicColumns("LIFE"))) life = *value;
    else if (tag == ParameterTag(kItemMagicColumns("CONS"))) consumption = *value;
}

// Gives the plain curve values, without the caster's bonus that Execute applies. Other kinds of
// parameter give 0.
float HologramMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamage) return damageFactor.ValueAt(level);
    if (kind == kParamTime) return life.ValueAt(level);
    return 0.0f;
}
