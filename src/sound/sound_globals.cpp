/*
 * Defines the shared sound values and keeps ownership of the events in a private array, so other
 * code sees them only as the raw pointers in soundEvents.
 */
#include "sound/sound_globals.h"

#include <memory>

#include "platform/sound/sound_event.h"

SoundDevice* directSound = nullptr;
SoundChannel* soundChannels[kMaxSoundChannels] = {};
SoundEvent* soundEvents[kSoundEventSlots] = {};
MusicStream* musicStream = nullptr;
MusicStream* speechStream = nullptr;
std::recursive_mutex soundMutex;
int32_t soundVolumeOffset = 0;
uint8_t soundEnabled = 1;
uint8_t musicEnabled = 1;
float musicVolume = 1.0f;
float musicDuck = 1.0f;
uint8_t swapSoundChannels = 0;

namespace {
std::unique_ptr<SoundEvent> ownedEvents[kSoundEventSlots];
}  // namespace

void CreateSoundEventPair(int index) {
    // Index 32 fills slots 64 and 65, the last of the 66; 33 would need slot 67 and is refused.
    if (index < 0 || 2 * index + 1 >= kSoundEventSlots) return;
    for (int slot = 2 * index; slot <= 2 * index + 1; ++slot) {
        ownedEvents[slot] = std::make_unique<SoundEvent>();
        soundEvents[slot] = ownedEvents[slot].get();
    }
}

void CloseSoundEvents() {
    for (int slot = 0; slot < kSoundEventSlots; ++slot) {
        // Cleared before the event is destroyed, so the slot is not left pointing at it.
        soundEvents[slot] = nullptr;
        ownedEvents[slot].reset();
    }
}
