#pragma once
// The game's GUI on the GL backend in a hidden 1024 x 768 window over the repository's data: the
// device set up for immediate drawing, the demo font as the GUI font and the game's window classes.
// A test adds what it needs in LoadMore and frees it in ReleaseMore, which runs after the GUI is
// cleared (closing windows may still read notes and strings) and before the device goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/textures/tga_file_writer.h"
#include "app/textures/texture_manager.h"
#include "foundation/images/image_desc.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "screens/screen_classes.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

class GuiGlTest : public testing::Test {
protected:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    void SetUp() override {
        const std::filesystem::path repository =
            std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        for (const char* made : DemoFiles())
            if (!std::filesystem::exists(repository / made)) GTEST_SKIP() << made << " is made by the build's demo targets";
        previousRoot = DataRoot();
        SetDataRoot(repository.string());
        ClearPathCache();
        rootSet = true;
        std::ostringstream errors;
        ASSERT_TRUE(gl.Open("gl test", kScreenWidth, kScreenHeight, errors)) << errors.str();
        device = gl.device.get();
        AttachDirectDraw(*device);
        deviceInUse.emplace(renderDevice, device);
        textureManager.device = device;
        buffers.emplace(*device, SharedVertexBuffers::kAll);
        font.Load("data\\fonts\\default.tga",
                  " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
        fontInUse.emplace(guiFont, &font);
        RegisterGameScreenClasses();
        guiManager.screenWidth = kScreenWidth;
        guiManager.screenHeight = kScreenHeight;
        // A program run earlier in the process may have ended in a cut-scene, whose bars hide the
        // windows.
        guiManager.cutSceneBars = 0;
        LoadMore();
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();  // deletes what a deferred clear left
        guiManager.cutSceneBars = 0;
        ReleaseMore();
        fontInUse.reset();
        font.Free();
        textureManager.Clear();
        textureManager.device = nullptr;
        buffers.reset();
        if (device) DetachDirectDraw(*device);
        deviceInUse.reset();
        cachedStateKey = 0;
        device = nullptr;
        gl.Close();
        if (rootSet) {
            SetDataRoot(previousRoot);
            ClearPathCache();
        }
    }

    // The files under the repository the test reads that the build makes; the font by default.
    virtual std::vector<const char*> DemoFiles() const { return {"data/fonts/default.tga"}; }
    virtual void LoadMore() {}
    virtual void ReleaseMore() {}

    // Bright pixels (all three channels above 160) inside the rectangle, top-down pixel coordinates.
    static int BrightPixels(const ImageDesc& picture, int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                if (((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) > 160) ++count;
            }
        return count;
    }

    // The GUI drawn on a cleared frame; its pixels, top row first. With a name the frame is also
    // written as a TGA for a person to look at.
    std::vector<uint32_t> GuiFrame(const char* tgaName) {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Begin2D();
        ApplyBlendString("sa 1-sa");
        guiManager.Render();
        End2D();
        std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return {};
        for (int y = 0; y < kScreenHeight; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * kScreenWidth],
                        picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch, kScreenWidth * 4);
        if (tgaName) {
            const std::filesystem::path file = std::filesystem::absolute(tgaName);
            EXPECT_TRUE(WriteTgaFile(file.string().c_str(), picture));
            std::printf("frame written to %s\n", file.string().c_str());
        }
        device->UnlockBackBuffer();
        return pixels;
    }
    // Pixels of the widget's rectangle that differ between two frames of GuiFrame.
    static int ChangedPixels(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                             const GUIObject* widget) {
        int count = 0;
        for (int y = std::max(widget->top, 0); y <= std::min(widget->bottom, kScreenHeight - 1); ++y)
            for (int x = std::max(widget->left, 0); x <= std::min(widget->right, kScreenWidth - 1); ++x) {
                const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
                if ((before[at] & 0xFFFFFFu) != (after[at] & 0xFFFFFFu)) ++count;
            }
        return count;
    }
    static int WidgetArea(const GUIObject* widget) {
        return (widget->right - widget->left + 1) * (widget->bottom - widget->top + 1);
    }

    HiddenGlWindow gl;
    RenderDevice* device = nullptr;
    std::optional<ScopedValue<RenderDevice*>> deviceInUse;
    std::optional<SharedVertexBuffers> buffers;
    Font font;
    std::optional<ScopedValue<Font*>> fontInUse;
    std::string previousRoot;
    bool rootSet = false;
};
