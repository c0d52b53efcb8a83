#pragma once
// A light placement of one cached static model: scale, position and angles, a world matrix rebuilt
// when asked after a change, and the model's box carried into world space as eight corners and an
// oriented box. The animated model and the composite model tree show mesh models through it.

#include <cstdint>

#include "foundation/math/collision.h"

class MeshModel;

class MeshModelInstance {
public:
    MeshModelInstance() = default;
    // Gives the model back.
    virtual ~MeshModelInstance();
    MeshModelInstance(const MeshModelInstance&) = delete;
    MeshModelInstance& operator=(const MeshModelInstance&) = delete;

    // Release, then hold model (one more reference; null leaves the instance without one), copy its
    // box and reset the placement: scale 1, position and angles 0, matrix to rebuild.
    virtual void SetModel(MeshModel* newModel);
    // The same with the cache's model of path.
    virtual void LoadModel(const char* path);
    // worldCorners and worldBox from the model's box under matrix.
    virtual void SetBoundsFromMatrix(Mat34 matrix);

    // The world matrix: diag(modelScale x scale) turned by angles (Rz Rx Ry), moved to position;
    // rebuilt (with the world box) only after matrixValid was cleared.
    const Mat34* GetMatrix();
    // A new instance of the same model (one more reference) with the same scale, position and
    // angles. Both instances rebuild their matrix on first use.
    MeshModelInstance* Duplicate();
    // Gives the model back to the cache.
    void Release();

    Mat34 matrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    uint8_t matrixValid = 0;
    Vec3 scale = {1, 1, 1};
    Vec3 position = {0, 0, 0};
    Vec3 angles = {0, 0, 0};  // radians
    OrientedBox worldBox = {};
    Vec3 worldCorners[8] = {};
    uint8_t reserved[16] = {};
    Vec3 boxMin = {0, 0, 0};  // the model's box, taken when the model is set
    Vec3 boxMax = {0, 0, 0};
    MeshModel* model = nullptr;  // one cache reference

private:
    void TakeModel(MeshModel* newModel);
};
