// Bitmap fonts: glyphs cut from marker-coloured images, measuring, and the quads drawn on the Null
// backend.

#include "app/draw/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/font_test_util.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/text/utf8_text.h"
#include "foundation/math/vector.h"
#include "support/fatal_text.h"
#include "support/log_capture.h"
#include "support/render_device_probe.h"
#include "support/scoped_value.h"
#include "support/font_glyph.h"

namespace {

// Two bands of three rows. Band 0 (rows 1-3): marker run in column 0, separators at 3 and 7.
// Band 1 (rows 5-7): separators at 2 and 6, glyphs starting at column 0.
const std::vector<std::string> kTwoBands = {
    "M.........",
    "S..S...S..",
    "S#.#.#.#..",
    "S.........",
    "M.........",
    "..S...S...",
    "#.#.#.#...",
    "..........",
    "..........",
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        utf8Text = 0;
    }
    void TearDown() override { utf8Text = 0; }
    uint32_t TexturePixel(int handle, int x, int y) {
        const ImageDesc* image = renderDevice->TextureImage(handle);
        uint32_t argb = 0;
        std::memcpy(&argb, image->levels[0].data + y * image->levels[0].pitch + x * 4, 4);
        return argb;
    }
    static std::string LoadError(Font& font, const char* files) {
        return FatalText([&] { font.Load(files, "a"); });
    }

    DataFolder data;
    FontDevice device;
    CaptureLog log;
    ScopedValue<Log*> logInUse{debugLog, &log};
};

TEST_F(FontTest, GlyphsEndWithTheirSeparatorColumnsWhichArePaintedOver) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    font.Load("data/f.tga", "abcd");
    ASSERT_EQ(font.pages.count, 1);
    EXPECT_EQ(font.cellHeight, 3);
    struct Expect {
        char c;
        int x, y, width;
    } table[] = {{'a', 1, 1, 3}, {'b', 4, 1, 4}, {'c', 0, 5, 3}, {'d', 3, 5, 4}};
    for (const Expect& e : table) {
        SCOPED_TRACE(e.c);
        const Glyph& g = font.cells[static_cast<uint8_t>(e.c)];
        EXPECT_EQ(g.page, 0);
        EXPECT_EQ(g.x, e.x);
        EXPECT_EQ(g.y, e.y);
        EXPECT_EQ(g.width, e.width);
    }
    // Capitals copied from the lower-case glyphs.
    EXPECT_EQ(font.cells[uint8_t{'A'}].x, 1);
    EXPECT_EQ(font.cells[uint8_t{'D'}].width, 4);
    EXPECT_EQ(font.cells[uint8_t{'e'}].width, 0);

    // The uploaded page: separator columns and the marker run are marker-coloured over the band.
    const int handle = font.pages[0].texture;
    ASSERT_NE(handle, 0);
    for (int y = 1; y <= 3; ++y) {
        EXPECT_EQ(TexturePixel(handle, 0, y), kTestMarker);
        EXPECT_EQ(TexturePixel(handle, 3, y), kTestMarker);
        EXPECT_EQ(TexturePixel(handle, 7, y), kTestMarker);
    }
    EXPECT_EQ(TexturePixel(handle, 1, 2), kTestInk);  // glyph pixels untouched
    EXPECT_FLOAT_EQ(font.pages[0].invWidth, 1.0f / 10);
    EXPECT_FLOAT_EQ(font.pages[0].invHeight, 1.0f / 9);
}

TEST_F(FontTest, TheCharacterListRunsAcrossTheFilesOfOneCall) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    // A short list: "a" takes the first glyph, the scan stops, the second file gets no glyph.
    font.Load("data/f.tga;;data/f.tga", "a");
    EXPECT_EQ(font.pages.count, 2);
    EXPECT_EQ(font.cells[uint8_t{'a'}].width, 3);
    EXPECT_EQ(font.cells[uint8_t{'b'}].width, 0);
    EXPECT_EQ(font.cells[uint8_t{'c'}].width, 0);
    // A list longer than the glyphs continues in the next file (later glyphs of a code win).
    Font two;
    two.Load("data/f.tga,data/f.tga", "abcdef");
    EXPECT_EQ(two.cells[uint8_t{'e'}].page, 1);
    EXPECT_EQ(two.cells[uint8_t{'e'}].width, 3);
    EXPECT_EQ(two.cells[uint8_t{'f'}].x, 4);
    ASSERT_EQ(two.fileLists.size(), 2u);
    EXPECT_EQ(two.fileLists[1], "data/f.tga,data/f.tga");
    EXPECT_EQ(two.charLists[0], "abcdef");
}

TEST_F(FontTest, CapitalsAndLowerCaseStandInForEachOther) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font caps;
    caps.Load("data/f.tga", "AB");
    EXPECT_EQ(caps.cells[uint8_t{'b'}].width, 4);
    EXPECT_EQ(caps.GetTextWidth(0, "ab"), caps.GetTextWidth(0, "AB"));
    Font both;
    both.Load("data/f.tga", "Aa");
    EXPECT_EQ(both.cells[uint8_t{'A'}].width, 3);
    EXPECT_EQ(both.cells[uint8_t{'a'}].width, 4);
}

TEST_F(FontTest, MeasuringAddsSpacingAfterEveryCharacterAndScalesToTheScreen) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    font.Load("data/f.tga", "ab");
    font.spacing = 1.0f;
    EXPECT_FLOAT_EQ(font.GetTextWidth(0.5f, "ab"), 10.0f);  // (3 + 1.5) + (4 + 1.5)
    EXPECT_FLOAT_EQ(font.GetTextWidth(0.5f, "%s", ""), 0.0f);
    EXPECT_FLOAT_EQ(font.GetTextWidth(0.0f, "az"), 5.0f);  // a cell without a glyph adds the spacing
    EXPECT_FLOAT_EQ(font.GetCharWidth('z'), 0.0f);
    EXPECT_FLOAT_EQ(font.GetCharWidth(300), 0.0f);
    EXPECT_FLOAT_EQ(font.GetWideTextWidth(0.5f, u"a\u0100b"), 10.0f);  // above 255: nothing

    FontDevice wide(1024);  // 1024 x 768
    font.designWidth = 800;
    EXPECT_FLOAT_EQ(font.GetTextWidth(0.5f, "ab"), 12.8f);
    EXPECT_FLOAT_EQ(font.GetHeight(), 3.0f);
    font.designHeight = 384;
    EXPECT_FLOAT_EQ(font.GetHeight(), 6.0f);
}

TEST_F(FontTest, IsScaledByDesignSizeOrWhenBothScalesDiffer) {
    Font font;
    struct Case {
        int designWidth, designHeight;
        float sx, sy;
        bool scaled;
    } cases[] = {
        {0, 0, 1.0f, 2.0f, false},      // only one scale differs from 1
        {0, 0, 1.0005f, 2.0f, false},   // within 0.001
        {0, 0, 1.5f, 2.0f, true},
        {800, 0, 1.0f, 1.0f, false},    // the screen is 800 wide
        {1024, 0, 1.0f, 1.0f, true},
        {0, 768, 1.0f, 1.0f, true},
        {400, 300, 0.5f, 0.5f, true},
    };
    for (const Case& c : cases) {
        font.designWidth = c.designWidth;
        font.designHeight = c.designHeight;
        EXPECT_EQ(font.IsScaled(c.sx, c.sy), c.scaled) << c.designWidth << " " << c.designHeight << " " << c.sx;
    }
}

TEST_F(FontTest, DrawTextBuildsOneJoinedStripPerPage) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    font.Load("data/f.tga", "ab");
    font.spacing = 1.0f;
    device.backend().trace.clear();
    font.DrawText(Vec3{10.7f, 20.0f, 0.5f}, 0.5f, 0x80112233, "%s", "ab");
    const int handle = font.pages[0].texture;
    ASSERT_EQ(device.backend().trace,
              std::vector<std::string>{"draw type=5 fvf=0x152 vertices=12 indices=0 texture0=" + std::to_string(handle)});
    std::vector<TestVertex> v = LastVertices(device.backend());
    ASSERT_EQ(v.size(), 12u);
    // Glyph a (cell columns 1..3, rows 1..3 of the 10 x 9 page) at the truncated pen 10: the quad
    // runs from the pen over the glyph's width and the cell height (y upwards), its texture pairs
    // are the cell's edges nudged by 0.0001. Then the two joining vertices.
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].y, 23.0f);
    EXPECT_FLOAT_EQ(v[1].x, 10.0f);
    EXPECT_FLOAT_EQ(v[1].y, 20.0f);
    EXPECT_FLOAT_EQ(v[2].x, 13.0f);
    EXPECT_FLOAT_EQ(v[2].y, 23.0f);
    EXPECT_FLOAT_EQ(v[3].x, 13.0f);
    EXPECT_FLOAT_EQ(v[3].y, 20.0f);
    EXPECT_FLOAT_EQ(v[0].u, 1.0f / 10 + 0.0001f);
    EXPECT_FLOAT_EQ(v[2].u, 4.0f / 10 + 0.0001f);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f / 9 + 0.0001f);
    EXPECT_FLOAT_EQ(v[1].v, 4.0f / 9 + 0.0001f);
    EXPECT_FLOAT_EQ(v[3].u, v[2].u);
    EXPECT_FLOAT_EQ(v[3].v, v[1].v);
    EXPECT_EQ(v[4].x, v[3].x);  // the fifth vertex repeats the fourth: the joining triangles are empty
    EXPECT_EQ(v[4].y, v[3].y);
    EXPECT_EQ(v[4].u, 0.0f);
    EXPECT_EQ(v[5].v, 0.0f);
    // Glyph b at pen 10.7 + 3 + 1.5 = 15.2, truncated to 15; a's last vertex moved onto b's first.
    EXPECT_FLOAT_EQ(v[6].x, 15.0f);
    EXPECT_EQ(v[5].x, v[6].x);
    EXPECT_FLOAT_EQ(v[5].y, 23.0f);
    EXPECT_FLOAT_EQ(v[11].x, 15.0f + 4 + 1.5f);  // the last glyph keeps its spacing vertex
    EXPECT_FLOAT_EQ(v[11].y, 23.0f);
    for (const TestVertex& t : v) {
        EXPECT_EQ(t.colour, 0x80112233u);
        EXPECT_EQ(t.z, 0.5f);
        EXPECT_EQ(t.nz, 1.0f);
    }
}

TEST_F(FontTest, EachPageIsDrawnWithItsOwnTextureInPageOrder) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    font.Load("data/f.tga", "a");
    font.Load("data/f.tga", "b");
    device.backend().trace.clear();
    font.DrawText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, "bab");
    EXPECT_EQ(device.backend().trace,
              (std::vector<std::string>{
                  "draw type=5 fvf=0x152 vertices=6 indices=0 texture0=" + std::to_string(font.pages[0].texture),
                  "draw type=5 fvf=0x152 vertices=12 indices=0 texture0=" + std::to_string(font.pages[1].texture)}));
    device.backend().trace.clear();
    font.DrawText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, "%s", "");
    font.DrawWideText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, u"\u0101\u0102");  // 8-bit mode: no cells
    EXPECT_TRUE(device.backend().trace.empty());
}

TEST_F(FontTest, SixteenBitModeLooksUpCodesAndFallsBackToCellZero) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    utf8Text = 1;
    Font font;
    font.Load("data/f.tga", "\xC4\x85" "a\xC3\xA9");  // U+0105, a, U+00E9
    ASSERT_EQ(font.extraGlyphs.count, 3);
    EXPECT_EQ(font.extraGlyphs[0].code, 'a');  // sorted by code
    EXPECT_EQ(font.extraGlyphs[1].code, 0xE9);
    EXPECT_EQ(font.extraGlyphs[2].code, 0x105);
    EXPECT_EQ(font.extraGlyphs[2].width, 3);
    EXPECT_EQ(font.cells[uint8_t{'a'}].width, 0);  // the cells stay empty in this mode
    EXPECT_EQ(font.FindGlyph(0x105)->x, 1);
    EXPECT_EQ(font.FindGlyph('q'), &font.cells[0]);

    // A code without a glyph draws cell 0 but adds nothing to the width.
    EXPECT_FLOAT_EQ(font.GetTextWidth(0, "a\xC4\x85"), 7.0f);
    EXPECT_FLOAT_EQ(font.GetTextWidth(0, "a\xC4\x85q"), 7.0f);
    EXPECT_FLOAT_EQ(font.GetWideTextWidth(0, u"\u0105q"), 3.0f);
    device.backend().trace.clear();
    font.DrawText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, "a\xC4\x85q");
    ASSERT_EQ(device.backend().trace.size(), 1u);
    EXPECT_EQ(device.backend().trace[0].rfind("draw type=5 fvf=0x152 vertices=18 ", 0), 0u);

    // The first glyph of a code stays.
    Font twice;
    twice.Load("data/f.tga", "aa");
    ASSERT_EQ(twice.extraGlyphs.count, 1);
    EXPECT_EQ(twice.extraGlyphs[0].width, 3);
}

// The query for a character of the program's own (UTF-8) texts: in the 8-bit mode through its
// Windows-1250 byte, in the 16-bit mode by the character itself.
TEST_F(FontTest, HasGlyphAnswersForACharacterInTheModeInForce) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    const struct {
        int mode;
        const char* list;  // a, e with ogonek, l with stroke
    } fonts[] = {{0, "a\xEA\xB3"}, {1, "a\xC4\x99\xC5\x82"}};
    const struct {
        char32_t character;
        bool drawn;
    } cases[] = {
        {U'a', true},   {U'ę', true},       {U'ł', true},
        {U'b', false},  {U'ą', false},      // not in the list
        {U'€', false},  {U'Ж', false},       // in no list: Windows-1250 has no byte for the latter
        {U'\0', false}, {U'\U00010119', false},  // the end of a text; beyond 16 bits (not U+0119)
    };
    for (const auto& f : fonts) {
        utf8Text = f.mode;
        Font font;
        font.Load("data/f.tga", f.list);
        for (const auto& c : cases)
            EXPECT_EQ(FontHasGlyph(font, c.character), c.drawn) << "mode " << f.mode << ", U+" << std::hex
                                                             << static_cast<unsigned>(c.character);
    }
}

TEST_F(FontTest, ReloadRecreatesThePagesFromTheirFiles) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    std::vector<std::string> other = kTwoBands;
    for (std::string& row : other) row += "....";
    WriteFontImage(data, "data/g.tga", other);
    Font font;
    font.Load("data/f.tga;data/g.tga", "abcdefgh");
    ASSERT_EQ(font.pages.count, 2);
    const int textures = RenderDeviceProbe::TextureCount(*renderDevice);
    const Glyph b = font.cells[uint8_t{'b'}];
    font.Reload();
    EXPECT_EQ(RenderDeviceProbe::TextureCount(*renderDevice), textures);  // the old pages were released
    EXPECT_EQ(renderDevice->TextureImage(font.pages[0].texture)->width, 10);
    EXPECT_EQ(renderDevice->TextureImage(font.pages[1].texture)->width, 14);
    // The glyph tables stay and the separators are painted over again, as at loading.
    EXPECT_EQ(font.cells[uint8_t{'b'}].x, b.x);
    EXPECT_EQ(font.cellHeight, 3);
    EXPECT_EQ(TexturePixel(font.pages[1].texture, 7, 1), kTestMarker);
    EXPECT_EQ(TexturePixel(font.pages[1].texture, 0, 2), kTestMarker);
}

TEST_F(FontTest, ReloadKeepsUnusedSeparatorsAsTheLoadLeftThem) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    font.Load("data/f.tga", "a");
    EXPECT_EQ(TexturePixel(font.pages[0].texture, 7, 1), kTestSeparator);
    font.Reload();
    EXPECT_EQ(TexturePixel(font.pages[0].texture, 3, 1), kTestMarker);
    EXPECT_EQ(TexturePixel(font.pages[0].texture, 7, 1), kTestSeparator);
}

TEST_F(FontTest, FreeReleasesTexturesAndEmptiesTheFont) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    Font font;
    font.Load("data/f.tga,data/f.tga", "ab");
    EXPECT_EQ(RenderDeviceProbe::TextureCount(*renderDevice), 2);
    font.Free();
    EXPECT_EQ(RenderDeviceProbe::TextureCount(*renderDevice), 0);
    EXPECT_EQ(font.pages.count, 0);
    EXPECT_EQ(font.cellHeight, 0);
    EXPECT_EQ(font.cells[uint8_t{'a'}].width, 0);
    EXPECT_TRUE(font.fileLists.empty());
    font.DrawText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, "ab");  // nothing to draw with
    EXPECT_EQ(device.backend().drawCalls, 0u);
}

// Each image scanned sets the glyph height, the last one for the whole font: an image whose
// column 0 never closes its run gives that run's height and no glyphs, a column 0 all of marker
// gives 0.
TEST_F(FontTest, EveryImageSetsTheGlyphHeightAndOneWithoutABandGivesNoGlyphs) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    WriteFontImage(data, "data/open.tga", {"M..S", "S..S", "S..."});
    WriteFontImage(data, "data/none.tga", {"M.S.", "M.S.", "M..."});
    struct Case {
        const char* files;
        int pages;
        int cellHeight;
        int dWidth;  // the glyph of the fourth character, from the band of f.tga
    } cases[] = {
        {"data/open.tga;data/none.tga", 2, 0, 0},
        {"data/none.tga;data/open.tga", 2, 2, 0},
        {"data/f.tga;data/open.tga", 2, 2, 4},
        {"data/f.tga;data/none.tga", 2, 0, 4},
        {"data/open.tga;data/f.tga", 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        Font font;
        font.Load(c.files, "abcdef");
        EXPECT_EQ(font.pages.count, c.pages);
        EXPECT_EQ(font.cellHeight, c.cellHeight);
        EXPECT_EQ(font.cells[uint8_t{'d'}].width, c.dWidth);
        EXPECT_EQ(font.cells[uint8_t{'e'}].width, 0) << "no glyphs from the images without a band";
    }
}

TEST_F(FontTest, UnreadableFilesAreFatalAndNameTheFile) {
    data.Write("data/text.tga", "not an image");
    Font font;
    EXPECT_EQ(LoadError(font, "data/missing.tga"), "Could not open \"data/missing.tga\".");
    EXPECT_EQ(LoadError(font, "data/text.tga"), "Unknown bitmap file format \"data/text.tga\".");
    EXPECT_EQ(LoadError(font, "/etc/passwd"), "Could not open \"/etc/passwd\".");
}

// A file cut short is read with zeros where its image is missing: it gives a page, with no glyphs
// when the bands are gone, and the log says why; the program goes on.
TEST_F(FontTest, AFileCutShortGivesAPageWithoutGlyphs) {
    WriteFontImage(data, "data/cut.tga", kTwoBands);
    std::filesystem::resize_file(data.dir / "data/cut.tga", 30);
    Font font;
    EXPECT_EQ(LoadError(font, "data/cut.tga"), kNoFatalError);
    EXPECT_EQ(font.pages.count, 1);
    EXPECT_EQ(font.cells[uint8_t{'a'}].width, 0);
    EXPECT_EQ(font.cellHeight, 8) << "the blank rows below the marker never close the run";
    EXPECT_NE(log.lines.find("Font: \"data/cut.tga\" ends before its image does"), std::string::npos) << log.lines;
}

TEST_F(FontTest, ExcessPagesAndGlyphsAreIgnoredWithALogLine) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    std::string files;
    for (int i = 0; i < 22; ++i) files += "data/f.tga;";
    Font font;
    font.Load(files.c_str(), "ab");
    EXPECT_EQ(font.pages.count, Font::kMaxPages);
    EXPECT_NE(log.lines.find("more than 20 pages"), std::string::npos);

    Font one;
    one.Load("data/f.tga", "a");
    std::u16string line(600, u'a');
    device.backend().trace.clear();
    one.DrawWideText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, line.c_str());
    ASSERT_EQ(device.backend().trace.size(), 1u);
    EXPECT_EQ(device.backend().trace[0].rfind("draw type=5 fvf=0x152 vertices=3072 ", 0), 0u);
    EXPECT_NE(log.lines.find("more than 512 glyphs"), std::string::npos);
    // A formatted line is cut at 511 characters.
    device.backend().trace.clear();
    one.DrawText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, "%s", std::string(600, 'a').c_str());
    EXPECT_EQ(device.backend().trace[0].rfind("draw type=5 fvf=0x152 vertices=3066 ", 0), 0u);
}

TEST_F(FontTest, WithoutARenderDevicePagesHaveNoTextureAndNothingIsDrawn) {
    WriteFontImage(data, "data/f.tga", kTwoBands);
    renderDevice = nullptr;
    Font font;
    font.Load("data/f.tga", "ab");
    EXPECT_EQ(font.pages[0].texture, 0);
    EXPECT_EQ(font.cells[uint8_t{'b'}].width, 4);
    font.DrawText(Vec3{0, 0, 0}, 0, 0xFFFFFFFF, "ab");
    font.Reload();
    EXPECT_EQ(device.backend().drawCalls, 0u);
}

}  // namespace
