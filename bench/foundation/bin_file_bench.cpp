// A tree of 100,000 values (1,000 lists of 100 one-value ints and floats) saved and loaded as a BIN
// file, against moving the same file image with one fwrite or fread. The load reference walks the
// image's element headers in place and sums the same values, so both sides see every element; the
// tree's own cost over that is what the pair measures. Building the tree is timed on its own.
// The Flat pairs keep the older comparison with the bare 400,000 bytes of values, for the record.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"

namespace {
constexpr int kLists = 1000;
constexpr int kValuesPerList = 100;
constexpr int kValues = kLists * kValuesPerList;

// A running game has freed large blocks (pictures, sounds, file images) long before it saves or
// loads, and from then on the C library keeps freed memory for reuse instead of handing it back to
// the system after every tree. A fresh benchmark process has not, and would time the system's page
// table work instead of ours (it varies fivefold with what else the process did). One large block
// freed up front puts every pair in the game's state.
void SettleAllocator() {
    void* block = std::malloc(8 << 20);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// Files go to memory when the system has a memory file system: on a disk, writing the same file
// over and over waits for the disk's write-back of the previous copy, which measures the disk and
// whatever else is using it rather than either side of a pair.
std::string BenchPath(const char* name) {
    struct stat info;
    std::string folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    return folder + "/bench_bin_file_" + std::to_string(getpid()) + name;
}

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

struct FreeChunk {
    void operator()(Chunk* chunk) const {
        chunk->Free();
        delete chunk;
    }
};
using Tree = std::unique_ptr<Chunk, FreeChunk>;

Tree BuiltTree() {
    ChunkWriter w;
    BuildTree(w);
    return Tree(w.Detach());
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t block[65536];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    return bytes;
}

// The BIN image of the benchmark tree, as SaveBinFile writes it.
std::vector<uint8_t> TreeImage() {
    std::string path = BenchPath(".image");
    Tree tree = BuiltTree();
    SaveBinFile(tree.get(), path.c_str());
    std::vector<uint8_t> image = ReadFile(path);
    unlink(path.c_str());
    return image;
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

// The sum both load sides compute: ints as they are, floats as their bit patterns.
int64_t SumTree(Chunk* root) {
    int64_t sum = 0;
    const uint32_t intTag = MakeTag("iv");
    for (ChunkReader lists(root); !lists.AtEnd(); lists.Next())
        for (ChunkReader values(lists.Current()); !values.AtEnd(); values.Next())
            sum += values.tag == intTag ? values.GetInt(0, false) : values.GetIntBits(0, false);
    return sum;
}

void BinBuild_ours(benchmark::State& state) {
    SettleAllocator();
    for (auto _ : state) {
        ChunkWriter w;
        BuildTree(w);
        w.Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinSave_ours(benchmark::State& state) {
    SettleAllocator();
    std::string path = BenchPath(".bin");
    Tree tree = BuiltTree();
    for (auto _ : state)
        if (!SaveBinFile(tree.get(), path.c_str())) state.SkipWithError("save failed");
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinSave_ref(benchmark::State& state) {
    SettleAllocator();
    std::string path = BenchPath(".raw");
    std::vector<uint8_t> image = TreeImage();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size()) state.SkipWithError("write failed");
        if (f) std::fclose(f);
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinLoad_ours(benchmark::State& state) {
    SettleAllocator();
    std::string path = BenchPath(".bin");
    SaveBinFile(BuiltTree().get(), path.c_str());
    for (auto _ : state) {
        Chunk root;
        if (!BinFile::Load(&root, path.c_str())) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(SumTree(&root));
        root.Free();
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

// Element sizes of their own, so the reference does not change with the code it is compared with.
uint32_t ElementSize(uint32_t type) {
    switch (type) {
        case 'C': case 'c': return 1;
        case 'W': case 'w': case 'f': return 2;
        case 'I': case 'i': case 'F': return 4;
        default: return 0;
    }
}

// Walks the element headers of a BIN image in place: a list's children follow its header, an
// array's values follow its header. Sums the first value of every 4-byte array.
int64_t SumImage(const uint8_t* bytes, std::size_t size) {
    int64_t sum = 0;
    std::size_t at = 4;
    while (size - at >= 8) {
        uint32_t word;
        std::memcpy(&word, bytes + at + 4, 4);
        at += 8;
        uint32_t type = word >> 24, count = word & 0xFFFFFF;
        if (type == 'L') continue;
        std::size_t length = static_cast<std::size_t>(count) * ElementSize(type);
        if (length > size - at) break;
        if (length == 4) {
            int32_t value;
            std::memcpy(&value, bytes + at, 4);
            sum += value;
        }
        at += length;
    }
    return sum;
}

void BinLoad_ref(benchmark::State& state) {
    SettleAllocator();
    std::string path = BenchPath(".raw");
    std::vector<uint8_t> image = TreeImage();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), out);
    std::fclose(out);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[image.size()]);
        if (!f || std::fread(bytes.get(), 1, image.size(), f) != image.size()) state.SkipWithError("read failed");
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(SumImage(bytes.get(), image.size()));
    }
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BinSaveFlat_ours(benchmark::State& state) {
    SettleAllocator();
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

void BinSaveFlat_ref(benchmark::State& state) {
    SettleAllocator();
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

void BinLoadFlat_ref(benchmark::State& state) {
    SettleAllocator();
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

BENCHMARK(BinBuild_ours)->Name("BinBuild/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinSave_ours)->Name("BinSave/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinSave_ref)->Name("BinSave/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinLoad_ours)->Name("BinLoad/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinLoad_ref)->Name("BinLoad/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinSaveFlat_ours)->Name("BinSaveFlat/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinSaveFlat_ref)->Name("BinSaveFlat/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinLoad_ours)->Name("BinLoadFlat/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BinLoadFlat_ref)->Name("BinLoadFlat/ref")->Unit(benchmark::kMicrosecond);
