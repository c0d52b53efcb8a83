#include "sound/sound_globals.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "platform/sound/sound_event.h"
#include "sound/sound_thread.h"

SoundDevice* directSound = nullptr;
SoundChannel* soundChannels[kMaxSoundChannels] = {};
SoundEvent* soundEvents[kSoundEventSlots] = {};
MusicStream* musicStream = nullptr;
MusicStream* speechStream = nullptr;
std::recursive_mutex soundMutex;
int32_t soundVolumeOffset = 0;
uint8_t soundEnabled = 1;
uint8_t musicEnabled = 1;
float musicVolume = 1.0f;
float musicDuck = 1.0f;
uint8_t swapSoundChannels = 0;

namespace {
std::unique_ptr<SoundEvent> ownedEvents[kSoundEventSlots];
std::vector<std::string> pendingLines;  // guarded by soundMutex
}  // namespace

void SoundPrintf(const char* format, ...) {
    char line[Console::kMaxPrint + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::lock_guard<std::recursive_mutex> hold(soundMutex);
    if (IsSoundThread())
        pendingLines.emplace_back(line);
    else
        console->Print(line);
}

void PrintPendingSoundLines() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::recursive_mutex> hold(soundMutex);
        lines.swap(pendingLines);
    }
    for (const std::string& line : lines) console->Print(line.c_str());
}

void CreateSoundEventPair(int index) {
    if (index < 0 || 2 * index + 1 >= kSoundEventSlots) return;
    for (int slot = 2 * index; slot <= 2 * index + 1; ++slot) {
        ownedEvents[slot] = std::make_unique<SoundEvent>();
        soundEvents[slot] = ownedEvents[slot].get();
    }
}

void CloseSoundEvents() {
    for (int slot = 0; slot < kSoundEventSlots; ++slot) {
        soundEvents[slot] = nullptr;
        ownedEvents[slot].reset();
    }
}
