// demogen_hud PATH: writes the demo HUD's and map window's picture sheet (gui/hud.txt, gui/map.txt),
// 256 x 512 with alpha. Its parts, by pixel rectangle:
//   (0,0)-(32,128) bar frame; (32,0) life fill, red; (64,0) mana fill, blue; (96,0) belief "enough",
//   gold; (128,0) belief "low", violet; (160,0) stamina "much", green; (192,0) "mid", yellow;
//   (224,0) "low", orange (each 32 x 128).
//   (0,128)-(64,192) compass with the map closed; (64,128) with the map open (gold ring).
//   (128,128) run off; (160,128) run on; (128,160) run off, mouse over; (160,160) run on, mouse over;
//   (192,128) run disabled; (192,160) hero symbol, an arrow pointing up; (224,128) weapon set frame;
//   (224,160) weapon set in hand (each 32 x 32).
//   (0,192)-(256,208) experience fill; (0,208)-(256,224) experience frame.
//   (0,224) weapon set not in hand; (32,224) map window background; (64,224) zoom in "+";
//   (96,224) zoom out "-" (each 32 x 32).
//   (128,224) book button frame; (160,224) the empty place of a spell or skill picture; (192,224) a
//   described value's gain, a green arrow up; (224,224) its loss, a red arrow down (each 32 x 32).
//   (0,264)-(256,312) the HUD strip's backing panel, opaque: a bronze edge along its top over dark
//   wood, the same in every column so that it stretches across the strip; rows 256..263 and 312..319
//   repeat its first and last row, so a filtered edge takes nothing from its neighbours.
//   Round buttons, 64 x 64 each: (0,320) helper health ring "much", green; (64,320) "mid", yellow;
//   (128,320) "low", red; (192,320) helper away, grey; (0,384) the round buttons' empty socket;
//   (64,384) portal closed; (128,384) portal open; (192,384) portal closed, mouse over; (0,448) portal
//   open, mouse over. A ring leaves its middle (radius 22 of 32) free for the helper's face.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "demo_image.h"

namespace {

uint32_t Argb(float alpha, float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// A vertical bar fill: brighter in the middle column, so the bar looks round.
uint32_t Fill(int x, float red, float green, float blue) {
    const float across = (static_cast<float>(x % 32) + 0.5f) / 32.0f;
    const float shade = 0.6f + 0.4f * std::sin(across * 3.1415927f);
    return Argb(1.0f, red * shade, green * shade, blue * shade);
}

// A texel's place from the centre of its size x size cell (cx, cy within the cell), and its distance.
struct FromCentre {
    float dx, dy, r;
};
FromCentre OfCell(int cx, int cy, int size) {
    const float half = static_cast<float>(size) * 0.5f;
    const float dx = static_cast<float>(cx) + 0.5f - half, dy = static_cast<float>(cy) + 0.5f - half;
    return {dx, dy, std::sqrt(dx * dx + dy * dy)};
}

// A round button face of radius 14 in a 32 x 32 cell, with a right-pointing arrow when arrow is set.
uint32_t Round(int x, int y, float red, float green, float blue, bool arrow) {
    const auto [dx, dy, r] = OfCell(x % 32, y % 32, 32);
    if (r > 14.5f) return 0;
    if (r > 12.5f) return Argb(1.0f, 0.85f, 0.8f, 0.6f);
    if (arrow && dx > -6.0f && dx < 7.0f && std::fabs(dy) < (7.0f - dx) * 0.6f) return Argb(1.0f, 1.0f, 1.0f, 1.0f);
    return Argb(0.9f, red, green, blue);
}

// A square frame in a 32 x 32 cell.
uint32_t Square(int x, int y, float red, float green, float blue) {
    const int lx = x % 32, ly = y % 32;
    const bool edge = lx < 2 || ly < 2 || lx > 29 || ly > 29;
    return edge ? Argb(1.0f, red, green, blue) : Argb(0.45f, 0.05f, 0.05f, 0.08f);
}

uint32_t Compass(int x, int y, bool open) {
    const auto [dx, dy, r] = OfCell(x % 64, y - 128, 64);
    if (r > 30.5f) return 0;
    if (r > 26.5f) return open ? Argb(1.0f, 0.95f, 0.75f, 0.2f) : Argb(1.0f, 0.45f, 0.42f, 0.38f);
    // The needle: a thin diamond, red to the north (up), white to the south.
    if (std::fabs(dx) < 5.0f * (1.0f - std::fabs(dy) / 24.0f) && std::fabs(dy) < 24.0f)
        return dy < 0 ? Argb(1.0f, 0.9f, 0.1f, 0.1f) : Argb(1.0f, 0.95f, 0.95f, 0.95f);
    return Argb(0.75f, 0.1f, 0.12f, 0.16f);
}

uint32_t HeroArrow(int x, int y) {
    const float dx = static_cast<float>(x % 32) - 15.5f, dy = static_cast<float>(y % 32) - 15.5f;
    // Point at the top, base at the bottom; white, for the widget colours it.
    return dy > -12.0f && dy < 10.0f && std::fabs(dx) < (dy + 12.0f) * 0.45f ? Argb(1.0f, 1, 1, 1) : 0;
}

uint32_t Sign(int x, int y, bool plus) {
    const int lx = x % 32, ly = y % 32;
    const bool bar = std::abs(ly - 16) < 3 && lx > 7 && lx < 25;
    const bool post = plus && std::abs(lx - 16) < 3 && ly > 7 && ly < 25;
    if (bar || post) return Argb(1.0f, 1.0f, 0.95f, 0.8f);
    return Square(x, y, 0.6f, 0.55f, 0.4f);
}

// A change mark beside a described value on a clear ground: a green arrow up for a gain, a red
// arrow down for a loss.
uint32_t ChangeMark(int x, int y, bool gain) {
    const float dx = static_cast<float>(x % 32) - 15.5f;
    const float dy = (static_cast<float>(y % 32) - 15.5f) * (gain ? 1.0f : -1.0f);  // up is -y
    const bool head = dy > -13.0f && dy < 0.0f && std::fabs(dx) < (dy + 13.0f) * 0.9f;
    const bool shaft = dy >= 0.0f && dy < 13.0f && std::fabs(dx) < 4.0f;
    if (!head && !shaft) return 0;
    return gain ? Argb(1.0f, 0.3f, 0.9f, 0.3f) : Argb(1.0f, 0.95f, 0.25f, 0.2f);
}

constexpr int kSheetWidth = 256, kSheetHeight = 512;
constexpr int kStripTop = 264, kStripBottom = 312;  // the backing panel's rows, padding apart
constexpr int kCell = 64;

// How much of a texel at signed distance d (negative inside) from a shape's edge the shape covers:
// a one-texel ramp, so the edges stay smooth when the picture is scaled.
float Cover(float d) { return std::fmax(0.0f, std::fmin(1.0f, 0.5f - d)); }

// The backing panel's row (0 at the top of its 48 rows): a bright bronze edge, a dark groove under
// it, then wood darkening downwards with a faint lighter band every few rows.
uint32_t StripRow(int row) {
    if (row < 2) return Argb(1.0f, 0.78f, 0.62f, 0.34f);
    if (row < 3) return Argb(1.0f, 0.45f, 0.34f, 0.18f);
    if (row < 4) return Argb(1.0f, 0.05f, 0.04f, 0.03f);
    const float down = static_cast<float>(row - 4) / 44.0f;
    const float grain = (row % 7 == 0) ? 0.025f : 0.0f;
    return Argb(1.0f, 0.17f - 0.07f * down + grain, 0.13f - 0.055f * down + grain, 0.09f - 0.04f * down + grain);
}

uint32_t Strip(int y) { return StripRow(std::max(kStripTop, std::min(kStripBottom - 1, y)) - kStripTop); }

// A ring between radius 22 and 31 of a 64 x 64 cell, lighter on its outer half, with dark edges.
uint32_t Ring(int x, int y, float red, float green, float blue) {
    const auto [dx, dy, r] = OfCell(x % kCell, y % kCell, kCell);
    const float cover = Cover(r - 31.0f) * Cover(22.0f - r);
    if (cover <= 0.0f) return 0;
    const bool edge = r > 29.5f || r < 23.5f;
    const float shade = edge ? 0.35f : 0.7f + 0.3f * std::sin((r - 22.0f) / 9.0f * 3.1415927f);
    return Argb(cover, red * shade, green * shade, blue * shade);
}

// The empty socket of a round button: a dark disc with a bronze rim.
uint32_t Socket(int x, int y) {
    const auto [dx, dy, r] = OfCell(x % kCell, y % kCell, kCell);
    const float cover = Cover(r - 31.5f);
    if (cover <= 0.0f) return 0;
    if (r > 29.5f) return Argb(cover, 0.7f, 0.56f, 0.3f);
    return Argb(0.92f, 0.07f, 0.06f, 0.05f);
}

// A portal: a stone ring around a swirl of three arms, violet and bright when open, grey when
// closed; the mouse over it gilds the stone.
uint32_t Portal(int x, int y, bool open, bool over) {
    const auto [dx, dy, r] = OfCell(x % kCell, y % kCell, kCell);
    const float cover = Cover(r - 30.0f);
    if (cover <= 0.0f) return 0;
    if (r > 24.0f) {
        // Stone blocks: a darker joint every eighth of a turn.
        const float turn = std::atan2(dy, dx) / kTwoPi * 8.0f;
        const bool joint = std::fabs(turn - std::round(turn)) < 0.06f || r > 29.0f || r < 25.0f;
        const float light = joint ? 0.55f : 1.0f;
        if (over) return Argb(cover, 0.85f * light, 0.7f * light, 0.35f * light);
        return Argb(cover, 0.5f * light, 0.48f * light, 0.45f * light);
    }
    // Three arms turning inwards: bright where the angle and the radius line up.
    const float angle = std::atan2(dy, dx);
    const float arms = 0.5f + 0.5f * std::cos(3.0f * angle + r * 0.35f);
    const float glow = 0.35f + 0.65f * arms * (0.4f + 0.6f * r / 24.0f);
    const float core = Cover(r - 4.0f);
    if (!open) {
        const float grey = 0.12f + 0.25f * glow;
        return Argb(1.0f, grey, grey, grey + 0.02f);
    }
    const float boost = over ? 1.15f : 1.0f;
    return Argb(1.0f, (0.35f * glow + 0.6f * core) * boost, (0.15f * glow + 0.55f * core) * boost,
                (0.75f * glow + 0.4f * core) * boost);
}

uint32_t Lower(int x, int y) {
    if (y < 320) return Strip(y);
    const int column = x / kCell;
    if (y < 384) {
        switch (column) {
            case 0: return Ring(x, y, 0.3f, 1.0f, 0.35f);
            case 1: return Ring(x, y, 1.0f, 0.9f, 0.2f);
            case 2: return Ring(x, y, 1.0f, 0.2f, 0.15f);
            default: return Ring(x, y, 0.6f, 0.6f, 0.6f);
        }
    }
    if (y < 448) {
        switch (column) {
            case 0: return Socket(x, y);
            case 1: return Portal(x, y, false, false);
            case 2: return Portal(x, y, true, false);
            default: return Portal(x, y, false, true);
        }
    }
    return column == 0 ? Portal(x, y, true, true) : 0;
}

uint32_t Pixel(int x, int y) {
    if (y >= 256) return Lower(x, y);
    if (y < 128) {
        switch (x / 32) {
            case 0: {
                const int lx = x % 32;
                const bool edge = lx < 3 || lx > 28 || y < 3 || y > 124;
                return edge ? Argb(1.0f, 0.55f, 0.5f, 0.4f) : Argb(0.6f, 0.05f, 0.05f, 0.05f);
            }
            case 1: return Fill(x, 0.9f, 0.1f, 0.1f);
            case 2: return Fill(x, 0.15f, 0.3f, 1.0f);
            case 3: return Fill(x, 1.0f, 0.8f, 0.25f);
            case 4: return Fill(x, 0.6f, 0.2f, 0.8f);
            case 5: return Fill(x, 0.2f, 0.85f, 0.25f);
            case 6: return Fill(x, 0.95f, 0.9f, 0.2f);
            default: return Fill(x, 1.0f, 0.5f, 0.1f);
        }
    }
    if (y < 192) {
        if (x < 64) return Compass(x, y, false);
        if (x < 128) return Compass(x, y, true);
        const bool lower = y >= 160;
        switch (x / 32) {
            case 4: return lower ? Round(x, y, 0.45f, 0.45f, 0.45f, true) : Round(x, y, 0.3f, 0.3f, 0.3f, true);
            case 5: return lower ? Round(x, y, 0.3f, 0.95f, 0.35f, true) : Round(x, y, 0.15f, 0.7f, 0.2f, true);
            case 6: return lower ? HeroArrow(x, y) : Round(x, y, 0.12f, 0.12f, 0.12f, false);
            default: return lower ? Square(x, y, 0.95f, 0.8f, 0.25f) : Square(x, y, 0.55f, 0.5f, 0.45f);
        }
    }
    if (y < 208) {
        const float along = static_cast<float>(y - 192) / 16.0f;
        return Argb(1.0f, 0.35f + 0.3f * along, 0.25f, 0.9f - 0.3f * along);
    }
    if (y < 224) {
        const bool edge = y < 210 || y > 221 || x < 2 || x > 253;
        return edge ? Argb(1.0f, 0.55f, 0.5f, 0.4f) : Argb(0.6f, 0.05f, 0.05f, 0.05f);
    }
    switch (x / 32) {
        case 0: return Square(x, y, 0.35f, 0.33f, 0.3f);
        case 1: return Argb(0.85f, 0.16f, 0.13f, 0.09f);
        case 2: return Sign(x, y, true);
        case 3: return Sign(x, y, false);
        case 4: return Square(x, y, 0.45f, 0.55f, 0.95f);
        case 5: return Round(x, y, 0.12f, 0.12f, 0.12f, false);
        case 6: return ChangeMark(x, y, true);
        default: return ChangeMark(x, y, false);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_hud PATH\n");
        return 64;
    }
    if (!WriteImage(argv[1], kSheetWidth, kSheetHeight, Pixel)) {
        std::fprintf(stderr, "demogen_hud: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
