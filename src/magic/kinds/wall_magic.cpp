/*
 * Raises a damage field at an aimed point and can add a spark emitter, a missile emitter and a
 * push that drives enemies away. The keys fill level curves and two templates, the effect and the
 * missile, which this object keeps and clones for its copies. Execute evaluates the curves at the
 * cast level, sets up each field completely and only then adds it to the location's managers.
 * Items can replace many of the curves through SetParameter.
 */
#include "magic/kinds/wall_magic.h"

#include <string>

#include "characters/actor/actor.h"
#include "events/fields/damage_fields.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/wall_emitters.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/item_magic_columns.h"
#include "magic/spells/magic_sweep.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "models/objects/dev_fx.h"
#include "models/placed/placed_model.h"
#include "world/location/location.h"

namespace {

// The wall's own effects go when their holder dies; the sparks' carry the code-only bit besides.
constexpr uint8_t kWallFxState = 0x01;
constexpr uint8_t kWallShotFxState = 0x05;

// The wall's sound: a shorter reach and a lower priority than a field's defaults.
constexpr float kWallSoundVolume = 1.0f;
constexpr float kWallSoundReach = 200.0f;
constexpr int32_t kWallSoundPriority = 3;

// The code must be exactly three characters long, because the fourth byte has to be 0: "fir"
// matches f, i, r, 0 but not a longer code that begins the same way. An effect without a spell
// matches nothing.
bool WallCodeIs(const MagicEffect& kind, const char* code) {
    const uint8_t* own = kind.spell ? kind.spell->spellCode : nullptr;
    return own && own[0] == static_cast<uint8_t>(code[0]) && own[1] == static_cast<uint8_t>(code[1]) &&
           own[2] == static_cast<uint8_t>(code[2]) && own[3] == 0;
}

// No missile gives no clone. A copy that turns out not to be a Missile is deleted here, so the
// caller gets either a missile to own or null.
Missile* WallCloneMissile(const Missile* missile) {
    if (!missile) return nullptr;
    GameObject* copy = const_cast<Missile*>(missile)->Clone();
    Missile* clone = AsMissile(copy);
    if (!clone) delete copy;
    return clone;
}

// The keys of WALL magic, and the words they take.
constexpr auto kWallKeys = MakeKeyTable("wall magic", "*.spell", "missileGenerator", "thick", "dist", "effect",
    "fxs", "shotfxs", "layer", "sound", "shotGenerator", "FX", "MODEL", "width", "hp", "belief", "damage",
    "damageRange", "life", "time", "updateTime", "motion");
const KeyTableRegistration kWallKeysRegistered(kWallKeys);

}  // namespace

WallMagic::WallMagic() = default;
WallMagic::~WallMagic() = default;

std::unique_ptr<MagicEffect> WallMagic::Clone() const {
    auto copy = std::make_unique<WallMagic>();
    copy->CopyFrom(*this);
    return copy;
}

void WallMagic::CopyFrom(const MagicEffect& other) {
    MagicEffect::CopyFrom(other);
    const auto* from = dynamic_cast<const WallMagic*>(&other);
    if (!from) return;
    shotGenerator = from->shotGenerator;
    missileGenerator = from->missileGenerator;
    // The missile and the effect are cloned so that each copy owns its own templates. A source
    // without them clears whatever this object held before.
    missile.reset(WallCloneMissile(from->missile.get()));
    effect = from->effect ? CloneFieldPiece(*from->effect) : nullptr;
    width = from->width;
    spacing = from->spacing;
    thickness = from->thickness;
    thicknessValue = from->thicknessValue;
    fxScaleValue = from->fxScaleValue;
    layer = from->layer;
    sound = from->sound;
    life = from->life;
    updateTime = from->updateTime;
    damage = from->damage;
    damageRange = from->damageRange;
    hitPoints = from->hitPoints;
    belief = from->belief;
    time = from->time;
    motion = from->motion;
    FxAttachment::CopyList(fxs, from->fxs, nullptr);
    FxAttachment::CopyList(shotFxs, from->shotFxs, nullptr);
    awayRange = from->awayRange;
    awayDistance = from->awayDistance;
    awayTime = from->awayTime;
}

bool WallMagic::ReadKeys(ParconCursor& list) {
    if (spell) spell->targetKind = kTargetPathPoint;
    // Reading moves the cursor on, so a copy of the starting position is kept for the warning,
    // which walks the keys again.
    const ParconCursor start = list;
    const bool read = MagicEffect::ReadKeys(list);
    // Checked only after the whole list is read, because updateTime may come later than the
    // missileGenerator key.
    if (missileGenerator) WarnOfMissingPeriod(start);
    return read;
}

// A missile generator whose period is not above 0 at some level would fire every frame there: the
// emitter keeps its own short period instead (WallMissileEmitter::Setup), and the designer is told.
void WallMagic::WarnOfMissingPeriod(ParconCursor cursor) const {
    if (!debugLog) return;
    // A spell without a maximum level, or no spell at all, is checked at level 1 only.
    const int levels = spell && spell->maxLevel > 1 ? spell->maxLevel : 1;
    int level = 1;
    while (level <= levels && updateTime.Evaluate(level) > 0.0f) ++level;
    if (level > levels) return;
    // The position starts as that of the list itself and is narrowed to the missileGenerator key
    // when that is found. The spell's file name is used only if neither list knows its file.
    const char* file = cursor.list ? cursor.list->sourceFile : nullptr;
    int32_t line = cursor.list ? cursor.list->line : 0;
    while (cursor.Next()) {
        ParconList* key = cursor.CurrentList();
        if (key && IsKey(key->Name(), kWallKeys("missileGenerator"))) {
            if (key->sourceFile) file = key->sourceFile;
            line = key->line;
            break;
        }
    }
    if (!file && spell) file = spell->fileName.c_str();
    debugLog->Warning(file, line,
                      "the missile generator's updateTime is not above 0 at level %d; it fires every 0.2 to 0.3 "
                      "seconds",
                      level);
}

bool WallMagic::ReadKey(ParconCursor& keyList) {
    const char* key = keyList.list ? keyList.list->Name() : nullptr;
    // Keys that do nothing but load a curve share this table, so another one of that sort needs
    // only a row here and its word in kWallKeys. Keys with further work are handled below.
    const struct {
        const char* word;
        LevelScaledValue* value;
    } kValues[] = {{kWallKeys("width"), &width},
                   {kWallKeys("hp"), &hitPoints},
                   {kWallKeys("belief"), &belief},
                   {kWallKeys("damage"), &damage},
                   {kWallKeys("damageRange"), &damageRange},
                   {kWallKeys("life"), &life},
                   {kWallKeys("time"), &time},
                   {kWallKeys("updateTime"), &updateTime},
                   {kWallKeys("motion"), &motion}};
    for (const auto& row : kValues) {
        if (!IsKey(key, row.word)) continue;
        row.value->Load(keyList);
        return true;
    }
    if (IsKey(key, kWallKeys("thick"))) {
        thickness.Load(keyList);
        // Evaluated already at loading, so that TuneEffects has a thickness to work with before
        // the first Execute, which evaluates it again.
        thicknessValue = thickness.ValueAt(CastLevel(*this));
    } else if (IsKey(key, kWallKeys("dist"))) {
        spacing = keyList.NextFloat(true, 0.0f);
    } else if (IsKey(key, kWallKeys("effect"))) {
        ReadEffect(keyList);
    } else if (IsKey(key, kWallKeys("fxs"))) {
        FxAttachment::ParseList(keyList, fxs, nullptr, kWallFxState);
    } else if (IsKey(key, kWallKeys("shotfxs"))) {
        FxAttachment::ParseList(keyList, shotFxs, nullptr, kWallShotFxState);
    } else if (IsKey(key, kWallKeys("layer"))) {
        layer = keyList.NextString(true, "");
    } else if (IsKey(key, kWallKeys("sound"))) {
        sound = keyList.NextString(true, "");
    } else if (IsKey(key, kWallKeys("shotGenerator"))) {
        // The key alone switches the sparks on. A nested shotfxs list goes to the same shotFxs
        // member as a top-level one, and other children are passed over.
        shotGenerator = 1;
        while (keyList.Next()) {
            ParconList* child = keyList.CurrentList();
            if (!child || !IsKey(child->Name(), kWallKeys("shotfxs"))) continue;
            ParconCursor childList(child);
            FxAttachment::ParseList(childList, shotFxs, nullptr, kWallShotFxState);
        }
    } else if (IsKey(key, kWallKeys("missileGenerator"))) {
        missileGenerator = 1;
        // The generator is switched on even if no missile can be made; the emitter is then set up
        // with a null missile.
        ReadMissile(keyList);
    } else {
        return MagicEffect::ReadKey(keyList);
    }
    return true;
}

// The old effect is dropped first, so an unknown word or a model that fails to load leaves the
// wall without one. FX takes any number of effect paths in one holder, MODEL a single path.
void WallMagic::ReadEffect(ParconCursor& keyList) {
    effect.reset();
    const char* kindWord = keyList.NextString(true, "");
    if (IsKey(kindWord, kWallKeys("FX"))) {
        auto holder = std::make_unique<DevFx>();
        holder->LoadDefaultModel();
        std::string buffer;
        const char* first = keyList.NextPath(&buffer, false, nullptr);
        if (first) holder->AddEffect(first, false);
        while (keyList.Next())
            if (const char* path = keyList.AsPath(&buffer, nullptr)) holder->AddEffect(path, false);
        // The wall's pieces start their own clones.
        holder->startEffects = 0;
        holder->RefreshFlags();
        effect = std::move(holder);
    } else if (IsKey(kindWord, kWallKeys("MODEL"))) {
        auto model = std::make_unique<PlacedModel>();
        std::string buffer;
        const char* path = keyList.NextPath(&buffer, true, "");
        // The model is kept only if it loads; otherwise the local pointer deletes it.
        if (model->Load(path, -1)) effect = std::move(model);
    }
}

// Takes two forms: a path to a missile's definition file, or the definition written directly
// inside the key.
void WallMagic::ReadMissile(ParconCursor& keyList) {
    missile.reset();
    if (keyList.IsNextString()) {
        std::string buffer;
        const char* path = keyList.NextPath(&buffer, true, nullptr);
        DynamicObject* made = path ? DynamicObjectManager::CreateByName(path, 0, "MISSILE") : nullptr;
        missile.reset(AsMissile(made));
        // The object could be made but is no missile, so nothing else would own it. Deleting null
        // is harmless when nothing was made.
        if (!missile) delete made;
    } else {
        missile = std::make_unique<Missile>();
        missile->ReadDefinitionNodes(keyList);
    }
}

// A missing point only skips the turn here; it is Execute that refuses to build without one.
uint8_t WallMagic::Cast(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster) return kCastRefused;
    if (point) caster->TurnToward(*point, 1.0f);
    return kCastAnimGround;
}

bool WallMagic::Execute(Actor* caster, GameObject* /*target*/, const Vec3* point) {
    if (!caster || !point) return false;
    Location* location = caster->location;
    if (!location || !location->damageFields) return false;
    // Asked before anything is created, so a refused point leaves no part of a wall behind.
    if (!location->damageFields->AllowsAll(*point)) return false;
    const int level = CastLevel(*this);
    const uint8_t school = CastSchool(*this);
    // This bonus multiplies the main field's width, damage, hit points, time, belief and life, but
    // not its thickness or motion. The emitters below do not take it: at 1.5 a life of 20 gives a
    // wall of 30 with emitters of 20.
    const float k = BonusFactor(*this, caster);
    // Kept in a member because TuneEffects reads it outside this call.
    thicknessValue = thickness.ValueAt(level);
    fxScaleValue = spell ? spell->fxScale.ValueAt(level) : 0.0f;
    const float lifeValue = life.ValueAt(level);

    auto* field = new DamageField;
    field->ownerId = caster->id;
    field->location = location;
    field->immunityBits = actionFlags;
    if (sound) {
        field->soundFile = sound;
        field->soundVolume = kWallSoundVolume;
        field->soundReach = kWallSoundReach;
        field->soundPriority = kWallSoundPriority;
    }
    // Points from the caster to the wall and is not normalised here, so its length is their
    // distance.
    const Vec3 direction = {point->x - caster->position.x, point->y - caster->position.y,
                            point->z - caster->position.z};
    field->Setup(*point, direction, effect.get(), width.ValueAt(level) * k, spacing, thicknessValue,
                 damage.ValueAt(level) * k, motion.ValueAt(level), hitPoints.ValueAt(level) * k, &fxs,
                 layer ? layer->c_str() : nullptr, time.ValueAt(level) * k, fxScaleValue);
    field->beliefPercent = belief.ValueAt(level) * k;
    field->life = lifeValue * k;
    field->damageKind = static_cast<int8_t>(school);
    // Added last, when the owner, life and damage kind are in place, so the manager never receives
    // a half-filled field.
    location->damageFields->Add(field);

    // One reach serves both emitters: at 100 the sparks are set up with 200 by 200 and the
    // launcher with 100 by 100. If the location lacks a manager for one of them, that emitter is
    // left out and the cast still succeeds.
    const float reach = damageRange.ValueAt(level);
    if (shotGenerator && location->electricFields) {
        auto* sparks = new WallSparkEmitter;
        sparks->Setup(*point, 2.0f * reach, 2.0f * reach, damage.ValueAt(level), shotFxs);
        sparks->life = lifeValue;
        sparks->ownerId = caster->id;
        sparks->damageKind = static_cast<int8_t>(school);
        location->electricFields->Add(sparks);
    }
    if (missileGenerator && location->thunderFields) {
        auto* launcher = new WallMissileEmitter;
        launcher->Setup(*point, reach, reach, missile.get(), updateTime.ValueAt(level));
        launcher->life = lifeValue;
        launcher->ownerId = caster->id;
        launcher->damageKind = static_cast<int8_t>(school);
        location->thunderFields->Add(launcher);
    }

    // No key in ReadKey loads this range; it comes in through SetParameter. At 0 the sweep is
    // skipped entirely.
    const float range = awayRange.ValueAt(level);
    if (range != 0.0f) {
        const float distance = awayDistance.ValueAt(level);
        for (const SweepVictim& victim : SweepEnemies(*this, caster, *point, range, true)) {
            Actor* actor = victim.actor;
            if (!actor) continue;
            StartKindEffects(actor, fxs, 0);
            // The layer lasts for the wall's life, without the bonus, times the victim's scale: 20
            // at 0.5 gives 10. It and the effects are started even if no push follows.
            if (layer) actor->StartModelEffect(layer->c_str(), lifeValue * victim.scale);
            // Only the push is left out for the dead or for a distance of 0.
            if (actor->IsDead() || distance == 0.0f) continue;
            DriveAwayAndStun(actor, *point, distance * victim.scale, awayTime.ValueAt(level) * victim.scale);
        }
    }
    return true;
}

// Only an effect of the FX form has pieces to tune; with a model or no effect the cast gives null
// and nothing happens. A thickness of 0 leaves the pieces' modifier as it is. Both arguments are
// ignored.
void WallMagic::TuneEffects(int /*listIndex*/, Effect* /*effect*/) {
    auto* holder = dynamic_cast<DevFx*>(effect.get());
    if (!holder || thicknessValue == 0.0f) return;
    for (const auto& piece : holder->effects)
        if (piece) piece->SetModifier(1, thicknessValue);
}

void WallMagic::SetParameter(uint32_t tag, const LevelScaledValue* value) {
    if (!value) return;
    // The range column changes the wall's thickness, not damageRange, which no tag reaches, and
    // the size column changes its width. GetParameter reports thickness as the range in the same
    // way.
    const struct {
        const char* text;
        LevelScaledValue* value;
    } kTags[] = {{kItemMagicColumns("HP"), &hitPoints},     {kItemMagicColumns("DAMA"), &damage},
                 {kItemMagicColumns("LIFE"), &life},        {kItemMagicColumns("TIME"), &time},
                 {kItemMagicColumns("SIZE"), &width},       {kItemMagicColumns("RANG"), &thickness},
                 {kItemMagicColumns("BELI"), &belief},      {kItemMagicColumns("ATIM"), &awayTime},
                 {kItemMagicColumns("ARAN"), &awayRange},   {kItemMagicColumns("ADIS"), &awayDistance}};
    for (const auto& row : kTags) {
        if (tag != ParameterTag(row.text)) continue;
        *row.value = *value;
        return;
    }
}

// Values come straight from the curves, without the bonus. The slow time is reported only for the
// spell code "imd", and the range only for "fmd", "imd" and "fir"; for other codes both are 0, as
// is any other kind of parameter.
float WallMagic::GetParameter(int kind, int level) {
    if (kind == kParamDamagePerSecond) return damage.ValueAt(level);
    if (kind == kParamTime) return life.ValueAt(level);
    if (kind == kParamSlowTime) return WallCodeIs(*this, "imd") ? time.ValueAt(level) : 0.0f;
    if (kind == kParamRange)
        return WallCodeIs(*this, "fmd") || WallCodeIs(*this, "imd") || WallCodeIs(*this, "fir")
                   ? thickness.ValueAt(level)
                   : 0.0f;
    return 0.0f;
}
