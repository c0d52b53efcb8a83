/*
 * Implements what all effect kinds share: reading keys, sounds, camera shake, modifiers and the
 * saved state. LoadFile parses a file and hands it to ReadKeys, which sends the keys through the
 * virtual ReadKey and ends with AfterLoad. Start picks a sound from each list and shakes the
 * camera, SetPosition moves the looped source, and Stop silences it. loopSoundIndex and the chosen
 * entry's handle link these steps. Place the effect before Start, because the sounds and a ranged
 * shake use its position.
 */
#include "fx/core/effect.h"

#include <cstring>

#include "app/camera/camera.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "models/objects/game_object.h"
#include "platform/path_resolver.h"
#include "sound/sound3d.h"
#include "world/location/location.h"
#include "world/sky/time_of_day.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys every effect reads.
constexpr auto kEffectKeys = MakeKeyTable(
    "effect",
    "*.glow *.part *.light *.trail *.cross *.tube *.bunch *.swave *.rect *.gen *.fx *.shot *.shot2 *.rgen "
    "*.flash *.cont",
    "time",
    "dyn",
    "sounds",
    "soundsStart",
    "addY",
    "shakeCam",
    "fitToTrn",
    "streight",
    "immortal");
const KeyTableRegistration kEffectKeysRegistered(kEffectKeys);

}  // namespace

namespace {

// An empty source leaves the target list as it was. Otherwise new entries are built from the file,
// priority and radius, with no handle, so a copy cannot stop the sound its original is playing.
// Clearing the old entries stops theirs.
void CopySounds(std::vector<std::unique_ptr<EffectSound>>& to, const std::vector<std::unique_ptr<EffectSound>>& from) {
    if (from.empty()) return;
    to.clear();
    for (const auto& sound : from) to.push_back(std::make_unique<EffectSound>(sound->fileName, sound->priority, sound->radius));
}

}  // namespace

// Clearing or replacing a sound list therefore also silences its looped source. One-shot sounds
// have no handle here and are left to finish.
EffectSound::~EffectSound() {
    if (handle) sound3D.Stop(handle);
}

Effect::~Effect() = default;  // the sound entries stop their own sources

bool Effect::IsSafeDataName(const ParconCursor& at, const char* name, const char* what) {
    if (IsSafeGamePath(name)) return true;
    const ParconNode* node = at.Current();
    // The message names the current item's file, then the list's, then "?", because a cursor may
    // have no current item.
    const char* file = node && node->sourceFile ? node->sourceFile : (at.list && at.list->sourceFile ? at.list->sourceFile : "?");
    debugLog->Printf("%s: %s \"%s\" lies outside the data folders; ignored\n", file, what, name);
    return false;
}

const char* Effect::SourceFileOf(const ParconCursor& at) {
    const ParconNode* node = at.Current();
    if (node && node->sourceFile) return node->sourceFile;
    return at.list && at.list->sourceFile ? at.list->sourceFile : "?";
}

// Entries are appended, so a repeated key adds to the list. Of the items (a.wav 2 800) and b.wav,
// the first gives priority 2 and radius 800, and the second is skipped because it is not a list.
// The values go by position, so a radius needs a priority before it.
void Effect::ReadSoundList(ParconCursor& key, std::vector<std::unique_ptr<EffectSound>>& list) {
    // Nested lists of a file name, then optionally the priority and the radius; other items are
    // skipped.
    while (key.Next()) {
        ParconList* entry = key.CurrentList();
        if (!entry) continue;
        ParconCursor c(entry);
        const char* file = c.NextString(true, "");
        const int32_t priority = c.NextInt(false, 0);
        const int32_t radius = c.NextInt(false, 500);
        if (IsSafeDataName(c, file, "sound")) list.push_back(std::make_unique<EffectSound>(file, priority, radius));
    }
}

// ReadKey is virtual, so a kind sees its own keys first. Its result is dropped here, which is why
// unknown keys pass silently. AfterLoad runs once per pass, even when no key was found.
void Effect::ReadKeys(ParconCursor& list) {
    while (list.Next()) {
        if (ParconList* item = list.CurrentList()) {
            ParconCursor key(item);
            ReadKey(key);
        }
    }
    AfterLoad();
}

bool Effect::LoadFile(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false)) return false;
    fileName = path;
    ParconCursor root(parcon.root);
    ReadKeys(root);
    return true;
}

bool Effect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kEffectKeys("time"))) {
        // Cleared first, so a later "time" key replaces an earlier one instead of adding to it.
        // DAY and NIGHT together give 2 | 8 = 10.
        dayTimes = 0;
        while (key.Next()) dayTimes |= static_cast<uint8_t>(TimeOfDayFromName(key.CurrentText()));
    } else if (IsKey(name, kEffectKeys("dyn"))) {
        // These keys belong to the host. The class flag is checked because other owners may not be
        // effect instances; for them the key counts as known but does nothing.
        if (owner && (owner->classFlags & kEffectInstanceClass)) {
            while (key.Next()) {
                if (ParconList* item = key.CurrentList()) {
                    ParconCursor ownerKey(item);
                    owner->ReadInstance(&ownerKey);
                }
            }
        }
    } else if (IsKey(name, kEffectKeys("sounds"))) {
        ReadSoundList(key, loopSounds);
    } else if (IsKey(name, kEffectKeys("soundsStart"))) {
        ReadSoundList(key, startSounds);
    } else if (IsKey(name, kEffectKeys("addY"))) {
        addY = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kEffectKeys("shakeCam"))) {
        // An existing shake is kept so that an override can change part of it. A first (shakeCam
        // 40) gives strength 40, duration 0.4 and range 0; a later (shakeCam 10 1) changes
        // strength and duration and keeps the range.
        if (!shake) shake = std::make_unique<CameraShake>();
        shake->strength = key.NextFloat(true, 0.0f);
        // Present items are read (a list reads as 0); absent ones keep the earlier value.
        if (key.IsNextString() || key.IsNextList()) shake->duration = key.NextFloat(false, 0.0f);
        if (key.IsNextString() || key.IsNextList()) shake->range = key.NextFloat(false, 0.0f);
    } else if (IsKey(name, kEffectKeys("fitToTrn"))) {
        fitToTrn = key.NextInt(true, 0) != 0;
    } else if (IsKey(name, kEffectKeys("streight"))) {
        streight = key.NextInt(true, 0) != 0;
    } else if (IsKey(name, kEffectKeys("immortal"))) {
        immortal = key.NextInt(true, 0) != 0;
    } else {
        return false;
    }
    return true;
}

void Effect::WriteKeys(FILE*) {}

std::unique_ptr<Effect> Effect::Clone() const {
    // Makes a plain Effect whatever the real class is, so a kind has to override this to keep its
    // type.
    auto copy = std::make_unique<Effect>();
    copy->CopyFrom(*this);
    return copy;
}

void Effect::CopyFrom(const Effect& other) {
    fileName = other.fileName;
    CopySounds(loopSounds, other.loopSounds);
    CopySounds(startSounds, other.startSounds);
    // A separate copy, so later key overrides on one effect do not change the other's shake.
    if (other.shake) shake = std::make_unique<CameraShake>(*other.shake);
    // Copied directly because it already includes addY; going through SetPosition would raise it
    // twice. A point at y 10 with addY 5 is stored as 15 and would become 20.
    position = other.position;
    addY = other.addY;
    renderGroups = other.renderGroups;
    dayTimes = other.dayTimes;
    fitToTrn = other.fitToTrn;
    streight = other.streight;
    immortal = other.immortal;
    std::memcpy(modifiers, other.modifiers, sizeof modifiers);
}

EffectSound* Effect::ChosenLoopSound() const {
    // A list replaced by CopyFrom may be shorter than the one the index was chosen from.
    if (loopSoundIndex < 0 || loopSoundIndex >= static_cast<int32_t>(loopSounds.size())) return nullptr;
    return loopSounds[static_cast<size_t>(loopSoundIndex)].get();
}

void Effect::SetPosition(const Vec3& point) {
    position = point;
    if (addY != 0.0f) position.y = point.y + addY;
    EffectSound* sound = ChosenLoopSound();
    // followPosition is set just while the loop plays, so after Stop no position goes to a source
    // that is gone.
    if (sound && sound->followPosition) sound3D.SetSourcePosition(sound->handle, position);
}

void Effect::SetEndPosition(const Vec3& point) {
    // The base has a single point, so this overwrites what SetPosition stored; kinds with two
    // points need their own version.
    position = point;
    if (addY != 0.0f) position.y = point.y + addY;
}

bool Effect::IsVisibleThisFrame() { return owner && owner->IsVisibleInPass(); }

void Effect::PlaySound(EffectSound& sound, bool loop) {
    // Stops a source still held by this entry before its handle is overwritten, as it could not be
    // stopped afterwards.
    if (sound.handle) sound3D.Stop(sound.handle);
    sound.handle = 0;
    sound.followPosition = nullptr;
    const int id = sound3D.Play(sound.fileName.c_str(), loop, &position, static_cast<float>(sound.radius), 1.0f, true,
                                sound.priority, nullptr);
    // A one-shot sound plays out by itself; only the looped one is kept to move and stop it.
    if (loop) {
        sound.handle = id;
        sound.followPosition = &position;
    }
}

void Effect::Start() {
    stateFlags |= kEffectRunning;
    // The choice is made once per effect object: a later start plays nothing again.
    if (startSoundIndex == -1 && !startSounds.empty()) {
        startSoundIndex = RandomInt(0, static_cast<int32_t>(startSounds.size()) - 1);
        PlaySound(*startSounds[static_cast<size_t>(startSoundIndex)], false);
    }
    if (loopSoundIndex == -1 && !loopSounds.empty()) {
        loopSoundIndex = RandomInt(0, static_cast<int32_t>(loopSounds.size()) - 1);
        PlaySound(*loopSounds[static_cast<size_t>(loopSoundIndex)], true);
    }
    // Unlike the sounds, the shake has no once-only mark and repeats at each start. It needs an
    // owner that is in a location, since the camera belongs to the location.
    if (!shake || !owner) return;
    Location* location = owner->GetLocation();
    if (!location) return;
    if (shake->range != 0.0f)
        location->camera.ShakeFromEffect(position, shake->range, shake->strength, shake->duration, 30.0f);
    else
        location->camera.Shake(shake->strength, shake->duration, 30.0f);
}

// The chosen indexes stay set, so a later Start does not choose again. Start sounds hold no handle
// and are not touched.
void Effect::Stop() {
    stateFlags &= static_cast<uint8_t>(~kEffectRunning);
    for (auto& sound : loopSounds) {
        if (!sound->handle) continue;
        sound3D.Stop(sound->handle);
        sound->handle = 0;
        sound->followPosition = nullptr;
    }
}

void Effect::SetModifier(int bit, float value) {
    for (int i = 0; i < 4; ++i) {
        if (bit & (1 << i)) {
            // A value is stored once, for the lowest bit: 6 (2 | 4) sets entry 1 and leaves entry
            // 2. Just the upper half of the float is kept, so 1.5 (0x3FC00000) is stored as
            // 0x3FC0. A mask with none of the four low bits changes nothing.
            modifiers[i] = HalfFloatBits(value);
            return;
        }
    }
}

float Effect::ModifierValue(int i) const { return HalfFloatValue(modifiers[i]); }

void Effect::WriteState(ChunkWriter& writer) {
    writer.AddVec3("pos", &position.x);
    writer.AddHalfFloatArray(4, "mods", modifiers);
}

void Effect::ReadStateItem(ChunkReader& reader) {
    if (reader.tag == MakeTag("pos")) {
        // A short record would move the effect to the origin: it is ignored.
        if (reader.valueCount < 3) return;
        const float* p = reader.GetVec3(false);
        SetPosition(Vec3{p[0], p[1], p[2]});
    } else if (reader.tag == MakeTag("mods")) {
        // Only a whole record is taken; a shorter chunk would leave the entries half written.
        uint16_t stored[4];
        // A whole record is four entries of two bytes, 8 bytes in all.
        if (static_cast<uint32_t>(reader.elementSize) * reader.valueCount < sizeof stored) return;
        if (reader.CopyData(stored, sizeof stored) == sizeof stored) std::memcpy(modifiers, stored, sizeof stored);
    }
}

void Effect::ReadState(Chunk* list) {
    ChunkReader reader(list);
    for (; !reader.AtEnd(); reader.Next()) ReadStateItem(reader);
    // Reading "mods" fills the array directly, so the values are sent again through the virtual
    // SetModifier for kinds that react to them. Entry 1 goes out as bit 2; entries stored as 0 are
    // skipped.
    for (int i = 0; i < 4; ++i)
        if (modifiers[i] != 0) SetModifier(1 << i, ModifierValue(i));
}
