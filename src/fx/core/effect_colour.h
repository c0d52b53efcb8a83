#pragma once
// Colours and blending of the effect kinds that draw textured geometry of their own: a colour read
// from an effect file as floats with its packed ARGB form, the start and end colour pair of
// "color", the four colour phases a timed effect fades through, the draw group of "transparent",
// and the blend switch that sends only the factors the device does not have already.

#include <cstdint>

class ParconCursor;

// Four channels, nominally 0..1, and their packed form; after reading, packed matches the floats.
struct EffectColour {
    // From floats: packed by PackColour.
    void Set(float r, float g, float b, float a);
    // From a packed 0xAARRGGBB value: each float is its byte / 255.
    void SetPacked(uint32_t argb);

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    uint32_t packed = 0;
};

// Each channel x 255, clamped to 0..255 (not a number gives 0) and truncated; 0xAARRGGBB.
uint32_t PackColour(float red, float green, float blue, float alpha);
// a + (b - a) x t channel by channel, packed.
uint32_t LerpColour(const EffectColour& a, const EffectColour& b, float t);

// "color FIRST SECOND [ADDITIVE]": each colour a hexadecimal 0xAARRGGBB word or a list of red,
// green, blue and alpha floats (all four required); a third value sets additive (its whole number
// not 0) and leaves it as it was when absent. A missing colour is the Parcon missing-value error.
void ReadColourPair(ParconCursor& key, EffectColour& start, EffectColour& end, uint8_t& additive);

// "transparent N": N 0..4 chooses the draw group 2, 4, 8, 16 or 32; any other N changes nothing.
void ReadDrawGroup(ParconCursor& key, uint16_t& renderGroups);

// Sets the source and destination blend factors (Direct3D numbers), sending each only when it
// differs from what cachedStateKey records, and records them there.
void SetBlendFactors(uint32_t source, uint32_t destination);

// The current colour of a timed effect passes through fade-in (start to end colour over the start
// time), hold (life less both fade times; the colour is not recomputed), fade-out (end back to
// start over the end time) and ended (the start colour).
struct ColourPhases {
    enum : int { kFadeIn = 0, kHold = 1, kFadeOut = 2, kEnded = 3 };

    // Fade-in from its start, over the start time.
    void Begin(float startTime);
    // Fade-in to hold, hold to fade-out (each restarting the timer), fade-out to ended (the timer
    // runs on). From ended each kind decides; nothing changes here.
    void Advance(float life, float startTime, float endTime);
    // The phase's colour into colour: fade-in and fade-out interpolate by timer / duration, ended
    // gives the start colour, hold leaves colour alone. A fade of no length packs to 0.
    void ApplyColour(const EffectColour& start, const EffectColour& end, uint32_t& colour) const;

    int phase = kEnded;
    float timer = 0.0f;     // seconds in the phase
    float duration = 0.0f;  // seconds the phase lasts
};
