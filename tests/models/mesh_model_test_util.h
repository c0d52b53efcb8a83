#pragma once
// Static models made in a few lines: MDL2 meshes described in the program's frame (y up), read from
// memory or written into a temporary data folder.

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/math/vector.h"
#include "mdl2_writer.h"
#include "models/mesh/mesh_model.h"

// A mesh with the given corners (program frame), one triangle per three corners, one texture set
// with u = the corner's place and v = 0, colour 0xFF000000 + place.
inline Mdl2MeshDesc MeshOf(const char* texture, const char* material, std::initializer_list<Vec3> corners) {
    Mdl2MeshDesc mesh;
    mesh.texture = texture;
    mesh.material = material;
    mesh.uvSets.resize(1);
    uint32_t i = 0;
    for (const Vec3& c : corners) {
        mesh.positions.insert(mesh.positions.end(), {c.x, -c.z, c.y});  // (x, -z, y) in the file
        mesh.normals.insert(mesh.normals.end(), {0, 0, 1});              // up
        mesh.uvSets[0].insert(mesh.uvSets[0].end(), {static_cast<float>(i), 0.0f});
        mesh.colours.push_back(0xFF000000u + i);
        mesh.indices.push_back(i++);
    }
    mesh.indices.resize(mesh.indices.size() / 3 * 3);
    return mesh;
}

// A triangle standing in the plane z = z0, x from x0 to x0 + 1, y from 0 to 1.
inline Mdl2MeshDesc Upright(const char* texture, const char* material, float x0, float z0 = 0) {
    return MeshOf(texture, material, {Vec3{x0, 0, z0}, Vec3{x0 + 1, 0, z0}, Vec3{x0, 1, z0}});
}

// MeshModel::Read on the bytes; the answer in *ok.
inline void ReadModel(MeshModel& model, const std::string& bytes, bool* ok = nullptr) {
    FileStream stream;
    stream.OpenMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    const bool read = model.Read(stream);
    if (ok) *ok = read;
}

// The meshes of a model in chain order.
inline std::vector<const Mesh*> Chain(const MeshModel& model) {
    std::vector<const Mesh*> out;
    for (const Mesh* m = model.meshes; m; m = m->next) out.push_back(m);
    return out;
}
