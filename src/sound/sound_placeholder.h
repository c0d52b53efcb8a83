#pragma once
// Stand-ins for the sound services that start-up, the frame step and shutdown call until the sound
// subsystem lands. They keep that subsystem's names; nothing is played.

class Sound3D {
public:
    // Opens positional sound and sets the listener.
    static void Init();
    // Frees every source and buffer and closes positional sound.
    static void Shutdown();
    // Per-frame step after the frame update.
    static void Update();
    // Master volume, 0 .. 1 (a negative value counts as 0).
    static float GetVolume();
    static void SetVolume(float volume);
};

// Creates the sound manager with its thread; false when no sound device is there (start-up goes on).
bool CreateSoundManager(void* window, int flags, bool primary, int channels);
void DestroySoundManager();
// The sound manager's per-frame update.
void SoundUpdate();

float SoundGetVolume();
void SoundSetSampleVolume(float volume);
float SoundGetMusicVolume();
void SoundSetMusicVolume(float volume);
