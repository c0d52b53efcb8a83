// The device's buffers, draws, states, textures and modes, seen through the Null backend.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/images/image_desc.h"
#include "platform/render_test_util.h"
#include "support/render_device_probe.h"

namespace {

// These sizes are also the smallest strides CreateVertexBuffer takes for the formats; a format of
// size 0 is refused there.
TEST(VertexFormatTest, SizesOfTheSharedFormats) {
    EXPECT_EQ(VertexFormatSize(0x152), 36);
    EXPECT_EQ(VertexFormatSize(0x252), 44);
    EXPECT_EQ(VertexFormatSize(0x144), 28);
    EXPECT_EQ(VertexFormatSize(D3DFVF_XYZ), 12);
    EXPECT_EQ(VertexFormatSize(0x100), 0);  // no position
}

// Gives each test a fresh device with a mode already set and pixel planes kept. The assertion in
// SetUp stops a test before its body runs if no driver was chosen.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(d.driver, nullptr); }
    // Must stay declared before d, which is bound to the device inside it.
    NullDevice nd{WithPixels()};
    RenderDevice& d = *nd.device;
};

// A buffer of 10 vertices is filled by locks of 4 and 6, so the next lock, even of one vertex,
// wraps to 0.
TEST_F(DeviceTest, VertexRingAppendsAndStartsOverWhenFull) {
    int vb = d.CreateVertexBuffer(0x152, 10, 36);
    ASSERT_NE(vb, 0);
    int start = -1;
    ASSERT_NE(d.LockVertexBuffer(vb, &start, 4), nullptr);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(d.LockVertexBuffer(vb, &start, 1), nullptr);  // still locked
    d.UnlockVertexBuffer(vb);
    auto* second = static_cast<uint8_t*>(d.LockVertexBuffer(vb, &start, 6));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(start, 4);  // behind the earlier vertices
    d.UnlockVertexBuffer(vb);
    auto* third = static_cast<uint8_t*>(d.LockVertexBuffer(vb, &start, 1));
    EXPECT_EQ(start, 0);  // full: starts over
    // The third lock begins 4 * 36 = 144 bytes before the second: both point into the same memory.
    EXPECT_EQ(third + 4 * 36, second);
    d.UnlockVertexBuffer(vb);
    // A refused lock does not leave the buffer locked, or the full-size lock below would fail too.
    EXPECT_EQ(d.LockVertexBuffer(vb, &start, 11), nullptr);  // above the capacity
    EXPECT_EQ(d.LockVertexBuffer(vb, &start, 0), nullptr);
    // One vertex is in use by now and 1 + 10 exceeds the capacity, so this lock wraps to 0 as
    // well.
    ASSERT_NE(d.LockVertexBuffer(vb, &start, 10), nullptr);  // exactly the capacity
    EXPECT_EQ(start, 0);
    d.UnlockVertexBuffer(vb);
    EXPECT_EQ(d.LockVertexBuffer(999, &start, 1), nullptr);
}

// Handles count from 1 because 0 reports failure. 0xFFFF vertices is the largest size accepted.
TEST_F(DeviceTest, CreateVertexBufferChecksItsArguments) {
    EXPECT_EQ(d.CreateVertexBuffer(0x152, 0xFFFF, 36), 1);
    EXPECT_EQ(d.CreateVertexBuffer(0x152, 0x10000, 36), 0);
    EXPECT_EQ(d.CreateVertexBuffer(0x152, 10, 28), 0);  // stride below the vertex size
    EXPECT_EQ(d.CreateVertexBuffer(0x100, 10, 36), 0);
    d.ReleaseVertexBuffer(1);
    int start;
    EXPECT_EQ(d.LockVertexBuffer(1, &start, 1), nullptr);
}

TEST_F(DeviceTest, DrawsReachTheBackendWithTheirVertices) {
    int vb = d.CreateVertexBuffer(0x152, 100, 36);
    int start;
    // This lock only moves the ring on by two vertices, so that the draws below start at 2 and not
    // at 0.
    auto* v = static_cast<float*>(d.LockVertexBuffer(vb, &start, 2));
    d.UnlockVertexBuffer(vb);
    v = static_cast<float*>(d.LockVertexBuffer(vb, &start, 4));
    ASSERT_EQ(start, 2);
    // Nine floats make up one 36-byte vertex.
    for (int i = 0; i < 4 * 9; ++i) v[i] = static_cast<float>(i);
    d.UnlockVertexBuffer(vb);
    // Drops what the setup traced, so that the comparison below sees the two draws alone.
    nd.backend->trace.clear();
    ASSERT_TRUE(d.DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb, start, 4));
    // Indices count from the start vertex passed to the draw: index 0 is vertex 2 of the buffer
    // here.
    static const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(d.DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 4, quad, 6));
    EXPECT_EQ(nd.backend->trace, (std::vector<std::string>{
                                     "draw type=5 fvf=0x152 vertices=4 indices=0 texture0=0",
                                     "draw type=4 fvf=0x152 vertices=4 indices=6 texture0=0"}));
    // The backend is handed only the four vertices drawn, as bytes, not the whole buffer.
    ASSERT_EQ(nd.backend->lastVertices.size(), 4u * 36);
    float first;
    std::memcpy(&first, nd.backend->lastVertices.data(), 4);
    EXPECT_EQ(first, 0.0f);  // the vertices from the start given, not from the buffer's start
    EXPECT_EQ(nd.backend->lastIndices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(DeviceTest, BadDrawsAreRefusedAndNotTraced) {
    int vb = d.CreateVertexBuffer(0x152, 8, 36);
    int start;
    d.LockVertexBuffer(vb, &start, 6);
    nd.backend->trace.clear();
    EXPECT_FALSE(d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 6));  // locked
    d.UnlockVertexBuffer(vb);
    // With six vertices the valid indices are 0 to 5, so a single 6 refuses the whole draw.
    static const uint16_t outside[3] = {0, 1, 6};
    EXPECT_FALSE(d.DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, outside, 3));
    EXPECT_FALSE(d.DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, nullptr, 3));
    // 4 + 6 = 10 vertices would run past the 8 the buffer holds.
    EXPECT_FALSE(d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 4, 6));    // past the capacity
    EXPECT_FALSE(d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 2));    // not one triangle
    EXPECT_FALSE(d.DrawPrimitiveVB(D3DPT_LINELIST, vb, 0, 1));
    EXPECT_FALSE(d.DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb, 0, 2));
    EXPECT_FALSE(d.DrawPrimitiveVB(9, vb, 0, 3));
    // No buffer was created under the handle vb + 1.
    EXPECT_FALSE(d.DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb + 1, 0, 3));
    EXPECT_TRUE(nd.backend->trace.empty());
    // An incomplete last primitive of a list is left out.
    EXPECT_TRUE(d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 5));
    // Five indices make two lines, so four reach the backend. The vertex count stays 5, since only
    // the index list is trimmed; the triangle list above was cut from 5 vertices to 3.
    static const uint16_t fiveIndices[5] = {0, 1, 2, 3, 4};
    EXPECT_TRUE(d.DrawIndexedPrimitiveVB(D3DPT_LINELIST, vb, 0, 5, fiveIndices, 5));
    EXPECT_EQ(nd.backend->trace, (std::vector<std::string>{
                                     "draw type=4 fvf=0x152 vertices=3 indices=0 texture0=0",
                                     "draw type=2 fvf=0x152 vertices=5 indices=4 texture0=0"}));
}

TEST_F(DeviceTest, InitialStates) {
    // LIGHTING starts off, unlike Direct3D's default: unlit 2D drawing comes first.
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_LIGHTING), 0u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZENABLE), 1u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_SRCBLEND), D3DBLEND_ONE);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_ZERO);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    // Stage 1 starts out with texture coordinate set 1, not 0.
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 1, D3DTSS_TEXCOORDINDEX), 1u);
    // The shadows reach every draw; a mode change resets them.
    d.SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    // ADDRESS is a combined state: setting it also changes ADDRESSU, which is what the next line
    // reads.
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    EXPECT_EQ(RenderDeviceProbe::TextureStageState(d, 0, D3DTSS_ADDRESSU), D3DTADDRESS_CLAMP);
    int vb = d.CreateVertexBuffer(0x152, 8, 36);
    int start;
    d.LockVertexBuffer(vb, &start, 3);
    d.UnlockVertexBuffer(vb);
    d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 3);
    EXPECT_EQ(nd.backend->lastState.renderStates[D3DRENDERSTATE_LIGHTING], 1u);
    // Setting the mode that is already active still puts the states back to their initial values.
    d.SetVideoMode(nullptr, d.driver, d.modeIndex, 1);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_LIGHTING), 0u);
    // Out-of-range numbers are ignored.
    d.SetRenderState(5000, 1);
    d.SetTextureStageState(9, D3DTSS_COLOROP, 1);
    // Reading a state out of range gives 0, even after an attempt to set it to 1.
    EXPECT_EQ(d.GetRenderState(5000), 0u);
}

TEST_F(DeviceTest, LightsMaterialAndClipPlanesReachTheDraw) {
    Light light{};
    light.type = D3DLIGHT_POINT;
    light.range = 100;
    d.SetLight(12, light);  // any index
    // Light 3 is set but never enabled, so the draw below must leave it out.
    d.SetLight(3, light);
    d.LightEnable(12, true);
    d.LightEnable(40, true);  // never set: a default directional light
    Material m{};
    m.power = 7;
    d.SetMaterial(m);
    const float plane[4] = {0, 1, 0, -5};
    d.SetClipPlane(0, plane);
    d.SetClipPlane(9, plane);  // ignored
    int vb = d.CreateVertexBuffer(0x152, 8, 36);
    int start;
    d.LockVertexBuffer(vb, &start, 3);
    d.UnlockVertexBuffer(vb);
    ASSERT_TRUE(d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 3));
    const DrawState& s = nd.backend->lastState;
    // The draw state packs the enabled lights together, so a light's place in the array differs
    // from its index, which is carried along: place 0 holds light 12 and place 1 light 40.
    ASSERT_EQ(s.lightCount, 2);
    EXPECT_EQ(s.lights[0].index, 12);
    EXPECT_EQ(s.lights[0].light.type, D3DLIGHT_POINT);
    EXPECT_EQ(s.lights[1].index, 40);
    EXPECT_EQ(s.lights[1].light.type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(s.material.power, 7);
    EXPECT_EQ(s.clipPlanes[0].d, -5);
    d.LightEnable(12, false);
    // Disabling a light keeps its entry; at() would throw if it had been removed.
    EXPECT_FALSE(d.Lights().at(12).enabled);
}

// Builds an image whose levels point into the caller's vector. That vector must outlive the image
// and must not be resized while the image is in use. ImageCreate comes first because the byte
// count and the pitches are read from the image it fills in.
ImageDesc MakeImage(const PixelFormat& format, int w, int h, std::vector<uint8_t>& pixels, int levels = 1) {
    ImageDesc image;
    ImageCreate(image, format, w, h, levels, false);
    // Sized before any level pointer is taken, because assign may move the storage.
    pixels.assign(static_cast<size_t>(ImageByteCount(image)), 0);
    int64_t offset = 0, rows = h;
    // The levels lie one after another, each with half the rows of the one before: 4, 2 and 1 for
    // a height of 4.
    for (int i = 0; i < image.levelCount; ++i) {
        image.levels[i].data = pixels.data() + offset;
        offset += image.levels[i].pitch * rows;
        rows /= 2;
    }
    return image;
}

TEST_F(DeviceTest, TexturesAreBoundCommittedAndReleased) {
    std::vector<uint8_t> pixels;
    // Four levels are asked for and three are made: 8x4, 4x2 and 2x1.
    ImageDesc image = MakeImage(pixelFormatA8R8G8B8, 8, 4, pixels, -1 + 5);
    ASSERT_EQ(image.levelCount, 3);
    nd.backend->trace.clear();
    // A level count of -1 takes all the levels of the image, while the 1 below takes just the
    // first.
    int t = d.CreateTexture(0, image, -1, 0x204);
    ASSERT_NE(t, 0);
    EXPECT_EQ(d.TextureImage(t)->levelCount, 3);
    EXPECT_EQ(d.CreateTexture(0, image, 1, 0), t + 1);
    EXPECT_EQ(d.TextureImage(t + 1)->levelCount, 1);
    d.SetTexture(0, t);
    int vb = d.CreateVertexBuffer(0x152, 8, 36);
    int start;
    d.LockVertexBuffer(vb, &start, 3);
    d.UnlockVertexBuffer(vb);
    d.DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, start, 3);
    ImageDesc locked;
    ASSERT_TRUE(d.LockTexture(t, locked, 1));
    EXPECT_FALSE(d.LockTexture(t, locked, 1));
    // Written through the locked image, this byte must turn up in the device's own copy, which
    // TextureImage shows below.
    locked.levels[0].data[0] = 0x7F;
    d.UnlockTexture(t);
    EXPECT_TRUE(d.CommitTexture(t));
    EXPECT_EQ(d.TextureImage(t)->levels[0].data[0], 0x7F);
    d.ReleaseTexture(t);
    // Unbinding matters because handles are reused: a stale binding would show whichever texture
    // gets this handle next.
    EXPECT_EQ(d.stageTextures[0], 0u);  // a released texture is unbound
    EXPECT_EQ(nd.backend->trace, (std::vector<std::string>{
                                     "createTexture id=1 8x4 levels=3 bits=32",
                                     "createTexture id=2 8x4 levels=1 bits=32",
                                     "draw type=6 fvf=0x152 vertices=3 indices=0 texture0=1",
                                     "updateTexture id=1",
                                     "deleteTexture id=1"}));
    // The freed handle is given out again.
    EXPECT_EQ(d.CreateTexture(0, image, 1, 0), t);
    // The texture in the reused handle and the one at t + 1.
    EXPECT_EQ(RenderDeviceProbe::TextureCount(d), 2);
}

TEST_F(DeviceTest, TextureInAFormatTheDeviceLacksIsConverted) {
    std::vector<uint8_t> pixels;
    ImageDesc image = MakeImage(pixelFormatR8G8B8, 2, 1, pixels);
    // Two pixels with their bytes in the order blue, green, red. On a little-endian machine the
    // first reads back as 0x302010.
    const uint8_t bgr[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(image.levels[0].data, bgr, 6);
    int t = d.CreateTexture(0, image, -1, 0);
    ASSERT_NE(t, 0);
    const ImageDesc* copy = d.TextureImage(t);
    EXPECT_EQ(copy->format, pixelFormatA8R8G8B8);
    uint32_t first;
    std::memcpy(&first, copy->levels[0].data, 4);
    // The alpha byte is masked out, because the source has none and the test does not fix what it
    // becomes.
    EXPECT_EQ(first & 0xFFFFFF, 0x302010u);
    ImageDesc empty;
    EXPECT_EQ(d.CreateTexture(0, empty, -1, 0), 0);
}

TEST_F(DeviceTest, ClearCoversTheViewportAndLocksReadThePlanes) {
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF112233, 1.0f, 0);
    // Covers x from 10 to 39 and y from 20 to 59, so (39, 59) is the last pixel inside, while x =
    // 40 and x = 9 fall just outside.
    d.SetViewport(Viewport{10, 20, 30, 40, 0.0f, 1.0f});
    d.Clear(D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    EXPECT_EQ(nd.backend->ColourAt(10, 20), 0xFF445566u);
    EXPECT_EQ(nd.backend->ColourAt(39, 59), 0xFF445566u);
    EXPECT_EQ(nd.backend->ColourAt(40, 20), 0xFF112233u);
    EXPECT_EQ(nd.backend->ColourAt(9, 20), 0xFF112233u);
    ImageDesc back;
    ASSERT_TRUE(d.LockBackBuffer(back, 0));
    EXPECT_FALSE(d.LockDepthBuffer(back, 0));  // one lock at a time
    EXPECT_EQ(back.format, pixelFormatX8R8G8B8);
    EXPECT_EQ(back.width, 800);
    uint32_t pixel;
    // Rows are stepped by pitch, not by width * 4, since a row may be longer than its pixels.
    std::memcpy(&pixel, back.levels[0].data + 20 * back.levels[0].pitch + 10 * 4, 4);
    EXPECT_EQ(pixel, 0xFF445566u);
    const uint32_t written = 0xFFABCDEF;
    // Pixel (0, 0) lies outside the viewport: the lock gives access to the whole buffer. The
    // backend is asked for the value only after the unlock.
    std::memcpy(back.levels[0].data, &written, 4);
    d.UnlockBackBuffer();
    EXPECT_EQ(nd.backend->ColourAt(0, 0), written);
}

// Unless asked for, the Null backend keeps no pixels: clears and point draws cost nothing and the
// planes cannot be locked.
TEST(NullPlanesTest, WithoutPixelPlanesNothingIsKeptOrLocked) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF112233, 0.5f, 0);
    EXPECT_EQ(nd.backend->ColourAt(0, 0), 0u);
    // rfind with position 0 matches at the very start only, so this tests that the line begins
    // with "clear".
    EXPECT_EQ(nd.backend->trace.back().rfind("clear", 0), 0u) << "the clear is still traced";
    ImageDesc image;
    EXPECT_FALSE(d.LockBackBuffer(image, 0));
    EXPECT_FALSE(d.LockDepthBuffer(image, 0));
    // Has the right number of pixels, so the size cannot be the reason for the two refusals below.
    std::vector<uint32_t> plane(static_cast<size_t>(d.width) * d.height, 0u);
    EXPECT_FALSE(nd.backend->WriteColour(plane));
    EXPECT_FALSE(nd.backend->WriteDepth(plane));

    // The same calls succeed on a device that keeps planes, so the refusals above come from the
    // missing planes.
    NullDevice kept(WithPixels());
    kept.device->Clear(D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    EXPECT_EQ(kept.backend->ColourAt(0, 0), 0xFF112233u);
    ASSERT_TRUE(kept.device->LockBackBuffer(image, 0));
    kept.device->UnlockBackBuffer();
}

TEST_F(DeviceTest, PreTransformedPointsWriteDepthAsTheCalibrationReadsIt) {
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Every point must be stored whatever depth is already there, so the test against the cleared
    // 1.0 is switched off.
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    int vb = d.CreateVertexBuffer(0x144, 256, 28);
    int start;
    auto* v = static_cast<uint8_t*>(d.LockVertexBuffer(vb, &start, 256));
    for (int i = 0; i < 256; ++i) {
        // Point i goes to pixel (i, 0) with depth (255 - i) / 255: the left end is far at 1.0, the
        // right end near at 0.
        float xyzw[4] = {static_cast<float>(i), 0.0f, static_cast<float>(255 - i) / 255.0f, 1.0f};
        std::memcpy(v + i * 28, xyzw, 16);
    }
    d.UnlockVertexBuffer(vb);
    ASSERT_TRUE(d.BeginScene());
    // A scene cannot be opened inside another one.
    EXPECT_FALSE(d.BeginScene());
    ASSERT_TRUE(d.DrawPrimitiveVB(D3DPT_POINTLIST, vb, start, 256));
    d.EndScene();
    ImageDesc depth;
    ASSERT_TRUE(d.LockDepthBuffer(depth, 0));
    EXPECT_EQ(depth.format.bitsPerPixel, 32);
    auto at = [&](int x, int y) {
        uint32_t value;
        std::memcpy(&value, depth.levels[0].data + y * depth.levels[0].pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(255, 0), 0u);
    // Depth is scaled to 24 bits and rounded: 127 / 255 * 16777215 gives 8355711.
    EXPECT_EQ(at(128, 0), static_cast<uint32_t>(static_cast<double>(127.0f / 255.0f) * 16777215.0 + 0.5));
    EXPECT_EQ(at(300, 0), 0xFFFFFFu);  // untouched: cleared to 1.0
    EXPECT_EQ(at(5, 1), 0xFFFFFFu);
    d.UnlockDepthBuffer();
    // With the default LESSEQUAL a farther point does not replace a nearer one.
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    // The 256 points filled the buffer, so this lock starts over at vertex 0.
    v = static_cast<uint8_t*>(d.LockVertexBuffer(vb, &start, 1));
    float far[4] = {255.0f, 0.0f, 0.5f, 1.0f};
    std::memcpy(v, far, 16);
    d.UnlockVertexBuffer(vb);
    d.DrawPrimitiveVB(D3DPT_POINTLIST, vb, start, 1);
    // The new point's depth of 0.5 is greater than the stored 0, so the pixel keeps 0.
    EXPECT_EQ(nd.backend->DepthAt(255, 0), 0u);
}

TEST(DeviceDepthTest, SixteenBitDepthBufferLocksAsSixteenBits) {
    NullBackendConfig config = WithPixels();
    config.depthBits = 16;
    NullDevice nd(config);
    RenderDevice& d = *nd.device;
    EXPECT_EQ(d.depthBits, 16);
    EXPECT_EQ(d.stencilBits, 0);
    d.Clear(D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    ImageDesc depth;
    ASSERT_TRUE(d.LockDepthBuffer(depth, 0));
    EXPECT_EQ(depth.format.bitsPerPixel, 16);
    uint16_t value;
    std::memcpy(&value, depth.levels[0].data, 2);
    // 0.5 * 65535 = 32767.5, which rounds up to 32768.
    EXPECT_EQ(value, 32768);
    d.UnlockDepthBuffer();
}

TEST(DeviceModeTest, DriversModesAndCapabilities) {
    auto owned = std::make_unique<NullBackend>();
    // The device takes over the backend, so this pointer is good only as long as d lives.
    NullBackend* backend = owned.get();
    RenderDevice d(std::move(owned));
    EXPECT_EQ(d.CheckReady(), 1);  // no mode yet: nothing is drawn
    void* escape = nullptr;
    // The Direct3D device does not exist until a mode is set; the same call succeeds further down.
    EXPECT_NE(d.QueryInterface(IID_IDirect3DDevice7, &escape), D3D_OK);
    ASSERT_TRUE(d.Init());
    ASSERT_NE(d.drivers, nullptr);
    EXPECT_STREQ(d.drivers->name, "Null software");
    EXPECT_EQ(d.drivers->level, 0);
    ASSERT_NE(d.drivers->next, nullptr);
    EXPECT_EQ(d.drivers->next->level, 2);
    EXPECT_EQ(d.drivers->next->next, nullptr);
    EXPECT_EQ(d.drivers->next->modes[3].width, 800);
    EXPECT_EQ(d.maxActiveLights, 8u);
    EXPECT_EQ(d.maxUserClipPlanes, 6u);
    EXPECT_EQ(d.driver, nullptr);
    EXPECT_EQ(d.d3dDevice, nullptr);
    // Windowed: the window's size, mode index -1.
    ASSERT_EQ(d.SetVideoMode(nullptr, d.drivers->next, -1, 1), 0);
    ASSERT_EQ(d.QueryInterface(IID_IDirect3DDevice7, &escape), D3D_OK);
    EXPECT_EQ(escape, d.d3dDevice);
    EXPECT_EQ(d.modeIndex, -1);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.stencilBits, 8);
    EXPECT_EQ(d.CheckReady(), 0);
    EXPECT_EQ(d.viewportWidth, 640);
    // Half of the window's height of 480.
    EXPECT_FLOAT_EQ(d.viewportTransform.offsetY, 240.0f);
    d.OnResize(320, 200);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.viewportHeight, 200);
    d.OnMove(5, 6);
    // The left edge moved to 5 and the width is 320, so the right edge is 325.
    EXPECT_EQ(d.clientRect.right, 325);
    // Full screen: the mode of the list.
    ASSERT_EQ(d.SetVideoMode(nullptr, d.drivers, 4, 4), 0);
    EXPECT_EQ(d.width, 1024);
    EXPECT_EQ(d.bitsPerPixel, 16);
    EXPECT_EQ(d.stencilBits, 0);
    d.OnResize(10, 10);  // ignored in full screen
    EXPECT_EQ(d.width, 1024);
    EXPECT_NE(d.SetVideoMode(nullptr, d.drivers, 99, 0), 0);
    // The last line is still that of the earlier mode, so the bad mode index was refused before it
    // reached the backend.
    EXPECT_EQ(backend->trace.back(), "mode 1024x768x16 driver=0 mode=4 stencil=0 aa=1");
}

TEST(DeviceModeTest, TexturesSurviveAModeChange) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    std::vector<uint8_t> pixels;
    ImageDesc image = MakeImage(pixelFormatA8R8G8B8, 4, 4, pixels);
    int t = d.CreateTexture(0, image, -1, 0);
    d.SetVideoMode(nullptr, d.driver, 0, 1);
    EXPECT_EQ(d.TextureImage(t)->width, 4);
    // The mode change makes the backend texture anew under id 2, while the device's handle t stays
    // the same. The count of one below shows that the old texture is gone.
    EXPECT_EQ(nd.backend->trace.back(), "createTexture id=2 4x4 levels=1 bits=32");
    EXPECT_EQ(nd.backend->LiveTextures(), 1);
}

TEST(DeviceModeTest, BuffersKeepTheirHandlesAcrossAModeChange) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    int a = d.CreateVertexBuffer(0x152, 0xFFFF, 36);
    int b = d.CreateVertexBuffer(0x144, 0xFFFF, 28);
    int start;
    d.LockVertexBuffer(a, &start, 100);
    d.UnlockVertexBuffer(a);
    d.SetVideoMode(nullptr, d.driver, d.modeIndex, 1);
    // A buffer made after the change is a new one: nobody else's buffer is handed out.
    int c = d.CreateVertexBuffer(0x152, 0xFFFF, 36);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    d.LockVertexBuffer(a, &start, 1);
    // The ring position survives as well: the lock goes on behind the 100 vertices taken before
    // the change.
    EXPECT_EQ(start, 100);  // a kept its contents
    d.UnlockVertexBuffer(a);
    d.ReleaseVertexBuffer(b);
    EXPECT_EQ(d.LockVertexBuffer(b, &start, 1), nullptr);  // a released handle stays dead
    // Buffer handles are not reused the way texture handles are, so the new one lies above c.
    EXPECT_GT(d.CreateVertexBuffer(0x144, 0xFFFF, 28), c);
}

TEST(DeviceModeTest, FailingBackendMakesInitFail) {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.failInit = true;
    RenderDevice d(std::make_unique<NullBackend>(config));
    EXPECT_FALSE(d.Init());
    EXPECT_EQ(d.drivers, nullptr);
}

TEST_F(DeviceTest, BackBufferTextAndGammaReachTheBackend) {
    BackBufferDC* dc = d.GetBackBufferDC();
    ASSERT_NE(dc, nullptr);
    // Only one context can be out at a time; it has to be released before the next.
    EXPECT_EQ(d.GetBackBufferDC(), nullptr);
    dc->TextOut(3, 4, "hello");
    d.ReleaseBackBufferDC();
    EXPECT_EQ(nd.backend->trace.back(), "text 3,4 ffffffff hello");
    uint16_t ramp[768];
    // Each entry holds its own index, so the last one shows that the copy reached the end of the
    // table.
    for (int i = 0; i < 768; ++i) ramp[i] = static_cast<uint16_t>(i);
    d.SetGammaRamp(ramp);
    EXPECT_EQ(nd.backend->GammaRamp()[767], 767);
    d.Present(true);
    EXPECT_EQ(nd.backend->trace.back(), "present novsync=1");
}

// Overlay text grows with the screen so that it stays readable: the context's scale and metrics
// follow the back buffer's height and reach the backend.
TEST(BackBufferTextTest, ScaleFollowsTheScreenHeight) {
    // The scale is the height divided by 360, rounded down, but at least 1: 719 gives 1, 720 gives
    // 2 and 1080 gives 3.
    const struct {
        int height, scale;
    } cases[] = {{0, 1}, {480, 1}, {719, 1}, {720, 2}, {1080, 3}, {2160, 6}};
    for (const auto& c : cases) EXPECT_EQ(BackBufferDC::ScaleFor(c.height), c.scale) << c.height;

    NullBackendConfig config = DefaultNullBackendConfig();
    // Adds the tall mode to the second driver's list, so that the width of 1920 passed below has a
    // mode to match.
    config.caps.drivers[1].modes.push_back({1920, 1080, 32});
    NullDevice nd(config, 1920);
    ASSERT_EQ(nd.device->height, 1080);
    BackBufferDC* dc = nd.device->GetBackBufferDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->textScale, 3);
    // Both metrics are multiplied by the scale: 6 * 3 = 18 and 10 * 3 = 30.
    EXPECT_EQ(dc->charWidth, 18);
    EXPECT_EQ(dc->lineHeight, 30);
    dc->TextOut(3, 4, "hello");
    nd.device->ReleaseBackBufferDC();
    EXPECT_EQ(nd.backend->trace.back(), "text 3,4 ffffffff x3 hello");
}

TEST(CreateRenderDeviceTest, StoresTheDeviceAtTheAddressGiven) {
    RenderDevice* device = nullptr;
    CreateRenderDevice(&device, std::make_unique<NullBackend>());
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Init());
    device->Release();  // deletes it (the leak check would notice otherwise)
    // Without a backend there is no device, and the old pointer, dangling since Release, is
    // overwritten with null.
    CreateRenderDevice(&device, nullptr);
    EXPECT_EQ(device, nullptr);
}

}  // namespace

namespace {

TEST(FrameTraceTest, OneFrameAsTheBackendSeesIt) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    int vb = d.CreateVertexBuffer(0x144, 64, 28);
    nd.backend->trace.clear();
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF204060, 1.0f, 0);
    ASSERT_TRUE(d.BeginScene());
    int start;
    d.LockVertexBuffer(vb, &start, 4);
    d.UnlockVertexBuffer(vb);
    d.DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, start, 4);
    d.EndScene();
    d.Present(false);
    // Opening and closing the scene and locking the buffer leave no line of their own; only the
    // clear, the draw and the present do.
    EXPECT_EQ(nd.backend->trace, (std::vector<std::string>{
                                     "clear flags=7 colour=ff204060 z=1 stencil=0 rect=0,0,800,600",
                                     "draw type=6 fvf=0x144 vertices=4 indices=0 texture0=0",
                                     "present novsync=0"}));
}

}  // namespace

namespace {

TEST(BackBuffer16Test, SixteenBitModeLocksAsR5G6B5) {
    NullDevice nd(WithPixels(), 800, 16);
    RenderDevice& d = *nd.device;
    ASSERT_EQ(d.bitsPerPixel, 16);
    d.Clear(D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0);
    ImageDesc back;
    ASSERT_TRUE(d.LockBackBuffer(back, 0));
    EXPECT_EQ(back.format, pixelFormatR5G6B5);
    uint16_t pixel;
    std::memcpy(&pixel, back.levels[0].data, 2);
    // 31 << 11 is 0xF800 and 32 << 5 is 0x0400, together 0xFC00.
    EXPECT_EQ(pixel, 0xFC00);  // red 31, green 32, blue 0
    const uint16_t blue = 0x001F;
    // One pitch further on is the first pixel of the second row.
    std::memcpy(back.levels[0].data + back.levels[0].pitch, &blue, 2);  // (0, 1)
    d.UnlockBackBuffer();
    EXPECT_EQ(nd.backend->ColourAt(0, 1), 0xFF0000FFu);
    // This pixel was not written during the lock, yet it shows 16-bit precision: green 0x80
    // becomes 32 in 6 bits and widens to 0x82.
    EXPECT_EQ(nd.backend->ColourAt(0, 0), 0xFFFF8200u);  // 5 and 6 bits widened again
}

}  // namespace
