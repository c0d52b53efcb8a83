/*
 * Keeps three independent volumes, each starting at 1, so that a value set can be read back; only
 * the positional one is held at 0 or above.
 */
#include "sound/sound_volume_stand_ins.h"

namespace {
float volume3D = 1.0f;
float sampleVolume = 1.0f;
float musicVolume = 1.0f;
}  // namespace

float Sound3D::GetVolume() { return volume3D; }
void Sound3D::SetVolume(float volume) { volume3D = volume < 0.0f ? 0.0f : volume; }

float SoundGetVolume() { return sampleVolume; }
void SoundSetSampleVolume(float volume) { sampleVolume = volume; }

float SoundGetMusicVolume() { return musicVolume; }
void SoundSetMusicVolume(float volume) { musicVolume = volume; }
