// datatool sv-dump PATH: an edge mesh file as the game loads it, as JSON on one line:
//   {"vertices":N,"sources":[N source indices],"indices":[M indices],"edges":E}
// with E the edges built from its faces. Exit 2 with a message naming the file when it cannot be
// loaded.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "models/skeletal/edge_mesh.h"

namespace {

constexpr int kNotAnEdgeMesh = 2;

std::string Json(const EdgeMesh& mesh) {
    std::string out = "{\"vertices\":" + std::to_string(mesh.vertexCount) + ",\"sources\":[";
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(mesh.vertices[i].sourceIndex);
    }
    out += "],\"indices\":[";
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(mesh.indices[i]);
    }
    out += "],\"edges\":" + std::to_string(mesh.edgeCount) + "}";
    return out;
}

int SvDump(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] sv-dump PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    EdgeMesh mesh;
    std::string error;
    if (!mesh.Load(path.c_str(), &error)) {
        context.err << "datatool sv-dump: \"" << path << "\": " << error << "\n";
        return kNotAnEdgeMesh;
    }
    context.out << Json(mesh) << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("sv-dump", "PATH", SvDump);
