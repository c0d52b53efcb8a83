#pragma once
// Pictures, depth images, tile files and description files written by the tests into a temporary
// data root, and a fixture with a Null device, the screen grid at 64 x 64 and an empty background.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/view/screen.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/image_test_util.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/fatal_text.h"

inline std::string BytesText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A true-colour TGA, top row first; colour(x, y) is 0xAARRGGBB (alpha written at 32 bits only).
inline std::string PictureTga(int w, int h, const std::function<uint32_t(int, int)>& colour, int bits = 24) {
    Bytes b = MakeTgaHeader(2, w, h, bits, (bits == 32 ? 8 : 0) | 0x20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            Append(b, {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
            if (bits == 32) b.push_back(static_cast<uint8_t>(c >> 24));
        }
    return BytesText(b);
}

// A colour-mapped 8-bit TGA whose pixel values are index(x, y).
inline std::string DepthTga(int w, int h, const std::function<uint8_t(int, int)>& index) {
    Bytes b = MakeTgaHeader(1, w, h, 8, 0x20, 0, 256, 24);
    for (int i = 0; i < 256; ++i) Append(b, {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.push_back(index(x, y));
    return BytesText(b);
}

// A tile file of 64 x 64 tiles; pixel(x, y) is the A8R8G8B8 value (alpha: the depth index).
inline std::string TileFile(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    const int across = (w + 63) / 64, down = (h + 63) / 64;
    Bytes b;
    for (int v : {w, h, 64, 64, across, down}) Put32(b, static_cast<uint32_t>(v));
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            Bytes pixels;
            int minDepth = 255, maxDepth = 0;
            uint32_t set[8] = {};
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const int px = column * 64 + x, py = row * 64 + y;
                    const uint32_t c = px < w && py < h ? pixel(px, py) : 0;
                    Put32(pixels, c);
                    const int d = static_cast<int>(c >> 24);
                    minDepth = std::min(minDepth, d);
                    maxDepth = std::max(maxDepth, d);
                    set[d >> 5] |= 1u << (d & 31);
                }
            Put32(b, static_cast<uint32_t>(minDepth));
            Put32(b, static_cast<uint32_t>(maxDepth));
            for (uint32_t s : set) Put32(b, s);
            b.insert(b.end(), pixels.begin(), pixels.end());
        }
    return BytesText(b);
}

// A perspective camera block.
inline const char* kCameraBlock =
    "camera\n"
    "pos 0 100 500\n"
    "aim 0 0 0\n"
    "fov 60\n"
    "aspect 0.75\n"
    "p0 -100 0 -100\n"
    "p1 100 0 -100\n"
    "p2 0 100 -100\n"
    "end\n";

class BackgroundFixture : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMathTables(); }
    // The background reads depth values back, so the device keeps pixel planes.
    void SetUp() override { Attach(std::make_unique<NullDevice>(WithPixels())); }
    void TearDown() override {
        Reset();
        screen.Free();
    }
    // Puts a new device in place with the screen grid on it.
    void Attach(std::unique_ptr<NullDevice> device) {
        if (nd) screen.Free();
        nd = std::move(device);
        ASSERT_NE(nd->device->driver, nullptr);
        renderDevice = nd->device.get();
        CreateSharedVertexBuffers();
        ASSERT_TRUE(screen.Init(64, 64));
        Reset();
    }
    static void Reset() {
        background.Free();
        background.view = CameraView();
        background.cameraOnly = 0;
        background.clearColour = 0;
        std::fill(std::begin(background.depthZ), std::end(background.depthZ), 0.0f);
        old2dMode = 0;
    }
    // The text of the fatal error the load raises, or empty.
    std::string LoadError(Background& b, const std::string& path) {
        const std::string text = FatalText([&] { b.Load(path.c_str(), *renderDevice); });
        return text == kNoFatalError ? "" : text;
    }
    std::string LoadError(const std::string& path) { return LoadError(background, path); }

    DataFolder data;
    std::unique_ptr<NullDevice> nd;
    ScopedValue<RenderDevice*> keepDevice{renderDevice};  // put back before the device goes
};
