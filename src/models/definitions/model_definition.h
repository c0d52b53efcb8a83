#pragma once
// A model definition: how a level model is shown and behaves: the model file it displays (a mesh
// model or a skeletal model), its random scale range, lighting and shadow settings, render overrides
// for its materials, collision and camera behaviour, what it does when it hides the hero, its
// walkable-area sub-mesh, its rig, and the sub-models that hang on it. A definition file
// (models/definitions/model_definition_file.h) holds one per top-level "model" list.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "models/definitions/definition_keys.h"
#include "models/definitions/model_rig.h"
#include "models/mesh/sub_mesh_materials.h"

class ModelDefinitionFile;
class ParconCursor;
struct ParconList;

// modelKind, from the model path's extension.
enum : uint8_t {
    kModelKindNone = 0,      // cannot be shown
    kModelKindMesh = 1,      // "mdl", "x"
    kModelKindSkeletal = 2,  // "anim", "cal"
};

// obstructFlags: what the model does when it hides the hero.
enum : uint16_t {
    kObstructAlpha = 0x0001,  // fades; obstructValue holds two heights
    kObstructModel = 0x0002,  // shows another model; obstructValue holds its path
    kObstructCamCollide = 0x0004,
    kObstructRectCollide = 0x0008,
    kObstructTwoSided = 0x0010,
    kObstructFast = 0x0020,
    kObstructAtOnce = 0x0040,
    kObstructGroupHide = 0x0080,
};

// buildKind
enum : uint8_t { kBuildWall = 1, kBuildFloor = 2, kBuildStair = 4, kBuildOuter = 16 };

// collideFlags
enum : uint8_t { kCollideCam = 4, kCollideMissile = 8 };

class ModelDefinition {
public:
    // Nested sub-models deeper than this are left out with a message (each level is read recursively).
    static constexpr int kMaxSubModelDepth = 32;

    ModelDefinition() = default;
    virtual ~ModelDefinition();
    ModelDefinition(const ModelDefinition&) = delete;
    ModelDefinition& operator=(const ModelDefinition&) = delete;

    // The items of one model list, the cursor on the list's name: the model path (required), then
    // the keys. Keys, words and lists it does not know are skipped.
    void Read(ParconCursor& cursor);
    // Becomes a sub-model of parent: takes its flags, file, scale range, shadow and light settings,
    // colour, build kind, time mask, camera mode, ground type and area sub-mesh as they stand.
    void CopyFrom(const ModelDefinition& parent);
    // No obstruct settings.
    void ClearObstruct();
    // Puts the set in its place by sub-mesh number; a set of the same number is replaced.
    void AddMaterialSet(std::unique_ptr<SubMeshMaterials> set);
    // The material set of a sub-mesh number, or null.
    SubMeshMaterials* GetMaterialSet(int32_t subMeshIndex) const;

    // The obstruct value: the replacement model's path with kObstructModel (and not kObstructAlpha),
    // else null; the two heights of kObstructAlpha as low and high 16 bits.
    const char* ObstructModelPath() const;
    uint32_t ObstructAlphaValue() const;

    uint32_t overrideFlags = 0;
    uint8_t collisionMask = 0;  // bit n: sub-mesh n takes part in the collision test
    uint8_t index = 0;          // in the file, or among the parent's sub-models
    ModelDefinitionFile* file = nullptr;
    std::unique_ptr<ModelRig> rig;  // by modelKind: MeshModelRig, SkeletalModelRig or none
    uint8_t modelKind = kModelKindNone;
    std::string modelPath;  // lower-cased
    float weight = 100.0f;  // no key sets it: every definition of a file is as likely
    float scaleMin = 50.0f;
    float scaleMax = 50.0f;
    float shadowTolerance = 1.0f;
    uint32_t colour = 0;  // ARGB; 0 none
    bool realTimeLights = false;
    bool shadow = true;
    uint8_t buildKind = 0;
    std::vector<std::unique_ptr<SubMeshMaterials>> materialSets;  // sorted by sub-mesh number
    ModelDefinition* parent = nullptr;
    std::vector<std::unique_ptr<ModelDefinition>> subModels;
    uint16_t obstructFlags = 0;
    std::variant<uint32_t, std::string> obstructValue;  // a string only with a replacement model
    bool rotateToCamera = false;
    uint8_t timeMask = 0;
    uint8_t camCollideMode = 0;  // LevelObject::kCamera* bits
    uint8_t collideFlags = 0;
    uint8_t groundType = 0;    // 255: unknown
    int8_t areaSubMesh = -1;  // the sub-mesh the placed model makes walkable; -1 none

private:
    void Read(ParconCursor& cursor, int depth);
    void ReadKey(const char* key, ParconList* list, int depth);
    void ReadObstruct(ParconCursor& cursor);
};
