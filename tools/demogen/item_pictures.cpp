// demogen_items ITEMS.tga: the pictures of the demo's items on one 256 x 256 32-bit sheet: a sword
// standing upright at the left (64 x 128, two cells of the inventory grid), a round red potion (the
// med kit) at 64, 0 and a blue one (the mana kit) at 64, 64, and a copper ring at 128, 0 (64 x 64,
// one cell each); below them a bow at 0, 128, a pistol at 64, 128 and a staff at 128, 128 (64 x 128
// each). Transparent ground elsewhere.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "demo_image.h"

namespace {

constexpr int kSheetSize = 256;

// The sword, point up, in a 64 x 128 cell: blade, cross-guard, grip and pommel.
uint32_t SwordPixel(int x, int y) {
    const int dx = std::abs(x - 32);
    if (y >= 8 && y < 84) {
        // The blade narrows to its point over the top 12 rows; the fuller runs down its middle.
        const int half = y < 20 ? (y - 8) * 5 / 12 : 5;
        if (dx > half) return 0;
        if (dx == half) return 0xFF3A3F48u;
        return dx == 0 && y >= 20 ? 0xFF9AA4B0u : 0xFFD8DEE6u;
    }
    if (y >= 84 && y < 92 && dx <= 20) return (y == 84 || y == 91 || dx == 20) ? 0xFF4A3410u : 0xFFC89A30u;
    if (y >= 92 && y < 112 && dx <= 3) return (y % 4 == 0) ? 0xFF3A2410u : 0xFF70481Cu;
    const int py = y - 116;
    if (dx * dx + py * py <= 25) return dx * dx + py * py >= 17 ? 0xFF4A3410u : 0xFFD8A838u;
    return 0;
}

// The potion in a 64 x 64 cell: a round flask of red (or, for mana, blue) liquid with a neck and a cork.
uint32_t PotionPixel(int x, int y, bool mana) {
    const float cx = static_cast<float>(x) + 0.5f - 32.0f;
    const float cy = static_cast<float>(y) + 0.5f - 38.0f;
    const float r = std::sqrt(cx * cx + cy * cy);
    if (r <= 20.0f) {
        if (r > 18.5f) return 0xFF202830u;
        if (cy < -6.0f) return 0x60C8E0F0u;  // the empty glass above the liquid
        // A highlight on the upper left of the liquid.
        const float shine = std::fmax(0.0f, 1.0f - std::hypot(cx + 7.0f, cy + 1.0f) / 5.0f);
        const auto main = static_cast<uint32_t>(170.0f + 80.0f * shine);
        const auto other = static_cast<uint32_t>(30.0f + 200.0f * shine);
        return mana ? 0xFF000000u | other << 16 | other << 8 | main : 0xFF000000u | main << 16 | other << 8 | other;
    }
    const int dx = std::abs(x - 32);
    if (y >= 12 && y < 20 && dx <= 5) return dx == 5 ? 0xFF202830u : 0x60C8E0F0u;
    if (y >= 6 && y < 12 && dx <= 6) return 0xFF8A6038u;
    return 0;
}

// The plain copper ring in a 64 x 64 cell, seen from a little above: a band round an empty middle,
// dark at its edges and lit on its upper left.
uint32_t RingPixel(int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f - 32.0f;
    const float cy = (static_cast<float>(y) + 0.5f - 34.0f) * 1.4f;
    const float r = std::sqrt(cx * cx + cy * cy);
    if (r > 21.0f || r < 12.0f) return 0;
    if (r > 19.8f || r < 13.2f) return 0xFF5A2A10u;
    const float shine = std::fmax(0.0f, 1.0f - std::hypot(cx + 10.0f, cy + 12.0f) / 12.0f);
    const auto red = static_cast<uint32_t>(std::fmin(255.0f, 208.0f + 60.0f * shine));
    const auto green = static_cast<uint32_t>(120.0f + 110.0f * shine);
    const auto blue = static_cast<uint32_t>(56.0f + 150.0f * shine);
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The bow, upright in a 64 x 128 cell: a wooden limb curving out to the left, its string straight
// down the right, and a leather grip in the middle.
uint32_t BowPixel(int x, int y) {
    if (y < 6 || y >= 122) return 0;
    const float t = (static_cast<float>(y) - 64.0f) / 58.0f;  // -1 at the top tip, 1 at the bottom
    const float limb = 40.0f - 26.0f * (1.0f - t * t);        // the limb's middle, left of the string
    const float dx = std::fabs(static_cast<float>(x) + 0.5f - limb);
    if (dx <= 3.5f) {
        if (std::fabs(t) < 0.12f) return dx > 2.5f ? 0xFF2A1808u : 0xFF5A3418u;  // the grip
        return dx > 2.5f ? 0xFF3A2410u : 0xFF9A6830u;
    }
    if (x == 40 || x == 41) return 0xFFE8E0C8u;  // the string
    return 0;
}

// The pistol, muzzle up in a 64 x 128 cell: a round steel barrel, a lock plate and a wooden grip
// bent back at the bottom.
uint32_t PistolPixel(int x, int y) {
    const int dx = std::abs(x - 30);
    if (y >= 14 && y < 76 && dx <= 4) return dx == 4 || y == 14 ? 0xFF2A3038u : (dx <= 1 ? 0xFFB8C0CAu : 0xFF7A848Eu);
    if (y >= 76 && y < 88 && x >= 24 && x < 42) return (y == 76 || y == 87 || x == 24 || x == 41) ? 0xFF2A3038u : 0xFF8A8A90u;
    if (y >= 88 && y < 120) {
        // The grip leans back (to the right) as it goes down.
        const int left = 24 + (y - 88) / 3, right = left + 14;
        if (x < left || x >= right) return 0;
        return (x == left || x == right - 1 || y == 119) ? 0xFF3A2410u : 0xFF7A4C22u;
    }
    return 0;
}

// The staff, upright in a 64 x 128 cell: a long dark shaft with a blue orb held at its head.
uint32_t StaffPixel(int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f - 32.0f, cy = static_cast<float>(y) + 0.5f - 16.0f;
    const float r = std::sqrt(cx * cx + cy * cy);
    if (r <= 10.0f) {
        if (r > 9.0f) return 0xFF102040u;
        const float shine = std::fmax(0.0f, 1.0f - std::hypot(cx + 3.5f, cy + 3.5f) / 6.0f);
        const auto blue = static_cast<uint32_t>(200.0f + 55.0f * shine);
        const auto other = static_cast<uint32_t>(60.0f + 190.0f * shine);
        return 0xFF000000u | other << 16 | other << 8 | blue;
    }
    const int dx = std::abs(x - 32);
    if (y >= 26 && y < 124 && dx <= 2) return dx == 2 ? 0xFF2A1808u : 0xFF6A4420u;
    return 0;
}

uint32_t SheetPixel(int x, int y) {
    if (y >= 128) {
        if (x < 64) return BowPixel(x, y - 128);
        if (x < 128) return PistolPixel(x - 64, y - 128);
        if (x < 192) return StaffPixel(x - 128, y - 128);
        return 0;
    }
    if (x < 64) return SwordPixel(x, y);
    if (x < 128) return PotionPixel(x - 64, y % 64, y >= 64);
    if (x < 192 && y < 64) return RingPixel(x - 128, y);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_items ITEMS.tga\n");
        return 64;
    }
    if (!WriteSquareImage(argv[1], kSheetSize, SheetPixel)) {
        std::fprintf(stderr, "demogen_items: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
