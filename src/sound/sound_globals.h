#pragma once
// The process-wide sound values that the sound manager, its channels, the sound thread and the
// streams share. The sound manager creates and destroys what they point to.

#include <cstdint>

class SoundChannel;
class SoundDevice;
class SoundEvent;

constexpr int kMaxSoundChannels = 31;
// Two per channel index (segment played, buffer stopped), then the music pair and the speech pair.
constexpr int kSoundEventSlots = 2 * kMaxSoundChannels + 4;

extern SoundDevice* directSound;                       // null when there is no sound device
extern SoundChannel* soundChannels[kMaxSoundChannels];
extern SoundEvent* soundEvents[kSoundEventSlots];      // null until created
extern int32_t soundVolumeOffset;  // hundredths of a decibel added to every channel's volume (initially 0)

// Creates the auto-reset, non-signalled events of streaming index i: entries 2i and 2i + 1.
void CreateSoundEventPair(int index);
// Closes every event and clears all slots.
void CloseSoundEvents();
