// Reading an MDL2 model from arbitrary bytes: no crash, no allocation beyond what the bytes can
// hold, and meshes whose arrays match their counts and whose triangles index their own vertices,
// which picking and conversion then walk.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"

namespace fuzz_mdl2 {

namespace {
void Check(const Mesh& m) {
    const auto nv = static_cast<size_t>(m.vertexCount);
    if (m.vertexCount < 0 || m.frameCount < 1 || m.uvSetCount < 0 || m.uvSetCount > Mesh::kMaxUvSets) std::abort();
    if (m.positions.size() != nv * static_cast<size_t>(m.frameCount) || m.normals.size() != m.positions.size())
        std::abort();
    for (int s = 0; s < m.uvSetCount; ++s)
        if (m.uvSets[s].size() != nv * 2) std::abort();
    if (m.colours.size() != nv || m.indices.size() != static_cast<size_t>(m.indexCount) || m.indexCount % 3 != 0)
        std::abort();
    for (uint16_t index : m.indices)
        if (index >= nv) std::abort();
    if (m.textureName != m.names || std::strlen(m.names) > Mesh::kNameBlock) std::abort();
    if (m.materialName && (m.materialName < m.names || m.materialName > m.names + Mesh::kNameBlock)) std::abort();
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const bool tables = (InitMathTables(), true);
    (void)tables;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int32_t>(size));
    MeshModel model;
    if (!model.Read(stream) && model.error.empty()) std::abort();
    int32_t count = 0;
    for (const Mesh* m = model.meshes; m; m = m->next, ++count) Check(*m);
    if (count != model.meshCount) std::abort();

    const Mat34 identity = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    Vec3 hit;
    float distance = 1e30f;
    model.RayPick(&identity, Vec3{0, 1000, 0}, Vec3{0, -1000, 0}, hit, &distance);
    MeshInstance instance;
    model.BuildMeshInstance(&instance);
    model.UpdateBounds();
    return 0;
}

}  // namespace fuzz_mdl2
