#pragma once
// What the drawing fuzz targets share: a temporary data root and an initialised Null device, made
// once per fuzzing process.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/display_mode.h"
#include "foundation/math/fast_math.h"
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

// The same with the device in its windowed mode as the program's render device, and the shared
// vertex buffers made, for targets that draw.
inline FuzzScene MakeDrawingFuzzScene(const char* name, int windowWidth = 0, int windowHeight = 0) {
    FuzzScene s = MakeFuzzScene(name, windowWidth, windowHeight);
    s.device->SetVideoMode(nullptr, s.device->drivers->next, -1, 1);
    renderDevice = s.device.get();
    CreateSharedVertexBuffers();
    return s;
}

// Writes the input as the file "input.bin" in the folder for the readers that take a path; its path,
// or an empty one when it cannot be written.
inline std::string WriteFuzzInput(const std::filesystem::path& folder, const uint8_t* data, size_t size) {
    const std::string path = (folder / "input.bin").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written ? path : std::string();
}
