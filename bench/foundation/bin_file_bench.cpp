// Saving and loading a tree of 100,000 values (1,000 lists of 100 ints and floats) against writing
// and reading the same values as one flat block with fwrite and fread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/bin_file.h"
#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"

namespace {
constexpr int kLists = 1000;
constexpr int kValuesPerList = 100;
constexpr int kValues = kLists * kValuesPerList;

std::string BenchPath(const char* name) { return "/tmp/bench_bin_file_" + std::to_string(getpid()) + name; }

int32_t IntValue(int i) { return i * 7919; }
float FloatValue(int i) { return static_cast<float>(i) * 0.5f; }

void BuildTree(ChunkWriter& w) {
    w.BeginList("save", 0);
    for (int list = 0; list < kLists; ++list) {
        w.BeginList("obj", 0);
        for (int v = 0; v < kValuesPerList; v += 2) {
            int i = list * kValuesPerList + v;
            w.AddInt("iv", IntValue(i));
            w.AddFloat("fv", FloatValue(i + 1));
        }
        w.EndList();
    }
    w.EndList();
}

std::vector<uint32_t> FlatValues() {
    std::vector<uint32_t> flat(kValues);
    for (int i = 0; i < kValues; i += 2) {
        float f = FloatValue(i + 1);
        flat[i] = static_cast<uint32_t>(IntValue(i));
        std::memcpy(&flat[i + 1], &f, 4);
    }
    return flat;
}

void BinSave_ours(benchmark::State& state) {
    std::string path = BenchPath(".bin");
    for (auto _ : state) {
        ChunkWriter w;
        BuildTree(w);
        if (!w.SaveBin(path.c_str())) state.SkipWithError("save failed");
        w.Destroy();
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinSave_ref(benchmark::State& state) {
    std::string path = BenchPath(".raw");
    for (auto _ : state) {
        std::vector<uint32_t> flat = FlatValues();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(flat.data(), 4, flat.size(), f) != flat.size()) state.SkipWithError("write failed");
        if (f) std::fclose(f);
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinLoad_ours(benchmark::State& state) {
    std::string path = BenchPath(".bin");
    ChunkWriter w;
    BuildTree(w);
    w.SaveBin(path.c_str());
    w.Destroy();
    for (auto _ : state) {
        Chunk root;
        if (!BinFile::Load(&root, path.c_str())) state.SkipWithError("load failed");
        int64_t sum = 0;
        const uint32_t intTag = MakeTag("iv");
        for (ChunkReader lists(&root); !lists.AtEnd(); lists.Next())
            for (ChunkReader values(lists.Current()); !values.AtEnd(); values.Next())
                sum += values.tag == intTag ? values.GetInt(0, false) : values.GetIntBits(0, false);
        benchmark::DoNotOptimize(sum);
        root.Free();
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinLoad_ref(benchmark::State& state) {
    std::string path = BenchPath(".raw");
    std::vector<uint32_t> flat = FlatValues();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(flat.data(), 4, flat.size(), out);
    std::fclose(out);
    for (auto _ : state) {
        std::vector<uint32_t> values(kValues);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f || std::fread(values.data(), 4, values.size(), f) != values.size()) state.SkipWithError("read failed");
        if (f) std::fclose(f);
        int64_t sum = 0;
        for (uint32_t v : values) sum += static_cast<int32_t>(v);
        benchmark::DoNotOptimize(sum);
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}
}  // namespace

BENCHMARK(BinSave_ours)->Name("BinSave/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinSave_ref)->Name("BinSave/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinLoad_ours)->Name("BinLoad/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinLoad_ref)->Name("BinLoad/ref")->Unit(benchmark::kMicrosecond);
