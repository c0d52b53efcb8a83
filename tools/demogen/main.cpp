// demogen RANDOM.bin EMBLEM.tga HALO.tga SPARK.tga PANEL.tga CURSORS.tga CURSORS_1280.tga: writes the demo content's
// binary files.
// demogen frames DIR: writes the demo effects' frame textures into DIR (effect_frames.h).
//
// RANDOM.bin: 4096 little-endian 32-bit floats in 0 .. 1 from a fixed seed, the recorded random
// fractions the game loads at start-up (it shifts them by the load time itself).
// EMBLEM.tga: a 64 x 64 32-bit image of a ring with a diamond inside on transparent ground, the
// sprite of the title screen.
// HALO.tga: a 64 x 64 32-bit white disc whose alpha falls off smoothly from the centre to the rim,
// the texture of the demo glow (the glow's colour tints it).
// SPARK.tga: a 32 x 32 32-bit white point with a hot core, a quick fall-off and four faint rays, the
// texture of the demo sparks (the particles' colours tint it).
// PANEL.tga: a 128 x 128 32-bit picture sheet of the demo window: a translucent frame with cut
// corners (top-left quarter), a gold crest (top-right quarter) and a title strip (the 16 rows below).
// CURSORS.tga: the mouse cursor pictures, 32 x 32 each: select, drag, repair and identify in the
// first row; reserve, target (an enemy in reach: a red arrow with a cross), target_tofar (out of
// reach: grey) and target_far (in a ranged weapon's longer reach: amber) in the second; stop (Shift
// held: the hero stands and strikes where it is) below reserve, and unreserve (over a reserved item in
// the reserve mode: the padlock open) beside stop.
// CURSORS_1280.tga: the same sheet for screens of 1280 x 1024 and more, where a cursor is drawn texel for
// texel rather than stretched: each picture casts a soft shadow down and to the right, which keeps the
// thin pointer easy to find on a large screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo_image.h"
#include "effect_frames.h"

namespace {

constexpr int kRandomCount = 4096;
constexpr int kEmblemSize = 64;
constexpr int kHaloSize = 64;
constexpr int kSparkSize = 32;
constexpr int kPanelSize = 128;
constexpr int kCursorSheetSize = 128;
constexpr int kCursorSize = 32;

bool WriteRandomTable(const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    uint32_t state = 0x2545F491u;  // fixed seed: the same file on every build
    bool ok = true;
    for (int i = 0; i < kRandomCount && ok; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        ok = std::fwrite(bytes, 1, 4, file) == 4;
    }
    return std::fclose(file) == 0 && ok;
}

uint32_t EmblemPixel(int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f - kEmblemSize / 2.0f;
    const float cy = static_cast<float>(y) + 0.5f - kEmblemSize / 2.0f;
    const float radius = std::sqrt(cx * cx + cy * cy);
    if (radius > 26.0f && radius < 31.0f) return 0xFFE0B040u;                 // gold ring
    if (std::fabs(cx) + std::fabs(cy) < 18.0f) return 0xFF3060C0u;            // blue diamond
    if (std::fabs(cx) + std::fabs(cy) < 21.0f) return 0xFFF0F0F0u;            // its white rim
    return 0x00000000u;
}

uint32_t HaloPixel(int x, int y) {
    const float cx = (static_cast<float>(x) + 0.5f) / (kHaloSize / 2.0f) - 1.0f;
    const float cy = (static_cast<float>(y) + 0.5f) / (kHaloSize / 2.0f) - 1.0f;
    const float fall = std::fmax(0.0f, 1.0f - std::sqrt(cx * cx + cy * cy));
    const auto alpha = static_cast<uint32_t>(std::lround(255.0f * fall * fall));
    return alpha << 24 | 0x00FFFFFFu;
}

uint32_t SparkPixel(int x, int y) {
    const float cx = (static_cast<float>(x) + 0.5f) / (kSparkSize / 2.0f) - 1.0f;
    const float cy = (static_cast<float>(y) + 0.5f) / (kSparkSize / 2.0f) - 1.0f;
    const float core = std::fmax(0.0f, 1.0f - std::sqrt(cx * cx + cy * cy));
    const float rays = std::fmax(0.0f, 1.0f - 12.0f * std::fmin(std::fabs(cx), std::fabs(cy))) *
                       std::fmax(0.0f, 1.0f - std::fmax(std::fabs(cx), std::fabs(cy)));
    const float level = std::fmin(1.0f, core * core * core * 1.5f + 0.35f * rays);
    const auto alpha = static_cast<uint32_t>(std::lround(255.0f * level));
    return alpha << 24 | 0x00FFFFFFu;
}

// The frame: 64 x 64, corners cut 8 pixels along each edge, a 3-pixel light rim around a
// translucent dark fill.
uint32_t FramePixel(int x, int y) {
    const int far = 63;
    const int corner = std::min(std::min(x + y, (far - x) + y), std::min(x + (far - y), (far - x) + (far - y)));
    const int edge = std::min(std::min(x, far - x), std::min(y, far - y));
    if (corner < 8) return 0x00000000u;
    if (edge < 3 || corner < 12) return 0xFFB8C8E0u;
    return 0xC0182438u;
}

// The crest: 64 x 64, a gold diamond with a dark core on transparent ground.
uint32_t CrestPixel(int x, int y) {
    const float d = std::fabs(static_cast<float>(x) + 0.5f - 32.0f) + std::fabs(static_cast<float>(y) + 0.5f - 32.0f);
    if (d < 10.0f) return 0xFF402810u;
    if (d < 28.0f) return 0xFFE0B040u;
    if (d < 30.0f) return 0xFFFFF0C0u;
    return 0x00000000u;
}

// The title strip: 128 x 16, bronze shading from the middle row outwards, darker top and bottom rows.
uint32_t StripPixel(int, int y) {
    if (y == 0 || y == 15) return 0xFF402810u;
    const float shade = 1.0f - std::fabs(static_cast<float>(y) - 7.5f) / 8.0f;
    const auto level = [shade](float low, float high) { return static_cast<uint32_t>(low + (high - low) * shade); };
    return 0xFF000000u | level(96, 208) << 16 | level(64, 160) << 8 | level(24, 72);
}

uint32_t PanelPixel(int x, int y) {
    if (y < 64) return x < 64 ? FramePixel(x, y) : CrestPixel(x - 64, y);
    if (y < 80) return StripPixel(x, y - 64);
    return 0x00000000u;
}

// The cursor pictures, each 32 x 32 with the pointer's spot at its top-left corner: a shape filled
// with its colour and outlined in near black, on transparent ground.
using CursorShape = bool (*)(int x, int y);

bool SelectShape(int x, int y) { return x >= 1 && y >= x && y <= 22 - (x - 1) * 6 / 15; }

// Four arrows from the middle.
bool DragShape(int x, int y) {
    const int dx = std::abs(x - 16), dy = std::abs(y - 16);
    const bool bar = (dx <= 1 && dy <= 11) || (dy <= 1 && dx <= 11);
    const bool head = (dy >= 7 && dy <= 13 && dx <= 13 - dy) || (dx >= 7 && dx <= 13 && dy <= 13 - dx);
    return bar || head;
}

// A hammer.
bool RepairShape(int x, int y) {
    return (x >= 6 && x <= 26 && y >= 4 && y <= 11) || (x >= 14 && x <= 18 && y >= 11 && y <= 28);
}

// A lens and its handle.
bool IdentifyShape(int x, int y) {
    const int dx = x - 13, dy = y - 13;
    const int d2 = dx * dx + dy * dy;
    return (d2 >= 49 && d2 <= 121) || (std::abs(x - y) <= 2 && x >= 20 && x <= 29);
}

// A padlock.
bool ReserveShape(int x, int y) {
    const int dx = x - 16, dy = y - 14;
    const int d2 = dx * dx + dy * dy;
    return (x >= 8 && x <= 24 && y >= 14 && y <= 28) || (y <= 14 && d2 >= 25 && d2 <= 64);
}

// The padlock with its shackle swung open to the right: letting a reserved item go.
bool UnreserveShape(int x, int y) {
    const int dx = x - 24, dy = y - 10;
    const int d2 = dx * dx + dy * dy;
    return (x >= 4 && x <= 20 && y >= 14 && y <= 28) || (y <= 10 && d2 >= 25 && d2 <= 64) ||
           (x >= 29 && x <= 31 && y >= 10 && y <= 14);
}

// An arrow with a small cross at its tip: pointing at an enemy.
bool TargetShape(int x, int y) {
    const int dx = std::abs(x - 6), dy = std::abs(y - 6);
    const bool cross = (dx <= 1 && dy <= 6) || (dy <= 1 && dx <= 6);
    return cross || (x >= 8 && y >= 8 && SelectShape(x - 7, y - 7));
}

// A round sign with a bar across it.
bool StopShape(int x, int y) {
    const int dx = x - 12, dy = y - 12;
    const int d2 = dx * dx + dy * dy;
    return d2 <= 121 && !(std::abs(dy) <= 2 && std::abs(dx) <= 7);
}

uint32_t CursorPixel(CursorShape shape, uint32_t colour, int x, int y) {
    if (!shape(x, y)) return 0x00000000u;
    const bool edge = !shape(x - 1, y) || !shape(x + 1, y) || !shape(x, y - 1) || !shape(x, y + 1);
    return edge ? 0xFF101010u : colour;
}

// The sheet: select, drag, repair, identify in the first row; reserve, target, target_tofar and
// target_far in the second; stop and unreserve in the third.
uint32_t CursorSheetPixel(int x, int y) {
    struct Cell {
        CursorShape shape;
        uint32_t colour;
    };
    static const Cell cells[3][4] = {
        {{SelectShape, 0xFFF4F4F4u},
         {DragShape, 0xFF90C8F0u},
         {RepairShape, 0xFFE09030u},
         {IdentifyShape, 0xFF60A0E0u}},
        {{ReserveShape, 0xFF60C060u},
         {TargetShape, 0xFFE03030u},
         {TargetShape, 0xFF909090u},
         {TargetShape, 0xFFE0B030u}},
        {{StopShape, 0xFFD02020u}, {UnreserveShape, 0xFFC0C060u}, {nullptr, 0}, {nullptr, 0}},
    };
    const int column = x / kCursorSize, row = y / kCursorSize;
    if (row >= 3 || !cells[row][column].shape) return 0x00000000u;
    const Cell& cell = cells[row][column];
    return CursorPixel(cell.shape, cell.colour, x % kCursorSize, y % kCursorSize);
}

// The large screens' sheet: the pictures with a translucent shadow two texels down and right.
uint32_t CursorSheetPixelLarge(int x, int y) {
    const uint32_t own = CursorSheetPixel(x, y);
    if (own != 0) return own;
    const int sx = x - 2, sy = y - 2;
    // The shadow stays inside its own cell of the sheet.
    if (sx < 0 || sy < 0 || sx / kCursorSize != x / kCursorSize || sy / kCursorSize != y / kCursorSize) return 0;
    return CursorSheetPixel(sx, sy) != 0 ? 0x60000000u : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "frames") == 0) return WriteEffectFrames(argv[2]) ? 0 : 1;
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: demogen RANDOM.bin EMBLEM.tga HALO.tga SPARK.tga PANEL.tga CURSORS.tga CURSORS_1280.tga\n");
        return 64;
    }
    if (!WriteRandomTable(argv[1])) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!WriteSquareImage(argv[2], kEmblemSize, EmblemPixel)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!WriteSquareImage(argv[3], kHaloSize, HaloPixel)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[3]);
        return 1;
    }
    if (!WriteSquareImage(argv[4], kSparkSize, SparkPixel)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[4]);
        return 1;
    }
    if (!WriteSquareImage(argv[5], kPanelSize, PanelPixel)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[5]);
        return 1;
    }
    if (!WriteSquareImage(argv[6], kCursorSheetSize, CursorSheetPixel)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[6]);
        return 1;
    }
    if (!WriteSquareImage(argv[7], kCursorSheetSize, CursorSheetPixelLarge)) {
        std::fprintf(stderr, "demogen: cannot write %s\n", argv[7]);
        return 1;
    }
    return 0;
}
