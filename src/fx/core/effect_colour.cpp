/*
 * Reads effect colours and draw settings from keys, blends colours, and steps an effect's colour
 * through fade in, hold and fade out. EffectColour keeps float channels for blending beside a
 * packed ARGB word for drawing, and its two setters keep both in step. ColourPhases holds the
 * phase and its timer, from which ApplyColour picks the colour.
 */
#include "fx/core/effect_colour.h"

#include "foundation/math/float_to_byte.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

namespace {

uint32_t PackChannel(float value) { return FloatToByte(value * 255.0f); }

// One colour of a pair: a hexadecimal word, or a list of four floats after the list's name.
void ReadColour(ParconCursor& key, EffectColour& colour) {
    // The list gives red, green, blue, alpha, while the hexadecimal word has alpha first.
    if (key.IsNextList()) {
        key.Next();
        ParconCursor values(key.CurrentList());
        const float r = values.NextFloat(true, 0.0f);
        const float g = values.NextFloat(true, 0.0f);
        const float b = values.NextFloat(true, 0.0f);
        const float a = values.NextFloat(true, 0.0f);
        colour.Set(r, g, b, a);
    } else {
        colour.SetPacked(static_cast<uint32_t>(key.NextIntBase(16, true, 0)));
    }
}

}  // namespace

void EffectColour::Set(float r, float g, float b, float a) {
    red = r;
    green = g;
    blue = b;
    alpha = a;
    packed = PackColour(r, g, b, a);
}

// 0x80FF0000 gives alpha 128 / 255, about 0.5, red 1, and green and blue 0.
void EffectColour::SetPacked(uint32_t argb) {
    packed = argb;
    alpha = static_cast<float>(argb >> 24) / 255.0f;
    red = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
    green = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    blue = static_cast<float>(argb & 0xFFu) / 255.0f;
}

uint32_t PackColour(float red, float green, float blue, float alpha) {
    return PackChannel(alpha) << 24 | PackChannel(red) << 16 | PackChannel(green) << 8 | PackChannel(blue);
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
uint32_t LerpColour(const EffectColour& a, const EffectColour& b, float t) {
    return PackColour(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
                      a.alpha + (b.alpha - a.alpha) * t);
}

void ReadColourPair(ParconCursor& key, EffectColour& start, EffectColour& end, uint8_t& additive) {
    ReadColour(key, start);
    ReadColour(key, end);
    // The flag is optional; without it additive keeps its earlier value.
    if (key.Next()) additive = key.AsInt(0) != 0 ? 1 : 0;
}

void ReadDrawGroup(ParconCursor& key, uint16_t& renderGroups) {
    const int32_t n = key.NextInt(true, 0);
    // Group 0 gives the mask 2 and group 4 gives 32; other numbers leave the mask unchanged.
    if (n >= 0 && n <= 4) renderGroups = static_cast<uint16_t>(2u << n);
}

void SetBlendFactors(uint32_t source, uint32_t destination) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    const uint32_t wantSource = source & 0xFu;
    const uint32_t wantDestination = destination & 0xFu;
    // The cached key holds the source factor in bits 20 to 23 and the destination in bits 16 to
    // 19. The device is called just for a factor that differs, so code that sets these states
    // elsewhere must update the key too, or a needed change is skipped.
    if (StateKeySource(cachedStateKey) != wantSource) {
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, wantSource);
        cachedStateKey = (cachedStateKey & ~0x00F00000u) | wantSource << 20;
    }
    if (StateKeyDestination(cachedStateKey) != wantDestination) {
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, wantDestination);
        cachedStateKey = (cachedStateKey & ~0x000F0000u) | wantDestination << 16;
    }
}

void ColourPhases::Begin(float startTime) {
    phase = kFadeIn;
    timer = 0.0f;
    duration = startTime;
}

// Moves on one phase per call without testing the timer; the caller decides when a phase is over.
void ColourPhases::Advance(float life, float startTime, float endTime) {
    switch (phase) {
        case kFadeIn:
            phase = kHold;
            timer = 0.0f;
            // The hold gets what the fades leave: life 5 with fades of 1 and 1.5 holds for 2.5.
            // Fades longer than the life make it negative.
            duration = life - (startTime + endTime);
            break;
        case kHold:
            phase = kFadeOut;
            timer = 0.0f;
            duration = endTime;
            break;
        case kFadeOut:
            phase = kEnded;
            break;
        default:
            break;
    }
}

// During the hold colour is not written, so the caller's value stands.
void ColourPhases::ApplyColour(const EffectColour& start, const EffectColour& end, uint32_t& colour) const {
    if (phase == kEnded) {
        colour = start.packed;
    } else if (phase == kFadeIn || phase == kFadeOut) {
        // A fade of no length has no ratio: every channel packs as 0, fully transparent, for the
        // one update it lasts.
        if (!(duration > 0.0f)) {
            colour = 0;
            return;
        }
        const float t = timer / duration;
        // At a quarter of its duration a fade in is a quarter of the way from start to end, and a
        // fade out a quarter of the way back.
        colour = phase == kFadeIn ? LerpColour(start, end, t) : LerpColour(end, start, t);
    }
}
