// demogen_faces DIR: writes the demo's portraits into DIR, the three heroes' of the new-game page
// (gui/menu.txt) among them, 128 x 128 each, opaque unless said below: a head and shoulders in
// shadow over a background of the person's colour.
//
// face_velt.tga: a warrior over deep red; face_mire.tga: a mage over violet; face_kesh.tga: a
// hunter over green. Each face has its own hair line, so the three are told apart at a glance.
// face_guardian.tga: the guardian, a steel helmet over sky blue, round: transparent outside the
// circle the picture's square holds, for it sits inside the HUD helper button's health ring.
// marker_quest.tga, marker_dialog.tga: the talk markers of gui/balloons.lib, 32 x 32 on transparent
// ground: a gold exclamation mark on a dark round badge (a quest to give) and a white speech
// balloon with three dots (something to say).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kSize = 128;

uint32_t Rgb(float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

struct Hero {
    float background[3];
    float hairLine;  // how far down the head the hair reaches, 0 .. 1 of the head's radius
    float hair[3] = {0.18f, 0.12f, 0.08f};
};

uint32_t Portrait(int x, int y, const Hero& hero) {
    const float u = (static_cast<float>(x) + 0.5f) / kSize - 0.5f;
    const float v = (static_cast<float>(y) + 0.5f) / kSize;
    // Shoulders: a wide ellipse at the bottom.
    const float sx = u / 0.45f, sy = (v - 1.05f) / 0.3f;
    if (sx * sx + sy * sy < 1.0f) return Rgb(0.25f, 0.22f, 0.2f);
    // Head: a circle above the shoulders, lit from the upper left.
    const float hx = u / 0.2f, hy = (v - 0.45f) / 0.24f;
    const float r2 = hx * hx + hy * hy;
    if (r2 < 1.0f) {
        if (hy < -1.0f + 2.0f * hero.hairLine) return Rgb(hero.hair[0], hero.hair[1], hero.hair[2]);
        const float light = 0.75f + 0.25f * (-hx - hy) / 2.0f;
        return Rgb(0.9f * light, 0.72f * light, 0.6f * light);
    }
    // A soft vignette over the hero's colour.
    const float fade = 1.0f - 0.6f * (u * u + (v - 0.5f) * (v - 0.5f));
    return Rgb(hero.background[0] * fade, hero.background[1] * fade, hero.background[2] * fade);
}

const Hero kVelt{{0.55f, 0.12f, 0.1f}, 0.25f};
const Hero kMire{{0.35f, 0.15f, 0.55f}, 0.55f};
const Hero kKesh{{0.12f, 0.4f, 0.15f}, 0.4f};

uint32_t VeltPixel(int x, int y) { return Portrait(x, y, kVelt); }
uint32_t MirePixel(int x, int y) { return Portrait(x, y, kMire); }
uint32_t KeshPixel(int x, int y) { return Portrait(x, y, kKesh); }
// The demo location's people, for the texture library of faces (gui/faces.lib): the smith over
// sooty orange, the gate guard over steel blue.
const Hero kSmith{{0.5f, 0.3f, 0.1f}, 0.15f};
const Hero kGuard{{0.2f, 0.28f, 0.4f}, 0.7f};
uint32_t SmithPixel(int x, int y) { return Portrait(x, y, kSmith); }
uint32_t GuardPixel(int x, int y) { return Portrait(x, y, kGuard); }

// The guardian: its helmet reaches low, to the eyes; the circle's edge fades over one pixel.
const Hero kGuardian{{0.25f, 0.45f, 0.7f}, 0.45f, {0.62f, 0.64f, 0.68f}};
uint32_t GuardianPixel(int x, int y) {
    const float dx = static_cast<float>(x) + 0.5f - kSize * 0.5f, dy = static_cast<float>(y) + 0.5f - kSize * 0.5f;
    const float inside = kSize * 0.5f - std::sqrt(dx * dx + dy * dy);
    return WithAlpha(inside + 0.5f, Portrait(x, y, kGuardian) & 0x00FFFFFFu);
}

// The talk markers: 32 x 32, transparent around their shapes.
constexpr int kMarkerSize = 32;

uint32_t QuestMarkerPixel(int x, int y) {
    const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
    const float inside = 15.0f - std::sqrt(dx * dx + dy * dy);
    if (inside < -0.5f) return 0x00000000u;
    const bool bar = std::fabs(dx) < 3.0f && dy > -11.0f && dy < 4.0f;
    const bool dot = dx * dx + (dy - 9.0f) * (dy - 9.0f) < 9.0f;
    return WithAlpha(inside + 0.5f, bar || dot ? 0xFFD040u : 0x302010u);
}

uint32_t DialogMarkerPixel(int x, int y) {
    const float dx = (static_cast<float>(x) + 0.5f - 16.0f) / 14.0f, dy = (static_cast<float>(y) + 0.5f - 13.0f) / 10.0f;
    const bool balloon = dx * dx + dy * dy < 1.0f;
    // The balloon's tail, down to the lower left.
    const bool tail = y >= 20 && y <= 29 && x >= 6 && x <= 14 && x - 6 <= 29 - y;
    if (!balloon && !tail) return 0x00000000u;
    for (int dot = 0; dot < 3; ++dot) {
        const int cx = 9 + 7 * dot;
        if ((x - cx) * (x - cx) + (y - 13) * (y - 13) <= 4) return 0xFF404860u;
    }
    return 0xFFF4F4F4u;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_faces DIR\n");
        return 64;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        uint32_t (*pixel)(int, int);
    } pictures[] = {{"/face_velt.tga", VeltPixel}, {"/face_mire.tga", MirePixel}, {"/face_kesh.tga", KeshPixel},
                    {"/face_smith.tga", SmithPixel}, {"/face_guard.tga", GuardPixel},
                    {"/face_guardian.tga", GuardianPixel}};
    for (const auto& picture : pictures) {
        const std::string path = dir + picture.name;
        if (!WriteSquareImage(path.c_str(), kSize, picture.pixel)) {
            std::fprintf(stderr, "demogen_faces: %s: cannot write the file\n", path.c_str());
            return 1;
        }
    }
    const struct {
        const char* name;
        uint32_t (*pixel)(int, int);
    } markers[] = {{"/marker_quest.tga", QuestMarkerPixel}, {"/marker_dialog.tga", DialogMarkerPixel}};
    for (const auto& marker : markers) {
        const std::string path = dir + marker.name;
        if (!WriteSquareImage(path.c_str(), kMarkerSize, marker.pixel)) {
            std::fprintf(stderr, "demogen_faces: %s: cannot write the file\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
