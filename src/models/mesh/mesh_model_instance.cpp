#include "models/mesh/mesh_model_instance.h"

#include "foundation/math/view_tests.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"

MeshModelInstance::~MeshModelInstance() { Release(); }

void MeshModelInstance::TakeModel(MeshModel* newModel) {
    model = newModel;
    if (model) {
        boxMin = model->boxMin;
        boxMax = model->boxMax;
    } else {
        boxMin = boxMax = {0, 0, 0};
    }
    matrixValid = 0;
    scale = {1, 1, 1};
    position = angles = {0, 0, 0};
}

void MeshModelInstance::SetModel(MeshModel* newModel) {
    // The new reference first: setting the model the instance holds must not free it in between.
    if (newModel) ++newModel->refCount;
    Release();
    TakeModel(newModel);
}

void MeshModelInstance::LoadModel(const char* path) {
    Release();
    TakeModel(meshModelCache.Get(path));
}

void MeshModelInstance::SetBoundsFromMatrix(Mat34 m) {
    TransformBoxCorners(boxMin, boxMax, m, worldCorners, true);
    worldBox.FromBoxCorners(worldCorners);
}

const Mat34* MeshModelInstance::GetMatrix() {
    if (matrixValid) return &matrix;
    // Without a model the placement still has a matrix, at the model scale of a new model.
    PlaceModelMatrix(matrix, model ? model->modelScale : 1.0f, scale, angles, position);
    matrixValid = 1;
    SetBoundsFromMatrix(matrix);
    return &matrix;
}

MeshModelInstance* MeshModelInstance::Duplicate() {
    auto* copy = new MeshModelInstance;
    copy->SetModel(model);
    copy->scale = scale;
    copy->position = position;
    copy->angles = angles;
    matrixValid = 0;
    return copy;
}

void MeshModelInstance::Release() {
    if (model) meshModelCache.Release(model);
    model = nullptr;
}
