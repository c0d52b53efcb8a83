#pragma once
// Stand-in for the sound manager until it lands: only the channel count that the sound thread reads.

#include <cstdint>

class SoundManager {
public:
    int32_t channelCount = 0;  // 2 .. 31
};

extern SoundManager* soundManager;  // null until created
