// The actions that make a location dangerous or healing: damage and healing fields, explosions,
// thunder and missile generators, and the actions that stop them by name.

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "characters/objects/destructible_object.h"
#include "characters/ai/level_scaling.h"
#include "events/behaviour/action_declarations.h"
#include "events/behaviour/action_param.h"
#include "events/behaviour/behaviour_element.h"
#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/missile_generator.h"
#include "events/fields/missile_generator_list.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "level/dynamic_object_manager.h"
#include "models/objects/dev_fx.h"
#include "world/location/location.h"

// Named, not anonymous: the action files are compiled together.
namespace field_actions {

constexpr float kDefaultDamage = 5.0f;
constexpr float kFastestDamage = 1000.0f;  // an unscaled "damage(%)" from here on ticks every 0.1 s
constexpr float kFastestInterval = 0.1f;
// Replaces the scaled damage of a thunder generator whose percentage is 1000 or more. MakeField
// only shortens the interval in that case and keeps the scaled damage.
constexpr float kThunderKill = 1000000.0f;
constexpr float kDefaultHeight = 50.0f;
constexpr uint32_t kExplosionStates = 0xFEECFF3Fu;
constexpr uint32_t kDestroyableBit = 0x8;

bool Empty(const char* text) { return !text || !*text; }

// "Type": 1 enemies, 2 the good side, anything else every actor.
uint32_t TargetMask(int32_t type) {
    if (type == 1) return 0x0FF00000u;
    if (type == 2) return 0x400C0000u;
    return 0x10u;
}

// "damage(%)" with 0 counting as 5, times the game's level scaling.
float ScaledDamage(float percent) { return levelScaling.Scale(percent == 0.0f ? kDefaultDamage : percent); }

// Location, origin, target mask, name and life, as every created field or generator has them.
template <class T>
void CommonSettings(T& made, Location* location, int32_t type, const char* name, float life) {
    made.SetLocation(location);
    made.fromAction = 1;
    made.targetMask = static_cast<int32_t>(TargetMask(type));
    // An unnamed object keeps its default name. The stop actions do nothing for an empty name, so
    // give a name to whatever has to be stopped later.
    if (!Empty(name)) made.name = name;
    // Any negative life means immortal, not just -1. The stored life is then 1, so code that reads
    // it afterwards, such as the ElectricField setup in MakeField, gets a positive number. A life
    // of 0 is stored as given.
    if (life < 0.0f) {
        made.immortal = 1;
        made.life = 1.0f;
    } else {
        made.life = life;
    }
}

// The effect holder whose clones are a field's pieces: the file's effect, not started.
std::unique_ptr<DevFx> FieldPrototype(const char* file) {
    auto holder = std::make_unique<DevFx>();
    holder->LoadDefaultModel();
    // Cleared before AddEffect, so the effect is already added under the setting that keeps it
    // from starting on the holder.
    holder->startEffects = 0;
    holder->AddEffect(file, false);
    holder->RefreshFlags();
    return holder;
}

// Reads indexes 12 to 15, which mean the same in the damage and the healing declaration. Without a
// sound file the other three are ignored. A 0 keeps the field's own default, so a volume of 0 does
// not silence the sound.
void SetFieldSound(FieldEffect& field, ActionParamList* in) {
    const char* sound = GetParamFileName(in, 12);
    if (Empty(sound)) return;
    field.soundFile = sound;
    if (const float volume = GetParamFloat(in, 13); volume != 0.0f) field.soundVolume = volume;
    if (const float reach = GetParamFloat(in, 14); reach != 0.0f) field.soundReach = reach;
    if (const int32_t priority = GetParamInt(in, 15); priority != 0) field.soundPriority = priority;
}

// "SetDamageField" and "SetHealingField": a wall between two points or a disc around one.
int MakeField(ActionParamList* in, Location* location, EventPointList* points, EventPointList* parentPoints,
              bool healing) {
    float radius = GetParamFloat(in, 2);
    // Only damage fields get the fallback: a radius of 0 or -5 becomes 30 there, while a healing
    // field keeps what it was given.
    if (!healing && radius <= 0.0f) radius = 30.0f;
    const char* file = GetParamFileName(in, 5);
    Vec3 p1, p2;
    // The file, the field list and the first point are required. Returning 0 reports the action as
    // unfinished, so Invoke does not mark its identifier as done.
    if (Empty(file) || !location || !location->damageFields ||
        !ResolvePoint(p1, GetParamPoint(in, 0), points, parentPoints, location))
        return 0;
    // The second point is optional and its absence chooses the shape: with it a wall is made,
    // without it a disc around p1. p2 holds a position only when this is true.
    const bool twoPoints = ResolvePoint(p2, GetParamPoint(in, 1), points, parentPoints, location);
    const float life = GetParamFloat(in, 3);
    const float percent = GetParamFloat(in, 4);
    const float damage = healing ? 0.0f : ScaledDamage(percent);
    // Compares the percentage as written, before level scaling, so the threshold of 1000 is the
    // same at every level.
    const bool fastest = !healing && percent >= kFastestDamage;
    // Index 16 exists only in the healing declaration.
    const float belief = healing ? GetParamFloat(in, 16) : 0.0f;
    // The holder stays owned here and is destroyed on return, so Setup may use the bare pointer
    // only during its call.
    std::unique_ptr<DevFx> prototype = FieldPrototype(file);
    std::unique_ptr<FieldEffect> made;
    if (twoPoints) {
        auto field = std::make_unique<DamageField>();
        CommonSettings(*field, location, GetParamInt(in, 8), GetParamString(in, 7), life);
        field->location = location;
        // For p1 (0,0,0) and p2 (40,0,0) the centre is (20,0,0). The direction (20,0,0) is divided
        // by its length 20 to give (1,0,0), and the quarter turn in the x/z plane leaves a unit
        // vector along z. If both points coincide the length is 0, the division is skipped and the
        // direction stays zero.
        const Vec3 centre = {(p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, (p1.z + p2.z) * 0.5f};
        Vec3 direction = {centre.x - p1.x, centre.y - p1.y, centre.z - p1.z};
        const float length3 = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (length3 > 0.0f) direction = {direction.x / length3, direction.y / length3, direction.z / length3};
        // The wall runs across the line joining the two points.
        RotatePoint(direction.x, direction.z, std::numbers::pi_v<float> / 2.0f, &direction.x, &direction.z);
        // Measured in x and z only, unlike length3: between (0,0,0) and (30,40,0) this gives 30,
        // not 50.
        const float length = std::hypot(p2.x - p1.x, p2.z - p1.z);
        float spacing = GetParamFloat(in, 6);
        // The default of 10 belongs to the wall alone; the disc branch passes the same parameter
        // on unchanged.
        if (spacing == 0.0f) spacing = 10.0f;
        field->straight = GetParamInt(in, 11) != 0 ? 1 : 0;
        SetFieldSound(*field, in);
        // Parameter 4 is the strength for both kinds. For healing it goes in here unscaled and the
        // damage argument is 0; for damage it has already gone through ScaledDamage and this is 0.
        const float heal = healing ? GetParamFloat(in, 4) : 0.0f;
        field->Setup(centre, direction, prototype.get(), length, spacing, radius, damage, 0.0f, heal, nullptr, nullptr,
                     0.0f, 0.0f);
        if (healing && heal != 0.0f) field->affectAll = 1;
        // Written after Setup, so no value Setup gives the interval can replace the 0.1 s.
        if (fastest) field->interval = kFastestInterval;
        if (const float scale = GetParamFloat(in, 10); scale != 0.0f) field->fxScale = scale;
        made = std::move(field);
    } else {
        auto field = std::make_unique<ElectricField>();
        CommonSettings(*field, location, GetParamInt(in, 8), GetParamString(in, 7), life);
        field->straight = GetParamInt(in, 11) != 0 ? 1 : 0;
        SetFieldSound(*field, in);
        // CommonSettings has to run before this, because field->life is read back from it: a life
        // parameter of -1 reaches Setup as 1, with immortality carried by the separate flag.
        field->Setup(p1, radius, damage, field->life, prototype.get(), GetParamFloat(in, 6), GetParamFloat(in, 9));
        // This Setup call has no healing argument, so the strength is stored on the field
        // afterwards. With a strength of 0 the field stays as Setup left it.
        if (healing && percent != 0.0f) {
            field->healPercent = percent;
            field->affectAll = 1;
            field->damage = 0.0f;
        }
        if (fastest) field->interval = kFastestInterval;
        made = std::move(field);
    }
    // Serves both shapes. belief is 0 for a damage field, and a 0 in a healing field keeps the
    // default.
    if (belief != 0.0f) made->beliefPercent = belief;
    // release gives up ownership, so from here the list holds the field and made is empty.
    location->damageFields->Add(made.release());
    return 1;
}

int SetDamageField(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                   EventPointList* parentPoints, FlagSet*, BehaviourElement*, int*) {
    return MakeField(in, location, points, parentPoints, false);
}

int SetHealingField(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                    EventPointList* parentPoints, FlagSet*, BehaviourElement*, int*) {
    return MakeField(in, location, points, parentPoints, true);
}

// "StopDamageField" and "StopHealingField": named fields end through their stop phase.
int StopField(ActionParamList* in, ActionParamList*, Location* location, EventPointList*, EventPointList*, FlagSet*,
              BehaviourElement*, int*) {
    if (!location) return 0;
    const char* name = GetParamString(in, 0);
    // Damage and healing fields share one list, so either stop action reaches both kinds. The
    // action finishes even when no name was given or nothing matches.
    if (!Empty(name) && location->damageFields) location->damageFields->StopByName(name);
    return 1;
}

int Explode(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
            EventPointList* parentPoints, FlagSet*, BehaviourElement*, int*) {
    const char* file = GetParamFileName(in, 4);
    Vec3 at;
    // Without a file or a resolvable point nothing happens and the action stays unfinished. The
    // effect file is therefore needed even when only the damage matters.
    if (Empty(file) || !ResolvePoint(at, GetParamPoint(in, 0), points, parentPoints, location)) return 0;
    if (location && location->effects) {
        // The effect is optional from here on: if it cannot be instantiated, the damage below is
        // still dealt.
        if (std::unique_ptr<EffectInstance> instance = effectLibrary.Instantiate(file)) {
            // The instance has been moved into the list, so position, life and start must go
            // through the returned pointer. Start comes last, when the first two are already set.
            EffectInstance* added = location->effects->Add(std::move(instance));
            added->SetPosition(at);
            // 0 keeps the effect's own time; any other is set as given (a negative one ends it at its
            // first update).
            if (const float time = GetParamFloat(in, 6); time != 0.0f) added->life = time;
            added->Start();
        }
    }
    if (!location || !location->dynamicObjects) return 1;
    const float radius = GetParamFloat(in, 1);
    const float percent = GetParamFloat(in, 2);
    // The cast drops the fraction, so a recoil of 2.9 becomes 2.
    const auto recoil = static_cast<int32_t>(GetParamFloat(in, 3));
    std::vector<DynamicObject*> found;
    location->dynamicObjects->FindInRadius(at, radius, radius, TargetMask(GetParamInt(in, 5)), kExplosionStates,
                                           &found, nullptr);
    // The hero's death deletes his hologram at once: each is read only while it exists.
    for (DynamicObject* object : DynamicObjectManager::KeptCopy(found)) {
        // Null is tested anew for each entry, because damage dealt to an earlier object can delete
        // a later one.
        if (!object || !(object->kindMask & kDestroyableBit)) continue;
        auto* target = dynamic_cast<DestructibleObject*>(object);
        if (!target) continue;
        // The hero loses a share of its own maximum; everyone else takes the scaled damage.
        const float amount = object == location->hero ? target->maxHitPoints * percent * 0.01f : ScaledDamage(percent);
        // A hero with 200 maximum hit points and a percentage of 25 takes 200 * 25 * 0.01 = 50.
        // Level scaling applies only to the others.
        target->TakeDamage(amount, at, nullptr, 0, recoil, 5);
    }
    return 1;
}

// 1 and above a dynamic object's id, -1 the parent event's object, -2 the hero.
GameObject* GeneratorTarget(int32_t reference, Location* location, BehaviourElement* element) {
    // Invoke clears eventObject before each callback, so this is the object left by the parent
    // event's latest run, or null. An element without a parent has no such target.
    if (reference == -1) return element && element->parent ? element->parent->eventObject : nullptr;
    // location is read without a null test here; both generator actions return before this when
    // there is none.
    if (reference == -2) return location->hero;
    if (reference >= 1 && location->dynamicObjects) return location->dynamicObjects->FindById(reference);
    return nullptr;
}

// The aiming rules that targeted thunder and missile generators share.
int32_t AimGenerator(MissileGenerator& generator, int32_t reference, Location* location, BehaviourElement* element,
                     float cylinderHeight) {
    GameObject* target = GeneratorTarget(reference, location, element);
    // A reference of -3 aims by type and finds no single target. Any other non-zero value asks for
    // aiming at an actor, even if the lookup finds none, in which case the returned id is 0. A
    // reference of 0 sets neither flag.
    if (reference == -3) generator.aimByType = 1;
    if (reference != 0 && reference != -3) generator.aimAtActor = 1;
    generator.height = cylinderHeight == 0.0f ? kDefaultHeight : cylinderHeight;
    return target ? target->id : 0;
}

int SetThunderGenerator(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                        EventPointList* parentPoints, FlagSet*, BehaviourElement* element, int*) {
    const char* file = GetParamFileName(in, 6);
    if (Empty(file) || !location) return 0;
    Vec3 p1, p2;
    // Unlike MakeField, this needs both points, and a point that does not resolve finishes the
    // action without a generator instead of leaving it unfinished.
    if (!ResolvePoint(p1, GetParamPoint(in, 0), points, parentPoints, location) ||
        !ResolvePoint(p2, GetParamPoint(in, 1), points, parentPoints, location))
        return 1;
    const float percent = GetParamFloat(in, 5);
    const float damage = ScaledDamage(percent);
    const int32_t quantity = GetParamInt(in, 3);
    const int32_t reference = GetParamInt(in, 9);
    const float update = GetParamFloat(in, 10);
    // The target reference picks both the class and the list. With 0 an untargeted generator joins
    // the damage fields; any other value makes a targeted one that joins the missile generators.
    if (reference == 0) {
        if (!location->damageFields) return 1;
        auto generator = std::make_unique<ThunderGenerator>();
        CommonSettings(*generator, location, GetParamInt(in, 8), GetParamString(in, 7), GetParamFloat(in, 4));
        generator->Setup(p1, p2, file, GetParamFloat(in, 2), damage, quantity);
        // An updateTime of 0 means one second.
        generator->interval = update != 0.0f ? update : 1.0f;
        // Must follow the two assignments above, as it overrides them. With a percentage of 1000
        // and an updateTime of 2, the interval is first 2 and then 0.1, and the scaled damage
        // gives way to 1000000.
        if (percent >= kFastestDamage) {
            generator->interval = kFastestInterval;
            generator->damage = kThunderKill;
        }
        location->damageFields->Add(generator.release());
        return 1;
    }
    if (!location->missileGenerators) return 1;
    auto generator = std::make_unique<ThunderMissileGenerator>();
    CommonSettings(*generator, location, GetParamInt(in, 8), GetParamString(in, 7), GetParamFloat(in, 4));
    // Aiming flags and height are set before Setup, which receives the id found here, or 0 for
    // none.
    const int32_t targetId = AimGenerator(*generator, reference, location, element, GetParamFloat(in, 11));
    // A quantity of 0 keeps the generator's own bolt count, whereas the untargeted branch passes
    // the 0 to Setup.
    if (quantity != 0) generator->boltCount = quantity;
    generator->Setup(p1, p2, file, damage, targetId);
    generator->interval = update != 0.0f ? update : 1.0f;
    if (percent >= kFastestDamage) {
        generator->damage = kThunderKill;
        generator->interval = kFastestInterval;
    }
    location->missileGenerators->Add(generator.release());
    return 1;
}

int StopThunderGenerator(ActionParamList* in, ActionParamList*, Location* location, EventPointList*,
                         EventPointList*, FlagSet*, BehaviourElement*, int*) {
    if (!location) return 0;
    const char* name = GetParamString(in, 0);
    // Searches the list of fields, where the untargeted generators are kept, and uses RemoveByName
    // where StopField uses StopByName.
    if (!Empty(name) && location->damageFields) location->damageFields->RemoveByName(name);
    return 1;
}

int SetMissileGenerator(ActionParamList* in, ActionParamList*, Location* location, EventPointList* points,
                        EventPointList* parentPoints, FlagSet*, BehaviourElement* element, int*) {
    const char* file = GetParamFileName(in, 7);
    // Only a missing file or location leaves the action unfinished. A missing generator list or an
    // unresolved point ends it below with nothing made.
    if (Empty(file) || !location) return 0;
    Vec3 p1, p2;
    if (!location->missileGenerators || !ResolvePoint(p1, GetParamPoint(in, 0), points, parentPoints, location) ||
        !ResolvePoint(p2, GetParamPoint(in, 1), points, parentPoints, location))
        return 1;
    auto generator = std::make_unique<MissileGenerator>();
    CommonSettings(*generator, location, GetParamInt(in, 9), GetParamString(in, 8), GetParamFloat(in, 2));
    // Called for a reference of 0 too: no aiming flag is set and the id is 0, but the cylinder
    // height still gets its value or the default of 50.
    const int32_t targetId = AimGenerator(*generator, GetParamInt(in, 13), location, element, GetParamFloat(in, 14));
    // Missiles have no special case for 1000 percent and above; such a value is only scaled.
    generator->Setup(p1, p2, file, ScaledDamage(GetParamFloat(in, 3)), GetParamFloat(in, 5), GetParamFloat(in, 6),
                     GetParamFloat(in, 10), GetParamFloat(in, 11), targetId);
    const float update = GetParamFloat(in, 4);
    generator->interval = update != 0.0f ? update : 1.0f;
    // The parameter labelled "random Target" is what sets the spread, and 0 keeps the generator's
    // default.
    if (const float spread = GetParamFloat(in, 12); spread != 0.0f) generator->spread = spread;
    location->missileGenerators->Add(generator.release());
    return 1;
}

int StopMissileGenerator(ActionParamList* in, ActionParamList*, Location* location, EventPointList*,
                         EventPointList*, FlagSet*, BehaviourElement*, int*) {
    if (!location) return 0;
    const char* name = GetParamString(in, 0);
    // This list also holds the thunder generators that were given a target, so a matching name
    // here can refer to one of those.
    if (!Empty(name) && location->missileGenerators) location->missileGenerators->RemoveByName(name);
    return 1;
}

constexpr const char* kFieldFxFilter = "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont";
constexpr const char* kTargetIdLabel = "target Id (-1=from Event,-2=HERO,-3=by Type)";

// The sixteen parameters of a damage field; a healing field names its strength "hp(%)", takes no
// ".rgen" effect and adds a seventeenth, "belief(%)".
std::vector<ParamDeclaration> FieldParams(bool healing) {
    // The order is a contract: MakeField and SetFieldSound read by position, with "File name" at 5
    // and "priority" at 15. An entry inserted in the middle would shift every later index, so
    // additions belong at the end.
    std::vector<ParamDeclaration> params = {
        {kParamPoint, "Point1 Id"},
        {kParamPoint, "Point2 Id"},
        {kParamFloat, "radius"},
        {kParamFloat, "life (-1 = immortal)"},
        {kParamFloat, healing ? "hp(%)" : "damage(%)"},
        {kParamFileName, "File name",
         healing ? kFieldFxFilter : "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont;*.rgen"},
        {kParamFloat, "Fx Dist"},
        {kParamString, "Object name"},
        {kParamInt, "Type (0=ALL, 1=ENEMY,2=GOOD)"},
        {kParamFloat, "Noise"},
        {kParamFloat, "Fx scale"},
        {kParamBool, "Streight"},
        {kParamFileName, "Sound file name", "Wave files (*.wav)|*.wav"},
        {kParamFloat, "volume"},
        {kParamFloat, "reach"},
        {kParamInt, "priority"},
    };
    // Appended last, which puts it at index 16 and leaves 0 to 15 the same for both kinds of
    // field.
    if (healing) params.push_back({kParamFloat, "belief(%)"});
    return params;
}

}  // namespace field_actions

const std::vector<ActionDeclaration>& FieldActionDeclarations() {
    using namespace field_actions;
    // Built on the first call and kept, so the returned reference stays valid between calls. In
    // each entry the position of a parameter is the index its callback reads: for "Explode" the
    // file is 4, the type 5 and the effect time 6. Change an entry and its callback together.
    static const std::vector<ActionDeclaration> table = {
        {"SetDamageField", SetDamageField, FieldParams(false)},
        {"StopDamageField", StopField, {{kParamString, "Object name"}}},
        {"SetHealingField", SetHealingField, FieldParams(true)},
        {"StopHealingField", StopField, {{kParamString, "Object name"}}},
        {"Explode",
         Explode,
         {{kParamPoint, "Point Id"},
          {kParamFloat, "Radius"},
          {kParamFloat, "damage(%)"},
          {kParamFloat, "Recoil"},
          {kParamFileName, "File name", kFieldFxFilter},
          {kParamInt, "Type (0=ALL,1=ENEMY,2=GOOD)"},
          {kParamFloat, "Effect time (0 = czas domy\xC5\x9Blny efektu)"}}},
        {"SetThunderGenerator",
         SetThunderGenerator,
         {{kParamPoint, "Point1 Id"},
          {kParamPoint, "Point2 Id"},
          {kParamFloat, "thick"},
          {kParamInt, "quantity"},
          {kParamFloat, "life (-1 = immortal)"},
          {kParamFloat, "damage(%)"},
          {kParamFileName, "File name", "Fx thunder files|*shot2"},
          {kParamString, "Object name"},
          {kParamInt, "Type (0=ALL, 1=ENEMY ,2=GOOD)"},
          {kParamInt, kTargetIdLabel},
          {kParamFloat, "updateTime"},
          {kParamFloat, "cylinder height"}}},
        {"StopThunderGenerator", StopThunderGenerator, {{kParamString, "Object name"}}},
        {"SetMissileGenerator",
         SetMissileGenerator,
         {{kParamPoint, "Point1 Id"},
          {kParamPoint, "Point2 Id"},
          {kParamFloat, "life (-1 = immortal)"},
          {kParamFloat, "damage(%)"},
          {kParamFloat, "updateTime"},
          {kParamFloat, "speed"},
          {kParamFloat, "missile Life"},
          {kParamFileName, "File name", "Missile files|*missile"},
          {kParamString, "Object name"},
          {kParamInt, "Type (0 = ALL, 1,ENEMY ,2 = GOOD)"},
          {kParamFloat, "missile Scale"},
          {kParamFloat, "angle"},
          {kParamFloat, "random Target"},
          {kParamInt, kTargetIdLabel},
          {kParamFloat, "cylinder height"}}},
        {"StopMissileGenerator", StopMissileGenerator, {{kParamString, "Object name"}}},
    };
    return table;
}
