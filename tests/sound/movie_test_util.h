#pragma once
// Small AVI movies for tests, encoded by the demo content's writer: each frame one solid colour that
// names it, and a sound track at a constant level, so that what a sound buffer holds shows where the
// track ended.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "avi_writer.h"

// 0xRRGGBB of frame f: strong primaries and mixes, far apart after JPEG's rounding.
inline uint32_t FrameColour(int f) {
    static constexpr uint32_t kColours[] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020, 0x20E0E0, 0xE020E0};
    return kColours[f % 6];
}

// frames of width x height at fps frames a second (8: a frame's time is exact in binary); with channels, seconds of sound at level (0 .. 1).
inline AviClip SolidClip(int frames, int width = 32, int height = 16, int fps = 8, int channels = 0, int bits = 16,
                         int rate = 8000, double seconds = 0.0, double level = 0.5) {
    AviClip clip;
    clip.width = width;
    clip.height = height;
    clip.rateNumerator = fps;
    clip.frames = frames;
    clip.picture = [](int frame, std::vector<uint8_t>& rgb) {
        const uint32_t c = FrameColour(frame);
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            rgb[i] = static_cast<uint8_t>(c >> 16);
            rgb[i + 1] = static_cast<uint8_t>(c >> 8);
            rgb[i + 2] = static_cast<uint8_t>(c);
        }
    };
    clip.channels = channels;
    clip.bits = bits;
    clip.sampleRate = rate;
    clip.sampleFrames = static_cast<int>(seconds * rate);
    clip.sample = [level](int, int) { return level; };
    return clip;
}

// True when two 0xRRGGBB colours differ by at most tolerance in each component.
inline bool ColourNear(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}
