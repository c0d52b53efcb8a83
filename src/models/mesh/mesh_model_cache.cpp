#include "models/mesh/mesh_model_cache.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/containers/binary_search.h"
#include "foundation/files/file_names.h"
#include "models/mesh/mesh_model.h"
#include "platform/path_resolver.h"

MeshModelCache meshModelCache;

namespace {

int ComparePath(std::string_view path, const MeshModel* model) { return CompareNoCase(path, model->fileName); }

}  // namespace

MeshModelCache::~MeshModelCache() {
    for (MeshModel* model : models) {
        // At exit the texture records may already be gone with the device: the models' texture
        // references are dropped, not given back.
        for (Mesh* mesh = model->meshes; mesh; mesh = mesh->next) mesh->material.holdsRef = 0;
        delete model;
    }
    models.clear();
    byKey.clear();
}

const std::string& MeshModelCache::Lower(const char* path) {
    scratch.assign(path);
    for (char& c : scratch)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return scratch;
}

MeshModel* MeshModelCache::Get(const char* path) {
    if (!path) path = "";
    const auto known = byKey.find(Lower(path));
    if (known != byKey.end()) {
        ++known->second->refCount;
        return known->second;
    }
    std::string key = scratch;
    // Owned here until it is registered: a fatal error in its material file must not leak it.
    auto model = std::make_unique<MeshModel>();
    if (CompareNoCase(GetExtension(path), "x") == 0)
        model->LoadX(path);
    else
        model->Load(path);
    model->fileName = path;  // the sort key, whatever the loader made of the file
    model->refCount = 1;
    int32_t at = 0;
    BinarySearch(models.data(), static_cast<int32_t>(models.size()), std::string_view(path), ComparePath, &at);
    byKey.emplace(std::move(key), model.get());
    models.insert(models.begin() + at, model.get());
    return model.release();
}

void MeshModelCache::Release(MeshModel* model) {
    if (!model || --model->refCount > 0) return;
    const auto known = byKey.find(Lower(model->fileName.c_str()));
    if (known == byKey.end() || known->second != model) return;
    byKey.erase(known);
    int32_t at = 0;
    if (BinarySearch(models.data(), static_cast<int32_t>(models.size()), std::string_view(model->fileName), ComparePath,
                     &at) &&
        models[static_cast<size_t>(at)] == model)
        models.erase(models.begin() + at);
    delete model;
}
