#pragma once
// The description of PCM sample data that sound buffers and WAV files share: the fields of a wave
// format record in file order.

#include <cstdint>

constexpr uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;  // bytes of one frame: channels x bits per sample / 8 for PCM
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;  // bytes of format-specific data after the record; 0 for PCM
};

// A PCM format the mixer plays: 8-bit unsigned or 16-bit signed samples, one or two channels, a
// block align that matches and a rate a buffer may play at.
bool IsPlayablePcm(const WaveFormat& format);
