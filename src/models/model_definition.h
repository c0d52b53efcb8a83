#pragma once
// Stand-in until model definition files are read: the definition, its per-sub-mesh material sets and
// their materials, with only the fields the sub-mesh chain reads.

#include <cstdint>
#include <string>

// Override flags of definitions, sub-mesh material sets and materials. Each setting has a "given"
// bit and a value bit, so an unset setting leaves the mesh's own material in force.
constexpr uint32_t kOverrideTransparentGiven = 0x0001;
constexpr uint32_t kOverrideTransparent = 0x0002;
constexpr uint32_t kOverridePassBits = 0x001C;  // the blended passes 4, 8 and 0x10 it draws in
constexpr uint32_t kOverrideTwoSidedGiven = 0x0020;
constexpr uint32_t kOverrideTwoSided = 0x0040;
constexpr uint32_t kOverrideInvisible = 0x0080;
constexpr uint32_t kOverrideNoShadowGiven = 0x0100;
constexpr uint32_t kOverrideNoShadow = 0x0200;
constexpr uint32_t kOverrideNoLightGiven = 0x0400;
constexpr uint32_t kOverrideNoLight = 0x0800;
constexpr uint32_t kOverrideSortFacesGiven = 0x1000;
constexpr uint32_t kOverrideSortFaces = 0x2000;

class SubMeshMaterials;

class ModelMaterial {
public:
    virtual ~ModelMaterial() = default;

    uint32_t overrideFlags = 0;
    std::string name;
    uint32_t colour = 0;
    SubMeshMaterials* set = nullptr;
};

class SubMeshMaterials {
public:
    virtual ~SubMeshMaterials() = default;

    uint32_t overrideFlags = 0;
    int32_t subMeshIndex = 0;
    uint32_t colour = 0;
};

class ModelDefinition {
public:
    virtual ~ModelDefinition() = default;

    uint32_t overrideFlags = 0;
    uint8_t collisionMask = 0;  // bit n: sub-mesh n takes part in the collision test
};
