/*
 * Places one cached mesh model in the world and handles its drawing, visibility and picking. The
 * setters for position, shift, scale and angles store the value, mark the matrix stale and then
 * notify; RebuildMatrix does the work at the next request and tells subclasses through
 * OnMatrixRebuilt. The model pointer stands for one counted use, taken in LoadModel or CopyFrom
 * and given back in ReleaseModel.
 */
#include "models/objects/model_object.h"

#include <memory>

#include "level/building.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {
// The editor tool bit that hides the marker objects.
constexpr int32_t kEditorHidesMarkers = 0x20;
}  // namespace

ModelObject::ModelObject() {
    editRotateAxes = 0;
    pickBits |= kPickModelObject;
}

ModelObject::~ModelObject() { ReleaseModel(); }

// Clearing the pointer lets this be called again without giving the same use back twice.
void ModelObject::ReleaseModel() {
    if (model) meshModelCache.Release(model);
    model = nullptr;
}

void ModelObject::SetPosition(const Vec3& newPosition) {
    position = newPosition;
    // Marked stale before the notification, so that whatever reacts to it and asks for the matrix
    // gets the new placement.
    matrixValid = 0;
    OnPositionChanged(0);
}

// The shift stays apart from position and is added in RebuildMatrix: position.y 10 with a shift of
// 5 places the model at 15.
void ModelObject::SetShiftY(float shift) {
    shiftY = shift;
    matrixValid = 0;
    OnPositionChanged(0);
}

void ModelObject::SetScale(const Vec3& newScale) {
    scale = newScale;
    matrixValid = 0;
    OnScaleChanged(0);
}

Vec3& ModelObject::GetScale(Vec3& out) {
    out = scale;
    return out;
}

void ModelObject::SetAngles(const Vec3& newAngles) {
    angles = newAngles;
    AnglesChanged();
}

void ModelObject::AnglesChanged() {
    matrixValid = 0;
    OnAnglesChanged(0);
}

void ModelObject::SetAngleX(float angle) {
    angles.x = angle;
    AnglesChanged();
}

void ModelObject::SetAngleY(float angle) {
    angles.y = angle;
    AnglesChanged();
}

void ModelObject::SetAngleZ(float angle) {
    angles.z = angle;
    AnglesChanged();
}

void ModelObject::Render(int passBits, int colour, int, int) {
    if (!location || !location->editMode || !model || passBits != kOpaqueContent ||
        (location->editorTool & kEditorHidesMarkers))
        return;
    // The blended group, in the opaque pass: a marker model shows through its material file, which
    // makes its materials blended.
    MeshRenderOptions options;
    options.group = kMeshGroupBlended;
    options.colour = static_cast<uint32_t>(colour);
    model->Render(GetWorldMatrix(), options);
}

GameObject* ModelObject::Clone() {
    auto copy = std::make_unique<ModelObject>();
    copy->CopyFrom(*this);
    return copy.release();
}

bool ModelObject::CheckVisible() {
    if (!model) return false;
    if (groupLink && location && location->heroBuilding && groupLink->container == location->heroBuilding) {
        const Building* building = location->heroBuilding;
        const BuildingLevel* level = groupLink->frameProvider;
        // Open level 0 shows every floor.
        if (building->openLevel != 0 && level && level->number > building->openLevel) return false;
    }
    RenderDevice* device = renderDevice;
    if (!device) return false;
    device->SetWorldMatrix(GetWorldMatrix());
    const bool visible = device->IsBoxVisible(model->boxMin, model->boxMax, 0) != 0;
    visibleInPass[CurrentRenderPass()] = visible ? 1 : 0;
    return visible;
}

// The box is in model space, so the caller must apply m to carry it into the world. Without a
// model the outputs are left untouched.
bool ModelObject::GetBoundingBox(Vec3& min, Vec3& max, Mat34& m) {
    if (!model) return false;
    min = model->boxMin;
    max = model->boxMax;
    m = *GetWorldMatrix();
    return true;
}

int ModelObject::RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly,
                         int) {
    if (visibleOnly && !visibleInPass[CurrentRenderPass()]) return 0;
    if (!model) return 0;
    return model->RayPick(GetWorldMatrix(), from, to, hit, squaredDistance) ? 1 : 0;
}

void ModelObject::CopyFrom(const LevelObject& other) {
    LevelObject::CopyFrom(other);
    const auto* source = dynamic_cast<const ModelObject*>(&other);
    if (!source) return;
    // The new reference first: copying from itself must not free the model in between.
    MeshModel* taken = source->model;
    if (taken) ++taken->refCount;
    ReleaseModel();
    model = taken;
    contentFlags = source->contentFlags;
    scale = source->scale;
    // The source's matrix is not copied; this object builds its own at the next request.
    matrixValid = 0;
}

bool ModelObject::LoadModel(const char* path) {
    ReleaseModel();
    model = meshModelCache.Get(path);
    contentFlags = kOpaqueContent;
    return model != nullptr;
}

const Mat34* ModelObject::RebuildMatrix() {
    if (matrixValid) return &matrix;
    // Without a model (an invisible marker read without one) the model scale counts as 1.
    PlaceModelMatrix(matrix, model ? model->modelScale : 1.0f, scale, angles,
                     Vec3{position.x, position.y + shiftY, position.z});
    // Set before the hook runs, so a subclass that calls RebuildMatrix inside OnMatrixRebuilt gets
    // the cached matrix instead of starting another rebuild.
    matrixValid = 1;
    OnMatrixRebuilt();
    return &matrix;
}
