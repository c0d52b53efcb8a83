// Applying a ".mat" material file of arbitrary bytes to a model with the materials "glass" and
// "wood": either a fatal error naming the file, or keys made only of the option bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "models/mesh/mesh_model.h"

namespace fuzz_matfile {

namespace {
// Prepends a mesh whose texture is "t" and whose material is name.
void AddMesh(MeshModel& model, const char* name) {
    auto* mesh = new Mesh;
    mesh->names[0] = 't';
    std::strcpy(mesh->names + 2, name);
    mesh->materialName = mesh->names + 2;
    mesh->material.SetName(mesh->materialName, false);
    mesh->next = model.meshes;
    model.meshes = mesh;
    ++model.meshCount;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    MeshModel model;
    AddMesh(model, "wood");
    AddMesh(model, "glass");
    model.materials = {&model.meshes->material, &model.meshes->next->material};  // sorted by name
    FileStream stream;
    stream.OpenMemory(data, static_cast<int32_t>(size));
    try {
        model.LoadMataterials(stream, "data\\fuzz.mat");
    } catch (const Exception& e) {
        if (e.code != Exception::Error || !std::strstr(e.text, "\nfile \"data\\fuzz.mat\", line ")) std::abort();
        return 0;
    }
    for (const TextureRef* entry : model.materials)
        if (entry->stateKey & ~0xC0FF0002u) std::abort();
    return 0;
}

}  // namespace fuzz_matfile
