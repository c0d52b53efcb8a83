/*
 * Loads model effect definitions and keeps each in two sorted arrays, one by path and one by name.
 * LoadList opens a list file and gives its items to LoadFromCursor, which calls Load for each
 * path. Both arrays hold the same pointers, so they must be changed together.
 */
#include "models/effects/model_effect_library.h"

#include <cstring>
#include <memory>
#include <string>

#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "models/effects/model_effect_definition.h"
#include "platform/path_resolver.h"

ModelEffectLibrary modelEffectLibrary;

namespace {

// The arrays must stay in this strcmp order, since Load takes its insert positions from searches
// with these two functions.
int CompareEffectDefinitionFile(const char* fileName, ModelEffectDefinition* const& d) { return std::strcmp(fileName, d->fileName.c_str()); }
int CompareEffectDefinitionName(const char* name, ModelEffectDefinition* const& d) { return std::strcmp(name, d->name.c_str()); }

}  // namespace

void ModelEffectLibrary::Load(const char* path, const std::string& where) {
    if (!path || !*path) return;
    if (std::strlen(path) > kMaxPath) {
        debugLog->Printf("%smodel effect \"%.60s...\": a path longer than %zu characters; not loaded\n", where.c_str(),
                         path, kMaxPath);
        return;
    }
    const std::string lower = LowerCaseAscii(path);
    int32_t fileAt = 0;
    // On a miss, fileAt is the place where the path belongs. It stays valid because nothing enters
    // byFile before the insert below.
    if (BinarySearch(byFile.data, byFile.count, lower.c_str(), CompareEffectDefinitionFile, &fileAt)) return;
    // Owned here until both positions are known, so a failed load or a reader's error frees it and
    // leaves the arrays untouched.
    auto definition = std::make_unique<ModelEffectDefinition>();
    if (!definition->Load(lower.c_str())) {
        debugLog->Printf("%smodel effect \"%s\": cannot open the file; not loaded\n", where.c_str(), path);
        return;
    }
    int32_t nameAt = 0;
    // The result is ignored on purpose: a name already present is no obstacle, and the new
    // definition goes beside it.
    BinarySearch(byName.data, byName.count, definition->name.c_str(), CompareEffectDefinitionName, &nameAt);
    ModelEffectDefinition* added = definition.release();
    byFile.Insert(fileAt, &added);
    byName.Insert(nameAt, &added);
}

void ModelEffectLibrary::LoadList(const char* path) {
    if (!path || !*path) return;
    Parcon parcon;
    if (!parcon.Load(path, false)) {
        debugLog->Printf("model effect list \"%s\": cannot open the file; skipped\n", path);
        return;
    }
    LoadFromCursor(ParconCursor(parcon.root));
}

void ModelEffectLibrary::LoadFromCursor(ParconCursor cursor) {
    std::string buffer;
    while (cursor.Next()) {
        const char* path = cursor.AsPath(&buffer, nullptr);
        if (!path) continue;
        const ParconNode* item = cursor.Current();
        Load(path, item->sourceFile ? std::string(item->sourceFile) + ", line " + std::to_string(item->line) + ": "
                                    : std::string());
    }
}

ModelEffectDefinition* ModelEffectLibrary::Find(const char* name) const {
    if (!name) return nullptr;
    int32_t at = 0;
    return BinarySearch(byName.data, byName.count, name, CompareEffectDefinitionName, &at) ? byName.data[at] : nullptr;
}

void ModelEffectLibrary::Clear() {
    // Deleting through byFile alone is enough; going through byName as well would free each
    // definition twice.
    for (int32_t i = 0; i < byFile.count; ++i) delete byFile.data[i];
    byFile.Clear();
    byName.Clear();
}
