#pragma once
// Positional sound: sounds that belong to things in the world, played in 3D through OpenAL. The one
// object sound3D holds the listener, a master volume lowered while speech plays, and the sound list
// of the active location. OpenAL voices are scarce: each frame step scores the sources by how well
// they can be heard and only the best seven hold an OpenAL source; the rest wait (looped sounds) or
// are dropped (one-shot sounds pushed out).
//
// Until Init succeeds every call is neutral: Play answers 0, the questions false.

#include <cstdint>

#include "foundation/math/vector.h"

class LocationSounds;
class Sound3DSource;
class SoundOwner;

class Sound3D {
public:
    static constexpr int kVoices = 7;
    static constexpr float kDuckFloor = 0.3f;  // the share of the volume left while speech plays

    // Opens the default OpenAL device; listener at the origin facing (0, 0, -1) with up (0, 1, 0).
    // Without a device positional sound stays off.
    void Init();
    // Deletes the sources and the cache of the active list and closes OpenAL.
    void Shutdown();

    void SetListenerPosition(const Vec3& position);
    void SetListenerVelocity(const Vec3& velocity);
    // Replaces the forward vector of the orientation and keeps its up vector.
    void SetListenerDirection(const Vec3& direction);
    void SetListenerOrientation(const Vec3& at, const Vec3& up);

    // The master gain, never below 0; the listener hears volume x duck.
    void SetVolume(float value);
    float GetVolume() const { return volume; }
    void SetDuckFactor(float value);

    // A new sound of the WAV file name: looped or one-shot, at position (none: the origin), silent
    // beyond radius, gain and priority for the choice of voices, owner told of its fate. useCache
    // keeps the decoded file in the list's cache. The sound starts at the next Update when it is
    // among the seven best. Its id, or 0 when nothing was created (a one-shot sound at gain 0, a
    // file that cannot be loaded, no list, positional sound off).
    int32_t Play(const char* name, bool loop, const Vec3* position, float radius, float gain, bool useCache,
                 int32_t priority, SoundOwner* owner);
    // Ids are counted per list: these three look the id up in list, or with none in the list Play
    // uses. A sound waiting for a voice counts as playing.
    bool IsPlaying(int32_t id, LocationSounds* list = nullptr);
    // Removes and deletes the sound; false when no sound has the id.
    bool Stop(int32_t id, LocationSounds* list = nullptr);
    // False when no sound has the id: callers learn so that their sound has ended.
    bool SetSourcePosition(int32_t id, const Vec3& position, LocationSounds* list = nullptr);
    // Deletes every sound of the active list; its cache stays.
    void StopAll();

    // Detaches the current list, places the listener and makes list the active one.
    void AttachLocationSounds(LocationSounds* list, const Vec3& listenerPosition, const Vec3& listenerDirection);
    // When list is none or the active one: every sound of the active list loses its voice (the sounds
    // stay in their list) and no list is active.
    void DetachLocationSounds(LocationSounds* list = nullptr);

    // Once per frame after the frame update: the speech duck, the removal of stopped sounds and the
    // choice of the seven voices.
    void Update();

    // The steps of Play and Update.
    int32_t CreateSource(const char* name, bool useCache);
    // 0 when unheard; within reach 10000 .. 20000, plus 1000 per priority unit. Also stored on the source.
    int32_t ScoreSource(Sound3DSource* source) const;

    uint8_t initialised = 0;
    Vec3 listenerPosition = {0, 0, 0};
    float volume = 1.0f;
    float duck = 1.0f;
    LocationSounds* activeSounds = nullptr;   // the current location's list
    LocationSounds* loadingSounds = nullptr;  // set while a location loads; new sounds go there

private:
    // Where Play, IsPlaying, Stop and SetSourcePosition work.
    LocationSounds* Target() const;
    void ApplyGain();
};

extern Sound3D sound3D;
