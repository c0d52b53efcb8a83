// Parse throughput of a 5 MB definition file against RapidJSON parsing the same tree written as
// JSON (each list an array: its name, or null, then its items). Both read their file from disk and
// build a tree in memory.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"

namespace {
// Writes one generated tree to disk in two notations, then times Parcon and RapidJSON reading and
// parsing their own copy. The folder and files are made once, on the first call of BenchFiles, and
// stay for later runs. That call also sets the data root, so it must come before Parcon loads its
// relative path. The two byte counts are kept because each side's throughput is based on the size
// of its own file.
struct Files {
    std::filesystem::path folder;
    size_t parconBytes = 0;
    size_t jsonBytes = 0;
};

// Lists and words shaped like model and location definitions.
const Files& BenchFiles() {
    static Files files = [] {
        Files f;
        // mkdtemp replaces the six X characters in place, so the string must be writable and
        // afterwards holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_parcon_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        f.folder = pattern;
        std::filesystem::create_directories(f.folder / "data");
        std::string parcon, json = "[\"__root__\"";
        parcon.reserve(5u << 20);
        json.reserve(6u << 20);
        // Only the Parcon text decides when to stop. Both files therefore hold the same objects,
        // while their sizes differ.
        for (int i = 0; parcon.size() < (5u << 20); ++i) {
            std::string n = std::to_string(i), x = std::to_string(i % 997) + ".25";
            parcon += "# object " + n + "\n(object obj_" + n + "\n  (pos " + x + " 12.5 -" + x +
                      ")\n  (model data\\models\\tree_" + n + ".mdl)\n  (props [1 2 3 " + n +
                      "] (color 0.5 0.75 1))\n  (text \"a quoted text " + n + "\")\n)\n";
            // Numbers are written as strings, so RapidJSON does no number conversion. The doubled
            // backslashes are JSON escapes and parse back to single ones.
            json += ",\n[\"object\",\"obj_" + n + "\",\n [\"pos\",\"" + x + "\",\"12.5\",\"-" + x +
                    "\"],\n [\"model\",\"data\\\\models\\\\tree_" + n + ".mdl\"],\n [\"props\",[null,\"1\",\"2\",\"3\",\"" +
                    n + "\"],[\"color\",\"0.5\",\"0.75\",\"1\"]],\n [\"text\",\"a quoted text " + n + "\"]\n]";
        }
        json += "]\n";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(f.folder / "data" / "big.txt", std::ios::binary) << parcon;
        std::ofstream(f.folder / "data" / "big.json", std::ios::binary) << json;
        f.parconBytes = parcon.size();
        f.jsonBytes = json.size();
        SetDataRoot(f.folder.string());
        return f;
    }();
    return files;
}

void ParconParse_ours(benchmark::State& state) {
    const Files& files = BenchFiles();
    for (auto _ : state) {
        // A new object per pass keeps trees from piling up, and its destruction is timed as well.
        Parcon parcon;
        if (!parcon.Load("data\\big.txt", true)) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(parcon.root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.parconBytes));
}

void ParconParse_ref(benchmark::State& state) {
    const Files& files = BenchFiles();
    for (auto _ : state) {
        std::ifstream in(files.folder / "data" / "big.json", std::ios::binary);
        // The extra parentheses stop this from being read as a function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError()) state.SkipWithError("json not parsed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.jsonBytes));
}
}  // namespace

BENCHMARK(ParconParse_ours)->Name("ParconParse/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ParconParse_ref)->Name("ParconParse/ref")->Unit(benchmark::kMillisecond);
