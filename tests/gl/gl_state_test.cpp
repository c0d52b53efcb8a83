/*
 * Checks that render states set through RenderDevice have their Direct3D meaning on the GL
 * backend, by drawing small screen-space shapes and reading the pixels back. The tests share a
 * pattern: clear, set states, fill and draw a vertex buffer, then compare chosen pixels of Colours
 * with values worked out by hand. Others write straight into locked buffers, draw into a texture,
 * or compare console text pixel by pixel with the overlay font's own bitmaps. The last one watches
 * allocated memory over many frames. Drawing and locking must be finished, and a text context
 * released, before the pixels are read.
 */
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/images/image_desc.h"
#include "foundation/text/utf8_text.h"
#include "gl_test_util.h"
#include "platform/render/gl/overlay_font.h"
#include "platform/render/render_types.h"
#include "support/memory_use.h"
#include "foundation/draw/basic_draw.h"

namespace {

// A screen-space rectangle as a clockwise fan, one colour, depth z.
bool DrawRect(RenderDevice& d, float left, float top, float right, float bottom, float z, uint32_t argb) {
    // The corners run clockwise because the default culling drops a fan wound the other way. The
    // fourth member, rhw, is 1, so the positions are taken as plain pixels.
    const ScreenVertex v[4] = {{left, top, z, 1, argb, 0, 0},
                               {right, top, z, 1, argb, 1, 0},
                               {right, bottom, z, 1, argb, 1, 1},
                               {left, bottom, z, 1, argb, 0, 1}};
    // The format 0x144 (transformed position, diffuse colour, one texture coordinate pair) has to
    // describe ScreenVertex exactly, as the vertices are copied in as raw bytes.
    const int vb = d.CreateVertexBuffer(0x144, 64, sizeof(ScreenVertex));
    int start = 0;
    // The lock reports in start where the four vertices were placed, and the draw must begin at
    // that index.
    void* room = d.LockVertexBuffer(vb, &start, 4);
    if (!room) return false;
    std::memcpy(room, v, sizeof v);
    d.UnlockVertexBuffer(vb);
    const bool drawn = d.DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, start, 4);
    d.ReleaseVertexBuffer(vb);
    return drawn;
}

using GlStateTest = GlDeviceTest;

// Each step draws a blue rectangle at z 0.25, then a second one at z 0.5 under the step's states,
// and looks at one pixel covered by both. The result tells whether the second was rejected (blue),
// replaced the first, or was mixed with it.
TEST_F(GlStateTest, BlendAlphaTestDepthAndStencilStates) {
    RenderDevice& d = *device;
    struct Step {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> states;  // applied before the second rectangle
        uint32_t second;                                      // drawn at z 0.5 over a first at z 0.25
        // The colour wanted at the centre; its alpha is masked off before comparing. For the half
        // alpha blend, source alpha 0x80 is 128/255, so red gives 255 * 128/255 = 128 (0x80) and
        // the blue beneath keeps 255 * 127/255 = 127 (0x7F).
        uint32_t expected;
    } steps[] = {
        {"depth hides the farther", {}, 0xFF00FF00u, 0xFF0000FFu},
        {"depth test off", {{D3DRENDERSTATE_ZENABLE, 0}}, 0xFF00FF00u, 0xFF00FF00u},
        {"greater passes", {{D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER}}, 0xFF00FF00u, 0xFF00FF00u},
        {"half alpha blend",
         {{D3DRENDERSTATE_ZENABLE, 0},
          {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
          {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}},
         0x80FF0000u, 0xFF80007Fu},
        {"additive blend",
         {{D3DRENDERSTATE_ZENABLE, 0},
          {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
          {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
          {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}},
         0xFF00FF00u, 0xFF00FFFFu},
        {"alpha test rejects",
         {{D3DRENDERSTATE_ZENABLE, 0},
          {D3DRENDERSTATE_ALPHATESTENABLE, 1},
          {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER},
          {D3DRENDERSTATE_ALPHAREF, 0x80}},
         0x40FF0000u, 0xFF0000FFu},
        {"stencil equal to the first's reference",
         {{D3DRENDERSTATE_ZENABLE, 0},
          {D3DRENDERSTATE_STENCILENABLE, 1},
          {D3DRENDERSTATE_STENCILFUNC, D3DCMP_EQUAL},
          {D3DRENDERSTATE_STENCILREF, 1}},
         0xFFFF0000u, 0xFFFF0000u},
        {"stencil not equal",
         {{D3DRENDERSTATE_ZENABLE, 0},
          {D3DRENDERSTATE_STENCILENABLE, 1},
          {D3DRENDERSTATE_STENCILFUNC, D3DCMP_NOTEQUAL},
          {D3DRENDERSTATE_STENCILREF, 1}},
         0xFFFF0000u, 0xFF0000FFu},
    };
    for (const Step& step : steps) {
        // The device's defaults come back with a new mode.
        ASSERT_EQ(d.SetVideoMode(window, d.drivers, -1, 1), 0);
        // Stencil is cleared to 0, so after the first rectangle it is 1 inside 16..47 and 0
        // elsewhere. The equal and not equal steps depend on that.
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        // The first rectangle writes stencil 1 where it is drawn.
        d.SetRenderState(D3DRENDERSTATE_STENCILENABLE, 1);
        // ALWAYS with REPLACE writes the reference wherever the depth test passes too, which it
        // does here as 0.25 is nearer than the cleared 1.0.
        d.SetRenderState(D3DRENDERSTATE_STENCILFUNC, D3DCMP_ALWAYS);
        d.SetRenderState(D3DRENDERSTATE_STENCILPASS, D3DSTENCILOP_REPLACE);
        d.SetRenderState(D3DRENDERSTATE_STENCILREF, 1);
        ASSERT_TRUE(DrawRect(d, 16, 16, 48, 48, 0.25f, 0xFF0000FFu));
        // Stencil goes off and its pass operation back to KEEP, so steps that don't mention
        // stencil are unaffected and the second rectangle leaves the plane alone. The stencil
        // steps switch the test on again themselves.
        d.SetRenderState(D3DRENDERSTATE_STENCILENABLE, 0);
        d.SetRenderState(D3DRENDERSTATE_STENCILPASS, D3DSTENCILOP_KEEP);
        for (const auto& [state, value] : step.states) d.SetRenderState(state, value);
        ASSERT_TRUE(DrawRect(d, 0, 0, 64, 64, 0.5f, step.second));
        const std::vector<uint32_t> p = Colours(d);
        ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
        // Pixel (32, 32) lies inside both rectangles.
        const uint32_t got = p[32 * kWidth + 32] & 0xFFFFFFu;
        const uint32_t want = step.expected & 0xFFFFFFu;
        // Channels are compared one at a time with a tolerance of 2, since blending may round
        // differently between drivers.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 2)
                << step.name << std::hex << " got " << got;
    }
}

// Flat shading colours a triangle with its first vertex's colour.
TEST_F(GlStateTest, FlatShadingTakesTheFirstVertex) {
    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d.SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    // The first vertex alone is red, so a smooth blend or a choice of the last vertex, GL's usual
    // convention, would show up as green or blue.
    const ScreenVertex v[3] = {{0, 0, 0.5f, 1, 0xFFFF0000u, 0, 0},
                               {64, 0, 0.5f, 1, 0xFF00FF00u, 0, 0},
                               {0, 64, 0.5f, 1, 0xFF0000FFu, 0, 0}};
    const int vb = d.CreateVertexBuffer(0x144, 16, sizeof(ScreenVertex));
    int start = 0;
    void* room = d.LockVertexBuffer(vb, &start, 3);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, v, sizeof v);
    d.UnlockVertexBuffer(vb);
    ASSERT_TRUE(d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 3));
    const std::vector<uint32_t> p = Colours(d);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
    // Both points are inside the triangle (40 + 10 is less than 64) but lie towards the green and
    // the blue corner, where interpolation would be most visible.
    EXPECT_EQ(p[10 * kWidth + 40] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(p[40 * kWidth + 10] & 0xFFFFFFu, 0xFF0000u);
}

// Pre-transformed vertices carry their fog factor in the specular alpha.
TEST_F(GlStateTest, SpecularAlphaIsTheFogOfPretransformedVertices) {
    // 0x1C4 is the 0x144 format with a specular colour added after the diffuse one, so the member
    // order here must stay as it is.
    struct FoggedVertex {  // 0x1C4
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d.SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);  // not computed for these
    d.SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FFu);
    // A specular alpha of 0x80 keeps 128/255 of the vertex colour and takes the rest from the fog:
    // red 255 * 128/255 = 128, blue 255 * 127/255 = 127.
    const FoggedVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFF0000u, 0x80000000u, 0, 0},
                               {64, 0, 0.5f, 1, 0xFFFF0000u, 0x80000000u, 0, 0},
                               {64, 64, 0.5f, 1, 0xFFFF0000u, 0x80000000u, 0, 0},
                               {0, 64, 0.5f, 1, 0xFFFF0000u, 0x80000000u, 0, 0}};
    const int vb = d.CreateVertexBuffer(0x1C4, 16, sizeof(FoggedVertex));
    int start = 0;
    void* room = d.LockVertexBuffer(vb, &start, 4);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, v, sizeof v);
    d.UnlockVertexBuffer(vb);
    ASSERT_TRUE(d.DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, start, 4));
    const std::vector<uint32_t> p = Colours(d);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
    const uint32_t c = p[32 * kWidth + 32];
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 2);
}

// A full-screen mode of the driver opens at the mode's size.
TEST_F(GlStateTest, FullScreenModeOpensAtItsSize) {
    RenderDevice& d = *device;
    ASSERT_GT(d.drivers->modeCount, 0);
    // Taken by value before the switch, so the sizes compared below are those the mode had when it
    // was asked for.
    const DisplayMode mode = d.drivers->modes[0];
    // Index 0 picks the driver's first listed mode, where the other tests pass -1 for a window.
    ASSERT_EQ(d.SetVideoMode(window, d.drivers, 0, 1), 0);
    EXPECT_EQ(d.modeIndex, 0);
    EXPECT_EQ(d.width, mode.width);
    EXPECT_EQ(d.height, mode.height);
    EXPECT_EQ(d.depthBits, 24);
    EXPECT_EQ(d.stencilBits, 8);
    // The offscreen driver keeps the drawing surface at the window's first size, so only the
    // planes' sizes can be checked here.
    EXPECT_EQ(Colours(d).size(), static_cast<size_t>(mode.width) * mode.height);
}

// What a caller writes into the locked back and depth buffers is what the next draw meets.
TEST_F(GlStateTest, LockedBuffersWriteBack) {
    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ImageDesc image;
    ASSERT_TRUE(d.LockBackBuffer(image, 0));
    // The pitch is in bytes, so the row is found on the byte pointer first and only then viewed as
    // 32-bit pixels.
    auto* row = reinterpret_cast<uint32_t*>(image.levels[0].data + 3 * image.levels[0].pitch);
    row[5] = 0xFF123456u;
    d.UnlockBackBuffer();
    ASSERT_TRUE(d.LockDepthBuffer(image, 0));
    // Depth 0 over the top-left quarter: nothing drawn there passes LESSEQUAL at z 0.5.
    for (int y = 0; y < 32; ++y) {
        auto* depth = reinterpret_cast<uint32_t*>(image.levels[0].data + y * image.levels[0].pitch);
        // The whole word is cleared, stencil bits included; that does no harm as this test leaves
        // the stencil test off.
        for (int x = 0; x < 32; ++x) depth[x] = 0;
    }
    d.UnlockDepthBuffer();
    std::vector<uint32_t> p = Colours(d);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(p[3 * kWidth + 5] & 0xFFFFFFu, 0x123456u);
    // The neighbouring pixel must still be black, so the write landed on one pixel and was not
    // shifted or smeared.
    EXPECT_EQ(p[3 * kWidth + 6] & 0xFFFFFFu, 0u);
    ASSERT_TRUE(DrawRect(d, 0, 0, 64, 64, 0.5f, 0xFFFFFFFFu));
    p = Colours(d);
    // In the top-left quarter 0.5 is not less than or equal to 0, so the white rectangle fails
    // there; elsewhere it meets the cleared depth 1.0 and passes. The point at (10, 40) would stay
    // black if the depth rows were written back upside down.
    EXPECT_EQ(p[10 * kWidth + 10] & 0xFFFFFFu, 0u);
    EXPECT_EQ(p[10 * kWidth + 40] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(p[40 * kWidth + 10] & 0xFFFFFFu, 0xFFFFFFu);
}

// Drawing into a texture keeps Direct3D's rows: what is drawn at the top is the texture's first row.
TEST_F(GlStateTest, RenderTargetKeepsTopRowFirst) {
    RenderDevice& d = *device;
    // The target is set on the backend itself, while the clear and the rectangles still go through
    // the device.
    RenderBackend& backend = d.Backend();
    ImageDesc image;
    void* block = ImageCreate(image, pixelFormatA8R8G8B8, 16, 16, 1, true);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, static_cast<size_t>(ImageByteCount(image)));
    const uint32_t target = backend.CreateTexture(image);
    std::free(block);
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(backend.SetRenderTarget(target));
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(DrawRect(d, 0, 0, 16, 4, 0.5f, 0xFFFF0000u));   // top rows red
    ASSERT_TRUE(DrawRect(d, 0, 12, 4, 16, 0.5f, 0xFF00FF00u));  // bottom-left corner green
    // Back to the back buffer before the texture is read, so that it is no longer being drawn
    // into.
    ASSERT_TRUE(backend.SetRenderTarget(0));
    // The GL backend's texture ids are GL texture names.
    std::vector<uint32_t> texels(16 * 16);
    glBindTexture(GL_TEXTURE_2D, target);
    // This format and type pair delivers each texel as one 0xAARRGGBB word on any byte order,
    // matching the colours drawn.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    // With the rows reversed, this texel would be black and the one at row 14, column 1 red
    // instead of green, so the two rectangles together catch a flip.
    EXPECT_EQ(texels[1 * 16 + 8] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(texels[8 * 16 + 8] & 0xFFFFFFu, 0u);
    EXPECT_EQ(texels[14 * 16 + 1] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(texels[14 * 16 + 14] & 0xFFFFFFu, 0u);
    backend.DeleteTexture(target);
}

}  // namespace

namespace {

// Text written on the back buffer's context lands with its cells' top-left corners where given,
// every font pixel a square of the context's scale.
TEST_F(GlStateTest, BackBufferTextIsDrawnAtItsPlace) {
    RenderDevice& d = *device;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        BackBufferDC* dc = d.GetBackBufferDC();
        ASSERT_NE(dc, nullptr);
        dc->SetScale(scale);
        dc->textColour = 0xFFFFFF00u;
        dc->TextOut(10, 20, "A|");
        // Released before the pixels are read, so the text belongs to the picture being compared.
        d.ReleaseBackBufferDC();
        const std::vector<uint32_t> p = Colours(d);
        ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
        int lit = 0, misplaced = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool want = false;
                // Integer division rounds towards zero, so at scale 2 the pixel row y = 19 would
                // also give row 0; the y >= 20 test keeps it out. The offset >= 0 test does the
                // same for columns.
                const int row = (y - 20) / scale;
                if (y >= 20 && row < kOverlayGlyphHeight) {
                    for (int cell = 0; cell < 2; ++cell) {
                        const int offset = x - 10 - cell * kOverlayCellWidth * scale;
                        const int column = offset / scale;
                        // A glyph row holds its leftmost pixel in the highest of its
                        // kOverlayGlyphWidth bits, hence the reversed shift.
                        if (offset >= 0 && column < kOverlayGlyphWidth)
                            want = want || ((OverlayGlyph("A|"[cell])[row] >> (kOverlayGlyphWidth - 1 - column)) & 1);
                    }
                }
                const uint32_t c = p[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu;
                if (want) ++lit;
                if (c != (want ? 0xFFFF00u : 0u)) ++misplaced;
            }
        // Counts the pixels the font says should be lit, so blank glyphs cannot pass as a match.
        // Each font pixel covers scale * scale screen pixels, which makes the bound 20 at scale 1
        // and 80 at scale 2.
        EXPECT_GT(lit, 20 * scale * scale);
        EXPECT_EQ(misplaced, 0);
    }
}

// The console's text is in the text mode in force: its Polish letters, Windows-1250 bytes or UTF-8,
// each take one cell with their own glyph, not question marks.
TEST_F(GlStateTest, BackBufferTextDrawsPolishLettersInEitherTextMode) {
    RenderDevice& d = *device;
    // Two lines, at y 20 and 40.
    const std::u16string letters[2] = {u"Łódź ręką", u"ŚĆŻŹĘĄŃÓ"};
    // The comparison below reads these glyphs without a null check, so every letter, the space
    // included, must have one first.
    for (const std::u16string& line : letters)
        for (const char16_t c : line) ASSERT_NE(OverlayGlyph(c), nullptr) << "U+" << std::hex << int{c};
    // The first string is split after \xF3 because the following d is a hex digit and would
    // otherwise be read as part of the escape.
    const struct {
        int mode;
        const char* bytes[2];
    } cases[] = {
        {0, {"\xA3\xF3" "d\x9F r\xEAk\xB9", "\x8C\xC6\xAF\x8F\xCA\xA5\xD1\xD3"}},
        {1, {"Łódź ręką", "ŚĆŻŹĘĄŃÓ"}},
    };
    // The text mode is global, so its value is kept here and put back at the end for the tests
    // that follow.
    const int previousMode = utf8Text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        utf8Text = c.mode;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        BackBufferDC* dc = d.GetBackBufferDC();
        ASSERT_NE(dc, nullptr);
        dc->SetScale(1);
        dc->textColour = 0xFFFFFF00u;
        dc->TextOut(10, 20, c.bytes[0]);
        dc->TextOut(10, 40, c.bytes[1]);
        d.ReleaseBackBufferDC();
        const std::vector<uint32_t> p = Colours(d);
        ASSERT_EQ(p.size(), static_cast<size_t>(kWidth * kHeight));
        int lit = 0, misplaced = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool want = false;
                for (int line = 0; line < 2; ++line) {
                    // Cells are counted in letters of the UTF-16 reference, not in bytes written,
                    // so a two-byte UTF-8 letter that advanced two cells would misplace all that
                    // follows it. Left of x = 10 these values mean nothing, and the check below
                    // drops such pixels first.
                    const int row = y - 20 - 20 * line, cell = (x - 10) / kOverlayCellWidth;
                    const int column = (x - 10) % kOverlayCellWidth;
                    if (x < 10 || row < 0 || row >= kOverlayGlyphHeight || column >= kOverlayGlyphWidth ||
                        cell >= static_cast<int>(letters[line].size()))
                        continue;
                    const uint8_t* glyph = OverlayGlyph(letters[line][static_cast<size_t>(cell)]);
                    want = (glyph[row] >> (kOverlayGlyphWidth - 1 - column)) & 1;
                }
                const uint32_t colour = p[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu;
                if (want) ++lit;
                if (colour != (want ? 0xFFFF00u : 0u)) ++misplaced;
            }
        EXPECT_GT(lit, 150);
        EXPECT_EQ(misplaced, 0);
    }
    utf8Text = previousMode;
}

}  // namespace

namespace {

// Without a screen the swap neither waits nor flushes: frames of console text must not pile up in
// the driver.
TEST_F(GlStateTest, FramesDoNotPileUpWithoutAScreen) {
    RenderDevice& d = *device;
    // An ASSERT inside the lambda leaves only the lambda, so the loops below would go on to the
    // next frame.
    auto frame = [&] {
        d.Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        BackBufferDC* dc = d.GetBackBufferDC();
        ASSERT_NE(dc, nullptr);
        for (int line = 0; line < 8; ++line) dc->TextOut(0, line * 8, "Tasks: 12345 frames");
        d.ReleaseBackBufferDC();
        d.Present(true);
    };
    // The first frames let caches and driver buffers reach their working size, so the baseline
    // does not count one-off allocations.
    for (int i = 0; i < 50; ++i) frame();
    const size_t before = AllocatedBytes();
    for (int i = 0; i < 400; ++i) frame();
    const size_t after = AllocatedBytes();
    // The allowance of 8 MiB over 400 frames is about 20 KiB a frame, so anything larger kept from
    // every frame fails. Adding the limit to before, rather than subtracting, avoids unsigned
    // wrap-around when memory has shrunk.
    EXPECT_LT(after, before + (8u << 20)) << "grew by " << (after - before) / 1024 << " KiB";
}

}  // namespace
