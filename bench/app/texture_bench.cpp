// Looking up registered textures by name: the texture manager's sorted registry against a hash map
// keyed by the case-folded bare name, over the same 5,000 names.
#include "app/textures/texture_manager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNames = 5000;

const std::vector<std::string>& Names() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> out;
        char buffer[64];
        for (int i = 0; i < kNames; ++i) {
            // Mixed case, several folders, scattered order.
            int n = (i * 7919) % kNames;
            std::snprintf(buffer, sizeof buffer, "Data\\Txr\\Set%d\\Stone_%04d_Wall", n % 13, n);
            out.push_back(buffer);
        }
        return out;
    }();
    return names;
}

void GetTexture_ours(benchmark::State& state) {
    TextureManager manager;
    for (const std::string& name : Names()) manager.GetTexture(0, name.c_str());
    for (auto _ : state) {
        for (const std::string& name : Names()) {
            Texture* t = manager.GetTexture(0, name.c_str());
            --t->refCount;  // keep the counts steady, as a later release would
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

struct Record {
    int kind = 0;
    std::string name;
    int refCount = 0;
};

std::string FoldedBareName(const std::string& name) {
    size_t slash = name.find_last_of("\\/");
    std::string key = name.substr(slash == std::string::npos ? 0 : slash + 1);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

void GetTexture_ref(benchmark::State& state) {
    std::unordered_map<std::string, Record> map;
    for (const std::string& name : Names()) map[FoldedBareName(name)].name = name;
    for (auto _ : state) {
        for (const std::string& name : Names()) {
            // The same work per request: a lower-cased copy of the name, then the lookup.
            std::string full = name;
            for (char& c : full)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            size_t slash = full.find_last_of("\\/");
            auto found = map.find(full.substr(slash == std::string::npos ? 0 : slash + 1));
            Record* r = &found->second;
            ++r->refCount;
            --r->refCount;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

}  // namespace

BENCHMARK(GetTexture_ours)->Name("GetTexture/ours");
BENCHMARK(GetTexture_ref)->Name("GetTexture/ref");
