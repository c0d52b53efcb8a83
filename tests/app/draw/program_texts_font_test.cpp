// Every font the program draws its own texts with finds a glyph for every character of every fixed
// text of the program (the string literals of its sources: the editor's Polish titles and messages,
// the Parcon errors, the dialogs' texts), in either text mode: the demo font as the demo script
// loads it (the GUI font, the small GUI font and the HUD's font are that one image and list), and
// the overlay font the console is drawn with. The texts are UTF-8 in the sources; in the 8-bit mode
// they reach the fonts as Windows-1250 bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/font_test_util.h"
#include "foundation/text/utf8_text.h"
#include "platform/render/gl/overlay_font.h"
#include "platform/sdl_input.h"
#include "support/program_texts.h"
#include "support/repository_data_root.h"
#include "support/scoped_value.h"
#include "support/font_glyph.h"

namespace {

namespace fs = std::filesystem;

fs::path Repository() { return fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path(); }

bool Contains(const std::vector<ProgramText>& texts, const std::u32string& wanted) {
    for (const ProgramText& text : texts)
        if (text.text == wanted) return true;
    return false;
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The overlay font draws a character when its bytes in the mode come back as that character and
// the font has its glyph.
bool OverlayDraws(char32_t c, bool utf8) {
    std::string bytes;
    if (utf8) {
        bytes = Utf8(c);
    } else {
        const int byte = UnicodeToWindows1250(c);
        if (byte <= 0) return false;
        bytes = std::string(1, static_cast<char>(byte));
    }
    const std::u16string shown = OverlayCharacters(bytes);
    return shown.size() == 1 && shown[0] == c && OverlayGlyph(shown[0]) != nullptr;
}

TEST(ProgramTextsFontTest, EveryFontDrawsEveryCharacterOfTheProgramsTexts) {
    const std::vector<ProgramText> texts = ProgramFixedTexts(Repository());
    // The sources were read: the editor's and the parser's Polish texts are among the literals.
    ASSERT_GT(texts.size(), 1000u);
    ASSERT_TRUE(Contains(texts, U"Zapisz definicję pędzla..."));
    ASSERT_TRUE(Contains(texts, U"Pliki pędzla (*.brush)|*.brush"));
    ASSERT_TRUE(Contains(texts, U"Błąd w Parcon: Nie mogę znaleźć pliku %s!"));
    if (!fs::exists(Repository() / "data" / "fonts" / "default.tga"))
        GTEST_SKIP() << "data/fonts/default.tga is made by the build's demo_font target";

    FontDevice device;
    for (const bool utf8 : {false, true}) {
        ScopedValue<int> mode(utf8Text, utf8 ? 1 : 0);
        Font demo;
        {
            RepositoryDataRoot root;
            demo.Load("data\\fonts\\default.tga", DemoFontCharacters(utf8).c_str());
        }
        const struct {
            const char* font;
            std::function<bool(char32_t)> hasGlyph;
        } fonts[] = {
            {"the demo font", [&](char32_t c) { return FontHasGlyph(demo, c); }},
            {"the console's overlay font", [&](char32_t c) { return OverlayDraws(c, utf8); }},
        };
        for (const auto& font : fonts) {
            const std::vector<std::string> missing = GlyphsMissing(texts, font.hasGlyph);
            std::string named;
            for (const std::string& one : missing) named += "\n  " + one;
            EXPECT_TRUE(missing.empty()) << font.font << (utf8 ? " in the UTF-8 mode" : " in the 8-bit mode")
                                         << " cannot draw:" << named;
        }
    }
}

}  // namespace
