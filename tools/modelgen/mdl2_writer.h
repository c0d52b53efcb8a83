#pragma once
// Writes MDL2 static model files field by field, little-endian, and small uncompressed TGA images for
// their textures. Positions and normals are given in the file's frame (z up); the program reads
// (x, y, z) as (x, z, -y).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Mdl2MeshDesc {
    std::string texture;   // the names share 64 characters: texture, a zero, material, a zero
    std::string material;
    std::optional<std::array<float, 6>> box;  // min then max; default: the frame-0 positions' bounds
    int32_t frames = 1;
    std::vector<float> positions;  // 3 per vertex, frame after frame
    std::vector<float> normals;    // as positions; default (0, 0, 1)
    std::vector<std::vector<float>> uvSets;  // 2 per vertex each
    std::vector<uint32_t> colours;           // one per vertex; default white
    std::vector<uint32_t> indices;           // three per triangle

    int32_t VertexCount() const { return frames > 0 ? static_cast<int32_t>(positions.size() / 3 / frames) : 0; }
};

// The whole file. meshCountField replaces the mesh count written in the header when given.
std::string WriteMdl2(const std::vector<Mdl2MeshDesc>& meshes, std::optional<int32_t> meshCountField = {});

// Byte offset of the first mesh record and, within a record, of its four counts.
constexpr size_t kMdl2FirstMesh = 32;
constexpr size_t kMdl2VertexCount = 152, kMdl2IndexCount = 156, kMdl2UvSetCount = 160, kMdl2FrameCount = 164;
// Overwrites the little-endian int32 at offset.
void PatchInt32(std::string& bytes, size_t offset, int32_t value);

// A 32-bit true-colour TGA, rows top first, from ARGB texels.
std::string WriteTga32(int width, int height, const std::vector<uint32_t>& texels);
