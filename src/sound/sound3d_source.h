#pragma once
// One positional sound of a location: an OpenAL buffer with the decoded WAV and, while the sound
// holds one of the few voices, an OpenAL source. A sound without a voice keeps its parameters, so
// positional sound can give it a new source later (a looped sound then restarts from its start).
//
// Every OpenAL call is followed by alGetError; an error makes the operation answer false (or 0)
// without changing further state.

#include <cstdint>
#include <string>

#include "foundation/math/vector.h"

struct WaveCacheEntry;

// Told what becomes of a sound it owns.
class SoundOwner {
public:
    virtual ~SoundOwner() = default;
    // The sound started playing.
    virtual void OnPlay() = 0;
    // The sound's Stop operation stopped it.
    virtual void OnStop() = 0;
    // The frame step removed the sound because it had stopped.
    virtual void OnRemoved() = 0;
};

class Sound3DSource {
public:
    // How fast a voiced sound fades between its reference distance (radius / 2.3) and its reach.
    static constexpr float kRolloff = 12.0f;

    Sound3DSource() = default;
    // Release.
    virtual ~Sound3DSource();
    Sound3DSource(const Sound3DSource&) = delete;
    Sound3DSource& operator=(const Sound3DSource&) = delete;

    // CreateSource, then CreateBuffer; no buffer is made when the source failed.
    virtual bool Create();
    // Each makes its OpenAL object once; true when it exists afterwards.
    virtual bool CreateBuffer();
    virtual bool CreateSource();
    // DeleteSource, then DeleteBuffer.
    virtual void Release();
    // Also forgets the name: the sound is unloaded.
    virtual void DeleteBuffer();
    // Takes the voice away; the sound keeps its data and can get a new source later.
    virtual void DeleteSource();
    // Fills the buffer from a decoded WAV. The name loaded already succeeds at once (any letter
    // case); another name is released first. withSource also makes the source and sends the
    // parameters.
    virtual bool LoadFromCache(const WaveCacheEntry* entry, bool withSource);
    // The same, decoding the WAV file of a game path (WaveCacheEntry::Load).
    virtual bool LoadFile(const char* name, bool withSource);
    // Makes the source when missing and sends the buffer, gain, vectors and distances to it; needs a
    // loaded sound.
    virtual bool ApplyParameters();
    // Stores loop; starts the voiced sound and tells the owner.
    virtual bool Play(bool loop);
    // A loaded sound waiting for a voice counts as playing. A voiced one-shot plays until the game's
    // frames have moved its length on (AdvanceClock), whatever OpenAL's own clock says, so its end
    // falls on the same frame in every run; a looped one while OpenAL plays it.
    virtual bool IsPlaying();
    // The frame step: a voiced one-shot has played seconds more of its length.
    void AdvanceClock(float seconds);
    // A voiced one-shot whose length the frames have passed, or that was stopped.
    bool HasEnded() const { return hasSource && !loop && (stopped || played >= length); }
    // AL_SOURCE_STATE of a voiced, loaded sound; 0 otherwise or after an OpenAL error.
    virtual int32_t GetState();
    // Stops the voiced sound and tells the owner.
    virtual bool Stop();
    // Stored, and sent when the sound has a voice.
    virtual void SetPosition(const Vec3& value);
    // Beyond radius the sound is silent; it is at full gain up to radius / 2.3 and falls off with
    // rolloff between.
    virtual void SetDistances(float radius, float rolloff);
    virtual void SetGain(float value);
    virtual void SetPriority(int32_t value);

    uint32_t buffer = 0;  // OpenAL names, valid while hasBuffer / hasSource
    uint32_t source = 0;
    int32_t id = 0;
    uint8_t hasSource = 0;
    uint8_t hasBuffer = 0;
    std::string name;  // the loaded file; empty until loaded
    float radius = 500.0f;
    float radiusSquared = 250000.0f;
    float gain = 1.0f;
    uint8_t loop = 0;
    Vec3 position = {0, 0, 0};
    Vec3 velocity = {0, 0, 0};
    Vec3 direction = {0, 0, 0};
    int32_t priority = 0;
    int32_t score = 0;  // audibility of the last frame step
    float length = 0.0f;  // seconds of the loaded sound
    float played = 0.0f;  // game seconds since Play started the voice
    uint8_t stopped = 0;  // Stop silenced the voice
    SoundOwner* owner = nullptr;  // not owned

private:
    bool SendParameters();
};
