// The weather's looping sound slots.

#include <strings.h>

#include <cstring>

#include "sound/sound_manager.h"
#include "world/sky/weather.h"

namespace {

// The copy includes the terminating zero; null text gives an empty pointer, which is how the slots
// mark having no name.
std::unique_ptr<char[]> CopySoundName(const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

const char* NameOrNone(const char* text) { return text && *text ? text : nullptr; }

}  // namespace

void WeatherSound::Reset() {
    Stop();
    name.reset();
    volume = 1.0f;
    level = 0;
}

void WeatherSound::StoreName(const char* text) {
    text = NameOrNone(text);
    // Case matters here, so "Rain" replaces a stored "rain", whereas SetName treats the two as
    // equal.
    const bool same = (!text && !name) || (text && name && std::strcmp(text, name.get()) == 0);
    if (!same) name = CopySoundName(text);
}

void WeatherSound::SetVolume(float value) {
    volume = value;
    // Without an owner the intensity counts as 1, so the volume alone sets the level. A sound that
    // already plays keeps its old loudness until Play hands the new level over.
    const float intensity = owner ? owner->Intensity() : 1.0f;
    level = soundManager ? VolumeToDecibels(intensity * value) : 0;
}

void WeatherSound::Play() {
    // Callers check soundManager and the name first. An id whose sound has ended fails this test,
    // so a new sample starts and its id replaces the old one.
    if (soundId >= 0 && soundManager->IsPlaying(soundId))
        soundManager->SetVolume(soundId, level);
    else
        soundId = soundManager->PlaySample(name.get(), true, 0, level);
}

void WeatherSound::SetName(const char* text, bool play) {
    text = NameOrNone(text);
    const bool same = text && name && strcasecmp(text, name.get()) == 0;
    if (!same) name = CopySoundName(text);
    if (!soundManager) {
        soundId = -1;
        return;
    }
    if (!name) {
        Stop();
        return;
    }
    // The old sound must stop before Play, which would otherwise find it playing and only change
    // its loudness.
    if (!same) Stop();
    if (play && owner && owner->IsActive()) Play();
}

void WeatherSound::SetNameAndVolume(const char* text, float value, bool play) {
    // The volume goes first because SetName may call Play, which uses the stored level.
    SetVolume(value);
    SetName(text, play);
}

void WeatherSound::Refresh(float value) {
    SetVolume(value);
    if (soundManager && name && owner && owner->IsActive()) Play();
}

void WeatherSound::Restart() {
    if (!soundManager) return;
    Stop();
    if (name && owner && owner->IsActive()) soundId = soundManager->PlaySample(name.get(), true, 0, level);
}

void WeatherSound::Stop() {
    if (soundId < 0) return;
    if (soundManager) soundManager->Stop(soundId);
    soundId = -1;
}
