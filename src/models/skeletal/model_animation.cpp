/*
 * Turns the event lists of a model's definition file into AnimationEvent records with typed
 * payloads. ReadAnimationEvent drives it: KindOf maps the keyword to a type and a matching
 * payload, the tag and time are read next, and the rest of the list goes to the reader for that
 * type. All the readers advance the same cursor, so each must start exactly where the one before
 * it stopped. Effect payloads leave here with a file name only; Resolve later trades it for an
 * effect library entry, which Release gives back.
 */
#include "models/skeletal/model_animation.h"

#include <cstring>
#include <string_view>

#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect_library.h"
#include "fx/core/fx_rotation.h"
#include "models/skeletal/animation_index.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_text.h"
#include "foundation/formats/key_table.h"

namespace {

// The animation events, their settings and the words of an attack's direction.
constexpr auto kAnimationEventKeys = MakeKeyTable("animation event", "*.mdl *.anim *.model",
    "multi",
    "dir",
    "UP",
    "DOWN",
    "LEFT",
    "RIGHT",
    "STR_UP",
    "recoil",
    "recoilUp",
    "recoilDown",
    "step",
    "water",
    "sound",
    "shaft_begin",
    "shaft_end",
    "missile_hide",
    "missile_weapon",
    "missile_hand",
    "fx",
    "fxCall",
    "fxCallWpn",
    "layer",
    "layerWpn",
    "layerCall",
    "layerCallWpn",
    "die",
    "rotate",
    "reload",
    "magic",
    "txrAnim");
const KeyTableRegistration kAnimationEventKeysRegistered(kAnimationEventKeys);

}  // namespace

namespace {

const Mat3 kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// Looks ahead without moving the cursor, so an optional argument can be left at its default
// instead of being requested and found missing.
bool HasNext(const ParconCursor& c) { return c.list && c.index + 1 < c.list->count; }

// The next item's decimal number; 0 for a list. Only called when an item follows.
float NextDecimalItem(ParconCursor& c) { return ParseDecimal(c.NextString(true, nullptr)); }

// Settings lists of an attack event: ("multi" f), ("dir" word), ("recoil" f), ("recoilUp" f),
// ("recoilDown" f).
void ReadAttackArguments(ParconCursor& c, AttackEventData& attack) {
    // The settings may come in any sequence, since each list is recognised by its name. Plain
    // words and unnamed lists are passed over, and a setting that is absent keeps the payload's
    // default.
    while (c.Next()) {
        ParconList* list = c.CurrentList();
        if (!list || !list->Name()) continue;
        ParconCursor item(list);
        const char* name = list->Name();
        if (IsKey(name, kAnimationEventKeys("multi"))) {
            attack.multiplier = item.NextFloat(true, 1.0f);
        } else if (IsKey(name, kAnimationEventKeys("dir"))) {
            const char* word = item.NextString(true, "");
            static const struct {
                const char* word;
                uint8_t direction;
            } kDirections[] = {{kAnimationEventKeys("UP"), kStrikeUp},
                               {kAnimationEventKeys("DOWN"), kStrikeDown},
                               {kAnimationEventKeys("LEFT"), kStrikeLeft},
                               {kAnimationEventKeys("RIGHT"), kStrikeRight},
                               {kAnimationEventKeys("STR_UP"), kStrikeStraightUp}};
            // A word outside the table leaves direction as it was, which is 0 if no earlier "dir"
            // list set it.
            for (const auto& d : kDirections) {
                if (IsKey(word, d.word)) attack.direction = d.direction;
            }
        } else {
            static const struct {
                const char* word;
                uint8_t kind;
            } kRecoils[] = {{kAnimationEventKeys("recoil"), kRecoilBack},
                            {kAnimationEventKeys("recoilUp"), kRecoilUp},
                            {kAnimationEventKeys("recoilDown"), kRecoilDown}};
            // The amount and the kind are written together, so of several recoil lists the last
            // one wins outright: ("recoil" 2) followed by ("recoilUp" 3) leaves amount 3 and
            // kRecoilUp, not a mix of bits.
            for (const auto& r : kRecoils) {
                if (!IsKey(name, r.word)) continue;
                attack.recoilAmount = item.NextFloat(true, 0);
                attack.recoilKind = r.kind;
            }
        }
    }
}

// The keyword's type and an empty payload of its kind; type -1 for a keyword outside the table.
struct EventKind {
    int32_t type = -1;
    std::unique_ptr<AnimationEventData> payload;
};

EventKind KindOf(const char* keyword) {
    EventKind kind;
    // Only the first six characters are compared, so any keyword that begins with "attack" is
    // accepted. Reading keyword[6] stays within the string because six characters have matched; at
    // worst it is the terminator. "attack2" gives kEventAttack2, while "attack" and "attack3" give
    // kEventAttack.
    if (std::strncmp(keyword, "attack", 6) == 0) {
        kind.type = keyword[6] == '2' ? kEventAttack2 : kEventAttack;
        kind.payload = std::make_unique<AttackEventData>();
        return kind;
    }
    static const struct {
        const char* word;
        int32_t type;
    } kTable[] = {
        {kAnimationEventKeys("step"), kEventStep},
        {kAnimationEventKeys("water"), kEventWater},
        {kAnimationEventKeys("sound"), kEventSound},
        {kAnimationEventKeys("shaft_begin"), kEventShaftBegin},
        {kAnimationEventKeys("shaft_end"), kEventShaftEnd},
        {kAnimationEventKeys("missile_hide"), kEventMissileHide},
        {kAnimationEventKeys("missile_weapon"), kEventMissileWeapon},
        {kAnimationEventKeys("missile_hand"), kEventMissileHand},
        {kAnimationEventKeys("fx"), kEventFx},
        {kAnimationEventKeys("fxCall"), kEventFxCall},
        {kAnimationEventKeys("fxCallWpn"), kEventFxCallWeapon},
        {kAnimationEventKeys("layer"), kEventLayer},
        {kAnimationEventKeys("layerWpn"), kEventLayerWeapon},
        {kAnimationEventKeys("layerCall"), kEventLayerCall},
        {kAnimationEventKeys("layerCallWpn"), kEventLayerCallWeapon},
        {kAnimationEventKeys("die"), kEventDie},
        {kAnimationEventKeys("rotate"), kEventRotate},
        {kAnimationEventKeys("reload"), kEventReload},
        {kAnimationEventKeys("magic"), kEventMagic},
        {kAnimationEventKeys("txrAnim"), kEventTextureAnim},
    };
    for (const auto& row : kTable) {
        if (IsKey(keyword, row.word)) kind.type = row.type;
    }
    // The class made here must agree with the static_cast in ReadAnimationEvent for the same type,
    // as nothing checks it at run time. Types that fall to the default, such as kEventDie and
    // kEventReload, have a null payload.
    switch (kind.type) {
        case kEventStep: kind.payload = std::make_unique<StepEventData>(); break;
        case kEventWater: kind.payload = std::make_unique<WaterEventData>(); break;
        case kEventSound: kind.payload = std::make_unique<SoundEventData>(); break;
        case kEventRotate: kind.payload = std::make_unique<RotateEventData>(); break;
        case kEventFx: kind.payload = std::make_unique<EffectEventData>(); break;
        case kEventFxCall:
        case kEventFxCallWeapon: kind.payload = std::make_unique<EffectCallEventData>(); break;
        case kEventLayer:
        case kEventLayerWeapon:
        case kEventLayerCall:
        case kEventLayerCallWeapon: kind.payload = std::make_unique<LayerEventData>(); break;
        case kEventTextureAnim: kind.payload = std::make_unique<TextureAnimEventData>(); break;
        default: break;
    }
    return kind;
}

}  // namespace

// The trailing numbers are told apart by position alone: a volume can be given only after both a
// priority and a radius. Whatever the list stops short of keeps the value already in the payload.
void ReadSoundEventArguments(ParconCursor& c, SoundEventData& sound) {
    if (!c.Next()) return;
    if (ParconList* list = c.CurrentList()) {
        ParconCursor names(list);
        while (names.Next()) {
            if (const char* word = names.CurrentText()) sound.names.emplace_back(word);
        }
    } else if (const char* word = c.CurrentText()) {
        sound.name = word;
    }
    if (HasNext(c)) sound.priority = c.NextInt(false, 0);
    if (HasNext(c)) sound.radius = c.NextInt(false, 0);
    if (HasNext(c)) sound.volume = NextDecimalItem(c);
}

// The returned pointer refers to a string inside this payload, so it is good only while the
// payload lives and its names are unchanged. With three names the bounds passed to RandomInt are 0
// and 2.
const char* SoundEventData::ChooseName() const {
    if (!name.empty()) return name.c_str();
    if (names.empty()) return nullptr;
    return names[static_cast<size_t>(RandomInt(0, static_cast<int32_t>(names.size()) - 1))].c_str();
}

EffectEventData::EffectEventData() : rotation(kIdentity) {}

EffectEventData::~EffectEventData() { Release(); }

// The flag drops whether or not the library has an entry, so each name is looked up once; after a
// failed lookup effect stays null.
bool EffectEventData::Resolve() {
    if (!unresolved) return true;
    effect = effectLibrary.Get(effectFile.c_str());
    effectFile.clear();
    unresolved = 0;
    return effect != nullptr;
}

void EffectEventData::Release() {
    if (effect) effectLibrary.Release(effect);
    // Clearing the pointer keeps a second call, such as the destructor's after an explicit
    // Release, from giving the same use back twice.
    effect = nullptr;
    effectFile.clear();
    firstBone.clear();
    secondBone.clear();
    count = 0;
}

ModelAnimation::ModelAnimation() = default;
ModelAnimation::~ModelAnimation() = default;

// What follows the file name is told apart by the kind of item: a list holds a bone and its
// orientation, an integer is the count, and other text is the first bone. After a first bone comes
// either a count or a second bone, so "hand" 3 sets firstBone and count, while "hand" "foot" sets
// both bones and leaves count alone.
void ParseEffectEvent(ParconCursor& c, EffectEventData& payload) {
    payload.effectFile = c.NextString(true, "");
    payload.unresolved = 1;
    if (!c.Next()) return;
    if (ParconList* list = c.CurrentList()) {
        ParconCursor attach(list);
        payload.firstBone = attach.NextString(false, "");
        ParseFxRotation(attach, &payload.orientation, &payload.rotation);
        return;
    }
    if (c.IsInteger()) {
        payload.count = c.AsInt(0);
        return;
    }
    payload.firstBone = c.CurrentText();
    if (!c.Next()) return;
    if (c.IsInteger()) {
        payload.count = c.AsInt(0);
    } else if (const char* second = c.CurrentText()) {
        payload.secondBone = second;
    }
}

// The event is built in a local and appended last, so an unknown keyword returns before the
// animation is touched.
bool ReadAnimationEvent(ParconList* list, ModelAnimation& animation) {
    const char* keyword = list->Name();
    if (!keyword) return false;
    EventKind kind = KindOf(keyword);
    if (kind.type < 0) return false;

    AnimationEvent event;
    event.animationId = animation.animationId;
    event.type = kind.type;
    event.payload = std::move(kind.payload);

    // An item that is not a plain number is the tag, and the time follows it. With nothing after the
    // keyword, the keyword itself stands as the tag.
    ParconCursor c(list);
    c.Next();
    // A list that starts 0.5 after its keyword has no tag, so tag stays 0 and the event is due for
    // every caller. One that starts "hit" 0.5 packs "hit" as the tag and then reads 0.5 as the
    // time. Either way the cursor ends on the time, where the argument readers expect it.
    if (!c.IsNumber()) {
        event.tag = PackAnimationTag(c.CurrentText() ? c.CurrentText() : "");
        if (c.Next()) event.time = ParseDecimal(c.CurrentText());
    } else {
        event.time = ParseDecimal(c.CurrentText());
    }

    switch (event.type) {
        case kEventStep:
            // Without an item here stepKind keeps -1, the ground's own kind.
            if (HasNext(c)) {
                static_cast<StepEventData*>(event.payload.get())->stepKind = c.NextInt(false, -1);
            }
            break;
        case kEventWater:
            // Neither word is kept.
            c.NextString(true, nullptr);
            // Both words are still required, although the payload's two fields stay 0.
            c.NextString(true, nullptr);
            break;
        case kEventAttack:
        case kEventAttack2: ReadAttackArguments(c, *static_cast<AttackEventData*>(event.payload.get())); break;
        case kEventRotate:
            if (HasNext(c)) {
                static_cast<RotateEventData*>(event.payload.get())->value = NextDecimalItem(c);
            }
            break;
        case kEventSound: ReadSoundEventArguments(c, *static_cast<SoundEventData*>(event.payload.get())); break;
        case kEventFx: ParseEffectEvent(c, *static_cast<EffectEventData*>(event.payload.get())); break;
        case kEventFxCall:
        case kEventFxCallWeapon:
        case kEventLayer:
        case kEventLayerWeapon:
        case kEventLayerCall:
        case kEventLayerCallWeapon:
        case kEventTextureAnim:
            // One cast serves the effect call, layer and texture animation payloads because all of
            // them derive from NamedEventData.
            static_cast<NamedEventData*>(event.payload.get())->SetEventName(c.NextString(true, ""));
            break;
        default: break;
    }

    // The nearest earlier event that shares a type bit already carries the highest ordinal of its
    // kind, so one more than that is the count. Step, attack, step get 0, 0, 1. kEventAttack2
    // contains the kEventAttack bit, so attack, attack2, attack are numbered 0, 1, 2 in one
    // series. The search must run before the append, or the event would match itself.
    for (auto earlier = animation.events.rbegin(); earlier != animation.events.rend(); ++earlier) {
        if (earlier->type & event.type) {
            event.ordinal = earlier->ordinal + 1;
            break;
        }
    }
    animation.events.push_back(std::move(event));
    return true;
}
