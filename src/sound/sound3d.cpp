/*
 * Shares a few OpenAL voices among the positional sounds of a location and keeps the listener.
 * Play loads a sound into the target list with a buffer but no OpenAL source; Update later scores
 * the active list and gives sources to the best, so nothing is heard until Update runs. Lists are
 * kept in id order, and ids rather than pointers are what callers hold. Init has to succeed before
 * sounds can be created, and a list has to be attached before its sounds can get a voice.
 */
#include "sound/sound3d.h"

#include <AL/alut.h>

#include <algorithm>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/math/fast_math.h"
#include "sound/location_sounds.h"
#include "sound/sound3d_source.h"
#include "sound/sound_interface.h"

Sound3D sound3D;

void Sound3D::Init() {
    if (initialised) return;
    // Without a device the flag stays clear, so every later call is neutral rather than talking to
    // an OpenAL that is not there.
    if (!alutInit(nullptr, nullptr)) return;
    alGetError();  // start from a clean error state
    // Set before the listener calls below, which skip OpenAL while the flag is clear.
    initialised = 1;
    SetListenerPosition(Vec3{0, 0, 0});
    SetListenerVelocity(Vec3{0, 0, 0});
    SetListenerOrientation(Vec3{0, 0, -1}, Vec3{0, 1, 0});
    SetVolume(1.0f);
}

void Sound3D::Shutdown() {
    // Deleting a source calls OpenAL, so the list is emptied before alutExit closes the context.
    if (activeSounds) {
        activeSounds->DeleteCache();
        activeSounds->DeleteSources();
    }
    if (!initialised) return;
    alutExit();
    initialised = 0;
}

void Sound3D::SetListenerPosition(const Vec3& position) {
    // Stored even without a device; ScoreSource measures distances from this copy, not from
    // OpenAL's.
    listenerPosition = position;
    if (!initialised) return;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    // Discards any error here, so that the next checked call does not take it for its own.
    alGetError();
}

void Sound3D::SetListenerVelocity(const Vec3& velocity) {
    if (!initialised) return;
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alGetError();
}

void Sound3D::SetListenerDirection(const Vec3& direction) {
    if (!initialised) return;
    ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    // OpenAL takes both vectors in one call, forward first and then up, so the current six floats
    // are read back and only the first three change. A failed read leaves the orientation as it
    // was.
    alGetListenerfv(AL_ORIENTATION, orientation);
    if (alGetError() != AL_NO_ERROR) return;
    orientation[0] = direction.x;
    orientation[1] = direction.y;
    orientation[2] = direction.z;
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
}

void Sound3D::SetListenerOrientation(const Vec3& at, const Vec3& up) {
    if (!initialised) return;
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
}

void Sound3D::SetVolume(float value) {
    // OpenAL rejects a negative gain, so the value stops at 0.
    volume = value < 0.0f ? 0.0f : value;
    ApplyGain();
}

void Sound3D::SetDuckFactor(float value) {
    // Update calls this each frame; once the duck rests at 1.0 or at the floor, OpenAL is left
    // alone.
    if (value == duck) return;
    duck = value;
    ApplyGain();
}

void Sound3D::ApplyGain() {
    if (!initialised) return;
    alListenerf(AL_GAIN, volume * duck);
    alGetError();
}

// A sound created while loadingSounds is set goes to that list and gets no voice until the list
// becomes the active one, since Update looks only at activeSounds.
LocationSounds* Sound3D::Target() const { return loadingSounds ? loadingSounds : activeSounds; }

int32_t Sound3D::Play(const char* name, bool loop, const Vec3* position, float radius, float gain, bool useCache,
                      int32_t priority, SoundOwner* owner) {
    // A looped sound at gain 0 is still created: it scores 0 and takes no voice while its gain
    // stays there.
    if (!loop && gain == 0.0f) return 0;  // a one-shot nobody can hear
    const int32_t id = CreateSource(name, useCache);
    if (!id) return 0;
    Sound3DSource* source = Target()->FindSource(id);
    // There is no OpenAL source yet, so the setters below only store their values; ApplyParameters
    // sends them when Update grants a voice.
    source->owner = owner;
    source->SetPriority(priority);
    source->loop = loop ? 1 : 0;
    if (position) source->SetPosition(*position);
    source->SetDistances(radius, Sound3DSource::kRolloff);
    source->SetGain(gain);
    return id;
}

int32_t Sound3D::CreateSource(const char* name, bool useCache) {
    LocationSounds* list = Target();
    if (!initialised || !list || !name) return 0;
    auto* source = new Sound3DSource;
    int32_t at = 0;
    WaveCacheEntry* entry = list->FindWave(name, &at);
    bool loaded;
    if (useCache) {
        if (!entry) {
            auto* fresh = new WaveCacheEntry;
            if (fresh->Load(name)) {
                list->cache.Insert(at, &fresh);
                entry = fresh;
            } else {
                delete fresh;
            }
        }
        loaded = entry && source->LoadFromCache(entry, false);
    } else {
        // An entry cached earlier is used even without useCache, but a file loaded here is not
        // added to the cache.
        loaded = (entry && source->LoadFromCache(entry, false)) || source->LoadFile(name, false);
    }
    if (!loaded) {
        delete source;  // a sound that cannot be loaded is not kept
        return 0;
    }
    source->id = ++list->idCounter;
    // Until here at was a place in the cache; FindSource replaces it with the new id's place among
    // the sources.
    list->FindSource(source->id, &at);
    list->sources.Insert(at, &source);
    return source->id;
}

bool Sound3D::IsPlaying(int32_t id, LocationSounds* list) {
    if (!list) list = Target();
    if (!initialised || !list) return false;
    Sound3DSource* source = list->FindSource(id);
    return source && source->IsPlaying();
}

bool Sound3D::Stop(int32_t id, LocationSounds* list) {
    if (!list) list = Target();
    if (!list) return false;
    int32_t at = 0;
    Sound3DSource* source = list->FindSource(id, &at);
    if (!source) return false;
    // The owner hears nothing of this: the destructor frees the OpenAL objects without calling
    // OnStop or OnRemoved.
    list->sources.RemoveAt(at);
    delete source;
    return true;
}

bool Sound3D::SetSourcePosition(int32_t id, const Vec3& position, LocationSounds* list) {
    if (!list) list = Target();
    if (!list) return false;
    Sound3DSource* source = list->FindSource(id);
    if (!source) return false;
    source->SetPosition(position);
    return true;
}

void Sound3D::StopAll() {
    if (activeSounds) activeSounds->DeleteSources();
}

void Sound3D::AttachLocationSounds(LocationSounds* list, const Vec3& position, const Vec3& direction) {
    // The old list gives up its voices before the new one can claim any in Update.
    DetachLocationSounds(nullptr);
    SetListenerPosition(position);
    SetListenerDirection(direction);
    activeSounds = list;
}

void Sound3D::DetachLocationSounds(LocationSounds* list) {
    if (!activeSounds || (list && list != activeSounds)) return;
    // Only the OpenAL sources go. The buffers stay, so after the list is attached again these
    // sounds count as waiting and start from their beginning when they win a voice.
    for (int32_t i = 0; i < activeSounds->sources.count; ++i) activeSounds->sources.data[i]->DeleteSource();
    activeSounds = nullptr;
}

int32_t Sound3D::ScoreSource(Sound3DSource* source) const {
    float s = 0.0f;
    if (source->gain > 0.0f) {
        const float d2 = SquaredDistance(listenerPosition, source->position);
        if (d2 < source->radiusSquared) {
            // At distance 5 of radius 10 with gain 0.8 and priority 2, s is 0.5 * 0.8 = 0.4, then
            // 0.4 + 0.2 + 1 = 1.6, a score of about 16000. A priority low enough to push s to 0 or
            // below makes the sound count as unheard.
            s = (1.0f - FastSqrt(d2) / source->radius) * source->gain;
            if (s > 0.0f) s += static_cast<float>(source->priority) / 10.0f + 1.0f;
        }
    }
    // Priorities and gains come from data: extreme ones saturate instead of overflowing the score.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    source->score = static_cast<int32_t>(std::clamp(s * 10000.0f, -kLimit, kLimit));
    return source->score;
}

void Sound3D::Update() {
    const float step = static_cast<float>(realFrameTime);
    // The duck moves by the frame time, so going from 1.0 down to 0.3 takes 0.7 seconds at
    // whatever frame rate.
    SetDuckFactor(SoundIsSpeechPlaying() ? std::max(kDuckFloor, duck - step) : std::min(1.0f, duck + step));

    LocationSounds* list = activeSounds;
    if (!list) return;

    // Owners are called back from here and may stop sounds of their own, so after each callback
    // sources are found again by id rather than trusted by pointer.
    for (int32_t i = 0; i < list->sources.count;) {
        Sound3DSource* source = list->sources.data[i];
        // A one-shot ends by the frames' clock (its length played), not OpenAL's, which runs on the
        // wall clock: a slower or faster machine must not end a voice at another frame.
        bool ended;
        // A missing buffer marks a one-shot that was pushed out and released in the ranking below.
        // A buffer without a source is a sound still waiting for a voice.
        if (!source->hasBuffer) ended = true;
        else if (!source->hasSource) ended = false;
        else if (!source->loop) ended = source->HasEnded();
        else ended = source->GetState() == AL_STOPPED;
        if (!ended) {
            source->AdvanceClock(step);
            ScoreSource(source);
            ++i;
            continue;
        }
        const int32_t id = source->id;
        // Out of the list before the callback, so an owner that calls Stop with this id finds
        // nothing and the source is not deleted twice.
        list->sources.RemoveAt(i);
        if (source->owner) source->owner->OnRemoved();
        delete source;
        // With ids 3, 5 and 8, removing 5 leaves i at 1; if its owner also stops 3, only 8
        // remains, and i moves to 0 so that 8 is not skipped.
        list->FindSource(id, &i);  // the next id's place
    }

    list->scratch.Assign(list->sources);
    Sound3DSource** first = list->scratch.data;
    // The copy is sorted because the list itself must stay in id order. Equal scores keep that
    // order, so the older sound wins and voices do not swap between frames.
    std::stable_sort(first, first + list->scratch.count,
                     [](const Sound3DSource* a, const Sound3DSource* b) { return a->score > b->score; });
    std::vector<int32_t> ranked(static_cast<size_t>(list->scratch.count));
    for (int32_t i = 0; i < list->scratch.count; ++i) ranked[static_cast<size_t>(i)] = list->scratch.data[i]->id;

    for (size_t i = 0; i < ranked.size(); ++i) {
        Sound3DSource* source = list->FindSource(ranked[i]);
        if (!source) continue;
        if (i >= kVoices) {
            if (source->loop) {
                source->DeleteSource();
            } else {
                source->Stop();
                // OnStop may have deleted the sound, hence the second lookup. Release drops the
                // buffer, which the loop above takes as ended.
                if ((source = list->FindSource(ranked[i]))) source->Release();  // removed at the next step
            }
        } else if (source->score > 0) {
            if (!source->hasSource) {
                if (source->ApplyParameters()) source->Play(source->loop != 0);  // a looped sound from its start
            } else {
                source->SetPosition(source->position);
            }
        } else if (source->loop) {
            source->DeleteSource();
        } else {
            source->Stop();  // one that never had a voice waits until it can be heard
        }
    }
}
