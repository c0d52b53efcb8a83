#pragma once
// What the drawing fuzz targets share: a temporary data root and an initialised Null device, made
// once per fuzzing process.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/fast_math.h"
#include "platform/path_resolver.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

struct FuzzScene {
    std::filesystem::path folder;
    std::unique_ptr<RenderDevice> device;
};

// windowWidth/windowHeight 0 keep the Null backend's default window.
inline FuzzScene MakeFuzzScene(const char* name, int windowWidth = 0, int windowHeight = 0) {
    FuzzScene s;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("veltor_fuzz_") + name + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) abort();
    SetDataRoot(pattern);
    s.folder = pattern;
    InitMathTables();
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    if (windowWidth > 0) config.windowWidth = windowWidth;
    if (windowHeight > 0) config.windowHeight = windowHeight;
    s.device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
    if (!s.device->Init()) abort();
    return s;
}
