// demogen_skills ICONS.tga: the demo hero's skill pictures on one 256 x 256 32-bit sheet, each
// 64 x 64. Columns: strong hit (a blade), stamina (a running stride of three chevrons), dodge (a
// half shield), gift (a star). Rows: learnt ("on"), not learnt ("ton", dimmed) and selected
// ("toff", a gold rim). Each picture sits on a dark round plate; the last row of the sheet is empty.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "demo_image.h"

namespace {

constexpr int kSheetSize = 256;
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

uint32_t IconPixel(int column, int row, float cx, float cy) {
    const float r = std::hypot(cx, cy);
    if (row == 2 && r >= 27.0f && r < 30.0f) return WithAlpha(1.0f, Rgb(0.95f, 0.8f, 0.3f));
    if (r >= 30.0f) return 0;
    if (!OnSign(column, cx, cy)) return WithAlpha(1.0f, Rgb(0.08f, 0.07f, 0.1f));
    const float light = row == 1 ? 0.4f : 1.0f;
    static const float kColours[4][3] = {{0.85f, 0.9f, 1.0f}, {0.4f, 0.95f, 0.45f}, {0.45f, 0.6f, 1.0f}, {1.0f, 0.85f, 0.3f}};
    const float* c = kColours[column];
    return WithAlpha(1.0f, Rgb(c[0] * light, c[1] * light, c[2] * light));
}

uint32_t SheetPixel(int x, int y) {
    const int column = x / kIcon, row = y / kIcon;
    if (row > 2) return 0;
    const float cx = static_cast<float>(x % kIcon) + 0.5f - kIcon / 2.0f;
    const float cy = static_cast<float>(y % kIcon) + 0.5f - kIcon / 2.0f;
    return IconPixel(column, row, cx, cy);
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
