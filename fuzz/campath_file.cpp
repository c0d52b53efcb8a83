// The scripts' camera path key file: whatever it holds, the path loads it or refuses it whole (the
// path stays as it was) without reading past its keys, and a loaded path answers poses from its
// tables at any time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "events/camera/script_camera_path.h"
#include "foundation/logging/exception.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_campath_file {

int TestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = MakeFuzzDataRoot("veltor_fuzz_campath");
    PutFuzzFile(folder / "data" / "keys.txt", data, size);
    ClearPathCache();
    ScriptCameraPath path;
    bool loaded = false;
    try {
        loaded = path.Load("data\\keys.txt");
    } catch (const Exception&) {
        // A refused file leaves the path as it was: empty.
        if (path.count != 0 || path.segmentCount != 0) std::abort();
        return 0;
    }
    if (path.count < 0 || path.segmentCount > path.count) std::abort();
    if (!loaded) return 0;
    if (path.count > 0 && !(path.segmentTime > 0.0)) std::abort();
    if (!path.Start(0.0)) return 0;
    for (double time : {-7.5, 0.0, 0.25, 1.0, 123.456, path.duration, std::nan("")}) {
        Vec3 position;
        Quat rotation;
        if (!path.GetPos(time, &position) || !path.GetDir(time, &rotation)) std::abort();
    }
    return 0;
}

}  // namespace fuzz_campath_file
