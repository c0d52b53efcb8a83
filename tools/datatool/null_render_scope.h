#pragma once
// A Null device of a given windowed size as the program's render device (textures get device
// handles, surfaces can be made) for one datatool run; the previous device comes back afterwards.

#include <memory>

#include "app/textures/texture_manager.h"
#include "platform/render/direct_draw.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

class NullRenderScope {
public:
    explicit NullRenderScope(int width = 640, int height = 480) : device(std::make_unique<NullBackend>(Config(width, height))) {
        if (device.Init() && device.SetVideoMode(nullptr, device.drivers, -1, 1) == 0) AttachDirectDraw(device);
        previousDevice = renderDevice;
        previousTextureDevice = textureManager.device;
        renderDevice = &device;
        textureManager.device = &device;
    }
    ~NullRenderScope() {
        textureManager.Clear();
        DetachDirectDraw(device);
        renderDevice = previousDevice;
        textureManager.device = previousTextureDevice;
    }
    NullRenderScope(const NullRenderScope&) = delete;
    NullRenderScope& operator=(const NullRenderScope&) = delete;

private:
    static NullBackendConfig Config(int width, int height) {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        config.windowWidth = width;
        config.windowHeight = height;
        return config;
    }

    RenderDevice device;
    RenderDevice* previousDevice = nullptr;
    RenderDevice* previousTextureDevice = nullptr;
};
