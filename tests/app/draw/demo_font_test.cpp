// The demo content's font image, drawn by tools/fontgen as the build runs: every printable ASCII
// character gets its glyph and no separator is left over.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/draw/font.h"
#include "app/font_test_util.h"
#include "foundation/text/utf8_text.h"
#include "platform/path_resolver.h"

namespace {

TEST(DemoFontTest, EveryPrintableCharacterHasItsGlyph) {
    const std::filesystem::path root = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    if (!std::filesystem::exists(root / "data" / "fonts" / "default.tga"))
        GTEST_SKIP() << "data/fonts/default.tga is made by the build's demo_font target";
    const std::string previousRoot = DataRoot();
    SetDataRoot(root.string());
    ClearPathCache();
    utf8Text = 0;
    FontDevice device;
    std::string chars;
    for (int c = 32; c <= 126; ++c) chars += static_cast<char>(c);
    Font font;
    font.Load("data\\fonts\\default.tga", chars.c_str());
    SetDataRoot(previousRoot);
    ClearPathCache();

    EXPECT_EQ(font.cellHeight, 20);
    for (int c = 32; c <= 126; ++c) EXPECT_GT(font.cells[c].width, 0) << static_cast<char>(c);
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

}  // namespace
