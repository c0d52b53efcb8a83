/*
 * Keeps loaded definition files in one list sorted by name and shares them by counting uses.
 * Looking a file up leaves the count alone, while picking a definition from it adds a use that a
 * later release must take back; the release that brings the count below one destroys the file.
 * Files still in the list at exit are deleted with it.
 */
#include "models/definitions/model_definition_cache.h"

#include <cstring>
#include <memory>

#include "app/shell/developer_mode.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/print_to_file.h"
#include "models/definitions/model_definition_file.h"

namespace {

struct Store {
    ~Store() {
        for (ModelDefinitionFile* file : files) delete file;
    }
    std::vector<ModelDefinitionFile*> files;  // owned
};

int CompareDefinitionFileName(const char* name, const ModelDefinitionFile* file) { return std::strcmp(name, file->name.c_str()); }

}  // namespace

ModelDefinitionFile* ModelDefinitionCache::Get(const char* name) {
    if (!name) return nullptr;
    std::vector<ModelDefinitionFile*>& files = Loaded();
    int32_t index;
    if (BinarySearch(files.data(), static_cast<int32_t>(files.size()), name, CompareDefinitionFileName, &index))
        return files[static_cast<size_t>(index)];
    auto file = std::make_unique<ModelDefinitionFile>();
    if (!file->Load(name)) {
        if (developerMode) PrintToFile("model_missing.txt", "%s\n", name);
        return nullptr;
    }
    // The search left index at the name's sorted place. The pointer goes into the list before
    // ownership is given up, so if the insertion throws, the file is still freed.
    files.insert(files.begin() + index, file.get());
    return file.release();
}

ModelDefinition* ModelDefinitionCache::GetAndPick(const char* name, int32_t index, ModelDefinitionFile** fileOut) {
    ModelDefinitionFile* file = Get(name);
    if (fileOut) *fileOut = file;
    return file ? file->Pick(index) : nullptr;
}

void ModelDefinitionCache::Release(ModelDefinitionFile* file) {
    // A count of 2 drops to 1 and the file stays; a count of 1, or of 0 when nothing was picked,
    // goes on to destruction.
    if (!file || --file->useCount >= 1) return;
    std::vector<ModelDefinitionFile*>& files = Loaded();
    int32_t index;
    // Only this very file leaves the list: another of the same name would stay cached.
    if (BinarySearch(files.data(), static_cast<int32_t>(files.size()), file->name.c_str(), CompareDefinitionFileName, &index) &&
        files[static_cast<size_t>(index)] == file)
        files.erase(files.begin() + index);
    delete file;
}

// This may destroy the definition along with its file, so the caller must not touch it afterwards.
void ModelDefinitionCache::ReleaseDefinition(ModelDefinition* definition) {
    if (definition) Release(definition->file);
}

std::vector<ModelDefinitionFile*>& ModelDefinitionCache::Loaded() {
    // Made on first use, after start-up, so it is destroyed at exit before the mesh model cache whose
    // models the definitions' animations still hold.
    static Store store;
    return store.files;
}
