/*
 * Answers the game's sound calls without making any sound, and writes calls as text lines to
 * soundCalls in the order they arrive. A small state object remembers what was started, so that
 * later questions get consistent answers. It defines soundEnabled and swapSoundChannels itself, so
 * it cannot be linked together with the sources that define the real ones. No lock is taken, so
 * the calls must come from one thread at a time.
 */
#include "sound/sound_interface_placeholder.h"

#include <cstdio>
#include <set>

#include "foundation/vector.h"

uint8_t soundEnabled = 1;
uint8_t swapSoundChannels = 0;
std::vector<std::string> soundCalls;

namespace {

// Ids count up from 1 and so do not meet -1, the answer for no sound. Nothing here ends by itself:
// an id stays in playing until it is stopped or the state is reset.
struct StandIn {
    int32_t nextId = 1;
    std::set<int32_t> playing;
    int32_t globalVolume = 0;
    int32_t globalMusicVolume = 0;
    int32_t outFade = 0;
    bool musicPlaying = false;
    bool speechPlaying = false;
    std::string music;
    std::string savedMusic;
};
StandIn state;

std::string Number(double value) {
    char text[32];
    // Ten significant digits print each 32-bit integer exactly, so -10000 gives "-10000" and 0.5
    // gives "0.5".
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Builds lines such as "SoundSetPan(3, -500)", or "SoundStopMusic()" without arguments. Names are
// not quoted.
void Record(const char* function, std::initializer_list<std::string> arguments) {
    std::string line = function;
    line += '(';
    bool first = true;
    for (const std::string& argument : arguments) {
        if (!first) line += ", ";
        line += argument;
        first = false;
    }
    soundCalls.push_back(line + ')');
}

// A std::string must not be built from a null pointer, so a null name gets a visible text.
std::string Name(const char* name) { return name ? name : "(null)"; }

int32_t Start() {
    int32_t id = state.nextId++;
    state.playing.insert(id);
    return id;
}

}  // namespace

void ResetSoundPlaceholder() {
    soundCalls.clear();
    // Also restarts the ids at 1, so the same sequence of calls records the same lines after each
    // reset.
    state = StandIn();
    soundEnabled = 1;
    swapSoundChannels = 0;
}

bool SoundIsEnabled() { return soundEnabled != 0; }

int32_t SoundPlay(const char* name, int loop, int priority, int32_t volume, int32_t pan, int32_t radius) {
    // Recorded before the check, so a refused call shows up in soundCalls too.
    Record("SoundPlay", {Name(name), Number(loop), Number(priority), Number(volume), Number(pan), Number(radius)});
    return SoundIsEnabled() ? Start() : -1;
}

int32_t SoundPlayAt(const char* name, int loop, int priority, const Vec3& position, int32_t radius) {
    // The position counts as one argument with spaces between its parts, as in "1 2.5 -3".
    Record("SoundPlayAt", {Name(name), Number(loop), Number(priority),
                           Number(position.x) + " " + Number(position.y) + " " + Number(position.z), Number(radius)});
    return SoundIsEnabled() ? Start() : -1;
}

void SoundStop(int32_t id) {
    Record("SoundStop", {Number(id)});
    // Works while soundEnabled is 0; an unknown id changes nothing.
    if (id == -1)
        state.playing.clear();
    else
        state.playing.erase(id);
}

bool SoundIsPlaying(int32_t id) {
    Record("SoundIsPlaying", {Number(id)});
    // Clearing soundEnabled hides the playing ids without removing them; they count again once it
    // is set.
    return SoundIsEnabled() && state.playing.count(id) != 0;
}

void SoundSetVolume(int32_t id, int32_t volume) { Record("SoundSetVolume", {Number(id), Number(volume)}); }

void SoundSetPan(int32_t id, int32_t pan) { Record("SoundSetPan", {Number(id), Number(pan)}); }

int32_t SoundSetGlobalVolume(int32_t value) {
    Record("SoundSetGlobalVolume", {Number(value)});
    if (!SoundIsEnabled()) return -10000;
    if (value >= 1) return state.globalVolume;
    state.globalVolume = value;
    return value;
}

int32_t SoundSetGlobalMusicVolume(int32_t value) {
    Record("SoundSetGlobalMusicVolume", {Number(value)});
    if (!SoundIsEnabled()) return -10000;
    if (value <= 0) state.globalMusicVolume = value;
    return state.globalMusicVolume;
}

void SoundSetGlobalMusicFade(bool ducked) { Record("SoundSetGlobalMusicFade", {Number(ducked)}); }

void SoundOutFadeMusic(int32_t value) {
    Record("SoundOutFadeMusic", {Number(value)});
    state.outFade = value;
}

int32_t SoundGetOutFadeMusic() { return state.outFade; }

void SoundPlayMusic(const char* name, int32_t loops, int32_t volume) {
    Record("SoundPlayMusic", {Name(name), Number(loops), Number(volume)});
    if (!SoundIsEnabled()) return;
    state.musicPlaying = true;
    // Replaces the current music at once; there is no queue for a follow-on.
    state.music = Name(name);
}

void SoundStopMusic() {
    Record("SoundStopMusic", {});
    if (SoundIsEnabled()) state.musicPlaying = false;
}

bool SoundIsMusicPlaying() { return SoundIsEnabled() && state.musicPlaying; }

// Only recorded: a music told to fade still counts as playing.
void SoundFadeOutMusic(int32_t step) { Record("SoundFadeOutMusic", {Number(step)}); }

void SoundSetMusicStreamVolume(int32_t volume) { Record("SoundSetMusicStreamVolume", {Number(volume)}); }

bool SoundPlaySpeech(const char* name, int32_t volume) {
    Record("SoundPlaySpeech", {Name(name), Number(volume)});
    // A refused speech also clears the flag, so an earlier one no longer counts as playing.
    state.speechPlaying = SoundIsEnabled();
    return state.speechPlaying;
}

void SoundStopSpeech() {
    Record("SoundStopSpeech", {});
    if (SoundIsEnabled()) state.speechPlaying = false;
}

bool SoundIsSpeechPlaying() { return SoundIsEnabled() && state.speechPlaying; }

void SoundSaveLastMusic() {
    Record("SoundSaveLastMusic", {});
    // Without playing music the empty name is stored, which turns a later restore into a mere
    // record.
    if (SoundIsEnabled()) state.savedMusic = state.musicPlaying ? state.music : std::string();
}

void SoundRestoreLastMusic() {
    Record("SoundRestoreLastMusic", {});
    if (SoundIsEnabled() && !state.savedMusic.empty()) {
        // Set directly instead of through SoundPlayMusic, which would add a second line to
        // soundCalls.
        state.music = state.savedMusic;
        state.musicPlaying = true;
    }
}
