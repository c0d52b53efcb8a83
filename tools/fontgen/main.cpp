// fontgen OUT.tga [FRAME.tga ...]: draws the demo font as a 32-bit TGA font image, at twice the
// size of a small built-in design, white on transparent, for a 1024 x 768 screen. Its characters,
// in the order of the character list to load it with: the printable ASCII characters from the
// space to the tilde, then the Polish letters in the order of their Windows-1250 codes
// (Ś Ź ś ź Ł Ą Ż ł ą ż Ć Ę Ń Ó ć ę ń ó), so that the program's Polish texts draw every letter.
// Each further file gets one 32 x 32 frame of the demo HUD's sprite: a round badge whose colour and
// highlight change from frame to frame.
//
// The image follows the font image layout: the top-left pixel is the marker colour (transparent
// white, so the markers vanish once loading paints them over), column 0 of the first band is the
// marker run giving the glyph height, and each glyph ends with a separator column whose top pixel
// has the separator colour.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"

namespace {

// A design has 10 rows: one above the capitals for their accents, 7 down to the base line, 2 for
// descenders. A design of 9 rows leaves the accent row empty.
constexpr int kDesignRows = 10;
constexpr int kScale = 2;
constexpr int kBandHeight = kDesignRows * kScale;  // the glyph height
constexpr int kImageWidth = 256;
constexpr uint32_t kMarker = 0x00FFFFFF;
constexpr uint32_t kSeparator = 0xFFFF00FF;
constexpr uint32_t kInk = 0xFFFFFFFF;

// One design per character of the list: rows separated by '/', '#' ink, '.' empty. First the
// characters from ' ' to '~' in nine rows each, then the Polish letters in ten.
const char* const kDesigns[] = {
    ".../.../.../.../.../.../.../.../...",                          // space
    "#/#/#/#/#/./#/./.",                                            // !
    "#.#/#.#/.../.../.../.../.../.../...",                          // "
    ".#.#./.#.#./#####/.#.#./#####/.#.#./.#.#./...../.....",        // #
    "..#../.####/#.#../.###./..#.#/####./..#../...../.....",        // $
    "##..#/##..#/...#./..#../.#.../#..##/#..##/...../.....",        // %
    ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#/...../.....",        // &
    "#/#/././././././.",                                            // '
    "..#/.#./#../#../#../.#./..#/.../...",                          // (
    "#../.#./..#/..#/..#/.#./#../.../...",                          // )
    "...../..#../#.#.#/.###./#.#.#/..#../...../...../.....",        // *
    "...../..#../..#../#####/..#../..#../...../...../.....",        // +
    "../../../../../../.#/.#/#.",                                   // ,
    "..../..../..../####/..../..../..../..../....",                 // -
    "././././././#/./.",                                            // .
    "....#/....#/...#./..#../.#.../#..../#..../...../.....",        // /
    ".###./#...#/#..##/#.#.#/##..#/#...#/.###./...../.....",        // 0
    "..#../.##../..#../..#../..#../..#../.###./...../.....",        // 1
    ".###./#...#/....#/...#./..#../.#.../#####/...../.....",        // 2
    "####./....#/....#/.###./....#/....#/####./...../.....",        // 3
    "...#./..##./.#.#./#..#./#####/...#./...#./...../.....",        // 4
    "#####/#..../####./....#/....#/#...#/.###./...../.....",        // 5
    ".###./#..../#..../####./#...#/#...#/.###./...../.....",        // 6
    "#####/....#/...#./..#../.#.../.#.../.#.../...../.....",        // 7
    ".###./#...#/#...#/.###./#...#/#...#/.###./...../.....",        // 8
    ".###./#...#/#...#/.####/....#/....#/.###./...../.....",        // 9
    "././#/./././#/./.",                                            // :
    "../../.#/../../../.#/.#/#.",                                   // ;
    "...#/..#./.#../#.../.#../..#./...#/..../....",                 // <
    "..../..../####/..../####/..../..../..../....",                 // =
    "#.../.#../..#./...#/..#./.#../#.../..../....",                 // >
    ".###./#...#/....#/...#./..#../...../..#../...../.....",        // ?
    ".###./#...#/#.###/#.#.#/#.###/#..../.###./...../.....",        // @
    ".###./#...#/#...#/#####/#...#/#...#/#...#/...../.....",        // A
    "####./#...#/#...#/####./#...#/#...#/####./...../.....",        // B
    ".###./#...#/#..../#..../#..../#...#/.###./...../.....",        // C
    "####./#...#/#...#/#...#/#...#/#...#/####./...../.....",        // D
    "#####/#..../#..../####./#..../#..../#####/...../.....",        // E
    "#####/#..../#..../####./#..../#..../#..../...../.....",        // F
    ".###./#...#/#..../#.###/#...#/#...#/.####/...../.....",        // G
    "#...#/#...#/#...#/#####/#...#/#...#/#...#/...../.....",        // H
    "###/.#./.#./.#./.#./.#./###/.../...",                          // I
    "..###/...#./...#./...#./...#./#..#./.##../...../.....",        // J
    "#...#/#..#./#.#../##.../#.#../#..#./#...#/...../.....",        // K
    "#..../#..../#..../#..../#..../#..../#####/...../.....",        // L
    "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#/...../.....",        // M
    "#...#/##..#/#.#.#/#..##/#...#/#...#/#...#/...../.....",        // N
    ".###./#...#/#...#/#...#/#...#/#...#/.###./...../.....",        // O
    "####./#...#/#...#/####./#..../#..../#..../...../.....",        // P
    ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#/...../.....",        // Q
    "####./#...#/#...#/####./#.#../#..#./#...#/...../.....",        // R
    ".####/#..../#..../.###./....#/....#/####./...../.....",        // S
    "#####/..#../..#../..#../..#../..#../..#../...../.....",        // T
    "#...#/#...#/#...#/#...#/#...#/#...#/.###./...../.....",        // U
    "#...#/#...#/#...#/#...#/#...#/.#.#./..#../...../.....",        // V
    "#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#./...../.....",        // W
    "#...#/#...#/.#.#./..#../.#.#./#...#/#...#/...../.....",        // X
    "#...#/#...#/.#.#./..#../..#../..#../..#../...../.....",        // Y
    "#####/....#/...#./..#../.#.../#..../#####/...../.....",        // Z
    "###/#../#../#../#../#../###/.../...",                          // [
    "#..../#..../.#.../..#../...#./....#/....#/...../.....",        // backslash
    "###/..#/..#/..#/..#/..#/###/.../...",                          // ]
    "..#../.#.#./#...#/...../...../...../...../...../.....",        // ^
    "...../...../...../...../...../...../...../#####/.....",        // _
    "#./.#/../../../../../../..",                                   // `
    "...../...../.###./....#/.####/#...#/.####/...../.....",        // a
    "#..../#..../####./#...#/#...#/#...#/####./...../.....",        // b
    "...../...../.###./#..../#..../#...#/.###./...../.....",        // c
    "....#/....#/.####/#...#/#...#/#...#/.####/...../.....",        // d
    "...../...../.###./#...#/#####/#..../.###./...../.....",        // e
    "..##/.#../####/.#../.#../.#../.#../..../....",                 // f
    "...../...../.####/#...#/#...#/.####/....#/....#/.###.",        // g
    "#..../#..../####./#...#/#...#/#...#/#...#/...../.....",        // h
    "#/./#/#/#/#/#/./.",                                            // i
    "..#/.../..#/..#/..#/..#/..#/..#/##.",                          // j
    "#.../#.../#..#/#.#./##../#.#./#..#/..../....",                 // k
    "#./#./#./#./#./#./.#/../..",                                   // l
    "...../...../##.#./#.#.#/#.#.#/#.#.#/#.#.#/...../.....",        // m
    "...../...../####./#...#/#...#/#...#/#...#/...../.....",        // n
    "...../...../.###./#...#/#...#/#...#/.###./...../.....",        // o
    "...../...../####./#...#/#...#/#...#/####./#..../#....",        // p
    "...../...../.####/#...#/#...#/#...#/.####/....#/....#",        // q
    "..../..../#.##/##../#.../#.../#.../..../....",                 // r
    "...../...../.####/#..../.###./....#/####./...../.....",        // s
    ".#../.#../####/.#../.#../.#../..##/..../....",                 // t
    "...../...../#...#/#...#/#...#/#...#/.####/...../.....",        // u
    "...../...../#...#/#...#/#...#/.#.#./..#../...../.....",        // v
    "...../...../#...#/#...#/#.#.#/#.#.#/.#.#./...../.....",        // w
    "...../...../#...#/.#.#./..#../.#.#./#...#/...../.....",        // x
    "...../...../#...#/#...#/#...#/.####/....#/....#/.###.",        // y
    "...../...../#####/...#./..#../.#.../#####/...../.....",        // z
    "..#/.#./.#./#../.#./.#./..#/.../...",                          // {
    "#/#/#/#/#/#/#/#/.",                                            // |
    "#../.#./.#./..#/.#./.#./#../.../...",                          // }
    "...../...../.#..#/#.#.#/#..#./...../...../...../.....",        // ~
    "...##/...../.####/#..../.###./....#/....#/####./...../.....",  // Ś (Windows-1250 0x8C)
    "...##/...../#####/...#./..#../.#.../#..../#####/...../.....",  // Ź (0x8F)
    "...#./..#../...../.####/#..../.###./....#/####./...../.....",  // ś (0x9C)
    "...#./..#../...../#####/...#./..#../.#.../#####/...../.....",  // ź (0x9F)
    "...../.#.../.#.../.#.#./.##../##.../.#.../.####/...../.....",  // Ł (0xA3)
    "...../.###./#...#/#...#/#####/#...#/#...#/#...#/...#./...##",  // Ą (0xA5)
    "..#../...../#####/...#./..#../.#.../#..../#####/...../.....",  // Ż (0xAF)
    "..../.#../.#../.#.#/.##./##../.#../..#./..../....",            // ł (0xB3)
    "...../...../...../.###./....#/.####/#...#/.####/...#./...##",  // ą (0xB9)
    "...../..#../...../#####/...#./..#../.#.../#####/...../.....",  // ż (0xBF)
    "...##/...../.###./#...#/#..../#..../#...#/.###./...../.....",  // Ć (0xC6)
    "...../#####/#..../#..../####./#..../#..../#####/...#./...##",  // Ę (0xCA)
    "...##/...../#...#/##..#/#.#.#/#..##/#...#/#...#/...../.....",  // Ń (0xD1)
    "...##/...../.###./#...#/#...#/#...#/#...#/.###./...../.....",  // Ó (0xD3)
    "...#./..#../...../.###./#..../#..../#...#/.###./...../.....",  // ć (0xE6)
    "...../...../...../.###./#...#/#####/#..../.###./..#../..##.",  // ę (0xEA)
    "...#./..#../...../####./#...#/#...#/#...#/#...#/...../.....",  // ń (0xF1)
    "...#./..#../...../.###./#...#/#...#/#...#/.###./...../.....",  // ó (0xF3)
};
constexpr int kGlyphCount = static_cast<int>(sizeof kDesigns / sizeof kDesigns[0]);

struct Design {
    std::vector<std::string> rows;
    int width = 0;
};

bool ParseDesign(const char* text, Design& out) {
    std::string row;
    for (const char* p = text;; ++p) {
        if (*p == '/' || *p == '\0') {
            if (out.rows.empty()) out.width = static_cast<int>(row.size());
            if (static_cast<int>(row.size()) != out.width) return false;
            out.rows.push_back(row);
            row.clear();
            if (*p == '\0') break;
        } else if (*p == '#' || *p == '.') {
            row += *p;
        } else {
            return false;
        }
    }
    if (static_cast<int>(out.rows.size()) == kDesignRows - 1) out.rows.insert(out.rows.begin(), std::string(out.width, '.'));
    return out.width > 0 && static_cast<int>(out.rows.size()) == kDesignRows;
}

// Pixel width of a glyph in the image: the scaled design, one empty column, the separator column.
int GlyphPixels(const Design& d) { return d.width * kScale + 2; }

bool WriteImage(const char* path, const ImageDesc& image) {
    FileStream out;
    bool ok = out.Open(path, 'c') == 0 && WriteTga(out, image, 0, 32);
    if (ok) out.Flush();
    ok = ok && out.status == Stream::kUsable;
    out.Close();
    if (!ok) std::fprintf(stderr, "fontgen: cannot write \"%s\"\n", path);
    return ok;
}

// Frame n of the sprite: a disc with a darker rim and a highlight that moves round it.
bool WriteSpriteFrame(const char* path, int n) {
    constexpr int kSize = 32;
    static const uint32_t kFill[2] = {0xFFE08A1E, 0xFF2E7BD6};
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, kSize, kSize, 1, true);
    if (!block) return false;
    const float centre = (kSize - 1) / 2.0f;
    const float hx = n % 2 == 0 ? centre - 5 : centre + 5, hy = centre - 5;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x - centre, dy = y - centre;
            const float r2 = dx * dx + dy * dy;
            uint32_t argb = 0x00000000;
            if (r2 <= 15.0f * 15.0f) argb = r2 >= 13.0f * 13.0f ? (kFill[n % 2] & 0xFF7F7F7F) : kFill[n % 2];
            if ((x - hx) * (x - hx) + (y - hy) * (y - hy) <= 9.0f) argb = 0xFFFFFFFF;
            std::memcpy(image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + static_cast<size_t>(x) * 4,
                        &argb, 4);
        }
    bool ok = WriteImage(path, image);
    std::free(block);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fontgen OUT.tga [FRAME.tga ...]\n");
        return 64;
    }
    std::vector<Design> designs(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i) {
        if (!ParseDesign(kDesigns[i], designs[static_cast<size_t>(i)])) {
            std::fprintf(stderr, "fontgen: design %d of the list is malformed\n", i + 1);
            return 1;
        }
    }

    // Place the glyphs: the first band starts after the marker column; a separator must lie left
    // of the image's last column.
    struct Placement {
        int band, x;
    };
    std::vector<Placement> placed;
    int band = 0, x = 1;
    for (const Design& d : designs) {
        if (x + GlyphPixels(d) - 1 > kImageWidth - 2) {
            ++band;
            x = 0;
        }
        placed.push_back({band, x});
        x += GlyphPixels(d);
    }
    const int bands = band + 1;
    int height = 1;
    while (height < 1 + bands * (kBandHeight + 1)) height *= 2;

    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, kImageWidth, height, 1, true);
    if (!block) {
        std::fprintf(stderr, "fontgen: out of memory\n");
        return 1;
    }
    auto put = [&](int px, int py, uint32_t argb) {
        std::memcpy(image.levels[0].data + static_cast<size_t>(py) * image.levels[0].pitch + static_cast<size_t>(px) * 4,
                    &argb, 4);
    };
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < kImageWidth; ++px) put(px, py, kMarker);
    for (int py = 1; py <= kBandHeight; ++py) put(0, py, kSeparator);  // the marker run
    for (size_t i = 0; i < designs.size(); ++i) {
        const Design& d = designs[i];
        const int top = 1 + placed[i].band * (kBandHeight + 1);
        const int left = placed[i].x;
        for (int r = 0; r < kDesignRows; ++r)
            for (int c = 0; c < d.width; ++c)
                if (d.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#')
                    for (int sy = 0; sy < kScale; ++sy)
                        for (int sx = 0; sx < kScale; ++sx)
                            put(left + c * kScale + sx, top + r * kScale + sy, kInk);
        put(left + GlyphPixels(d) - 1, top, kSeparator);
    }

    bool ok = WriteImage(argv[1], image);
    std::free(block);
    for (int i = 2; ok && i < argc; ++i) ok = WriteSpriteFrame(argv[i], i - 2);
    return ok ? 0 : 1;
}
