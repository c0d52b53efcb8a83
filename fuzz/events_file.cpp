// The events file: read as a location reads it (conditions and actions of every parameter type
// registered, camera paths kept by a camera of their own) and written back; the written text must
// read again. Any input must load or fail with a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/camera/camera.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "fuzz_data_root.h"
#include "platform/path_resolver.h"

namespace fuzz_events_file {

namespace {

int Finished(ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*, FlagSet*,
             BehaviourElement*, int*) {
    return 1;
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        ActionRegistry& r = actionRegistry;
        r.conditions = r.BeginGroup();
        r.Register("OnCall", nullptr);
        r.Register("Near", Finished);
        r.AddParam(kParamObject, "Id", nullptr);
        r.AddParam(kParamPoint, "Point", nullptr);
        r.AddParam(kParamFloat, "Distance", nullptr);
        r.actions = r.BeginGroup();
        r.Register("All", Finished);
        for (int type = kParamVoid; type <= kParamPoint; ++type) r.AddParam(type, "", nullptr);
        return MakeFuzzDataRoot("veltor_fuzz_events");
    }();
    return folder;
}

// The text the manager writes after reading the file at path; false when it does not read.
bool Cycle(const char* path, std::string& text) {
    Camera camera;
    BehaviourManager manager;
    manager.pathCamera = &camera;
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return false;
    ParconCursor root(parcon.root);
    manager.Load(root);
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    if (!file) std::abort();
    manager.Write(file);
    std::fclose(file);
    text.assign(data, size);
    std::free(data);
    return true;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    PutFuzzFile(folder / "data" / "a.events", data, size);
    ClearPathCache();
    std::string first;
    try {
        if (!Cycle("data\\a.events", first)) return 0;
    } catch (const Exception&) {
        return 0;
    }
    // What the manager wrote is a file it reads back without an error.
    PutFuzzFile(folder / "data" / "b.events", reinterpret_cast<const uint8_t*>(first.data()), first.size());
    ClearPathCache();
    std::string second;
    try {
        if (!Cycle("data\\b.events", second)) std::abort();
    } catch (const Exception&) {
        std::abort();
    }
    return 0;
}

}  // namespace fuzz_events_file
