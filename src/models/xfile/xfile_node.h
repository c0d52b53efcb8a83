#pragma once
// One frame or mesh of an imported .x file. A node owns its first child and its next sibling, so a
// scene's root owns the whole tree.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct XVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct XMaterialSlot {
    float diffuse[4] = {};  // r g b a
    float ambient[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
    float power = 0.0f;
    std::string texture;      // at most kTextureNameLimit characters
    uint32_t indexCount = 0;  // indices of this slot's triangles
};

class XFileNode {
public:
    static constexpr size_t kNameLimit = 79;  // names and texture names fit 80-character fields
    static constexpr size_t kTextureNameLimit = 79;
    static constexpr uint32_t kSlotCount = 16;

    explicit XFileNode(std::string_view name = {});
    ~XFileNode();
    XFileNode(const XFileNode&) = delete;
    XFileNode& operator=(const XFileNode&) = delete;

    // Appends node at the end of this node's child chain, or of the chain this node is in.
    void AppendChild(std::unique_ptr<XFileNode> node);
    void AppendSibling(std::unique_ptr<XFileNode> node);

    // Vertices at the given positions (3 floats as bits per vertex) with zero normals and texture
    // coordinates; room for the fan triangulation of the faces. Sets hasMesh.
    void InitGeometry(std::span<const uint32_t> positions, std::span<const uint32_t> faces, uint32_t faceCount);
    // Fan-triangulates n faces from the start of faces into the slot, after the indices of slots
    // 0 .. slot. Slots of kSlotCount or more take nothing; a face with fewer than 3 vertices or with
    // an index outside the vertices gives no triangles.
    void AppendTriangles(uint32_t slot, std::span<const uint32_t> faces, uint32_t n);
    // Stores a material's colours, power and texture name (cut to its limit) in slot number; numbers
    // of kSlotCount or more are ignored. A diffuse alpha below 1 (or not a number) sets hasAlpha.
    void StoreMaterial(uint32_t number, const XMaterialSlot& material);
    // Vertex normals as the normalised sums of the face normals of the triangles that use each vertex;
    // (0, 0, 1) where the sum is shorter than 0.1 or not a number.
    void BuildNormals();
    // One normal (3 floats as bits) or texture-coordinate pair per vertex, in vertex order.
    void CopyNormals(std::span<const uint32_t> normals);
    void CopyTexCoords(std::span<const uint32_t> coordinates);

    std::string name;
    std::unique_ptr<XFileNode> next;
    std::unique_ptr<XFileNode> child;
    // Row-major 4 x 4 transform of a frame, already mirrored in z; identity by default.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool hasMesh = false;
    std::vector<XVertex> vertices;
    std::vector<uint16_t> indices;  // triangle list grouped by slot, in ascending slot order
    uint32_t materialCount = 0;     // highest slot that received triangles, plus 1
    std::array<XMaterialSlot, kSlotCount> materials;
    bool hasAlpha = false;
};
