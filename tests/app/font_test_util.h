#pragma once
// Font images drawn as character maps, written as 32-bit TGA files into a temporary data root, and
// a Null render device with the shared vertex buffer the fonts draw into.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "support/data_folder.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

constexpr uint32_t kTestMarker = 0xFF00FF00;
constexpr uint32_t kTestSeparator = 0xFFFF0000;
constexpr uint32_t kTestInk = 0xFFFFFFFF;
constexpr uint32_t kTestPaper = 0xFF000000;

// 'M' marker, 'S' separator, '#' ink, anything else paper.
inline uint32_t MapColour(char c) {
    switch (c) {
        case 'M': return kTestMarker;
        case 'S': return kTestSeparator;
        case '#': return kTestInk;
        default: return kTestPaper;
    }
}

inline void WriteFontImage(const DataFolder& folder, const std::string& gamePath,
                           const std::vector<std::string>& rows, uint32_t (*colourOf)(char) = MapColour) {
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, width, height, 1, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t argb = colourOf(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
            std::memcpy(image.levels[0].data + y * image.levels[0].pitch + x * 4, &argb, 4);
        }
    folder.Write(gamePath, "");  // makes the folders
    FileStream out;
    out.Open((folder.dir / gamePath).c_str(), 'c');
    WriteTga(out, image, 0, 32);
    out.Close();
    std::free(block);
}

// The device of the test, published as the program's render device.
struct FontDevice {
    NullDevice nd;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, nd.device.get()};
    SharedVertexBuffers buffers{*nd.device};
    explicit FontDevice(int width = 800) : nd(DefaultNullBackendConfig(), width) { nd.backend->trace.clear(); }
    NullBackend& backend() { return *nd.backend; }
};

// One vertex of the shared vertex buffer.
struct TestVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

inline std::vector<TestVertex> LastVertices(const NullBackend& backend) {
    std::vector<TestVertex> out(backend.lastVertices.size() / sizeof(TestVertex));
    std::memcpy(out.data(), backend.lastVertices.data(), out.size() * sizeof(TestVertex));
    return out;
}

// The demo font's character list (data/fonts/README.txt): printable ASCII, then the Polish letters
// in the order of their Windows-1250 codes, as Windows-1250 bytes or, for the UTF-8 mode, as UTF-8.
inline constexpr char32_t kDemoPolishLetters[] = {U'Ś', U'Ź', U'ś', U'ź', U'Ł', U'Ą', U'Ż', U'ł', U'ą',
                                                  U'ż', U'Ć', U'Ę', U'Ń', U'Ó', U'ć', U'ę', U'ń', U'ó'};
inline constexpr uint8_t kDemoPolishCp1250[] = {0x8C, 0x8F, 0x9C, 0x9F, 0xA3, 0xA5, 0xAF, 0xB3, 0xB9,
                                                0xBF, 0xC6, 0xCA, 0xD1, 0xD3, 0xE6, 0xEA, 0xF1, 0xF3};
inline std::string DemoFontCharacters(bool utf8) {
    std::string chars;
    for (int c = 32; c <= 126; ++c) chars += static_cast<char>(c);
    for (size_t i = 0; i < std::size(kDemoPolishLetters); ++i) {
        if (!utf8) {
            chars += static_cast<char>(kDemoPolishCp1250[i]);
            continue;
        }
        const char32_t c = kDemoPolishLetters[i];  // all below U+0800
        chars += static_cast<char>(0xC0 | (c >> 6));
        chars += static_cast<char>(0x80 | (c & 0x3F));
    }
    return chars;
}
