// Edge mesh files from arbitrary bytes: a loaded mesh fits its bytes and its own counts, and its
// silhouettes, volumes, flat shadows and copies stay inside it. Positions come from the vertex
// numbers, so the facing test sees real triangles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/display_mode.h"
#include "foundation/draw/basic_draw.h"
#include "fuzz_scene.h"
#include "models/skeletal/edge_mesh.h"
#include "platform/path_resolver.h"

namespace fuzz_edge_mesh {

namespace {

FuzzScene& State() {
    static FuzzScene scene = [] {
        FuzzScene s = MakeFuzzScene("edge_mesh");
        s.device->SetVideoMode(nullptr, s.device->drivers->next, -1, 1);
        renderDevice = s.device.get();
        CreateSharedVertexBuffers();
        std::filesystem::create_directories(s.folder / "data");
        return s;
    }();
    return scene;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

// Every edge names two vertices and up to four faces of the mesh; every silhouette vertex has its two
// output vertices inside the volume's count.
void CheckShape(const EdgeMesh& mesh) {
    Check(mesh.faceCount == mesh.indexCount / 3 && mesh.edgeCount <= mesh.faceCount * 3);
    for (int32_t e = 0; e < mesh.edgeCount; ++e) {
        const MeshEdge& edge = mesh.edges[static_cast<size_t>(e)];
        Check(edge.startVertex < mesh.vertexCount && edge.endVertex < mesh.vertexCount);
        Check(edge.startVertex != edge.endVertex && edge.faceCount >= 1 && edge.faceCount <= MeshEdge::kMaxFaces);
        for (int k = 0; k < edge.faceCount; ++k) Check(edge.faces[k] < mesh.faceCount);
    }
    Check(mesh.outputCount <= 2 * mesh.vertexCount && mesh.outputCount <= 2 * EdgeMesh::kMaxSilhouetteVertices);
    for (int32_t s = 0; s < mesh.silhouetteCount; ++s) {
        const MeshEdge& edge = mesh.edges[mesh.silhouette[static_cast<size_t>(s)]];
        for (uint16_t v : {edge.startVertex, edge.endVertex}) {
            const int32_t slot = mesh.vertices[v].slot;
            Check(slot >= 0 && slot + 1 < mesh.outputCount);
        }
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    std::ofstream(s.folder / "data" / "a.sv", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    EdgeMesh mesh;
    std::string error;
    if (!mesh.Load("data\\a.sv", &error)) {
        Check(mesh.vertexCount == 0 && mesh.indexCount == 0 && !error.empty());
        return 0;
    }
    Check(8 + 2 * static_cast<size_t>(mesh.vertexCount) + 2 * static_cast<size_t>(mesh.indexCount) <= size);
    for (uint16_t index : mesh.indices) Check(index < mesh.vertexCount);
    CheckShape(mesh);

    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        EdgeVertex& v = mesh.vertices[static_cast<size_t>(i)];
        v.position = {static_cast<float>(i % 7), static_cast<float>(i / 7 % 5), static_cast<float>(v.sourceIndex % 3)};
    }
    for (const Vec3& light : {Vec3{0.3f, -1, 0.2f}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}) {
        mesh.FindSilhouette(light, -2);
        CheckShape(mesh);
        mesh.DrawExtrusion();
    }
    EdgeMesh copy;
    copy.CopyFrom(mesh);
    Check(copy.vertexCount == mesh.vertexCount && copy.indices == mesh.indices && copy.edgeCount == mesh.edgeCount);
    mesh.ProjectOntoGround({0.5f, -1, 0}, 0);
    mesh.DrawFlat(0x80000000u);
    return 0;
}

}  // namespace fuzz_edge_mesh
