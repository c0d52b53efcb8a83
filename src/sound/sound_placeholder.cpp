#include "sound/sound_placeholder.h"

namespace {
float volume3D = 1.0f;
float sampleVolume = 1.0f;
float musicVolume = 1.0f;
}  // namespace

void Sound3D::Init() {}
void Sound3D::Shutdown() {}
void Sound3D::Update() {}
float Sound3D::GetVolume() { return volume3D; }
void Sound3D::SetVolume(float volume) { volume3D = volume < 0.0f ? 0.0f : volume; }

bool CreateSoundManager(void*, int, bool, int) { return false; }
void DestroySoundManager() {}
void SoundUpdate() {}

float SoundGetVolume() { return sampleVolume; }
void SoundSetSampleVolume(float volume) { sampleVolume = volume; }
float SoundGetMusicVolume() { return musicVolume; }
void SoundSetMusicVolume(float volume) { musicVolume = volume; }
