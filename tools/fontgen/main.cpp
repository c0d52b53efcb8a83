// fontgen OUT.tga: draws the demo font as a 32-bit TGA font image: the printable ASCII characters
// from the space to the tilde, in that order (the character list to load it with), at twice the
// size of a small built-in design, white on transparent, for a 1024 x 768 screen.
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

#include "foundation/file_stream.h"
#include "foundation/image_desc.h"
#include "foundation/image_files.h"

namespace {

constexpr int kDesignRows = 9;  // 7 above the base line, 2 for descenders
constexpr int kScale = 2;
constexpr int kPadTop = 2;                                  // pixels above the glyphs in a band
constexpr int kBandHeight = kPadTop + kDesignRows * kScale;  // the glyph height
constexpr int kImageWidth = 256;
constexpr uint32_t kMarker = 0x00FFFFFF;
constexpr uint32_t kSeparator = 0xFFFF00FF;
constexpr uint32_t kInk = 0xFFFFFFFF;

// One design per character from ' ' to '~': nine rows separated by '/', '#' ink, '.' empty.
const char* const kDesigns[95] = {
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
};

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
    return out.width > 0 && static_cast<int>(out.rows.size()) == kDesignRows;
}

// Pixel width of a glyph in the image: the scaled design, one empty column, the separator column.
int GlyphPixels(const Design& d) { return d.width * kScale + 2; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontgen OUT.tga\n");
        return 64;
    }
    std::vector<Design> designs(95);
    for (int i = 0; i < 95; ++i) {
        if (!ParseDesign(kDesigns[i], designs[static_cast<size_t>(i)])) {
            std::fprintf(stderr, "fontgen: the design of '%c' is malformed\n", 32 + i);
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
                            put(left + c * kScale + sx, top + kPadTop + r * kScale + sy, kInk);
        put(left + GlyphPixels(d) - 1, top, kSeparator);
    }

    FileStream out;
    bool ok = out.Open(argv[1], 'c') == 0 && WriteTga(out, image, 0, 32);
    if (ok) out.Flush();
    ok = ok && out.status == Stream::kUsable;
    out.Close();
    std::free(block);
    if (!ok) {
        std::fprintf(stderr, "fontgen: cannot write \"%s\"\n", argv[1]);
        return 1;
    }
    return 0;
}
