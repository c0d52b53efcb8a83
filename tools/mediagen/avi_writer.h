#pragma once
// AVI files encoded with FFmpeg's libraries: Motion JPEG pictures and an optional PCM sound track.
// The demo's intro movie and the movie files of the tests and benchmarks are made with it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AviClip {
    int width = 0;
    int height = 0;
    int rateNumerator = 15;  // frames per second = rateNumerator / rateDenominator
    int rateDenominator = 1;
    int frames = 0;
    // Fills rgb (width x height triples of red, green, blue, top row first) with a frame's picture.
    std::function<void(int frame, std::vector<uint8_t>& rgb)> picture;
    int channels = 0;  // 0: no sound track
    int sampleRate = 22050;
    int bits = 16;     // 8 (unsigned) or 16 (signed)
    int sampleFrames = 0;
    std::function<double(int sampleFrame, int channel)> sample;  // -1 .. 1
};

// The clip as the bytes of an AVI file; empty when the libraries refuse it.
std::string EncodeAvi(const AviClip& clip);

// The demo's data/movies/intro.avi: two seconds at 160 x 120, 15 frames a second, over 22.05 kHz
// 16-bit mono sound.
AviClip IntroClip();
