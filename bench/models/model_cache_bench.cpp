// ModelCacheGet: 2,000 cached static models looked up by path in another letter case, one reference
// taken and given back each. ours: MeshModelCache::Get and Release; ref: a std::unordered_map keyed
// by the lower-cased path, which makes a lower-cased copy of each query.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"

namespace {

constexpr int kModels = 2000;

struct Paths {
    std::vector<std::string> stored;   // as first asked for
    std::vector<std::string> queries;  // the same paths upper-cased, in a scattered order
};

const Paths& ModelPaths() {
    static const Paths paths = [] {
        Paths p;
        for (int i = 0; i < kModels; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, "data\\models\\Set%02d\\Model%04d.mdl", i % 37, i);
            p.stored.emplace_back(path);
        }
        for (int i = 0; i < kModels; ++i) {
            std::string query = p.stored[static_cast<size_t>(i * 7919 % kModels)];
            for (char& c : query) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            p.queries.push_back(query);
        }
        return p;
    }();
    return paths;
}

// Fills the cache once; the files do not exist, so every model is an empty one.
const std::vector<MeshModel*>& CachedModels() {
    static const std::vector<MeshModel*> models = [] {
        std::vector<MeshModel*> out;
        for (const std::string& path : ModelPaths().stored) out.push_back(meshModelCache.Get(path.c_str()));
        return out;
    }();
    return models;
}

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void ModelCacheGet_ours(benchmark::State& state) {
    CachedModels();
    const std::vector<std::string>& queries = ModelPaths().queries;
    for (auto _ : state) {
        for (const std::string& query : queries) {
            MeshModel* model = meshModelCache.Get(query.c_str());
            benchmark::DoNotOptimize(model);
            meshModelCache.Release(model);
        }
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}

void ModelCacheGet_ref(benchmark::State& state) {
    const std::vector<MeshModel*>& models = CachedModels();
    std::unordered_map<std::string, MeshModel*> map;
    for (size_t i = 0; i < models.size(); ++i) map.emplace(Lower(ModelPaths().stored[i]), models[i]);
    const std::vector<std::string>& queries = ModelPaths().queries;
    for (auto _ : state) {
        for (const std::string& query : queries) {
            MeshModel* model = map.find(Lower(query))->second;
            ++model->refCount;
            benchmark::DoNotOptimize(model);
            --model->refCount;
        }
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}

}  // namespace

BENCHMARK(ModelCacheGet_ours)->Name("ModelCacheGet/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ModelCacheGet_ref)->Name("ModelCacheGet/ref")->Unit(benchmark::kMicrosecond);
