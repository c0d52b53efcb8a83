// demogen_equipment EQUIPMENT.tga: the pictures of the demo hero's worn items for the equipment
// window (gui/inventory.gui) on one 256 x 256 32-bit sheet, each in a 64 x 64 cell: a helmet at
// (0,0), a ring at (64,0), a breastplate at (0,64) and a round shield at (64,64), on a transparent
// ground. Below them, from (0,128) rightwards, the four worn-equipment warnings (gui/spoil.GUISpoil):
// a sword, the breastplate, the shield and the helmet, each darkened on an amber warning plate with a
// red rim, so that each warning names the piece that wears out.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "demo_image.h"

namespace {

constexpr int kSheetSize = 256;
constexpr uint32_t kOutline = 0xFF202830u;

float Distance(int x, int y, float cx, float cy) {
    return std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
}

// A steel dome with a brim and a nose guard.
uint32_t HelmetPixel(int x, int y) {
    const float r = Distance(x, y, 32.0f, 36.0f);
    if (y < 36 && r <= 22.0f) return r > 20.5f ? kOutline : (x < 26 && y < 26 ? 0xFFE0E6EEu : 0xFFA8B0BCu);
    if (y >= 36 && y < 42 && std::abs(x - 32) <= 25) return (y == 36 || y == 41) ? kOutline : 0xFF8A6038u;
    if (y >= 42 && y < 54 && std::abs(x - 32) <= 2) return 0xFFA8B0BCu;
    return 0;
}

// A gold band with a blue stone.
uint32_t RingPixel(int x, int y) {
    if (Distance(x, y, 32.0f, 18.0f) <= 7.0f) return 0xFF3050D0u;
    const float r = Distance(x, y, 32.0f, 38.0f);
    if (r >= 13.0f && r <= 19.0f) return (r < 14.0f || r > 18.0f) ? 0xFF4A3410u : 0xFFD8A838u;
    return 0;
}

// A breastplate: a rounded torso with shoulder openings and a middle ridge.
uint32_t ArmourPixel(int x, int y) {
    const int dx = std::abs(x - 32);
    if (y < 8 || y >= 58) return 0;
    const int half = y < 18 ? 14 + (y - 8) : y < 44 ? 24 : 24 - (y - 44);
    if (dx > half) return 0;
    if (y < 18 && dx > 8 && dx < 16) return 0;  // the neck and the arms' cut
    if (dx == half || y == 8 || y == 57) return kOutline;
    return dx <= 1 ? 0xFFE0E6EEu : 0xFF7A8494u;
}

// A round wooden shield with an iron rim and boss.
uint32_t ShieldPixel(int x, int y) {
    const float r = Distance(x, y, 32.0f, 32.0f);
    if (r > 26.0f) return 0;
    if (r > 23.0f) return 0xFF606A78u;
    if (r < 6.0f) return 0xFFC0C8D4u;
    return ((x / 6) % 2) ? 0xFF8A5A28u : 0xFF70481Cu;
}

// A sword pointing up: a long blade, a cross guard and a grip with a pommel.
uint32_t SwordPixel(int x, int y) {
    const int dx = std::abs(x - 32);
    if (y >= 6 && y < 40 && dx <= 3) return (dx == 3 || y == 6) ? kOutline : (dx == 0 ? 0xFFE0E6EEu : 0xFFA8B0BCu);
    if (y >= 40 && y < 45 && dx <= 14) return 0xFF8A6038u;
    if (y >= 45 && y < 54 && dx <= 2) return 0xFF5A3A20u;
    if (Distance(x, y, 32.0f, 56.0f) <= 3.5f) return 0xFFD8A838u;
    return 0;
}

// A warning plate: the piece's picture darkened on an amber ground with a red rim.
uint32_t WarningPixel(int kind, int x, int y) {
    const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
    if (edge < 2) return 0;
    if (edge < 6) return 0xFFC02018u;
    uint32_t piece = 0;
    switch (kind) {
        case 0: piece = SwordPixel(x, y); break;
        case 1: piece = ArmourPixel(x, y); break;
        case 2: piece = ShieldPixel(x, y); break;
        default: piece = HelmetPixel(x, y); break;
    }
    if (piece == 0) return 0xFFE8A830u;
    // The piece in a dark bronze, keeping a little of its own light.
    const uint32_t g = (piece >> 8) & 0xFF;
    const uint32_t shade = 0x30 + g / 5;
    return 0xFF000000u | shade << 16 | (shade * 3 / 4) << 8 | shade / 3;
}

uint32_t SheetPixel(int x, int y) {
    const int qx = x % 64, qy = y % 64;
    if (y < 64) return x < 64 ? HelmetPixel(qx, qy) : x < 128 ? RingPixel(qx, qy) : 0;
    if (y < 128) return x < 64 ? ArmourPixel(qx, qy) : x < 128 ? ShieldPixel(qx, qy) : 0;
    if (y < 192) return WarningPixel(x / 64, qx, qy);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_equipment EQUIPMENT.tga\n");
        return 64;
    }
    if (!WriteSquareImage(argv[1], kSheetSize, SheetPixel)) {
        std::fprintf(stderr, "demogen_equipment: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
