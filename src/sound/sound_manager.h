#pragma once
// The sound manager: the sound device, the sample channels, the music and speech streams and the
// queue of looped sounds waiting for a channel. It decides which sound gets a channel (priorities,
// stealing, queueing), attenuates sounds placed in the world by their distance from the camera,
// ducks the music while speech or an exclusive sample plays, and runs the music's fades and
// follow-on music. One instance exists (soundManager), made by CreateSoundManager at start-up and
// driven once per frame through SoundUpdate; the rest of the game calls the functions of
// sound_interface.h rather than the manager itself.
//
// Every entry takes soundMutex, which the sound thread holds around its handlers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/math/vector.h"
#include "platform/sound/wave_format.h"
#include "sound/sound_globals.h"

class MusicStream;
class SoundChannel;
class SoundDevice;

// A looped sound waiting for a channel: queued because none was free or it was too quiet, or
// parked when its channel was taken or it became too quiet.
struct QueuedSound {
    std::string name;
    int32_t id = -1;  // -1: the entry is free
    int32_t volume = 0;
    int32_t pan = 0;
    float frequencyFactor = 1.0f;
    std::optional<Vec3> position;
    int8_t priority = 0;
    int32_t radius = 0;  // 0 or less: the default of AttenuateByDistance
};

class SoundManager {
public:
    static constexpr int kQueueSize = 31;
    static constexpr int kLowPriority = -50;         // below it a sound may take only half the channels
    static constexpr int kExclusivePriority = 10;    // from it a one-shot sound ducks everything else
    static constexpr int32_t kInaudible = -4000;     // one-shot sounds below it are dropped, looped ones wait
    static constexpr int32_t kParkVolume = -4400;    // a looped sound turned below it gives its channel up
    static constexpr float kStealGuard = 0.05f;      // seconds of game time after a start without steals
    static constexpr float kMusicStartWindow = 1.5f; // seconds a new music counts as active

    // Creation step by step: the channels and streams exist afterwards even when sound is off
    // (requested 0 channels) or the device cannot be opened; ready tells whether sound works.
    SoundManager(void* window, const void* deviceGuid, bool musicWanted, int channels);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Volumes in hundredths of a decibel, pans -10000 .. 10000. The id of the sound, or -1 when it
    // was not started (nor queued). position null: not placed in the world.
    int32_t Play(const char* name, bool loop, int priority, int32_t volume, int32_t pan, const Vec3* position,
                 int32_t radius);
    // Play with volume and pan from the sound's place relative to the camera.
    int32_t PlayAt(const char* name, bool loop, int priority, const Vec3& position, int32_t radius);
    int32_t PlaySample(const char* name, bool loop, int priority, int32_t volume);
    // True while the sound plays on a channel or waits in the queue.
    bool IsPlaying(int32_t id);
    // -1: every channel and queue entry.
    void Stop(int32_t id);
    void SetVolume(int32_t id, int32_t volume);
    void SetPan(int32_t id, int32_t pan);
    // Once per frame: music duck and clock, the end of an exclusive sound, restarts from the queue,
    // attenuation of placed sounds.
    void Update();
    // Moves a channel's sound into the queue so it resumes later; false when the queue is full (or
    // the sound has no id any more, so nobody could reach it).
    bool ParkChannel(int channelIndex);

    // loops: -1 endless, n > 0 n times, 0 nothing. A running music ends first (at once when it
    // started less than 1.5 s ago, else faded out by fadeStep) and the new one follows it.
    void PlayMusic(const char* name, int32_t loops, int32_t volume, int32_t fadeStep);
    // True during a music's first 1.5 s, later while its buffer plays.
    bool IsMusicActive();
    // For locations: keeps a running music of the same name (case-sensitive) and only sets its
    // loops; a null name fades the music out.
    void PlayLocationMusic(const char* name, int32_t loops, int32_t volume, int32_t fadeStep);
    // Fades out the running music when the name is null or is the music's.
    void StopLocationMusic(const char* name, int32_t fadeStep);

    // Fields in the order of the manager's data model (the primary buffer is the device's mix).
    WaveFormat format;  // 44.1 kHz 16-bit stereo, the channels' first format
    int32_t nextSequence = 0;  // numbers every Play request: the new sound's id and age
    void* window = nullptr;
    const void* device = nullptr;  // the wanted device; null, the default one, is the only kind here
    float lastStartTime = 0.0f;    // game time of the last start on a channel
    int32_t exclusiveChannel = -1;
    float musicTime = -1.0f;  // seconds since the music started; -1 before the first
    QueuedSound queue[kQueueSize];
    int32_t channelCount = 2;  // 2 .. 31
    bool ready = false;

private:
    bool Init(bool musicWanted, int requestedChannels);
    int CountLowPriority();
    QueuedSound* FindQueued(int32_t id);  // the first entry with the id (not -1), or null
    int32_t Queue(const char* name, int priority, int32_t volume, int32_t pan, const Vec3* position, int32_t radius);
    void SetDuckOffsets(int32_t offset, int except);
    void RestartFromQueue();
    void AttenuatePlacedSounds();

    std::unique_ptr<SoundDevice> ownedDevice;
    std::unique_ptr<SoundChannel> channels[kMaxSoundChannels];
    std::unique_ptr<MusicStream> music, speech;
};

extern SoundManager* soundManager;  // null until created

// Makes the device that CreateSoundManager opens (null, with the reason, when there is none): the
// SDL output unless a test puts its own here.
extern std::function<std::unique_ptr<SoundDevice>(std::string& error)> soundDeviceMaker;

// Destroys any manager, then creates one with channels channels (clamped to 2 .. 31; 0 leaves sound
// off) and, when it is ready, starts the sound thread. False when sound does not work; the manager
// then stays and every sound call does nothing.
bool CreateSoundManager(void* window, const void* deviceGuid, bool musicWanted, int channels);
// Stops everything and the sound thread, and deletes the manager. Must not be called holding soundMutex.
void DestroySoundManager();

// Volume and pan of a sound at position as heard at the current location's camera: silent (-4001,
// pan unchanged) beyond radius (850 unless above 0), quieter by up to 40 dB towards it, panned by
// its angle from the view's heading (a sound behind like its mirror in front) and its distance.
// Nothing changes without a current location. volume is lowered from its value on entry.
void AttenuateByDistance(const Vec3& position, int32_t& pan, int32_t& volume, int32_t radius);
// Linear 0 .. 1 to hundredths of a decibel (-10000 .. 0) and back.
int32_t VolumeToDecibels(float linear);
float DecibelsToVolume(int32_t hundredths);
