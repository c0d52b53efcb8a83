#pragma once
// The location editor's plain marker objects. DEV_INVIS_MODEL places a model for its collision and
// path meshes, optionally cutting the walkable paths; DEV_WATER and DEV_POINT show a fixed editor
// model (a water-surface marker, a point marker) and carry only the common keys.

#include <cstdint>

#include "models/mesh/mesh_instance.h"
#include "models/objects/model_object.h"

class DevInvisModel : public ModelObject {
public:
    DevInvisModel();

    GameObject* Clone() override;
    const char* GetTypeName(char* buffer) override;
    // The model, scale and cutPaths of another DEV_INVIS_MODEL.
    void CopyFrom(const LevelObject& other) override;
    // "model" (only with a model), "scale", "cutPaths" (only when set), then the common keys.
    void WriteText(FILE* file, int) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    bool HitCollisionMesh(Vec3&, const Vec3&, const Vec3&, float*) override { return false; }
    // The model's triangles under the world matrix, only while the object cuts paths.
    bool HitCutPaths(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) override;
    int GetPathMeshFlags() override { return cutPaths ? kSpecialCutPaths | kSpecialForcedCutPaths : 0; }

    uint8_t cutPaths = 0;
};

// The two fixed-model markers: their model comes with the kind, loaded when reading begins so a
// placed marker always shows it.
class DevMarker : public ModelObject {
public:
    const char* GetTypeName(char* buffer) override;
    void BeginRead() override { LoadDefaultModel(); }
    bool LoadDefaultModel() override { return LoadModel(defaultModel); }

protected:
    DevMarker(const char* kindWord, const char* modelPath, uint32_t kindBit);

private:
    const char* typeName;
    const char* defaultModel;
};

class DevWater : public DevMarker {
public:
    DevWater();
    GameObject* Clone() override;
};

class DevPoint : public DevMarker {
public:
    DevPoint();
    GameObject* Clone() override;
};
