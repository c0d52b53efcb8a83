// demogen_faces DIR: writes the three heroes' portraits of the new-game page (gui/menu.txt) into
// DIR, 128 x 128 opaque each: a head and shoulders in shadow over a background of the hero's colour.
//
// face_velt.tga: a warrior over deep red; face_mire.tga: a mage over violet; face_kesh.tga: a
// hunter over green. Each face has its own hair line, so the three are told apart at a glance.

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
        if (hy < -1.0f + 2.0f * hero.hairLine) return Rgb(0.18f, 0.12f, 0.08f);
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
                    {"/face_smith.tga", SmithPixel}, {"/face_guard.tga", GuardPixel}};
    for (const auto& picture : pictures) {
        const std::string path = dir + picture.name;
        if (!WriteSquareImage(path.c_str(), kSize, picture.pixel)) {
            std::fprintf(stderr, "demogen_faces: %s: cannot write the file\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
