// The camera's outside data: the same bytes as a standard settings file, as a location or events
// file whose "cam" and "camPaths" lists the camera reads (each path then played, edited and written
// back), and as a BIN file whose lists the camera takes as its saved state. Any input must load or
// fail with a fatal error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/camera/camera.h"
#include "events/camera/camera_path.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"

namespace fuzz_camera_settings {

namespace {
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_camset_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        std::filesystem::create_directories(std::filesystem::path(pattern) / "user");
        SetDataRoot(pattern);
        setenv("VELTOR_DATA_DIR", (std::filesystem::path(pattern) / "user").c_str(), 1);
        InitMathTables();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

bool Named(const ParconList* list, const char* name) {
    return list && list->Name() && std::strcmp(list->Name(), name) == 0;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "data" / "cam.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();

    Camera camera;
    try {
        camera.ReadStandard("data\\cam.txt");
    } catch (const Exception&) {
    }
    try {
        Parcon parcon;
        if (parcon.Load("data\\cam.txt", false)) {
            for (int32_t i = 1; i < parcon.root->count; ++i) {
                ParconList* list = parcon.root->items[i].AsList();
                ParconCursor cursor(list);
                if (Named(list, "cam")) camera.ReadSettings(cursor);
                if (Named(list, "camPaths")) camera.LoadPaths(cursor);
            }
        }
    } catch (const Exception&) {
    }
    for (CameraPath* path : camera.paths) {
        camera.StartPath(path, nullptr, 2);
        for (int step = 0; step < 4 && camera.PlayPath(0.7f); ++step) {}
    }
    camera.StopPath();
    // Changes to what was read, as the editor makes them too: keys moved, one deleted, keys added
    // after the selected one and at the front, the loop switched, each path then evaluated, picked
    // and written back.
    {
        FileStream out;
        const std::string written = (folder / "written.txt").string();
        const bool open = out.Open(written.c_str(), 'c') == 0;
        for (CameraPath* path : camera.paths) {
            if (path->KeyCount() > 0 && path->keys[path->KeyCount() / 2]->point) {
                SplinePoint* point = path->keys[path->KeyCount() / 2]->point;
                point->position = Vec3{1.0f, 2.0f, 3.0f};
                point->rx = 0.5f;
                point->ry = -0.5f;
                path->dirty = 1;
            }
            if (CameraPathKey* key = path->PointAt(path->selected)) {
                key->SetPose(Vec3{-1.0f, 2.0f, 3.0f}, -0.5f, 0.5f);
                path->dirty = 1;
            }
            path->DeletePoint(path->selected);
            path->AddPoint(Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, -1.0f}, false);
            path->AddKey(Vec3{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, false);
            path->InsertKey(0, Vec3{5.0f, 0.0f, 0.0f}, 0.1f, 0.2f, false);
            path->SetLoop(!path->IsLoop());
            path->repeats = 1.0f;
            Vec3 position;
            float rx = 0.0f, ry = 0.0f;
            for (float time : {0.0f, 0.5f, 3.0f, 1e6f}) path->Evaluate(time, &position, &rx, &ry);
            path->PickPoint(Vec3{0.0f, 0.0f, -100.0f}, Vec3{0.0f, 0.0f, 100.0f});
            if (open) path->Write(out);
        }
        if (open) out.Close();
    }

    const std::string bin = (folder / "data" / "cam.txt").string();
    Chunk root;
    BinFile::Load(&root, bin.c_str());
    camera.LoadState(&root);
    for (uint32_t i = 0; i < root.Count(); ++i) camera.LoadState(root.Child(i));
    root.Free();
    camera.UpdateShake(0.05f);
    camera.UpdateView();
    return 0;
}

}  // namespace fuzz_camera_settings
