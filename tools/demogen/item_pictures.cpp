// demogen_items ITEMS.tga: the pictures of the demo's items on one 256 x 256 32-bit sheet: a sword
// standing upright at the left (64 x 128, two cells of the inventory grid), a round red potion (the
// med kit) at 64, 0 and a blue one (the mana kit) at 64, 64, and a copper ring at 128, 0 (64 x 64,
// one cell each); below them a bow at 0, 128, a pistol at 64, 128 and a staff at 128, 128 (64 x 128
// each). Transparent ground elsewhere.
// demogen_items ITEMS.tga GEAR.tga also draws the rest of the item table's kinds on a 512 x 512
// sheet of 64 x 64 cells (see GearPixel for where each lies).

#include <algorithm>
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

// --- The gear sheet: the table's other weapons, its armour, rings and the magic items. ---

constexpr int kGearSize = 512;

float Hypot(int x, int y, float cx, float cy) {
    return std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
}

uint32_t Rgb(uint32_t rgb) { return 0xFF000000u | rgb; }

// A straight blade, point up in a 64 x 128 cell, tip to grip over length rows, colour its steel.
uint32_t BladePixel(int x, int y, int top, int width, uint32_t steel, uint32_t guard) {
    const int dx = std::abs(x - 32);
    if (y >= top && y < 84) {
        const int half = y < top + 10 ? (y - top) * width / 10 : width;
        if (dx > half) return 0;
        return dx == half ? 0xFF3A3F48u : steel;
    }
    if (y >= 84 && y < 90 && dx <= 16) return guard;
    if (y >= 90 && y < 112 && dx <= 3) return (y % 4 == 0) ? 0xFF3A2410u : 0xFF70481Cu;
    return 0;
}

// A shaft up the middle of a 64 x 128 cell from row top down, with a head drawn by the caller.
bool Shaft(int x, int y, int top) { return y >= top && y < 124 && std::abs(x - 32) <= 2; }

uint32_t WeaponPixel(int kind, int x, int y) {
    const int dx = std::abs(x - 32);
    switch (kind) {
        case 0:  // club: a thick wooden cudgel widening to the top
            if (y >= 10 && y < 120 && dx <= 4 + (120 - y) / 14) return dx == 4 + (120 - y) / 14 ? 0xFF3A2410u : 0xFF8A5A2Cu;
            return 0;
        case 1:  // axe: a shaft with a broad blade on the left near the top
            if (x >= 10 && x < 30 && y >= 14 && y < 44 - std::abs(x - 20) / 3) return x == 10 ? 0xFFE8ECF2u : 0xFF9AA4B0u;
            return Shaft(x, y, 10) ? 0xFF6A4420u : 0;
        case 2:  // mace: a shaft under an iron ball with studs
            if (Hypot(x, y, 32.0f, 22.0f) <= 13.0f) return (x + y) % 6 == 0 ? 0xFFE0E4EAu : 0xFF5A606Au;
            return Shaft(x, y, 30) ? 0xFF6A4420u : 0;
        case 3:  // spear: a long shaft under a leaf point
            if (y >= 4 && y < 30 && dx <= (y < 18 ? (y - 4) / 3 : (30 - y) / 2)) return 0xFFC8D0DAu;
            return Shaft(x, y, 26) ? 0xFF7A5028u : 0;
        case 4: return BladePixel(x, y, 2, 6, 0xFFD8DEE6u, 0xFF8A6030u);   // long sword
        case 5: return BladePixel(x, y, 6, 6, 0xFFFF8A30u, 0xFFC83010u);   // ember blade, glowing orange
        case 6:  // throwing knives: three small blades side by side
            for (int k = 0; k < 3; ++k) {
                const int cx = 14 + 18 * k, kx = std::abs(x - cx);
                if (y >= 34 && y < 74 && kx <= (y < 44 ? (y - 34) / 3 : 3)) return 0xFFD0D6DEu;
                if (y >= 74 && y < 94 && kx <= 2) return 0xFF3A2410u;
            }
            return 0;
        case 7: {  // long bow: a taller, darker limb than the hunting bow
            const float t = (static_cast<float>(y) - 64.0f) / 62.0f;
            if (y < 2 || y >= 126) return 0;
            const float limb = 44.0f - 30.0f * (1.0f - t * t);
            if (std::fabs(static_cast<float>(x) + 0.5f - limb) <= 3.0f) return 0xFF5A3418u;
            return x == 44 ? 0xFFE8E0C8u : 0;
        }
        case 8:  // crossbow: a stock up the middle and a bow across the top
            if (y >= 20 && y < 28 && dx <= 28 - (y - 20)) return 0xFF5A3418u;
            if (y >= 27 && y < 29 && dx <= 26) return 0xFFE8E0C8u;
            if (y >= 16 && y < 118 && dx <= 5) return dx == 5 ? 0xFF2A1808u : 0xFF8A5A2Cu;
            return 0;
        case 9: {  // oak staff: a thick knotted staff crowned with a green stone
            const float r = Hypot(x, y, 32.0f, 14.0f);
            if (r <= 9.0f) return r > 8.0f ? 0xFF103018u : 0xFF40D070u;
            if (y >= 22 && y < 124 && dx <= 3 + (y % 23 == 0)) return dx >= 3 ? 0xFF2A1808u : 0xFF7A5028u;
            return 0;
        }
    }
    return 0;
}

// Body armour in a 128 x 128 cell: a cuirass with shoulders, in the colour of its make; chain
// mail shows rings, plate a bright ridge.
uint32_t ArmourPixel(int kind, int x, int y) {
    const uint32_t colours[] = {0xFF8A5A2Cu, 0xFF8A929Cu, 0xFFC8D0DAu};
    const int dx = std::abs(x - 64);
    const bool body = (y >= 20 && y < 40 && dx <= 50) || (y >= 40 && y < 118 && dx <= 36 - (y > 90 ? (y - 90) / 3 : 0));
    if (!body || (y < 34 && dx < 18)) return 0;  // the neck
    if (kind == 1 && (x + y) % 5 == 0) return 0xFF40464Eu;
    if (kind == 2 && dx <= 2) return 0xFFF0F4F8u;
    if (kind == 0 && y % 16 == 0) return 0xFF4A2A10u;
    return colours[kind];
}

// A helmet in a 128 x 128 cell: a leather cap, a steel helm with a nose guard, a great helm with a
// visor slit.
uint32_t HelmPixel(int kind, int x, int y) {
    const float r = Hypot(x, y, 64.0f, 76.0f);
    const int dx = std::abs(x - 64);
    if (kind == 2) {
        if (y < 24 || y >= 112 || dx > 40) return 0;
        if (y >= 60 && y < 66 && dx <= 30) return 0xFF101418u;
        return dx >= 38 || y == 24 ? 0xFF30363Eu : 0xFF9AA4B0u;
    }
    const uint32_t colour = kind == 0 ? 0xFF8A5A2Cu : 0xFFA8B0BCu;
    if (y < 76 && r <= 44.0f) return r > 41.0f ? 0xFF202830u : colour;
    if (y >= 76 && y < 86 && dx <= 48) return kind == 0 ? 0xFF5A3A1Cu : 0xFF707880u;
    if (kind == 1 && y >= 86 && y < 106 && dx <= 3) return colour;
    return 0;
}

// A shield in a 128 x 128 cell: a small round buckler with a boss, or a tall tower shield.
uint32_t ShieldPixel(int kind, int x, int y) {
    if (kind == 0) {
        const float r = Hypot(x, y, 64.0f, 64.0f);
        if (r > 44.0f) return 0;
        if (r > 41.0f) return 0xFF30363Eu;
        if (r < 10.0f) return 0xFFD8DEE6u;
        return 0xFF8A5A2Cu;
    }
    const int dx = std::abs(x - 64);
    if (y < 6 || y >= 122 || dx > 36) return 0;
    if (dx >= 33 || y < 9 || y >= 119) return 0xFF30363Eu;
    return dx <= 4 || std::abs(y - 60) <= 4 ? 0xFFC8A040u : 0xFF7A2020u;
}

// A magic item in a 64 x 64 cell: the book with red covers, the tied scroll, the demon's orb.
uint32_t MagicPixel(int kind, int x, int y) {
    if (kind == 0) {
        if (x < 12 || x >= 52 || y < 8 || y >= 56) return 0;
        if (x < 16) return 0xFF601010u;
        if (x >= 48 || y < 11 || y >= 53) return 0xFFE8DCC0u;  // the pages' edges
        return std::abs(x - 32) <= 8 && std::abs(y - 26) <= 6 ? 0xFFD8A838u : 0xFFA02020u;
    }
    if (kind == 1) {
        const int dy = std::abs(y - 32);
        if (x < 8 || x >= 56 || dy > 10) return 0;
        if (x >= 28 && x < 34) return 0xFFC02020u;  // the band
        return dy >= 9 || x < 10 || x >= 54 ? 0xFF8A7050u : 0xFFE8DCB0u;
    }
    const float r = Hypot(x, y, 32.0f, 30.0f);
    if (r <= 20.0f) return r > 18.5f ? 0xFF200818u : (Hypot(x, y, 26.0f, 24.0f) < 5.0f ? 0xFFFF90E0u : 0xFF8020A0u);
    if (y >= 48 && y < 58 && std::abs(x - 32) <= 12) return 0xFF66625Cu;
    return 0;
}

// The copper ring's band in another metal: each channel the given colour, lit by the copper's shine.
uint32_t TintedRing(int x, int y, uint32_t red, uint32_t green, uint32_t blue) {
    const uint32_t pixel = RingPixel(x, y);
    if (pixel == 0 || pixel == 0xFF5A2A10u) return pixel;
    const uint32_t light = (pixel >> 8) & 0xFFu;  // 120 in the shade .. 230 in the shine
    const auto lit = [light](uint32_t channel) { return std::min(255u, channel * light / 160u); };
    return Rgb(lit(red) << 16 | lit(green) << 8 | lit(blue));
}

uint32_t GearPixel(int x, int y) {
    const int column = x / 64, row = y / 64;
    if (row < 2) return WeaponPixel(column, x % 64, y);  // club .. long bow, 64 x 128 each
    if (row < 4) {
        if (column < 2) return WeaponPixel(8 + column, x % 64, y - 128);  // crossbow, oak staff
        return ArmourPixel(column / 2 - 1, x % 128, y - 128);               // leather, chain, plate
    }
    if (row < 6) {
        if (column < 6) return HelmPixel(column / 2, x % 128, y - 256);  // cap, helmet, great helm
        return ShieldPixel(0, x % 128, y - 256);                         // buckler
    }
    if (column < 2) return ShieldPixel(1, x % 128, y - 384);  // tower shield
    if (row == 6) {
        // The silver and the gold ring, then the book, the scroll and the demon's orb.
        if (column == 2 || column == 3) {
            const uint32_t pixel = RingPixel(x % 64, y % 64);
            if (pixel == 0 || pixel == 0xFF5A2A10u) return pixel;
            const uint32_t light = (pixel >> 8) & 0xFFu;  // the copper's green channel follows its shine
            return column == 2 ? Rgb(light << 16 | light << 8 | std::min(255u, light + 30))
                               : Rgb(0xE0u << 16 | std::min(255u, light + 60) << 8 | 0x30u);
        }
        if (column >= 4 && column < 7) return MagicPixel(column - 4, x % 64, y % 64);
        if (column == 7) return TintedRing(x % 64, y % 64, 0x60u, 0x90u, 0xE0u);  // the warden's: steel blue
    }
    if (column == 2) return TintedRing(x % 64, y % 64, 0xB0u, 0x60u, 0xF0u);  // the seer's: violet
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: demogen_items ITEMS.tga [GEAR.tga]\n");
        return 64;
    }
    if (argc == 3 && !WriteSquareImage(argv[2], kGearSize, GearPixel)) {
        std::fprintf(stderr, "demogen_items: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!WriteSquareImage(argv[1], kSheetSize, SheetPixel)) {
        std::fprintf(stderr, "demogen_items: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
