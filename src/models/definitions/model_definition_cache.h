#pragma once
// The process-wide registry of loaded model definition files. The first request for a name loads the
// file, later ones share it, and the file is destroyed when its last use is released. Names are
// compared exactly (callers lower-case theirs); a file that cannot be loaded is not kept, so every
// request tries it again.

#include <cstdint>
#include <vector>

class ModelDefinition;
class ModelDefinitionFile;

class ModelDefinitionCache {
public:
    // The file of that name, loaded on the first request; its use count is left as it is. Null when
    // it cannot be loaded; in developer mode the name is then noted in "model_missing.txt".
    static ModelDefinitionFile* Get(const char* name);
    // Get, then the file's Pick (an index outside the file picks at random by weight). Null when the
    // file cannot be loaded or holds no definition; fileOut, when given, gets the file (null when it
    // cannot be loaded), so a caller can tell the two apart.
    static ModelDefinition* GetAndPick(const char* name, int32_t index, ModelDefinitionFile** fileOut = nullptr);
    // One use less; at 0 or below the file leaves the cache and is destroyed, also when the cache did
    // not hold it.
    static void Release(ModelDefinitionFile* file);
    // Release of the definition's file: each holder of a picked or shared definition calls it once.
    static void ReleaseDefinition(ModelDefinition* definition);

private:
    // Tests look at the loaded files through tests/support/model_definition_cache_probe.h.
    friend struct ModelDefinitionCacheProbe;
    // The files loaded, sorted by name in byte order; owned.
    static std::vector<ModelDefinitionFile*>& Loaded();
};
