#include "models/objects/dev_sound.h"

#include <cstring>
#include <memory>

#include "app/shell/frame_loop.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "models/definitions/editor_text_keys.h"
#include "sound/sound3d.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a placed sound.
constexpr auto kDevSoundKeys = MakeKeyTable("location sound", "levels/*",
    "sndFile",
    "vol",
    "reach",
    "enabled",
    "priority",
    "rand");
const KeyTableRegistration kDevSoundKeysRegistered(kDevSoundKeys);

}  // namespace

DevSound::DevSound() { kindMask |= kKindEditorMarker | kKindDevSound; }

DevSound::~DevSound() { Stop(); }

void DevSound::Play(bool loopIt, const char* newFile) {
    Stop();
    if (newFile) SetSoundFile(newFile, false);
    if (soundFile.empty() || !IsActiveAtDayTime()) return;
    state = kPlaying;
    Vec3 at;
    GetPosition(at);
    sourceId = sound3D.Play(soundFile.c_str(), loopIt, &at, reach, volume, useCache != 0, priority, this);
}

// The list the sound was played into: its location's, whether that location loads or is heard. Ids
// are counted per list, so the id looked up in the list of another location (the one being heard,
// when this one is not) would stop or move a sound of that location.
LocationSounds* DevSound::OwnSounds() const { return location ? &location->sounds : nullptr; }

bool DevSound::IsPlaying() { return HasSource() && sound3D.IsPlaying(sourceId, OwnSounds()); }

void DevSound::Stop() {
    if (!HasSource()) return;
    sound3D.Stop(sourceId, OwnSounds());
    sourceId = 0;
    countdown = 0.0f;
    state = kIdle;
}

void DevSound::SetSoundFile(const char* name, bool play) {
    soundFile = name ? name : "";
    if (play) Play(loop != 0, nullptr);
}

void DevSound::ResetRandom() {
    countdown = RandomWhole(minPause, maxPause);
    playsLeft = static_cast<int16_t>(RandomInt(minCount, maxCount));
}

void DevSound::PlayRandom() {
    if (!random) return;
    if (state != kRandomPlaying && state != kBatchGoesOn) ResetRandom();
    --playsLeft;
    Play(false, nullptr);
    if (!HasSource()) {
        // No sound came (no file, or it cannot be played): no end will be reported, so wait for the
        // next batch instead of waiting for it for ever.
        state = kIdle;
        ResetRandom();
        return;
    }
    state = kRandomPlaying;
}

void DevSound::OnStop() {
    if (!random) return;
    state = kIdle;
    countdown = 0.0f;
}

void DevSound::OnRemoved() {
    if (!random) return;
    if (playsLeft < 1) {
        state = kIdle;
        ResetRandom();
    } else {
        // The pause was for the gap between batches: the batch goes on at the next update.
        state = kBatchGoesOn;
        countdown = 0.0f;
    }
}

void DevSound::Update() {
    if (!random || (!visibleInPass[0] && !visibleInPass[1]) || !IsActiveAtDayTime() || state == kRandomPlaying)
        return;
    countdown -= static_cast<float>(frameTime);
    if (countdown < 0.0f) PlayRandom();
}

GameObject* DevSound::Clone() {
    auto copy = std::make_unique<DevSound>();
    copy->CopyFrom(*this);
    return copy.release();
}

const char* DevSound::GetTypeName(char* buffer) { return std::strcpy(buffer, "DEV_SOUND"); }

void DevSound::OnDayTimeChanged() {
    if (!IsActiveAtDayTime()) {
        Stop();
        return;
    }
    if (!enabled) return;
    if (random)
        countdown = RandomWhole(minPause, maxPause);
    else if (!IsPlaying())
        Play(true, nullptr);
}

void DevSound::CopyFrom(const LevelObject& other) {
    ModelObject::CopyFrom(other);
    const auto* source = dynamic_cast<const DevSound*>(&other);
    if (!source || source == this || !(kindMask & kKindDevSound)) return;
    SetSoundFile(source->soundFile.c_str(), false);
    volume = source->volume;
    reach = source->reach;
    loop = source->loop;
    priority = source->priority;
    enabled = source->enabled;
    random = source->random;
    minPause = source->minPause;
    maxPause = source->maxPause;
    minCount = source->minCount;
    maxCount = source->maxCount;
    if (source->state == kPlaying)
        Play(loop != 0, nullptr);
    else
        PlayRandom();
}

void DevSound::WriteText(FILE* file, int arg) {
    LevelObject::WriteText(file, arg);
    // Without a file the name is empty, which reads back as none.
    std::fprintf(file, "  (sndFile \"%s\")\n", ParconEscapeQuoted(soundFile).c_str());
    std::fprintf(file, "  (vol %s)\n", FixedText(volume, 2).c_str());
    std::fprintf(file, "  (reach %s)\n", FixedText(reach, 0).c_str());
    std::fprintf(file, "  (enabled %d)\n", enabled);
    if (priority != 0) std::fprintf(file, "  (priority %d)\n", priority);
    if (random)
        std::fprintf(file, "  (rand %d %d %s %s)\n", minCount, maxCount, FixedText(minPause, 2).c_str(),
                     FixedText(maxPause, 2).c_str());
}

bool DevSound::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return LevelObject::ReadKey(key, colours);
    if (std::strcmp(k, kDevSoundKeys("sndFile")) == 0) {
        SetSoundFile(key.NextString(true, nullptr), false);
    } else if (std::strcmp(k, kDevSoundKeys("vol")) == 0) {
        volume = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(k, kDevSoundKeys("reach")) == 0) {
        reach = key.NextFloat(true, 0.0f);
    } else if (std::strcmp(k, kDevSoundKeys("enabled")) == 0) {
        enabled = key.NextInt(true, 0) != 0 ? 1 : 0;
    } else if (std::strcmp(k, kDevSoundKeys("priority")) == 0) {
        priority = static_cast<int8_t>(key.NextInt(true, 0));
    } else if (std::strcmp(k, kDevSoundKeys("rand")) == 0) {
        // All four first: a short list fails before the emitter changes.
        const int32_t low = key.NextInt(true, 0);
        const int32_t high = key.NextInt(true, 0);
        const float shortest = key.NextFloat(true, 0.0f);
        const float longest = key.NextFloat(true, 0.0f);
        random = 1;
        minCount = static_cast<int16_t>(low);
        maxCount = static_cast<int16_t>(high);
        minPause = shortest;
        maxPause = longest;
    } else {
        return LevelObject::ReadKey(key, colours);
    }
    return true;
}

void DevSound::EndRead() {
    if (!enabled) return;
    if (!random)
        Play(true, nullptr);
    else
        countdown = RandomWhole(minPause, maxPause);
}

void DevSound::OnMatrixRebuilt() {
    if (!HasSource()) return;
    Vec3 at;
    GetWorldPosition(at);
    if (!sound3D.SetSourcePosition(sourceId, at, OwnSounds())) sourceId = -1;
}
