// The demo content's font image, drawn by tools/fontgen as the build runs: every character of its
// list (printable ASCII and the Polish letters) gets its glyph, no separator is left over, and no
// two characters draw the same ink (a Polish letter is not its base letter).

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "app/draw/font.h"
#include "app/font_test_util.h"
#include "foundation/text/utf8_text.h"
#include "platform/path_resolver.h"

namespace {

class DemoFontTest : public testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(root / "data" / "fonts" / "default.tga"))
            GTEST_SKIP() << "data/fonts/default.tga is made by the build's demo_font target";
        const std::string previousRoot = DataRoot();
        SetDataRoot(root.string());
        ClearPathCache();
        utf8Text = 0;
        font.Load("data\\fonts\\default.tga", DemoFontCharacters(false).c_str());
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    // The glyph's ink on its page, column by column: the pixels with alpha.
    std::vector<bool> Ink(uint8_t code) const {
        const Glyph& glyph = font.cells[code];
        const ImageDesc* page = renderDevice->TextureImage(font.pages[glyph.page].texture);
        std::vector<bool> ink;
        for (int x = glyph.x; x < glyph.x + glyph.width; ++x)
            for (int y = glyph.y; y < glyph.y + font.cellHeight; ++y) {
                uint32_t argb;
                std::memcpy(&argb, page->levels[0].data + y * page->levels[0].pitch + x * 4, 4);
                ink.push_back((argb >> 24) >= 0x80);
            }
        return ink;
    }

    FontDevice device;
    Font font;
};

TEST_F(DemoFontTest, EveryCharacterOfTheListHasItsGlyph) {
    EXPECT_EQ(font.cellHeight, 20);
    for (const char c : DemoFontCharacters(false))
        EXPECT_GT(font.cells[static_cast<uint8_t>(c)].width, 0) << "code " << int{static_cast<uint8_t>(c)};
    EXPECT_EQ(font.cells[uint8_t{'i'}].width, 4);   // one design column, doubled, a gap and the separator
    EXPECT_EQ(font.cells[uint8_t{'M'}].width, 12);
    // No separator pixel is left on the page: the list and the image have the same length.
    const ImageDesc* page = renderDevice->TextureImage(font.pages[0].texture);
    ASSERT_NE(page, nullptr);
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x) {
            uint32_t argb;
            std::memcpy(&argb, page->levels[0].data + y * page->levels[0].pitch + x * 4, 4);
            ASSERT_NE(argb, 0xFFFF00FFu) << x << "," << y;
        }
}

TEST_F(DemoFontTest, NoTwoCharactersDrawTheSameInk) {
    const std::string chars = DemoFontCharacters(false);
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto a = static_cast<uint8_t>(chars[i]);
        if (a != ' ') {
            EXPECT_NE(Ink(a), std::vector<bool>(Ink(a).size(), false)) << "code " << int{a} << " has no ink";
        }
        for (size_t j = i + 1; j < chars.size(); ++j) {
            const auto b = static_cast<uint8_t>(chars[j]);
            EXPECT_NE(Ink(a), Ink(b)) << "codes " << int{a} << " and " << int{b} << " look alike";
        }
    }
}

}  // namespace
