#pragma once
// The process-wide sound values that the sound manager, its channels, the sound thread and the
// streams share. The sound manager creates and destroys what they point to.

#include <cstdint>
#include <mutex>

class MusicStream;
class SoundChannel;
class SoundDevice;
class SoundEvent;

constexpr int kMaxSoundChannels = 31;
// Two per channel index (segment played, buffer stopped), then the music pair and the speech pair.
constexpr int kSoundEventSlots = 2 * kMaxSoundChannels + 4;

extern SoundDevice* directSound;                       // null when there is no sound device
extern SoundChannel* soundChannels[kMaxSoundChannels];
extern SoundEvent* soundEvents[kSoundEventSlots];      // null until created
extern MusicStream* musicStream;                       // stream index channelCount
extern MusicStream* speechStream;                      // stream index channelCount + 1
extern int32_t soundVolumeOffset;  // hundredths of a decibel added to every channel's volume (initially 0)
extern uint8_t soundEnabled;       // 0: samples, music and speech are refused (the scripts' SoundOff); initially 1
extern uint8_t musicEnabled;       // cleared when the manager is created without music; initially 1
extern float musicVolume;          // linear 0 .. 1, the music's share of the settings (initially 1)
extern float musicDuck;            // linear factor on the music while speech plays, 0.3 .. 1 (initially 1)
extern uint8_t swapSoundChannels;  // left and right exchanged when a sample starts (initially 0)

// Orders the sound thread's handlers against the main thread's sound calls: the thread holds it around
// each handler, and every entry of the sound manager, its global functions and the streams takes it.
// Recursive, because a handler may call such an entry (the end of a music starts its follow-on). Never
// held while the sound thread is joined (StopSoundThread). Channels take their own lock inside it.
extern std::recursive_mutex soundMutex;

// Creates the auto-reset, non-signalled events of streaming index i: entries 2i and 2i + 1.
void CreateSoundEventPair(int index);
// Closes every event and clears all slots.
void CloseSoundEvents();
