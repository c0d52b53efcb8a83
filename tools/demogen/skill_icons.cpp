// demogen_skills ICONS.tga: the demo heroes' skill pictures on one 1024 x 1024 32-bit sheet, each
// 64 x 64, in two bands of three rows: learnt ("on"), not learnt ("ton", dimmed) and selected ("toff",
// a gold rim). Band 0, columns 0 - 3: strong hit (a blade), stamina (a running stride of three
// chevrons), dodge (a half shield), gift (a star); columns 4 - 15: finishing blow, swirl of the dead,
// sacrifice, shake, rebuke, poison knowledge, intimidate, divine punishment, brave look, light of
// faith, mana regeneration, energy concentration. Band 1, columns 0 - 12: resist magic, weaken against
// fire, steadfast faith, thick air, heal friend, daring command, prudent command, care virtue,
// puncture, speed, camouflage, happiness, imprison, weaken against water, weaken against ether. Those
// later ones are each a ring pattern of their own (a count of dots, spokes, petals or corners) in a
// colour of their own (the last two share the colours of the first two, in shapes of their own). Each picture sits on a
// dark round plate; the rest of the sheet is empty.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "demo_image.h"

namespace {

constexpr int kSheetSize = 1024;
constexpr int kLaterSkills = 27;
// The colour wheel's steps: the first 25 later skills each have a colour of their own.
constexpr int kHueSteps = 25;
constexpr int kIcon = 64;

uint32_t Rgb(float r, float g, float b) {
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Whether (cx, cy) lies on the column's sign; y grows downwards.
bool OnSign(int column, float cx, float cy) {
    switch (column) {
        case 0: {  // a blade from bottom left to top right, with a cross guard
            const float along = (cx - cy) * 0.7071f, across = (cx + cy) * 0.7071f;
            return (std::fabs(across) < 3.5f && along > -18.0f && along < 22.0f) ||
                   (std::fabs(along + 12.0f) < 2.5f && std::fabs(across) < 10.0f);
        }
        case 1:  // three chevrons pointing right
            for (float x0 : {-16.0f, -4.0f, 8.0f})
                if (std::fabs(cx - x0 - (12.0f - std::fabs(cy)) * 0.6f) < 3.0f && std::fabs(cy) < 14.0f) return true;
            return false;
        case 2:  // a shield: flat top, round bottom, its left half bright
            return cy > -18.0f && std::fabs(cx) < 16.0f && (cy < 0.0f || std::hypot(cx, cy) < 16.0f) && cx < 2.0f;
        default: {  // a five-pointed star
            const float angle = std::atan2(cy, cx), r = std::hypot(cx, cy);
            const float spike = std::fabs(std::fmod(angle * 5.0f / 6.2831853f + 100.25f, 1.0f) - 0.5f) * 2.0f;
            return r < 8.0f + 14.0f * spike;
        }
    }
}

// The later skills' ring patterns: skill k has 3 + k % 5 parts, of the shape k / 5.
bool OnRingSign(int k, float cx, float cy) {
    const float r = std::hypot(cx, cy), angle = std::atan2(cy, cx);
    const float parts = static_cast<float>(3 + k % 5);
    const float step = 6.2831853f / parts;
    const float offset = std::fabs(std::fmod(angle + 100.0f * step, step) - 0.5f * step);  // angle to the nearest part
    switch (k / 5) {
        case 0: return std::hypot(r * std::sin(offset), r * std::cos(offset) - 16.0f) < 5.0f;  // dots
        case 1: return r > 6.0f && r < 23.0f && r * std::sin(offset) < 2.5f;                   // spokes
        case 2: return r < 23.0f * std::cos(0.5f * parts * offset) && r > 4.0f;               // petals
        case 3: return std::fabs(r * std::cos(offset) - 17.0f * std::cos(0.5f * step)) < 2.5f;  // a polygon
        default: return r < 5.0f || (r > 14.0f && r < 22.0f && r * std::sin(offset) < 3.0f);  // centre and teeth
    }
}

uint32_t IconPixel(int column, int row, float cx, float cy) {
    const float r = std::hypot(cx, cy);
    if (row == 2 && r >= 27.0f && r < 30.0f) return WithAlpha(1.0f, Rgb(0.95f, 0.8f, 0.3f));
    if (r >= 30.0f) return 0;
    const int later = column - 4;  // the later skills count on from the fifth column
    const bool on = later < 0 ? OnSign(column, cx, cy) : OnRingSign(later, cx, cy);
    if (!on) return WithAlpha(1.0f, Rgb(0.08f, 0.07f, 0.1f));
    const float light = row == 1 ? 0.4f : 1.0f;
    static const float kColours[4][3] = {{0.85f, 0.9f, 1.0f}, {0.4f, 0.95f, 0.45f}, {0.45f, 0.6f, 1.0f}, {1.0f, 0.85f, 0.3f}};
    float c[3];
    if (later < 0) {
        for (int i = 0; i < 3; ++i) c[i] = kColours[column][i];
    } else {
        // Colours around the wheel, bright enough to read on the plate.
        const float hue = 6.2831853f * static_cast<float>(later * 7 % kHueSteps) / kHueSteps;
        for (int i = 0; i < 3; ++i) c[i] = 0.65f + 0.35f * std::cos(hue - 2.0943951f * static_cast<float>(i));
    }
    return WithAlpha(1.0f, Rgb(c[0] * light, c[1] * light, c[2] * light));
}

uint32_t SheetPixel(int x, int y) {
    const int column = x / kIcon, row = y / kIcon;
    const int band = row / 3;
    const int skill = band * 16 + column;  // 0 - 3 the first four, then the later ones
    if (band > 1 || skill >= 4 + kLaterSkills) return 0;
    const float cx = static_cast<float>(x % kIcon) + 0.5f - kIcon / 2.0f;
    const float cy = static_cast<float>(y % kIcon) + 0.5f - kIcon / 2.0f;
    return IconPixel(skill, row % 3, cx, cy);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_skills ICONS.tga\n");
        return 64;
    }
    if (!WriteSquareImage(argv[1], kSheetSize, SheetPixel)) {
        std::fprintf(stderr, "demogen_skills: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
