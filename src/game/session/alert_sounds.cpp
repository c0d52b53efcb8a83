// The hero's warning sounds: low hit points and low mana, played as samples through the sound
// manager with the names config.txt gave. The two mana alerts share one sound id, so the short one
// cuts the long one off.

#include <algorithm>

#include "foundation/logging/missing_lookup.h"
#include "game/session/game_session.h"
#include "sound/sound_manager.h"

namespace {

constexpr int kAlertPriority = 10;
constexpr int32_t kAlertVolume = 0;
constexpr int kHpAlert = 0;
constexpr int kManaAlert = 1;

// The sound's id; 0 when it did not start (the manager's -1 would stop every sound when stopped).
int32_t StartAlert(const std::string& sample) {
    return std::max<int32_t>(0, soundManager->PlaySample(sample.c_str(), false, kAlertPriority, kAlertVolume));
}

// A warning config.txt names no sample for stays silent; the miss names the configuration key.
bool Configured(const std::string& sample, const char* key) {
    if (sample.empty()) ReportMissing("sound", key, "config.txt");
    return !sample.empty();
}

// The sample unless its sound still plays.
void PlayUnlessPlaying(const std::string& sample, const char* key, int32_t& id) {
    if (!Configured(sample, key) || !soundManager) return;
    if (id && soundManager->IsPlaying(id)) return;
    id = StartAlert(sample);
}

void StopAlert(int32_t& id) {
    if (!id || !soundManager) return;
    soundManager->Stop(id);
    id = 0;
}

}  // namespace

void GameSession::PlayHpAlert() { PlayUnlessPlaying(hpAlert, "hpAlert", alertSoundIds[kHpAlert]); }

void GameSession::StopHpAlert() { StopAlert(alertSoundIds[kHpAlert]); }

void GameSession::PlayManaAlert() { PlayUnlessPlaying(manaAlert, "manaAlert", alertSoundIds[kManaAlert]); }

void GameSession::PlayManaAlertShort() {
    if (!Configured(manaAlertShort, "manaAlertShort") || !soundManager) return;
    int32_t& id = alertSoundIds[kManaAlert];
    if (id && soundManager->IsPlaying(id)) soundManager->Stop(id);
    id = StartAlert(manaAlertShort);
}

void GameSession::StopManaAlert() { StopAlert(alertSoundIds[kManaAlert]); }
