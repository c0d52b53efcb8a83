// datatool mdl2-dump PATH: a static model as the model cache loads it (an .x file when the extension
// is "x" in any case, else MDL2), with its textures' names and its material file applied, as JSON on
// one line:
//   {"box":[minx,miny,minz,maxx,maxy,maxz],"meshes":[{"texture":T,"material":M|null,"vertices":V,
//    "indices":I,"uvSets":U,"frames":F,"box":[6 values],"key":"0x%08X"}, ...]}
// Meshes in chain order (an MDL2 file's last mesh first). Exit 2 with a message naming the file when
// it cannot be opened or read, or when its material file is bad.

#include <cstdio>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"

namespace {

void AppendBox(std::string& out, const Vec3& min, const Vec3& max) {
    const float values[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
    out += '[';
    for (int i = 0; i < 6; ++i) {
        if (i) out += ',';
        AppendJsonFloat(out, values[i]);
    }
    out += ']';
}

std::string Json(const MeshModel& model) {
    std::string out = "{\"box\":";
    AppendBox(out, model.boxMin, model.boxMax);
    out += ",\"meshes\":[";
    for (const Mesh* mesh = model.meshes; mesh; mesh = mesh->next) {
        if (mesh != model.meshes) out += ',';
        out += "{\"texture\":\"" + JsonEscapeLatin1(mesh->textureName) + "\",\"material\":";
        out += mesh->materialName ? "\"" + JsonEscapeLatin1(mesh->materialName) + "\"" : std::string("null");
        out += ",\"vertices\":" + std::to_string(mesh->vertexCount);
        out += ",\"indices\":" + std::to_string(mesh->indexCount);
        out += ",\"uvSets\":" + std::to_string(mesh->uvSetCount);
        out += ",\"frames\":" + std::to_string(mesh->frameCount);
        out += ",\"box\":";
        AppendBox(out, mesh->boxMin, mesh->boxMax);
        char key[16];
        std::snprintf(key, sizeof key, "0x%08X", static_cast<unsigned>(mesh->material.stateKey));
        out += ",\"key\":\"" + std::string(key) + "\"}";
    }
    out += "]}";
    return out;
}

int Mdl2Dump(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] mdl2-dump PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    InitMathTables();  // the loader scales normals with the table square root
    const std::string& path = context.args[0];
    MeshModel* model = nullptr;
    try {
        model = meshModelCache.Get(path.c_str());
    } catch (const Exception& e) {
        context.err << "datatool mdl2-dump: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    int code = 0;
    if (!model->error.empty()) {
        context.err << "datatool mdl2-dump: \"" << path << "\": " << model->error << "\n";
        code = kDatatoolUnreadable;
    } else {
        context.out << Json(*model) << "\n";
    }
    meshModelCache.Release(model);
    return code;
}

}  // namespace

DATATOOL_COMMAND("mdl2-dump", "PATH", Mdl2Dump);
