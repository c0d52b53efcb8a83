#pragma once
// Text on the screen as the GUI font draws it unscaled, where a texel of the font is a pixel of the
// screen: the ink of a text is the font image's opaque white texels of its glyphs, one glyph after
// another, and a white text shows exactly that ink as pure white pixels whatever lies behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/draw/font.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "support/input_driver.h"

namespace font_ink {

// Pixels as (x, y), y downwards.
using Pixels = std::set<std::pair<int, int>>;

inline std::string Drawing(const Pixels& pixels) {
    if (pixels.empty()) return "(nothing)";
    int left = pixels.begin()->first, right = left, top = pixels.begin()->second, bottom = top;
    for (const auto& [x, y] : pixels) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    std::string text;
    for (int y = top; y <= bottom; ++y) {
        text += "\n";
        for (int x = left; x <= right; ++x) text += pixels.count({x, y}) ? '#' : '.';
    }
    return text;
}

// Where the ink of a text lies when the GUI font (its image data/fonts/default.tga under the
// repository) draws it unscaled with its pen starting at 0 and the top of its cells at 0. A
// character whose glyph has no ink is a failure.
inline Pixels FontInk(const std::filesystem::path& repository, const Font& font, const std::string& text, float advance) {
    Pixels ink;
    ImageDesc image;
    std::vector<uint8_t> pixels;
    FileStream stream;
    const std::filesystem::path file = repository / "data" / "fonts" / "default.tga";
    if (stream.Open(file.c_str(), 'r') != 0) {
        ADD_FAILURE() << "cannot open " << file;
        return ink;
    }
    pixels.resize(static_cast<size_t>(std::max<int64_t>(ReadTga(stream, image, nullptr), 0)));
    if (pixels.empty() || ReadTga(stream, image, pixels.data()) <= 0 || image.format.bitsPerPixel != 32) {
        ADD_FAILURE() << "cannot read " << file;
        return ink;
    }
    int pen = 0;
    for (const char c : text) {
        const Glyph& glyph = font.cells[static_cast<uint8_t>(c)];
        int inked = 0;
        for (int i = 0; i < glyph.width; ++i)
            for (int row = 0; row < font.cellHeight; ++row) {
                uint32_t argb;
                std::memcpy(&argb,
                            image.levels[0].data + static_cast<size_t>(glyph.y + row) * image.levels[0].pitch +
                                static_cast<size_t>(glyph.x + i) * 4,
                            4);
                if (argb != 0xFFFFFFFFu) continue;  // the font's ink is opaque white
                ink.insert({pen + i, row});
                ++inked;
            }
        if (c != ' ') {
            EXPECT_GT(inked, 0) << "the GUI font has no glyph for the byte " << int{static_cast<uint8_t>(c)};
        }
        pen += glyph.width + static_cast<int>(advance);
    }
    return ink;
}

// The top-left corner of the text's cells where the picture shows the ink and nothing else pure
// white within the text's box, searched with the corner inside the area (x, y, width, height);
// nullopt when the text does not show there.
inline std::optional<std::pair<int, int>> FindWhiteText(const InputDriver::Picture& picture, const Pixels& ink,
                                                        int boxWidth, int boxHeight, int areaX, int areaY,
                                                        int areaWidth, int areaHeight) {
    if (ink.empty()) return std::nullopt;
    const auto white = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
               picture.rgb[static_cast<size_t>(y) * picture.width + x] == 0xFFFFFFu;
    };
    for (int y = areaY; y < areaY + areaHeight; ++y)
        for (int x = areaX; x < areaX + areaWidth; ++x) {
            if (!white(x + ink.begin()->first, y + ink.begin()->second)) continue;
            bool shows = true;
            for (int row = 0; shows && row < boxHeight; ++row)
                for (int column = 0; shows && column < boxWidth; ++column)
                    shows = white(x + column, y + row) == (ink.count({column, row}) != 0);
            if (shows) return std::make_pair(x, y);
        }
    return std::nullopt;
}

}  // namespace font_ink
