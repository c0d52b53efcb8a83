#pragma once
// Stand-ins for the volume services of the sound subsystem that the settings code reads and sets
// before the sound subsystem exists. They keep the sound subsystem's names and are replaced by it.

class Sound3D {
public:
    // Master volume of positional sound, 0 .. 1.
    static float GetVolume();
    // A negative value counts as 0.
    static void SetVolume(float volume);
};

// Volume of the samples (GUI and effects), 0 .. 1.
float SoundGetVolume();
void SoundSetSampleVolume(float volume);
// Music volume, 0 .. 1.
float SoundGetMusicVolume();
void SoundSetMusicVolume(float volume);
