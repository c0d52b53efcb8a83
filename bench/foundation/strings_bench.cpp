// Loading a strings file of many keys into the localisation table, against the same lines read and
// tokenized the same way into a std::map with the table's case-insensitive order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/localisation.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/tokenizer.h"
#include "platform/path_resolver.h"

namespace {

// The folder of the files; game paths are resolved in it while a benchmark runs.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_strings_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// Sets the data root to Folder() for a benchmark's lifetime; other benchmarks keep theirs.
struct UseFolder {
    UseFolder() : saved(DataRoot()) { SetDataRoot(Folder()); }
    ~UseFolder() { SetDataRoot(saved); }
    std::string saved;
};

// A file of count keys in shuffled order, as strings files built by hand and by tools are; its
// game path.
const std::string& StringsFile(int count) {
    static std::map<int, std::string> files;
    std::string& path = files[count];
    if (!path.empty()) return path;
    path = "strings_" + std::to_string(count) + ".txt";
    std::ofstream out(Folder() + "/" + path, std::ios::binary);
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        out << "Menu.Item_" << (state % 1000003u) << "_" << i << " = \"Text of the item " << i << "\"\n";
    }
    return path;
}

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        for (size_t i = 0;; ++i) {
            int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
            int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
            if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
            if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
            if (ca != cb || ca == 0) return ca < cb;
        }
    }
};

void StringsLoad_ours(benchmark::State& state) {
    UseFolder root;
    const std::string& path = StringsFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Local table;
        table.Add(path.c_str());
        if (table.Count() != static_cast<size_t>(state.range(0))) state.SkipWithError("keys lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StringsLoad_ref(benchmark::State& state) {
    UseFolder root;
    const std::string& path = StringsFile(static_cast<int>(state.range(0)));
    std::vector<char> line(Local::kMaxLine + 1);
    for (auto _ : state) {
        std::map<std::string, std::string, NoCaseLess> table;
        PakStream stream;
        if (stream.Open(path.c_str(), 'r') != 0) state.SkipWithError("not opened");
        std::string key, equals, text;
        while (stream.ReadLine(line.data(), static_cast<int32_t>(line.size()))) {
            const char* next = TokenizeConfig(key, line.data());
            if (!next || !(next = TokenizeConfig(equals, next)) || !TokenizeConfig(text, next)) continue;
            table[key] = text;
        }
        if (table.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("keys lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(StringsLoad_ours)->Name("StringsLoad/ours")->Arg(10000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(StringsLoad_ref)->Name("StringsLoad/ref")->Arg(10000)->Arg(300000)->Unit(benchmark::kMillisecond);
