#pragma once
// A level object that shows one static model from the MeshModelCache, placed by position, vertical
// shift, angles and a per-axis scale, with its world matrix cached until a transform changes. It
// draws only in the location's edit mode: it is the base of the editor's marker objects, which load
// their marker model in LoadDefaultModel. Its kind word stays "BASE".

#include <cstdint>

#include "models/objects/level_object.h"

class MeshModel;

class ModelObject : public LevelObject {
public:
    // The program's unit: the edge of one terrain cell. A model of modelScale 1 is drawn this many
    // times its file size.
    static constexpr float kUnitScale = 50.0f;

    ModelObject();
    // Gives the model back to the cache.
    ~ModelObject() override;

    void SetPosition(const Vec3& newPosition) override;
    void SetShiftY(float shift) override;
    void SetScale(const Vec3& newScale) override;
    Vec3& GetScale(Vec3& out) override;
    // Only in edit mode, for the opaque group (passBits 1), while the editor shows markers (its tool
    // word lacks 0x20): every material of the model in colour arg1 (0: white).
    void Render(int passBits, int colour, int, int) override;
    void Animate() override {}
    // A plain ModelObject made with CopyFrom, whatever the dynamic type.
    GameObject* Clone() override;
    // The model's box against the view under the world matrix, stored for the current pass (the
    // frame stamp is the caller's). A member of the hero's building on a floor above the open one
    // answers false untested, and so does an object without a model.
    bool CheckVisible() override;
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) override;
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly,
                int spare) override;
    void SetAngles(const Vec3& newAngles) override;
    void SetAngleX(float angle) override;
    void SetAngleY(float angle) override;
    void SetAngleZ(float angle) override;
    // The LevelObject part, then the model (one more reference), contentFlags and scale of other
    // when it is a ModelObject.
    void CopyFrom(const LevelObject& other) override;
    const Mat34* GetLocalMatrix() override { return RebuildMatrix(); }
    void InvalidateMatrix() override { matrixValid = 0; }

    // The editor subclasses load their marker model here.
    virtual bool LoadDefaultModel() { return false; }
    // Replaces the model by the cache's model of path; contentFlags becomes 1. True: the cache always
    // answers a model.
    virtual bool LoadModel(const char* path);
    // After each rebuild of the matrix (the light and sound markers move their source).
    virtual void OnMatrixRebuilt() {}

    // diag(modelScale x scale) turned by angles (Rz Rx Ry), moved to position + (0, shiftY, 0);
    // rebuilt only after a change. Without a model the model scale counts as 1.
    const Mat34* RebuildMatrix();

    MeshModel* model = nullptr;  // one cache reference
    Vec3 scale = {kUnitScale, kUnitScale, kUnitScale};
    Mat34 matrix = {};
    uint8_t matrixValid = 0;

private:
    void ReleaseModel();
    // After a setter changed angles: the matrix is rebuilt on next use.
    void AnglesChanged();
};
