// Font::DrawText on the Null backend: formatting, choosing glyphs, sorting them by page and building
// six joined vertices per character (ours), against the least work that draws the same strip: one
// loop writing the same vertices for a text already in hand (ref). Rates are in characters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/draw/font.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/images/image_desc.h"
#include "foundation/text/utf8_text.h"
#include "foundation/math/vector.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

// Compares Font::DrawText with a hand-written loop on the same fixture. FontBench builds the
// device, the shared vertex buffer, the font and a text of the wanted length, and points the
// globals at them for as long as it lives. One benchmark passes the text to DrawText; the other
// locks the shared buffer, writes the vertices itself, and draws them as one triangle strip.
constexpr int kPrimitiveTriangleStrip = 5;

// Nine fields of 4 bytes make 36 bytes, the figure also given to CreateVertexBuffer, so fields
// cannot be added or resized here alone.
struct BenchVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// A device on a quiet Null backend, the shared buffer, and a font of 95 glyphs on one 256 x 128
// page, made without files.
struct FontBench {
    std::unique_ptr<RenderDevice> device;
    Font font;
    std::string text;

    explicit FontBench(int length) {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
        device->Init();
        device->SetVideoMode(nullptr, device->drivers->next, 3, 1);
        renderDevice = device.get();
        sharedVertexBuffer = device->CreateVertexBuffer(0x152, 0xFFFF, 36);
        ImageDesc image;
        void* block = ImageCreate(image, pixelFormatA8R8G8B8, 256, 128, 1, true);
        std::memset(block, 0, static_cast<size_t>(ImageByteCount(image)));
        FontPage page;
        page.texture = device->CreateTexture(0, image, -1, 0x204);
        page.invWidth = 1.0f / 256;
        page.invHeight = 1.0f / 128;
        font.pages.Append(page);
        // The block from ImageCreate belongs to the caller and is released only after
        // CreateTexture has been given the image.
        std::free(block);
        font.cellHeight = 20;
        font.spacing = 1.0f;
        // Lays the glyphs out 21 to a row, 12 texels apart, so a row ends within 252 of the 256
        // texels and the five rows within 104 of the 128. Widths run from 6 to 12. For 'A' (65), x
        // is 33 % 21 * 12 = 144, y is 21 and the width is 8.
        for (int c = 32; c < 127; ++c) {
            Glyph& g = font.cells[c];
            g.x = static_cast<int16_t>((c - 32) % 21 * 12);
            g.y = static_cast<int16_t>((c - 32) / 21 * 21);
            g.width = static_cast<int16_t>(6 + c % 7);
        }
        // Yields the codes 33 to 126, so never a space. As 7 and 94 share no factor, the sequence
        // repeats only after 94 characters.
        for (int i = 0; i < length; ++i) text += static_cast<char>(33 + (i * 7) % 94);
        utf8Text = 0;
    }
    ~FontBench() {
        // The font is freed while the globals are still set; the device itself goes later, when
        // the members are destroyed.
        font.Free();
        renderDevice = nullptr;
        sharedVertexBuffer = 0;
    }
};

void SetRate(benchmark::State& state, size_t characters) {
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * characters,
                                                   benchmark::Counter::kIsRate);
}

void BM_DrawText_ours(benchmark::State& state) {
    FontBench bench(static_cast<int>(state.range(0)));
    // The text goes in as an argument of "%s" because it contains a percent sign itself, at i =
    // 14.
    for (auto _ : state) bench.font.DrawText(Vec3{10.5f, 100.0f, 0.0f}, 0.5f, 0xFFFFFFFF, "%s", bench.text.c_str());
    SetRate(state, bench.text.size());
}

void BM_DrawText_ref(benchmark::State& state) {
    FontBench bench(static_cast<int>(state.range(0)));
    const Font& font = bench.font;
    const int count = static_cast<int>(bench.text.size()) * 6;
    for (auto _ : state) {
        int start = 0;
        // The lock is given the address of start, and the draw below begins at that vertex.
        auto* v = static_cast<BenchVertex*>(renderDevice->LockVertexBuffer(sharedVertexBuffer, &start, count));
        const float advance = 0.5f + font.spacing;
        const float h = static_cast<float>(font.cellHeight);
        float pen = 10.5f;
        for (unsigned char c : bench.text) {
            const Glyph& g = font.cells[c];
            // Only the drawn position is cut to a whole pixel. For the first character, '!' of
            // width 11, pen 10.5 gives x = 10, and slack widens the quad by 1/64 on each side.
            const float x = std::trunc(pen), w = g.width, slack = 1.0f / 64;
            // Texel centre to texel centre over the pixel centres of the cell (every glyph has a width).
            const float u0 = (g.x + 0.5f) / 256.0f, u1 = (g.x + w - 0.5f) / 256.0f;
            const float v0 = (g.y + 0.5f) / 128.0f, v1 = (g.y + h - 0.5f) / 128.0f;
            // Here top is the larger y: the cell of height 20 runs from about 101 to 120.
            const float left = x - slack, right = x + w - 1 + slack, bottom = 101 - slack, top = 100 + h + slack;
            v[0] = {left, top, 0, 0, 0, 1, 0xFFFFFFFF, u0, v0};
            v[1] = {left, bottom, 0, 0, 0, 1, 0xFFFFFFFF, u0, v1};
            v[2] = {right, top, 0, 0, 0, 1, 0xFFFFFFFF, u1, v0};
            v[3] = {right, bottom, 0, 0, 0, 1, 0xFFFFFFFF, u1, v1};
            // Repeating v[3] gives triangles without area, which end this quad; v[5] then takes
            // the strip on towards the next character.
            v[4] = {right, bottom, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
            v[5] = {x + w + advance - slack, top, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0};
            v += 6;
            // The pen keeps its fraction, so the truncation does not add up along the line: 10.5 +
            // 11 + 1.5 = 23.
            pen += w + advance;
        }
        renderDevice->UnlockVertexBuffer(sharedVertexBuffer);
        renderDevice->SetTexture(0, font.pages[0].texture);
        renderDevice->DrawPrimitiveVB(kPrimitiveTriangleStrip, sharedVertexBuffer, start, count);
        benchmark::DoNotOptimize(v);
    }
    SetRate(state, bench.text.size());
}

// Each Arg is a text length, read back through state.range(0).
BENCHMARK(BM_DrawText_ours)->Name("DrawText/ours")->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_DrawText_ref)->Name("DrawText/ref")->Arg(16)->Arg(64)->Arg(256);

}  // namespace
