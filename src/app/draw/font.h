#pragma once
// Bitmap fonts: glyphs cut out of images by marker colours, uploaded as texture pages, drawn as one
// textured quad per character and one triangle strip per page.
//
// Image layout: the top-left pixel holds the marker colour M. Column 0 below it has a run of H
// non-M pixels (the glyph height; the last of them gives the separator colour S) closed by an M
// pixel. From the run's first row on, the image is bands of H rows each followed by one closing row.
// In a band's top row an S pixel ends a glyph, that column included; the first band's glyphs start
// at column 1 (column 0 is the marker column), later bands' at column 0. Loading repaints the
// marker run and the separator columns with M, so a transparent M leaves them invisible.
//
// Character modes, read at every call from utf8Text: 0 - a character is a byte and indexes 256
// cells; 1 - texts are UTF-8, converted to 16-bit codes looked up in a list sorted by code.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/containers/dyn_array.h"

struct Vec3;
struct ImageDesc;

struct FontPage {
    int32_t texture = 0;  // 0 without a render device
    float invWidth = 0.0f;
    float invHeight = 0.0f;
};

struct Glyph {
    int16_t page = 0;
    int16_t x = 0;  // top-left corner in the page image
    int16_t y = 0;
    int16_t width = 0;  // 0: the character has no glyph
};

struct ExtraGlyph : Glyph {
    uint16_t code = 0;
};

class Font {
public:
    static constexpr int kMaxPages = 20;
    static constexpr int kMaxPageGlyphs = 512;  // glyphs one draw call puts on one page
    static constexpr int kMaxCharCodes = 2999;  // codes of a character list in the 16-bit mode
    static constexpr int kMaxMeasured = 1023;   // characters a measured text is cut to
    static constexpr int kMaxDrawn = 511;       // characters a drawn text is cut to

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Adds one page per image file of the list (split at "," and ";") and the glyphs found in them,
    // taking character codes from charList in order across all files. Files beyond the page limit
    // are ignored with a log line. A file that cannot be opened or read is a fatal error.
    void Load(const char* fileList, const char* charList);
    // Makes every page's texture again from its image file (after the device lost its textures).
    void Reload();
    // Releases the textures and forgets pages, glyphs and lists.
    void Free();

    float ScaleX(float value) const;
    float ScaleY(float value) const;
    bool IsScaled(float scaleX, float scaleY) const;

    // 8-bit mode: the cell of the code, null above 255. 16-bit mode: the extra glyph of the code,
    // else cell 0.
    const Glyph* FindGlyph(uint16_t code) const;
    float GetCharWidth(uint16_t code) const;
    float GetTextWidth(float extraSpacing, const char* format, ...) const
        __attribute__((format(printf, 3, 4)));
    float GetWideTextWidth(float extraSpacing, const char16_t* text) const;
    float GetHeight() const;

    // Draws one line with its left edge at position.x and its bottom at position.y, in the font's
    // own pixels with y upwards; the caller sets the world transform, blending and filtering.
    void DrawText(const Vec3& position, float extraSpacing, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void DrawWideText(const Vec3& position, float extraSpacing, uint32_t colour, const char16_t* text);
    // The six vertices (sharedVertexBuffer's layout) of one glyph at the pen position: the quad that
    // samples only inside the glyph's cell, then two that join the next glyph through empty triangles.
    void BuildGlyphQuads(void* room, const Vec3& pen, uint32_t colour, const Glyph& glyph,
                         float spacing) const;

    DynArray<FontPage> pages;
    Glyph cells[256] = {};
    DynArray<ExtraGlyph> extraGlyphs;  // sorted by code
    int32_t cellHeight = 0;
    float spacing = 0.0f;
    int32_t designWidth = 0;  // 0: no scaling across
    int32_t designHeight = 0;
    std::vector<std::string> fileLists;  // per page, the lists of the Load call that made it
    std::vector<std::string> charLists;

private:
    // Where a page came from: the file, and how many glyphs the load cut out of it, so a reload
    // can repaint the same markers.
    struct PageSource {
        std::string file;
        int glyphs = 0;
    };

    const ExtraGlyph* FindExtra(uint16_t code) const;
    // Scans a freshly read image: repaints the marker run and, while codes remain, records glyphs
    // and repaints their separators. maxGlyphs < 0: take codes from the list (and the band height);
    // else repaint the marker run and that many separators and record nothing (a reload).
    int ScanImage(ImageDesc& image, int pageIndex, const std::u16string* codes, size_t* codePos,
                  int maxGlyphs);
    float MeasureCodes(float extraSpacing, const char16_t* codes, size_t count) const;
    void DrawCodes(const Vec3& position, float advance, uint32_t colour, const char16_t* codes,
                   size_t count);

    struct Placed {
        const Glyph* glyph;
        float x;
    };

    std::vector<PageSource> sources_;
    std::vector<Placed> placed_;  // kept between draws so drawing does not allocate
};

// The font of GUI text, set by the scripts; null before they set it.
extern Font* guiFont;
// The GUI's small font, set by the scripts; nothing draws with it, but a display-mode change
// reloads its pages with guiFont's.
extern Font* guiSmallFont;
