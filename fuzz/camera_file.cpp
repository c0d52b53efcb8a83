// Camera files through the camera view's loader, then the loaded view applied to a Null device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/view/camera_view.h"
#include "foundation/logging/exception.h"
#include "fuzz_scene.h"
#include "platform/path_resolver.h"

namespace fuzz_camera_file {

namespace {
using Setup = FuzzScene;

Setup& State() {
    // Built once and shared by every input, so whatever Apply changes on the device is still there
    // for the next one.
    static Setup setup = [] {
        Setup s = MakeFuzzScene("camera");
        RenderDriver* driver = s.device->drivers->next;
        // There is no break: each mode 800 wide with 32 bits is set in turn, and the last such
        // call stands.
        for (int i = 0; i < driver->modeCount; ++i)
            if (driver->modes[i].width == 800 && driver->modes[i].bits == 32) s.device->SetVideoMode(nullptr, driver, i, 1);
        return s;
    }();
    return setup;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    Setup& s = State();
    std::ofstream(s.folder / "test.cam", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    CameraView view;
    try {
        // A view that fails to load with an exception is never applied.
        view.Load("test.cam", *s.device);
    } catch (const Exception&) {
        return 0;
    }
    view.Apply(*s.device);
    // Forced on so that the second Apply runs with it set whatever the file held; the first used
    // the loaded value.
    view.parallel = 1;
    view.Apply(*s.device);
    return 0;
}

}  // namespace fuzz_camera_file
