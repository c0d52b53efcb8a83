// demogen_slides DIR: writes the pictures of the demo's introduction slide show
// (gui/slides/intro.img) into DIR.
//
// INTRO0.tga: 256 x 256 opaque dawn: a sky from deep violet at the top to warm orange at the
// horizon, a white sun disc with a soft glow half risen over dark green hills.
// INTRO1.tga: 256 x 256 opaque night: a blue sky with scattered stars over a silver lake, its far
// shore a dark band.
// credits.bmp: the night again, as a 24-bit BMP, under the credits (gui/slides/credits.img).
// farewell.jpg: the dawn again, as a JPEG, under the farewell (gui/slides/farewell.img).
// The last two show a designer the picture kinds besides TGA that a slide, a window or a model
// takes by its name without extension.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include <vector>

#include "demo_image.h"

namespace {

constexpr int kSize = 256;

uint32_t Rgb(float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(255.0f * std::fmax(0.0f, std::fmin(1.0f, v)))); };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// 0 at the top row, 1 at the bottom one.
float Down(int y) { return (static_cast<float>(y) + 0.5f) / kSize; }

uint32_t DawnPixel(int x, int y) {
    const float v = Down(y), u = (static_cast<float>(x) + 0.5f) / kSize;
    const float hill = 0.68f + 0.05f * std::sin(u * kTwoPi * 1.5f);
    if (v > hill) return Rgb(0.05f, 0.18f + 0.1f * (1.0f - v), 0.08f);
    const float dx = u - 0.5f, dy = v - 0.66f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 0.09f) return Rgb(1.0f, 1.0f, 1.0f);
    const float glow = std::fmax(0.0f, 1.0f - distance / 0.35f);
    return Rgb(0.25f + 0.75f * v + 0.3f * glow, 0.08f + 0.45f * v * v + 0.3f * glow, 0.35f - 0.25f * v + 0.1f * glow);
}

uint32_t NightPixel(int x, int y) {
    const float v = Down(y), u = (static_cast<float>(x) + 0.5f) / kSize;
    if (v > 0.62f && v < 0.66f) return Rgb(0.02f, 0.03f, 0.06f);  // the far shore
    if (v >= 0.66f) {
        const float ripple = 0.5f + 0.5f * std::sin(v * 180.0f + std::sin(u * 20.0f));
        return Rgb(0.3f + 0.25f * ripple, 0.35f + 0.25f * ripple, 0.5f + 0.25f * ripple);
    }
    // A star wherever a fixed hash of the pixel falls in its top fraction.
    const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    if (hash % 97u == 0u) return Rgb(0.95f, 0.95f, 1.0f);
    return Rgb(0.02f, 0.04f + 0.1f * v, 0.15f + 0.25f * v);
}

// The picture's rows, top row first, as red, green, blue bytes.
std::vector<uint8_t> RgbRows(uint32_t (*pixel)(int, int)) {
    std::vector<uint8_t> rgb;
    rgb.reserve(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t p = pixel(x, y);
            rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
        }
    return rgb;
}

void Put(std::FILE* f, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

// A 24-bit BMP, bottom row first, blue, green, red.
bool WriteBmp(const char* path, uint32_t (*pixel)(int, int)) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const uint32_t row = kSize * 3, image = row * kSize;  // 768 bytes a row: no padding
    std::fputs("BM", f);
    Put(f, 54 + image, 4);
    Put(f, 0, 4);
    Put(f, 54, 4);
    Put(f, 40, 4);
    Put(f, kSize, 4);
    Put(f, kSize, 4);
    Put(f, 1, 2);
    Put(f, 24, 2);
    for (int i = 0; i < 6; ++i) Put(f, 0, 4);  // no compression, sizes and colours left to the reader
    const std::vector<uint8_t> rgb = RgbRows(pixel);
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
            std::fputc(p[2], f);
            std::fputc(p[1], f);
            std::fputc(p[0], f);
        }
    return std::fclose(f) == 0;
}

bool WriteJpeg(const char* path, uint32_t (*pixel)(int, int)) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = kSize;
    info.image_height = kSize;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> rgb = RgbRows(pixel);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * kSize * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_slides DIR\n");
        return 64;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        uint32_t (*pixel)(int, int);
    } pictures[] = {{"/intro0.tga", DawnPixel}, {"/intro1.tga", NightPixel}};
    for (const auto& picture : pictures) {
        const std::string path = dir + picture.name;
        if (!WriteSquareImage(path.c_str(), kSize, picture.pixel)) {
            std::fprintf(stderr, "demogen_slides: %s: cannot write the file\n", path.c_str());
            return 1;
        }
    }
    const std::string credits = dir + "/credits.bmp", farewell = dir + "/farewell.jpg";
    if (!WriteBmp(credits.c_str(), NightPixel) || !WriteJpeg(farewell.c_str(), DawnPixel)) {
        std::fprintf(stderr, "demogen_slides: %s or %s: cannot write the file\n", credits.c_str(), farewell.c_str());
        return 1;
    }
    return 0;
}
