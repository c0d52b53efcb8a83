#pragma once
// Stand-in for the game's sound interface until the sound manager and its streams land: the global
// sound functions with their availability rules, acting as if a ready sound manager existed. Each
// call is appended to soundCalls so that callers can be checked; nothing is heard.

#include <cstdint>
#include <string>
#include <vector>

struct Vec3;

extern uint8_t soundEnabled;       // 0: samples, music and speech are refused (initially 1)
extern uint8_t swapSoundChannels;  // left and right exchanged when a sample plays (initially 0)

// Every call as text: "Name(argument, ...)", numbers as %.10g, names as given. Cleared by tests.
extern std::vector<std::string> soundCalls;
// Forgets the calls and the stand-in's state (ids, music, volumes); soundEnabled becomes 1.
void ResetSoundPlaceholder();

bool SoundIsEnabled();
// Volumes in hundredths of a decibel (0 full, negative quieter); -1 when nothing was started.
int32_t SoundPlay(const char* name, int loop, int priority, int32_t volume, int32_t pan, int32_t radius);
int32_t SoundPlayAt(const char* name, int loop, int priority, const Vec3& position, int32_t radius);
void SoundStop(int32_t id);  // -1: every sample; works while sound is switched off
bool SoundIsPlaying(int32_t id);
void SoundSetVolume(int32_t id, int32_t volume);
void SoundSetPan(int32_t id, int32_t pan);
// 1 or more asks, 0 or less sets; the master sample volume, -10000 when sound is unavailable.
int32_t SoundSetGlobalVolume(int32_t value);
// The same for music (values above 0 are ignored).
int32_t SoundSetGlobalMusicVolume(int32_t value);
void SoundSetGlobalMusicFade(bool ducked);
void SoundOutFadeMusic(int32_t value);
int32_t SoundGetOutFadeMusic();
void SoundPlayMusic(const char* name, int32_t loops, int32_t volume);
void SoundStopMusic();
bool SoundIsMusicPlaying();
void SoundFadeOutMusic(int32_t step);
void SoundSetMusicStreamVolume(int32_t volume);
bool SoundPlaySpeech(const char* name, int32_t volume);
void SoundStopSpeech();
bool SoundIsSpeechPlaying();
void SoundSaveLastMusic();
void SoundRestoreLastMusic();
