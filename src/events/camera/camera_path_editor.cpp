// The editor's view of a camera path: the spline with direction ticks, a camera marker per key,
// tinted for the selected and the hovered key, and picking keys by their markers.

#include "events/camera/camera_marker.h"
#include "events/camera/camera_path.h"
#include "foundation/draw/basic_draw.h"
#include "models/mesh/mesh_model.h"
#include "platform/render/render_device.h"

namespace {

constexpr int kStepsPerSegment = 10;
constexpr float kMarkerScale = 60.0f;
constexpr uint32_t kSelectedHovered = 0xFFFFAAFFu;
constexpr uint32_t kSelected = 0xFFFFAA55u;
constexpr uint32_t kHovered = 0xFF55AAFFu;

// The key's pose with the marker's size in its rotation.
Mat34 MarkerMatrix(const CameraPathKey& key) {
    Mat34 m = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    key.GetMatrix(&m);
    const Mat3 scale = {{kMarkerScale, 0, 0, 0, kMarkerScale, 0, 0, 0, kMarkerScale}};
    Mat3Multiply(&m.rot, scale, m.rot);
    return m;
}

}  // namespace

void CameraPath::Draw() {
    if (dirty) Compile();
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(identityMatrix);
    spline.Draw(kStepsPerSegment, selected);
    MeshModel* marker = CameraMarkerModel();
    if (!marker) return;
    for (int32_t i = keys.count - 1; i >= 0; --i) {
        const Mat34 m = MarkerMatrix(*keys[i]);
        const bool hover = i == hovered && dragged == -1;
        MeshRenderOptions options;
        options.group = kMeshGroupAll;
        if (i == selected) options.colour = hover ? kSelectedHovered : kSelected;
        else options.colour = hover ? kHovered : 0;  // 0: the model's own colours
        marker->Render(&m, options);
    }
}

int32_t CameraPath::PickPoint(const Vec3& rayStart, const Vec3& rayEnd) const {
    const MeshModel* marker = CameraMarkerModel();
    if (!marker) return -1;
    float nearest = 1e12f;
    int32_t picked = -1;
    for (int32_t i = keys.count - 1; i >= 0; --i) {
        const Mat34 m = MarkerMatrix(*keys[i]);
        Vec3 hit;
        if (marker->RayPick(&m, rayStart, rayEnd, hit, &nearest)) picked = i;
    }
    return picked;
}
