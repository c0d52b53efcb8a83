/*
 * Takes soundMutex, checks that the needed part of the sound system is available, and hands the
 * call to the sound manager or to a stream. Samples and the start of music go through
 * soundManager, while the other music and speech calls act on musicStream and speechStream
 * directly. The functions call one another with the mutex already held, which works only because
 * it is recursive. Volume settings live in the shared globals, and the remembered music lives in
 * the three saved values here.
 */
#include "sound/sound_interface.h"

#include <mutex>

#include "foundation/logging/missing_lookup.h"
#include "foundation/logging/debug_log.h"
#include "platform/sound/sound_buffer.h"
#include "sound/music_stream.h"
#include "sound/sound_channel.h"
#include "sound/sound_manager.h"

std::string savedMusicName;
int32_t savedMusicLoops = 0;
int32_t savedMusicVolume = 0;

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

// Shared by the normal start and the restore, so both hand the manager the same step.
constexpr int32_t kFadeStep = -300;

// Sends every playing sample's volume again, so a new soundVolumeOffset takes effect.
void ReapplySampleVolumes() {
    for (int i = 0; i < soundManager->channelCount; ++i) {
        SoundChannel* channel = soundChannels[i];
        // A channel's volume field holds the value without the offsets, and SetVolume adds them
        // afresh, so repeated calls do not add up: volume -500 with an offset of -1000 gives -1500
        // each time, before any ducking.
        if (channel && channel->id != -1 && channel->IsPlaying()) channel->SetVolume(channel->volume);
    }
}

}  // namespace

bool SoundIsEnabled() {
    Hold hold(soundMutex);
    return soundManager && soundEnabled && soundManager->ready;
}

bool SoundIsMusicEnabled() {
    Hold hold(soundMutex);
    return SoundIsEnabled() && musicEnabled && musicStream && musicStream->bufferReady;
}

int32_t SoundPlay(const char* name, int loop, int priority, int32_t volume, int32_t pan, int32_t radius) {
    Hold hold(soundMutex);
    return SoundIsEnabled() ? soundManager->Play(name, loop != 0, priority, volume, pan, nullptr, radius) : -1;
}

int32_t SoundPlayAt(const char* name, int loop, int priority, const Vec3& position, int32_t radius) {
    Hold hold(soundMutex);
    return SoundIsEnabled() ? soundManager->PlayAt(name, loop != 0, priority, position, radius) : -1;
}

void SoundStop(int32_t id) {
    Hold hold(soundMutex);
    if (soundManager && soundManager->ready) soundManager->Stop(id);
}

bool SoundIsPlaying(int32_t id) {
    Hold hold(soundMutex);
    return SoundIsEnabled() && soundManager->IsPlaying(id);
}

void SoundSetVolume(int32_t id, int32_t volume) {
    Hold hold(soundMutex);
    if (id != -1 && volume <= 0 && SoundIsEnabled()) soundManager->SetVolume(id, volume);
}

void SoundSetPan(int32_t id, int32_t pan) {
    Hold hold(soundMutex);
    if (id != -1 && SoundIsEnabled()) soundManager->SetPan(id, pan);
}

void SoundUpdate() {
    Hold hold(soundMutex);
    if (SoundIsEnabled()) soundManager->Update();
}

float SoundGetVolume() {
    Hold hold(soundMutex);
    // 0 is also the answer when sound is unavailable, so a caller cannot tell that from silence.
    return SoundIsEnabled() ? DecibelsToVolume(soundVolumeOffset) : 0.0f;
}

void SoundSetSampleVolume(float volume) {
    Hold hold(soundMutex);
    if (!SoundIsEnabled()) return;
    soundVolumeOffset = VolumeToDecibels(volume);
    ReapplySampleVolumes();
}

int32_t SoundSetGlobalVolume(int32_t value) {
    Hold hold(soundMutex);
    if (!SoundIsEnabled()) return kSoundVolumeSilent;
    // With an offset of -600, the value 1 returns -600 and changes nothing, while 0 sets full
    // volume and returns 0.
    if (value >= 1) return soundVolumeOffset;
    // A value below silence is stored as given; each channel limits the sum of its volume and
    // offsets instead.
    soundVolumeOffset = value;
    ReapplySampleVolumes();
    return value;
}

float SoundGetMusicVolume() {
    Hold hold(soundMutex);
    // Needs no available music: the last stored setting is returned even while SoundSetMusicVolume
    // would be refused.
    return musicVolume;
}

void SoundSetMusicVolume(float volume) {
    Hold hold(soundMutex);
    if (!SoundIsMusicEnabled()) return;
    // The setting is stored without the speech ducking. With volume 0.8 and musicDuck 0.3 the
    // stream gets the equivalent of 0.24, yet SoundGetMusicVolume still answers 0.8.
    musicVolume = volume;
    musicStream->SetGlobalVolume(VolumeToDecibels(volume * musicDuck));
}

int32_t SoundSetGlobalMusicVolume(int32_t value) {
    Hold hold(soundMutex);
    return SoundIsMusicEnabled() ? musicStream->SetGlobalVolume(value) : kSoundVolumeSilent;
}

// These three need only the music stream; without a manager there is none, and they do nothing.
void SoundSetGlobalMusicFade(bool ducked) {
    Hold hold(soundMutex);
    if (musicStream) musicStream->SetDucked(ducked);
}

void SoundOutFadeMusic(int32_t value) {
    Hold hold(soundMutex);
    if (musicStream) musicStream->SetOutFade(value);
}

int32_t SoundGetOutFadeMusic() {
    Hold hold(soundMutex);
    return musicStream ? musicStream->outFade : 0;
}

void SoundPlayMusic(const char* name, int32_t loops, int32_t volume) {
    Hold hold(soundMutex);
    if (SoundIsMusicEnabled()) soundManager->PlayMusic(name, loops, volume, kFadeStep);
}

void SoundStopMusic() {
    Hold hold(soundMutex);
    if (!SoundIsMusicEnabled()) return;
    // Dropped before the stream stops, so no follow-on is pending by then. The sound thread's
    // handlers wait for soundMutex and run only after both flags are cleared.
    musicStream->followPending = false;
    musicStream->Stop();
    musicStream->playing = false;
}

bool SoundIsMusicPlaying() {
    Hold hold(soundMutex);
    return SoundIsMusicEnabled() && musicStream->IsPlaying();
}

void SoundFadeOutMusic(int32_t step) {
    Hold hold(soundMutex);
    if (SoundIsMusicEnabled()) musicStream->FadeOut(step);
}

void SoundSetMusicStreamVolume(int32_t volume) {
    Hold hold(soundMutex);
    // A volume sent while no music plays is dropped, not kept for the next music.
    if (SoundIsMusicEnabled() && musicStream->IsPlaying()) musicStream->SetVolume(volume);
}

bool SoundPlaySpeech(const char* name, int32_t volume) {
    Hold hold(soundMutex);
    if (!SoundIsEnabled() || !speechStream) return false;
    // The old speech ends before the new file is opened, so it stays silent even when the open
    // fails.
    speechStream->Stop();
    speechStream->playing = false;
    if (speechStream->Open(name) < 0) {
        ReportMissing("sound", name, "the speech");
        debugLog->Warning(name ? name : "", 0, "Ogg file not found");
        return false;
    }
    return speechStream->Play(1, volume) >= 0;
}

void SoundStopSpeech() {
    Hold hold(soundMutex);
    if (!SoundIsEnabled() || !speechStream) return;
    speechStream->Stop();
    speechStream->playing = false;
}

bool SoundIsSpeechPlaying() {
    Hold hold(soundMutex);
    return SoundIsEnabled() && speechStream && speechStream->IsPlaying();
}

void SoundSaveLastMusic() {
    Hold hold(soundMutex);
    if (!SoundIsMusicEnabled()) return;
    if (!musicStream->IsPlaying()) {
        // The empty name alone marks that nothing is remembered. The old loops and volume stay,
        // but SoundRestoreLastMusic tests the name before using them.
        savedMusicName.clear();
        return;
    }
    // The position within the music is not kept, so a restore passes on just name, loops and
    // volume.
    savedMusicName = musicStream->currentName;
    savedMusicLoops = musicStream->loopsLeft;
    savedMusicVolume = musicStream->volume;
}

void SoundRestoreLastMusic() {
    Hold hold(soundMutex);
    // The saved values are not cleared here, so a second restore asks for the same music again.
    if (SoundIsMusicEnabled() && !savedMusicName.empty())
        soundManager->PlayMusic(savedMusicName.c_str(), savedMusicLoops, savedMusicVolume, kFadeStep);
}
