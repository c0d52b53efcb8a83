#pragma once
// A skeletal model's animation as its definition file gives it: the shared core animation, its
// names, speed and pick weight, per-frame bounds, and the timed events at which the object that
// owns the model acts (a footstep, a sound, a strike, an effect at a bone ...). Event records are
// read here; what is done with them belongs to their owners.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/matrix.h"
#include "models/skeletal/box_file.h"

class AnimationGroup;
class CoreAnimationRecord;
class ParconCursor;
struct AnimationNameNode;
struct AnimationVariant;
struct EffectLibraryEntry;
struct ParconList;

// AnimationEvent::type: one bit per event keyword; the second attack kind has two.
enum : int32_t {
    kEventStep = 0x1,
    kEventWater = 0x2,
    kEventSound = 0x4,
    kEventAttack = 0x8,
    kEventAttack2 = 0x18,  // "attack" with "2" as its seventh character: counted apart from kEventAttack
    kEventShaftBegin = 0x40,
    kEventShaftEnd = 0x80,
    kEventMissileHide = 0x100,
    kEventMissileWeapon = 0x200,
    kEventMissileHand = 0x400,
    kEventFx = 0x800,
    kEventFxCall = 0x1000,
    kEventFxCallWeapon = 0x2000,
    kEventLayer = 0x4000,
    kEventLayerWeapon = 0x8000,
    kEventLayerCall = 0x10000,
    kEventLayerCallWeapon = 0x20000,
    kEventDie = 0x40000,
    kEventRotate = 0x80000,
    kEventReload = 0x100000,
    kEventMagic = 0x200000,
    kEventTextureAnim = 0x400000,
};

class AnimationEventData {
public:
    virtual ~AnimationEventData() = default;
};

class StepEventData : public AnimationEventData {
public:
    int32_t stepKind = -1;  // -1: the kind of the ground under the actor
};

class WaterEventData : public AnimationEventData {
public:
    int32_t first = 0;
    int32_t second = 0;
};

class SoundEventData : public AnimationEventData {
public:
    // The single name when there is one, else a random entry of the list (RandomInt), else null.
    const char* ChooseName() const;

    std::string name;  // empty: none
    std::vector<std::string> names;
    float volume = 1.0f;
    int32_t priority = 0;
    int32_t radius = 0;  // 0: the player's default
};

// AttackEventData::recoilKind.
enum : uint8_t { kRecoilBack = 1, kRecoilUp = 2, kRecoilDown = 4 };
// AttackEventData::direction.
enum : uint8_t { kStrikeDown = 1, kStrikeUp = 2, kStrikeLeft = 3, kStrikeRight = 4, kStrikeStraightUp = 5 };

class AttackEventData : public AnimationEventData {
public:
    float multiplier = 1.0f;
    float recoilAmount = 0;
    uint8_t recoilKind = 0;
    uint8_t direction = 0;
};

class RotateEventData : public AnimationEventData {
public:
    float value = 1.0f;
};

// An effect started at one or two bones. Read with the effect's file name; resolved once after the
// model has loaded, it holds one use of the effect library's entry until it is destroyed.
class EffectEventData : public AnimationEventData {
public:
    EffectEventData();
    ~EffectEventData() override;
    EffectEventData(const EffectEventData&) = delete;
    EffectEventData& operator=(const EffectEventData&) = delete;

    // Exchanges the file name for its library entry (EffectLibrary::Get); whether there is one. A
    // resolved payload answers true at once.
    bool Resolve();
    // Gives the entry's use back (or forgets the name) and clears the bones and the count.
    void Release();

    std::string effectFile;               // until resolved
    EffectLibraryEntry* effect = nullptr;  // once resolved
    std::string firstBone;                // empty: none
    std::string secondBone;
    int32_t count = 0;
    uint8_t orientation = 0;  // kFxOrientLikeBone, kFxApplyRotation
    Mat3 rotation;            // identity
    uint8_t unresolved = 0;
};

// The payloads that carry just a name.
class NamedEventData : public AnimationEventData {
public:
    void SetEventName(const char* text) { name = text ? text : ""; }
    std::string name;
};
class EffectCallEventData : public NamedEventData {};
class LayerEventData : public NamedEventData {};
class TextureAnimEventData : public NamedEventData {};

struct AnimationEvent {
    float time = 0;             // seconds from the start of the animation
    int32_t animationId = -1;  // of its animation
    int32_t type = -1;
    uint32_t tag = 0;     // four characters, the first in the low byte; 0: due for every caller
    int32_t ordinal = 0;  // earlier events of the animation that share a type bit with this one
    std::unique_ptr<AnimationEventData> payload;
};

class ModelAnimation {
public:
    ModelAnimation();
    ~ModelAnimation();
    ModelAnimation(const ModelAnimation&) = delete;
    ModelAnimation& operator=(const ModelAnimation&) = delete;

    std::string name;
    std::vector<std::string> aliases;  // further names of the animation in the index
    std::string filePath;              // lower-cased
    int32_t animationId = -1;          // in the model's core model

    // Play state, written by the instance that last played the animation.
    float startTime = 0;       // gameTime at the start
    float effectiveSpeed = 0;  // the speed asked for times speed
    float fadeIn = 0;
    float playTime = 0;        // the play time asked for by name
    float playLength = 0;      // of a group member: its duration times its repeat factor
    AnimationGroup* sourceGroup = nullptr;  // the group it was picked from; null when played by name

    float speed = 1.0f;            // "speed": applied to every playback
    int32_t pickWeight = 100;      // "pr": among the variants of one index entry
    std::vector<BoundingBox> boxes;  // spread evenly over the duration
    std::shared_ptr<CoreAnimationRecord> coreAnimation;
    std::vector<AnimationEvent> events;  // in file order

    // Where the model's index holds it.
    AnimationNameNode* nameNode = nullptr;
    AnimationVariant* variant = nullptr;
};

// Reads one event list (keyword, optional tag, time, arguments) into a new event of the animation,
// appended with its ordinal. False, with nothing appended, for a keyword outside the event table.
// A required argument that is missing raises Parcon's fatal error.
bool ReadAnimationEvent(ParconList* list, ModelAnimation& animation);

// The arguments of a "sound" event after its time: a single name, or a list whose words after its
// name are the names; then priority, radius and volume, each when an item is left.
void ReadSoundEventArguments(ParconCursor& cursor, SoundEventData& sound);

// The arguments of an "fx" event after its time: the effect file, then a count, one or two bone
// names, or a list of the bone name and its orientation. The payload is left unresolved.
void ParseEffectEvent(ParconCursor& cursor, EffectEventData& payload);
