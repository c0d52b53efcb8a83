// Finding loaded effect prototypes by path: the library (a lower-cased copy of the path, then a
// bisection of the sorted entries) against a hash map with lower-cased keys, over the same 1,000
// entries and the same mixed-case paths, all hits.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/math/fast_math.h"
#include "fx/core/effect_library.h"
#include "platform/path_resolver.h"

namespace {

constexpr int kEntries = 1000;

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// 1,000 small effect files loaded into the library once, and the paths callers would ask for.
struct Loaded {
    Loaded() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_fx_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "data" / "fx" / "level");
        SetDataRoot(folder.string());
        InitMathTables();
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "spark" + std::to_string(i * 7919 % 100000) + (i % 2 ? ".fx" : ".glow");
            std::ofstream(folder / "data" / "fx" / "level" / name) << "(dyn (life 1))\n";
            std::string path = "Data\\FX\\Level\\" + name;
            EffectLibraryEntry* entry = effectLibrary.Get(path.c_str());
            if (!entry) std::abort();
            paths.push_back(path);
            map.emplace(Lower(path), entry);
        }
        // Asked in an order unrelated to the sorted one.
        for (int i = 0; i < kEntries; ++i) order.push_back(paths[static_cast<size_t>(i) * 389 % kEntries]);
    }
    ~Loaded() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::vector<std::string> paths;
    std::vector<std::string> order;
    std::unordered_map<std::string, EffectLibraryEntry*> map;
};

Loaded& Library() {
    static Loaded loaded;
    return loaded;
}

void EffectLibraryGetOurs(benchmark::State& state) {
    Loaded& loaded = Library();
    size_t i = 0;
    for (auto _ : state) {
        EffectLibraryEntry* entry = effectLibrary.Get(loaded.order[i].c_str());
        benchmark::DoNotOptimize(entry);
        --entry->uses;  // the release, without its search
        if (++i == loaded.order.size()) i = 0;
    }
}

void EffectLibraryGetRef(benchmark::State& state) {
    Loaded& loaded = Library();
    size_t i = 0;
    for (auto _ : state) {
        EffectLibraryEntry* entry = loaded.map.find(Lower(loaded.order[i]))->second;
        ++entry->uses;
        benchmark::DoNotOptimize(entry);
        --entry->uses;
        if (++i == loaded.order.size()) i = 0;
    }
}

}  // namespace

BENCHMARK(EffectLibraryGetOurs)->Name("EffectLibraryGet/ours");
BENCHMARK(EffectLibraryGetRef)->Name("EffectLibraryGet/ref");
