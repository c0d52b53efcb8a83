#include "app/draw/font.h"

#include <cmath>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/draw/basic_draw.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/files/pak_stream.h"
#include "foundation/text/utf8_text.h"
#include "foundation/math/vector.h"
#include "platform/render/render_device.h"

Font* guiFont = nullptr;
Font* guiSmallFont = nullptr;

namespace {

constexpr int kPrimitiveTriangleStrip = 5;
constexpr int kTextureKindPlain = 0;
constexpr int kPageTextureFlags = 0x204;
// Added to every texture coordinate of a glyph, so that an unscaled glyph samples inside its cell.
constexpr float kTexelNudge = 0.0001f;

// One vertex of sharedVertexBuffer.
struct FontVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(FontVertex) == 36, "the shared vertex buffer's stride");

inline void PutVertex(uint8_t* at, float x, float y, float z, uint32_t colour, float u, float v) {
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    std::memcpy(at + offsetof(FontVertex, x), &x, 4);
    std::memcpy(at + offsetof(FontVertex, y), &y, 4);
    std::memcpy(at + offsetof(FontVertex, z), &z, 4);
    std::memcpy(at + offsetof(FontVertex, nx), normal, 12);
    std::memcpy(at + offsetof(FontVertex, colour), &colour, 4);
    std::memcpy(at + offsetof(FontVertex, u), &u, 4);
    std::memcpy(at + offsetof(FontVertex, v), &v, 4);
}

// Reads an image file with the first reader that accepts it; the buffer owns the pixels.
void ReadFontImage(const std::string& path, ImageDesc& image, std::vector<uint8_t>& buffer) {
    PakStream stream(&fileSystem);
    if (stream.Open(path.c_str(), 'r') != 0) FatalError("Could not open \"%s\".", path.c_str());
    using Reader = int64_t (*)(Stream&, ImageDesc&, void*);
    static const Reader readers[] = {
        [](Stream& s, ImageDesc& d, void* b) { return ReadRds(s, d, b, 0); },
        ReadBmp,
        ReadJpeg,
        ReadTga,
    };
    for (Reader read : readers) {
        const int64_t count = read(stream, image, nullptr);
        if (count <= 0) continue;
        buffer.assign(static_cast<size_t>(count), 0);
        ClearImageCutShort();
        if (read(stream, image, buffer.data()) != count) break;  // corrupt after all
        stream.Close();
        // A file cut short reads as zeros where its image is missing: the page is made all the same,
        // with the glyphs the scan finds (none when the bands are gone), and the log says why.
        if (ImageCutShort())
            debugLog->Printf("Font: \"%s\" ends before its image does; the rest of the image is blank.\n", path.c_str());
        return;
    }
    stream.Close();
    FatalError("Unknown bitmap file format \"%s\".", path.c_str());
}

// The file names of a list separated by "," or ";", empty names passed over.
std::vector<std::string> SplitFileList(const char* list) {
    std::vector<std::string> files;
    std::string name;
    for (const char* p = list;; ++p) {
        if (*p == ',' || *p == ';' || *p == '\0') {
            if (!name.empty()) files.push_back(name);
            name.clear();
            if (*p == '\0') break;
        } else {
            name += *p;
        }
    }
    return files;
}

// Pixel access on level 0 by whole stored values.
struct PixelPlane {
    uint8_t* data;
    int32_t pitch;
    int bytes;
    int width;
    int height;

    uint8_t* At(int x, int y) const { return data + static_cast<int64_t>(y) * pitch + static_cast<int64_t>(x) * bytes; }
    bool Equals(int x, int y, const uint8_t* value) const { return std::memcmp(At(x, y), value, bytes) == 0; }
    void Put(int x, int y, const uint8_t* value) const { std::memcpy(At(x, y), value, bytes); }
};

std::string FormatText(size_t maxChars, const char* format, va_list args) {
    std::vector<char> buffer(maxChars + 1);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0) return std::string();
    return std::string(buffer.data());
}

int CompareCode(const uint16_t& code, const ExtraGlyph& glyph) {
    return code < glyph.code ? -1 : (code > glyph.code ? 1 : 0);
}

}  // namespace

Font::Font() = default;

Font::~Font() { Free(); }

int Font::ScanImage(ImageDesc& image, int pageIndex, const std::u16string* codes, size_t* codePos,
                    int maxGlyphs) {
    const int bits = image.format.bitsPerPixel;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    if (image.format.IsBlockCompressed() || image.levelCount < 1 || !image.levels[0].data) return 0;
    PixelPlane plane{image.levels[0].data, image.levels[0].pitch, bits / 8, image.width, image.height};
    if (plane.width < 1 || plane.height < 1) return 0;

    uint8_t marker[4] = {}, separator[4] = {};
    std::memcpy(marker, plane.At(0, 0), plane.bytes);

    // The marker run in column 0 gives the glyph height and the separator colour.
    int height = 0;
    int closingRow = -1;
    for (int y = 1; y < plane.height; ++y) {
        if (!plane.Equals(0, y, marker)) {
            ++height;
            std::memcpy(separator, plane.At(0, y), plane.bytes);
            plane.Put(0, y, marker);
        } else if (height > 0) {
            closingRow = y;
            break;
        }
    }
    // Every image scanned sets the glyph height, one without a band too.
    if (maxGlyphs < 0) cellHeight = height;
    if (closingRow < 0 || height == 0) return 0;

    int taken = 0;
    for (bool first = true; closingRow < plane.height; closingRow += height + 1, first = false) {
        const int top = closingRow - height;
        int start = first ? 1 : 0;
        for (int c = 0; c < plane.width - 1; ++c) {
            if (!plane.Equals(c, top, separator)) continue;
            if (maxGlyphs >= 0) {
                if (taken == maxGlyphs) return taken;
            } else {
                const uint16_t code = *codePos < codes->size() ? (*codes)[*codePos] : 0;
                if (code == 0) return taken;  // the list's end: no more glyphs in this call
                ++*codePos;
                Glyph glyph;
                glyph.page = static_cast<int16_t>(pageIndex);
                glyph.x = static_cast<int16_t>(start);
                glyph.y = static_cast<int16_t>(top);
                glyph.width = static_cast<int16_t>(c - start + 1);
                if (!utf8Text) {
                    cells[code & 0xFF] = glyph;
                } else {
                    int32_t at;
                    if (!BinarySearch(extraGlyphs.data, extraGlyphs.count, code, CompareCode, &at)) {
                        ExtraGlyph extra;
                        static_cast<Glyph&>(extra) = glyph;
                        extra.code = code;
                        extraGlyphs.Insert(at, &extra);
                    }
                }
            }
            ++taken;
            for (int y = top; y < top + height; ++y) plane.Put(c, y, marker);
            start = c + 1;
        }
    }
    return taken;
}

void Font::Load(const char* fileList, const char* charList) {
    if (!fileList) fileList = "";
    if (!charList) charList = "";
    std::u16string codes;
    if (utf8Text) {
        codes = Utf8ToUtf16(charList, kMaxCharCodes);
    } else {
        for (const char* p = charList; *p; ++p) codes += static_cast<char16_t>(static_cast<uint8_t>(*p));
    }

    size_t codePos = 0;  // runs across the files of the call
    for (const std::string& file : SplitFileList(fileList)) {
        if (pages.count >= kMaxPages) {
            debugLog->Printf("Font: more than %d pages, \"%s\" ignored.\n", kMaxPages, file.c_str());
            continue;
        }
        ImageDesc image;
        std::vector<uint8_t> buffer;
        ReadFontImage(file, image, buffer);
        const int pageIndex = pages.count;
        // Once the list has ended the scan stops at the first separator (the code stays at the
        // list's end): the marker run is still repainted and the band height still taken.
        const int taken = ScanImage(image, pageIndex, &codes, &codePos, -1);

        FontPage page;
        if (renderDevice) page.texture = renderDevice->CreateTexture(kTextureKindPlain, image, -1, kPageTextureFlags);
        page.invWidth = 1.0f / static_cast<float>(image.width);
        page.invHeight = 1.0f / static_cast<float>(image.height);
        pages.Append(page);
        fileLists.emplace_back(fileList);
        charLists.emplace_back(charList);
        sources_.push_back({file, taken});
    }

    // Capitals and lower-case letters stand in for each other.
    for (int c = 'A'; c <= 'Z'; ++c) {
        Glyph& upper = cells[c];
        Glyph& lower = cells[c + 32];
        if (upper.width != 0 && lower.width == 0) lower = upper;
        else if (upper.width == 0 && lower.width != 0) upper = lower;
    }
}

void Font::Reload() {
    for (int i = 0; i < pages.count; ++i) {
        ImageDesc image;
        std::vector<uint8_t> buffer;
        ReadFontImage(sources_[i].file, image, buffer);
        // The same markers as at load time are painted over: a separator column is part of the
        // glyph it ends, and left in its colour it would be drawn as a line inside that glyph.
        ScanImage(image, i, nullptr, nullptr, sources_[i].glyphs);
        if (!renderDevice) continue;
        // Our device keeps its textures across a mode change: drop the old one instead of leaking it.
        if (pages[i].texture) renderDevice->ReleaseTexture(pages[i].texture);
        pages[i].texture = renderDevice->CreateTexture(kTextureKindPlain, image, -1, kPageTextureFlags);
    }
}

void Font::Free() {
    for (const FontPage& page : pages)
        if (renderDevice && page.texture) renderDevice->ReleaseTexture(page.texture);
    pages.Clear();
    extraGlyphs.Clear();
    fileLists.clear();
    charLists.clear();
    sources_.clear();
    for (Glyph& cell : cells) cell = Glyph{};
    cellHeight = 0;
}

float Font::ScaleX(float value) const {
    if (designWidth == 0 || !renderDevice) return value;
    return static_cast<float>(renderDevice->width) * value / static_cast<float>(designWidth);
}

float Font::ScaleY(float value) const {
    if (designHeight == 0 || !renderDevice) return value;
    return static_cast<float>(renderDevice->height) * value / static_cast<float>(designHeight);
}

bool Font::IsScaled(float scaleX, float scaleY) const {
    const int32_t screenWidth = renderDevice ? renderDevice->width : 0;
    const int32_t screenHeight = renderDevice ? renderDevice->height : 0;
    if (designWidth != 0 && designWidth != screenWidth) return true;
    if (designHeight != 0 && designHeight != screenHeight) return true;
    return std::fabs(ScaleX(scaleX) - 1.0f) > 0.001f && std::fabs(ScaleY(scaleY) - 1.0f) > 0.001f;
}

const ExtraGlyph* Font::FindExtra(uint16_t code) const {
    int32_t at;
    if (!BinarySearch(extraGlyphs.data, extraGlyphs.count, code, CompareCode, &at)) return nullptr;
    return &extraGlyphs[at];
}

const Glyph* Font::FindGlyph(uint16_t code) const {
    if (!utf8Text) return code > 255 ? nullptr : &cells[code];
    const ExtraGlyph* extra = FindExtra(code);
    return extra ? static_cast<const Glyph*>(extra) : &cells[0];
}

float Font::GetCharWidth(uint16_t code) const {
    const Glyph* glyph = FindGlyph(code);
    if (!glyph || glyph->width <= 0) return 0.0f;
    return ScaleX(glyph->width);
}

float Font::MeasureCodes(float extraSpacing, const char16_t* codes, size_t count) const {
    const float advance = extraSpacing + spacing;
    float width = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t code = codes[i];
        if (utf8Text) {
            if (const ExtraGlyph* extra = FindExtra(code)) width += extra->width + advance;
        } else if (code <= 255) {
            width += cells[code].width + advance;
        }
    }
    return ScaleX(width);
}

float Font::GetTextWidth(float extraSpacing, const char* format, ...) const {
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(kMaxMeasured, format, args);
    va_end(args);
    std::u16string codes;
    if (utf8Text) {
        codes = Utf8ToUtf16(text.c_str(), kMaxMeasured);
    } else {
        for (char c : text) codes += static_cast<char16_t>(static_cast<uint8_t>(c));
    }
    return MeasureCodes(extraSpacing, codes.data(), codes.size());
}

float Font::GetWideTextWidth(float extraSpacing, const char16_t* text) const {
    if (!text) return 0.0f;
    return MeasureCodes(extraSpacing, text, std::char_traits<char16_t>::length(text));
}

float Font::GetHeight() const { return ScaleY(static_cast<float>(cellHeight)); }

void Font::BuildGlyphQuads(void* room, const Vec3& pen, uint32_t colour, const Glyph& glyph,
                           float advance) const {
    float invWidth = 0.0f, invHeight = 0.0f;
    if (glyph.page >= 0 && glyph.page < pages.count) {
        invWidth = pages[glyph.page].invWidth;
        invHeight = pages[glyph.page].invHeight;
    }
    const float w = glyph.width;
    const float h = static_cast<float>(cellHeight);
    // The texture rectangle is the cell's own edges; the device keeps Direct3D's pixel and texel
    // centres, so the quad samples the page as the original device does.
    const float u0 = static_cast<float>(glyph.x) * invWidth + kTexelNudge;
    const float u1 = (static_cast<float>(glyph.x) + w) * invWidth + kTexelNudge;
    const float v0 = static_cast<float>(glyph.y) * invHeight + kTexelNudge;
    const float v1 = (static_cast<float>(glyph.y) + h) * invHeight + kTexelNudge;
    const float left = pen.x, right = pen.x + w, bottom = pen.y, top = pen.y + h;
    const float z = pen.z;
    auto* out = static_cast<uint8_t*>(room);
    // Field by field straight into the buffer: no vertex is built elsewhere and copied. The last two
    // vertices join the next glyph through degenerate triangles: the fifth repeats the fourth, the
    // sixth stands where the next glyph's first would (DrawCodes moves it onto that one's x).
    PutVertex(out + 0 * sizeof(FontVertex), left, top, z, colour, u0, v0);
    PutVertex(out + 1 * sizeof(FontVertex), left, bottom, z, colour, u0, v1);
    PutVertex(out + 2 * sizeof(FontVertex), right, top, z, colour, u1, v0);
    PutVertex(out + 3 * sizeof(FontVertex), right, bottom, z, colour, u1, v1);
    PutVertex(out + 4 * sizeof(FontVertex), right, bottom, z, colour, 0.0f, 0.0f);
    PutVertex(out + 5 * sizeof(FontVertex), pen.x + w + advance, top, z, colour, 0.0f, 0.0f);
}

void Font::DrawCodes(const Vec3& position, float advance, uint32_t colour, const char16_t* codes,
                     size_t count) {
    if (!renderDevice || pages.count == 0 || count == 0) return;
    // Place every glyph on its whole pen position first; then each page gets one strip.
    placed_.clear();
    int perPage[kMaxPages] = {};
    bool overflow = false;
    float pen = position.x;
    for (size_t i = 0; i < count; ++i) {
        const Glyph* glyph = FindGlyph(codes[i]);
        if (!glyph) continue;  // beyond the cells in the 8-bit mode: no advance either
        if (glyph->page >= 0 && glyph->page < pages.count) {
            if (perPage[glyph->page] < kMaxPageGlyphs) {
                ++perPage[glyph->page];
                placed_.push_back({glyph, std::trunc(pen)});
            } else {
                overflow = true;
            }
        }
        pen += glyph->width + advance;
    }
    if (overflow)
        debugLog->Printf("Font: more than %d glyphs on one page in one line; the rest is not drawn.\n",
                         kMaxPageGlyphs);

    for (int page = 0; page < pages.count; ++page) {
        if (perPage[page] == 0) continue;
        const int vertexCount = perPage[page] * 6;
        int start = 0;
        auto* room = static_cast<uint8_t*>(renderDevice->LockVertexBuffer(sharedVertexBuffer, &start, vertexCount));
        if (!room) continue;
        uint8_t* out = room;
        for (const Placed& p : placed_) {
            if (p.glyph->page != page) continue;
            BuildGlyphQuads(out, Vec3{p.x, position.y, position.z}, colour, *p.glyph, advance);
            if (out != room) {
                // The previous glyph's last vertex joins this glyph's first through degenerate triangles.
                std::memcpy(out - sizeof(FontVertex) + offsetof(FontVertex, x), out + offsetof(FontVertex, x),
                            sizeof(float));
            }
            out += 6 * sizeof(FontVertex);
        }
        renderDevice->UnlockVertexBuffer(sharedVertexBuffer);
        renderDevice->SetTexture(0, pages[page].texture);
        renderDevice->DrawPrimitiveVB(kPrimitiveTriangleStrip, sharedVertexBuffer, start, vertexCount);
    }
}

void Font::DrawText(const Vec3& position, float extraSpacing, uint32_t colour, const char* format, ...) {
    char text[kMaxDrawn + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written <= 0 || text[0] == '\0') return;
    char16_t codes[kMaxDrawn + 1];
    size_t count = 0;
    if (utf8Text) {
        count = static_cast<size_t>(Utf8ToUtf16(text, codes, kMaxDrawn + 1, kMaxDrawn));
    } else {
        for (const char* p = text; *p; ++p) codes[count++] = static_cast<char16_t>(static_cast<uint8_t>(*p));
    }
    DrawCodes(position, extraSpacing + spacing, colour, codes, count);
}

void Font::DrawWideText(const Vec3& position, float extraSpacing, uint32_t colour, const char16_t* text) {
    if (!text) return;
    DrawCodes(position, extraSpacing + spacing, colour, text, std::char_traits<char16_t>::length(text));
}
