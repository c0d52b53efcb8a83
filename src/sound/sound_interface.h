#pragma once
// The game's sound functions: the script bindings, the GUI, the locations, the game flow and the
// settings call these instead of the sound manager. Each first checks that sound (or music) is
// available and otherwise answers its neutral value (-1, false, 0 or -10000) and changes nothing,
// so every one is safe without a sound manager.
//
// Volumes are hundredths of a decibel (0 full, -10000 silent) unless called linear (0 .. 1); pans
// -10000 (left) .. 10000 (right). Sound ids are positive; -1 means none.

#include <cstdint>
#include <string>

#include "sound/sound_globals.h"

struct Vec3;

// The music SoundSaveLastMusic remembered (the name is emptied when a manager is created).
extern std::string savedMusicName;
extern int32_t savedMusicLoops;
extern int32_t savedMusicVolume;

// A manager exists, is ready and soundEnabled is set.
bool SoundIsEnabled();
// SoundIsEnabled, musicEnabled is set and the music stream has its buffer.
bool SoundIsMusicEnabled();

int32_t SoundPlay(const char* name, int loop, int priority, int32_t volume, int32_t pan, int32_t radius);
int32_t SoundPlayAt(const char* name, int loop, int priority, const Vec3& position, int32_t radius);
// -1: every sample. Works while soundEnabled is cleared, so switching sound off can silence it.
void SoundStop(int32_t id);
bool SoundIsPlaying(int32_t id);
// Ignored for id -1 and for volumes above 0.
void SoundSetVolume(int32_t id, int32_t volume);
void SoundSetPan(int32_t id, int32_t pan);
// The sound manager's step, once per frame.
void SoundUpdate();

// The samples' master volume, linear (the stored setting).
float SoundGetVolume();
void SoundSetSampleVolume(float volume);
// 1 or more asks, 0 or less sets the samples' master volume; -10000 when sound is unavailable.
int32_t SoundSetGlobalVolume(int32_t value);
// The music's volume, linear (the stored setting).
float SoundGetMusicVolume();
void SoundSetMusicVolume(float volume);
// The music stream's global volume (values above 0 ask); -10000 when music is unavailable.
int32_t SoundSetGlobalMusicVolume(int32_t value);
// The music 600 lower while set.
void SoundSetGlobalMusicFade(bool ducked);
// A lasting reduction of the music (values above 0 are ignored), and its value.
void SoundOutFadeMusic(int32_t value);
int32_t SoundGetOutFadeMusic();

// loops: -1 endless. A running music ends first and this one follows it.
void SoundPlayMusic(const char* name, int32_t loops, int32_t volume);
// At once, dropping any follow-on music.
void SoundStopMusic();
bool SoundIsMusicPlaying();
void SoundFadeOutMusic(int32_t step);
void SoundSetMusicStreamVolume(int32_t volume);
// Replaces any speech and plays the file once; false when it could not be opened or started.
bool SoundPlaySpeech(const char* name, int32_t volume);
void SoundStopSpeech();
bool SoundIsSpeechPlaying();
// Remembers the playing music with its remaining loops and volume (nothing playing: forgets it);
// SoundRestoreLastMusic plays what was remembered.
void SoundSaveLastMusic();
void SoundRestoreLastMusic();
