/*
 * Serialises meshes and images into byte strings held in memory. WriteMdl2 goes over the meshes
 * twice, first to join their boxes for the header, then to append each record, with the counts
 * ahead of the arrays they size. Nothing marks where a field begins, so the order of the Put calls
 * is the format, and the kMdl2 offsets used with PatchInt32 depend on it.
 */
#include "mdl2_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Shifting gives the same byte order on any host: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

std::array<float, 6> Bounds(const Mdl2MeshDesc& mesh) {
    std::array<float, 6> box = {0, 0, 0, 0, 0, 0};
    // Only frame 0 is scanned, as VertexCount is per frame: 24 floats in 2 frames give 4 vertices.
    // With no vertices the box stays all zero.
    const int32_t n = mesh.VertexCount();
    for (int32_t i = 0; i < n; ++i) {
        for (int a = 0; a < 3; ++a) {
            const float v = mesh.positions[static_cast<size_t>(i) * 3 + a];
            box[a] = i == 0 ? v : std::min(box[a], v);
            box[a + 3] = i == 0 ? v : std::max(box[a + 3], v);
        }
    }
    return box;
}

}  // namespace

std::string WriteMdl2(const std::vector<Mdl2MeshDesc>& meshes, std::optional<int32_t> meshCountField) {
    std::string out = "MDL2";
    // The header's box is not read back; the union of the mesh boxes is written for other tools.
    std::array<float, 6> all = {0, 0, 0, 0, 0, 0};
    for (size_t m = 0; m < meshes.size(); ++m) {
        const std::array<float, 6> box = meshes[m].box.value_or(Bounds(meshes[m]));
        for (int a = 0; a < 3; ++a) {
            // The first mesh seeds the box; starting from the zeros would pull the origin into it.
            all[a] = m == 0 ? box[a] : std::min(all[a], box[a]);
            all[a + 3] = m == 0 ? box[a + 3] : std::max(all[a + 3], box[a + 3]);
        }
    }
    for (float v : all) PutFloat(out, v);
    PutU32(out, static_cast<uint32_t>(meshCountField.value_or(static_cast<int32_t>(meshes.size()))));

    for (const Mdl2MeshDesc& mesh : meshes) {
        std::string names = mesh.texture;
        names += '\0';
        names += mesh.material;
        // Pads or cuts to 64 characters, so the names take 128 bytes and the counts start at 128 +
        // 24 = 152. Texture and material may total 62 characters if both zeros are to fit.
        names.resize(64, '\0');
        for (char c : names) {
            out += c;
            out += '\0';  // the high byte of the UTF-16 unit
        }
        for (float v : mesh.box.value_or(Bounds(mesh))) PutFloat(out, v);
        const int32_t nv = mesh.VertexCount();
        PutU32(out, static_cast<uint32_t>(nv));
        PutU32(out, static_cast<uint32_t>(mesh.indices.size()));
        PutU32(out, static_cast<uint32_t>(mesh.uvSets.size()));
        PutU32(out, static_cast<uint32_t>(mesh.frames));
        for (float v : mesh.positions) PutFloat(out, v);
        const size_t normalFloats = mesh.positions.size();
        for (size_t i = 0; i < normalFloats; ++i)
            PutFloat(out, i < mesh.normals.size() ? mesh.normals[i] : (i % 3 == 2 ? 1.0f : 0.0f));
        // UV sets and colours are written for one frame's vertices, unlike positions and normals,
        // which run through all frames. Short sets are filled with zeros, long ones cut.
        for (const std::vector<float>& set : mesh.uvSets)
            for (size_t i = 0; i < static_cast<size_t>(nv) * 2; ++i) PutFloat(out, i < set.size() ? set[i] : 0.0f);
        for (int32_t i = 0; i < nv; ++i)
            PutU32(out, static_cast<size_t>(i) < mesh.colours.size() ? mesh.colours[static_cast<size_t>(i)] : 0xFFFFFFFFu);
        for (uint32_t index : mesh.indices) PutU32(out, index);
    }
    return out;
}

// Works in place without growing the string, so offset + 3 must lie inside it.
void PatchInt32(std::string& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

std::string WriteTga32(int width, int height, const std::vector<uint32_t>& texels) {
    std::string out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>(height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, rows top first
    for (uint32_t argb : texels) PutU32(out, argb);  // little-endian ARGB is the file's BGRA
    return out;
}
