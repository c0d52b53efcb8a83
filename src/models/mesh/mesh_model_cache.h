#pragma once
// The process-wide registry of loaded static models: one MeshModel per path (letter case ignored),
// counted by reference. Holders take a model with Get and give it back with Release; the last
// Release destroys it.

#include <string>
#include <unordered_map>
#include <vector>

class MeshModel;

class MeshModelCache {
public:
    MeshModelCache() = default;
    // Destroys every model still registered, whatever its count; their textures are left to the
    // texture manager.
    ~MeshModelCache();
    MeshModelCache(const MeshModelCache&) = delete;
    MeshModelCache& operator=(const MeshModelCache&) = delete;

    // The model of path with one more reference; never null. A path not yet cached is loaded: as an
    // .x file when its extension (the text after the last '.') is "x" in any case, else as MDL2. A
    // missing or damaged file still gives a registered (empty or partial) model, which later calls
    // share without trying the file again.
    MeshModel* Get(const char* path);
    // One reference less; at 0 the model leaves the cache and is destroyed. Null is ignored, and so
    // is a model the cache does not hold.
    void Release(MeshModel* model);

    std::vector<MeshModel*> models;  // sorted by fileName, letter case ignored

private:
    // path lower-cased into scratch, which keeps its room between calls.
    const std::string& Lower(const char* path);

    // The same models by their fileName lower-cased: a look-up hashes the path once instead of
    // comparing it, without regard to case, along a search of models.
    std::unordered_map<std::string, MeshModel*> byKey;
    std::string scratch;
};

extern MeshModelCache meshModelCache;
