#pragma once
// A hidden offscreen window with a render device on the GL backend, and a twin on the Null backend
// for scenes both can answer; GlDrawTest makes it the program's device for immediate drawing.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/textures/tga_file_writer.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/data_folder.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

// The shipped menu (data/gui/menu.txt) and the options page it includes, copied into the test's data
// root under their game paths.
inline void WriteShippedMenu(const DataFolder& data) {
    for (const char* name : {"menu.txt", "options_page.txt"}) {
        const std::filesystem::path file =
            std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "gui" / name;
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        std::ostringstream text;
        text << in.rdbuf();
        data.Write(std::string("data\\gui\\") + name, text.str());
    }
}

class GlDeviceTest : public testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("gl test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device = std::make_unique<RenderDevice>(std::make_unique<GlBackend>());
        ASSERT_TRUE(device->Init());
        ASSERT_EQ(device->SetVideoMode(window, device->drivers, -1, 1), 0);
        ASSERT_EQ(device->width, kWidth);
        ASSERT_EQ(device->height, kHeight);
    }

    void TearDown() override {
        device.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The back buffer written as name.tga into the folder the environment variable names, when it is
    // set: a way to look at what a pixel test saw.
    static void WriteFrameIfAsked(RenderDevice& d, const char* variable, const char* name) {
        const char* folder = std::getenv(variable);
        ImageDesc picture;
        if (!folder || !d.LockBackBuffer(picture, 0)) return;
        const std::filesystem::path file = std::filesystem::path(folder) / (std::string(name) + ".tga");
        EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
        d.UnlockBackBuffer();
    }

    // The back buffer as ARGB, top row first.
    static std::vector<uint32_t> Colours(RenderDevice& d) {
        std::vector<uint32_t> out;
        ImageDesc image;
        if (!d.LockBackBuffer(image, 0)) return out;
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch;
            for (int x = 0; x < image.width; ++x) {
                uint32_t c;
                std::memcpy(&c, row + x * 4, 4);
                out.push_back(c);
            }
        }
        d.UnlockBackBuffer();
        return out;
    }

    // The depth buffer's raw values (depth in the low 24 bits, stencil above), top row first.
    static std::vector<uint32_t> Depths(RenderDevice& d) {
        std::vector<uint32_t> out;
        ImageDesc image;
        if (!d.LockDepthBuffer(image, 0)) return out;
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch;
            for (int x = 0; x < image.width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                out.push_back(v);
            }
        }
        d.UnlockDepthBuffer();
        return out;
    }

    // The pixel of the back buffer's colours that a world point lands on under the device's view and
    // projection (its world matrix becomes the identity); 0, and a test failure, outside the window.
    uint32_t WorldPixel(const std::vector<uint32_t>& pixels, const Vec3& point) {
        device->SetWorldMatrix(nullptr);
        float x = 0, y = 0;
        ToScreen(*device, point, &x, &y);
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << px << "," << py;
        if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) return 0;
        return pixels[static_cast<size_t>(py) * kWidth + px];
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<RenderDevice> device;
};

// The GL device as the program's renderDevice with the shared vertex buffer, culling as the game's
// mode set leaves it (clockwise; the 2D quads wind the other way), and a fresh state key.
class GlDrawTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        InitMathTables();
        deviceInUse.emplace(renderDevice, device.get());
        buffers.emplace(*device);
        ASSERT_NE(sharedVertexBuffer, 0);
        cachedStateKey = 0;
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    }
    void TearDown() override {
        buffers.reset();
        deviceInUse.reset();
        cachedStateKey = 0;
        GlDeviceTest::TearDown();
    }

    // A cleared frame seen from eye along direction, set up as the effects draw: the texture's alpha
    // times the colour's, no depth test, no culling.
    void BeginEffectsFrame(const Vec3& eye, const Vec3& direction, float fieldOfView) {
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        ApplyPerspective(d, eye, direction, fieldOfView, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    // The colours of the frame's pixels within reach of where the world point lands.
    std::vector<uint32_t> ColoursNear(const std::vector<uint32_t>& pixels, const Vec3& point, int reach) {
        device->SetWorldMatrix(nullptr);
        float x = 0, y = 0;
        ToScreen(*device, point, &x, &y);
        std::vector<uint32_t> near;
        for (int py = static_cast<int>(y) - reach; py <= static_cast<int>(y) + reach; ++py)
            for (int px = static_cast<int>(x) - reach; px <= static_cast<int>(x) + reach; ++px)
                if (px >= 0 && px < kWidth && py >= 0 && py < kHeight)
                    near.push_back(pixels[static_cast<size_t>(py) * kWidth + px]);
        return near;
    }

    // Made once the window has opened, gone before it closes.
    std::optional<ScopedValue<RenderDevice*>> deviceInUse;
    std::optional<SharedVertexBuffers> buffers;
};
