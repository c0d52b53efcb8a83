// demogen_spells ICONS.tga: the demo spells' icons on one 512 x 512 32-bit sheet, each 64 x 64. Rows 0
// 2 and 4 hold the icons, rows 1, 3 and 5 the same dimmed for "cannot be cast now". Row 0: the fireball,
// the healing cross, then multishot, fire wall, mana shield, demon, earth crack, ice ring; row 2:
// teleport, thunder, flash, ice flash, call, stone, possession, hologram; row 4: damage flash, decoy,
// the imp of the demon item, venom (a green drop), mending (a cross in a ring). Each icon sits on
// a dark round plate; the later ones are a sign in the colour of their school (the venom's green).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "demo_image.h"

namespace {

constexpr int kSheetSize = 512;
constexpr int kIcon = 64;

uint32_t Rgb(float r, float g, float b) {
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A ball of fire inside the plate: white-yellow in the middle, red at the rim, its flames licking
// upwards.
uint32_t FireballPixel(float cx, float cy) {
    const float r = std::hypot(cx, cy);
    const float flame = std::hypot(cx - 0.3f * cy, cy) * (cy < 0.0f ? 0.7f : 1.0f) + 0.08f * std::sin(9.0f * std::atan2(cy, cx));
    const float heat = 1.0f - flame / 17.0f;
    if (heat > 0.0f && r < 27.0f) return WithAlpha(1.0f, Rgb(1.0f, 0.25f + 0.75f * heat, 0.1f + 0.9f * heat * heat));
    if (r < 30.0f) return WithAlpha(1.0f, Rgb(0.12f, 0.06f, 0.04f));
    return 0;
}

// A green cross of light on its plate.
uint32_t HealPixel(float cx, float cy) {
    const float ax = std::fabs(cx), ay = std::fabs(cy);
    if ((ax < 6.0f && ay < 20.0f) || (ay < 6.0f && ax < 20.0f)) {
        const float glow = 1.0f - std::fmin(ax, ay) / 8.0f;
        return WithAlpha(1.0f, Rgb(0.3f + 0.6f * glow, 0.9f, 0.35f + 0.5f * glow));
    }
    if (std::hypot(cx, cy) < 30.0f) return WithAlpha(1.0f, Rgb(0.04f, 0.1f, 0.06f));
    return 0;
}

// The signs of the later spells, in cell order after the healing cross.
enum class Sign { kArrows, kWall, kRing, kHorns, kCrack, kDots, kChevrons, kBolt, kStar, kFlake, kCircles, kBlock, kEye, kTwin, kSparks, kDecoy, kImp, kDrop, kRingCross };

bool SignCovers(Sign sign, float cx, float cy) {
    const float r = std::hypot(cx, cy);
    const float angle = std::atan2(cy, cx);
    switch (sign) {
        case Sign::kArrows:  // three arrows side by side, points up
            for (float x : {-12.0f, 0.0f, 12.0f})
                if ((std::fabs(cx - x) < 2.0f && cy > -14.0f && cy < 18.0f) ||
                    (cy < -10.0f && cy > -20.0f && std::fabs(cx - x) < (cy + 20.0f) * 0.5f))
                    return true;
            return false;
        case Sign::kWall:  // a row of flames over a band
            return (cy > 6.0f && cy < 14.0f && std::fabs(cx) < 22.0f) ||
                   (cy <= 6.0f && cy > -16.0f && std::fabs(cx) < 22.0f &&
                    std::fabs(std::fmod(cx + 22.0f, 11.0f) - 5.5f) < (cy + 16.0f) * 0.25f);
        case Sign::kRing: return r > 15.0f && r < 21.0f;
        case Sign::kHorns:  // two horns over a head
            return r < 10.0f || (std::fabs(std::fabs(cx) - 12.0f + 0.5f * (cy + 8.0f)) < 3.0f && cy < -4.0f && cy > -22.0f);
        case Sign::kCrack: return std::fabs(cx - 8.0f * std::sin(cy * 0.35f)) < 2.5f && std::fabs(cy) < 22.0f;
        case Sign::kDots:
            for (int i = 0; i < 6; ++i) {
                const float a = static_cast<float>(i) * 1.0472f;
                if (std::hypot(cx - 17.0f * std::cos(a), cy - 17.0f * std::sin(a)) < 4.5f) return true;
            }
            return r < 5.0f;
        case Sign::kChevrons:
            for (float y : {-12.0f, 0.0f, 12.0f})
                if (std::fabs(cy - y + 0.6f * std::fabs(cx)) < 2.5f && std::fabs(cx) < 16.0f) return true;
            return false;
        case Sign::kBolt:
            return std::fabs(cx - (cy < 0.0f ? -0.5f * cy - 6.0f : 6.0f - 0.5f * cy) * (std::fabs(cy) < 2.0f ? 0.0f : 1.0f)) < 3.0f &&
                   std::fabs(cy) < 22.0f;
        case Sign::kStar: return r < 22.0f * (0.45f + 0.55f * std::fabs(std::cos(4.0f * angle)));
        case Sign::kFlake: return r < 21.0f && std::fabs(std::sin(3.0f * angle)) * r < 2.5f;
        case Sign::kCircles: return (r > 5.0f && r < 8.0f) || (r > 13.0f && r < 16.0f) || (r > 20.0f && r < 23.0f);
        case Sign::kBlock:  // a block of stone with a crack across it
            return std::fabs(cx) < 17.0f && std::fabs(cy) < 17.0f && std::fabs(cy - 0.4f * cx - 3.0f * std::sin(cx * 0.5f)) > 1.5f;
        case Sign::kEye:  // an eye: the lids' outline and the pupil
            return r < 5.0f || (std::fabs(std::fabs(cy) - 10.0f * (1.0f - cx * cx / 484.0f)) < 2.0f && std::fabs(cx) < 22.0f);
        case Sign::kTwin:  // two heads and shoulders side by side, the right one only outlined
            for (float x : {-9.0f, 9.0f}) {
                const float head = std::hypot(cx - x, cy + 8.0f), body = std::hypot((cx - x) * 0.8f, cy - 14.0f);
                const bool solid = head < 6.0f || (body < 11.0f && cy > 6.0f);
                const bool rim = (head > 4.5f && head < 6.5f) || (body > 9.5f && body < 11.5f && cy > 5.0f);
                if (x < 0.0f ? solid : rim) return true;
            }
            return false;
        case Sign::kSparks:  // a zigzag bolt inside a ring of sparks
            return (std::fabs(cx - 5.0f * (std::fabs(std::fmod(cy + 40.0f, 10.0f) - 5.0f) - 2.5f)) < 2.0f && std::fabs(cy) < 13.0f) ||
                   (r > 17.0f && r < 22.0f && std::fabs(std::sin(6.0f * angle)) > 0.7f);
        case Sign::kDecoy:  // the demon's horned head drawn in dashes
            return ((r > 8.0f && r < 11.0f) ||
                    (std::fabs(std::fabs(cx) - 12.0f + 0.5f * (cy + 8.0f)) < 2.0f && cy < -6.0f && cy > -22.0f)) &&
                   std::sin(2.0f * (cx + cy)) > -0.3f;
        case Sign::kImp: {  // a small horned head over two bat wings spread to either side
            const float wing = std::fabs(cx);
            const bool wings = wing > 6.0f && wing < 24.0f && cy > -2.0f - 0.5f * (wing - 6.0f) && cy < 10.0f - 0.3f * wing &&
                               std::fmod(wing, 6.0f) > 1.0f;
            const bool horns = std::fabs(std::fabs(cx) - 6.0f + 0.4f * (cy + 10.0f)) < 1.5f && cy < -10.0f && cy > -19.0f;
            return std::hypot(cx, cy + 4.0f) < 6.0f || (std::fabs(cx) < 3.5f && cy > 0.0f && cy < 16.0f) || wings || horns;
        }
        case Sign::kDrop:  // a drop of venom: round below, drawn to a point above
            return std::hypot(cx, cy - 6.0f) < 12.0f || (cy < 6.0f && cy > -20.0f && std::fabs(cx) < (cy + 20.0f) * 0.45f);
        case Sign::kRingCross:  // a small cross inside a ring
            return (r > 16.0f && r < 21.0f) || (std::fabs(cx) < 3.5f && std::fabs(cy) < 11.0f) ||
                   (std::fabs(cy) < 3.5f && std::fabs(cx) < 11.0f);
    }
    return false;
}

// A sign in its school's colour (fire red-orange, water pale blue, ether violet) on its plate.
uint32_t SignPixel(Sign sign, float cx, float cy) {
    float red = 0.75f, green = 0.55f, blue = 1.0f;  // ether
    if (sign == Sign::kWall || sign == Sign::kCrack || sign == Sign::kStar) red = 1.0f, green = 0.5f, blue = 0.15f;
    if (sign == Sign::kDots || sign == Sign::kFlake || sign == Sign::kBlock) red = 0.6f, green = 0.85f, blue = 1.0f;
    if (sign == Sign::kDrop) red = 0.5f, green = 0.95f, blue = 0.35f;  // the venom's sickly green
    if (SignCovers(sign, cx, cy)) return WithAlpha(1.0f, Rgb(red, green, blue));
    if (std::hypot(cx, cy) < 30.0f) return WithAlpha(1.0f, Rgb(0.2f * red, 0.2f * green, 0.2f * blue));
    return 0;
}

uint32_t Dimmed(uint32_t pixel) {
    const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    const uint32_t grey = (r + g + b) / 6;
    return (pixel & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}

uint32_t SheetPixel(int x, int y) {
    const float cx = static_cast<float>(x % kIcon) + 0.5f - kIcon / 2.0f;
    const float cy = static_cast<float>(y % kIcon) + 0.5f - kIcon / 2.0f;
    const int column = x / kIcon, row = y / kIcon;
    if (row > 5) return 0;
    const int cell = column + (row / 2) * 8;  // in drawing order: fireball, heal, then the signs
    uint32_t pixel = 0;
    if (cell == 0) pixel = FireballPixel(cx, cy);
    else if (cell == 1) pixel = HealPixel(cx, cy);
    else if (cell <= 20) pixel = SignPixel(static_cast<Sign>(cell - 2), cx, cy);
    return row % 2 == 0 ? pixel : Dimmed(pixel);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_spells ICONS.tga\n");
        return 64;
    }
    if (!WriteSquareImage(argv[1], kSheetSize, SheetPixel)) {
        std::fprintf(stderr, "demogen_spells: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
