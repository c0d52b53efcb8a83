#include "events/camera/camera_marker.h"

#include "foundation/logging/debug_log.h"
#include "models/mesh/mesh_model.h"

namespace {
MeshModel* markerModel = nullptr;
}  // namespace

void LoadCameraMarkerModel(const char* path) {
    FreeCameraMarkerModel();
    if (!path) return;
    auto* model = new MeshModel;
    // A damaged file still gives what was read before the damage; only one without meshes is useless.
    if (!model->Load(path) || model->meshCount == 0) {
        debugLog->Warning(path, 0, "the camera marker model cannot be loaded%s%s", model->error.empty() ? "" : ": ",
                          model->error.c_str());
        delete model;
        return;
    }
    markerModel = model;
}

void FreeCameraMarkerModel() {
    delete markerModel;
    markerModel = nullptr;
}

MeshModel* CameraMarkerModel() { return markerModel; }
