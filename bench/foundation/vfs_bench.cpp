// Member lookup in a large archive, and line reading, against the plain library ways of doing them.

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../../tests/foundation/test_zip.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/pak_archive.h"

namespace {

constexpr int kMembers = 10000;
constexpr size_t kTextBytes = 10 * 1024 * 1024;

// The first call makes the folder and later calls return the same path. mkdtemp writes the unique
// ending over the six X's in place, so the pattern must be a writable string and not a literal. A
// failure aborts, as no benchmark here can run without the folder.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "veltor_bench_XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// The object number alone makes a name unique; i % 97 only spreads the members over 97 folders.
// Member 100 is "models/set003/object00100.mdl".
std::string MemberName(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "models/set%03d/object%05d.mdl", i % 97, i);
    return name;
}

// The archive and the lookup order (every member once, shuffled), made once.
struct Archive {
    std::string path = Folder() + "/big.pak";
    std::vector<std::string> slashNames;      // as stored, for minizip
    std::vector<std::string> backslashNames;  // as the game asks for them
    Archive() {
        std::vector<TestZipMember> members;
        for (int i = 0; i < kMembers; ++i) members.push_back({MemberName(i), "x", false});
        if (!WriteTestZip(path, members)) std::abort();
        std::vector<int> order(kMembers);
        for (int i = 0; i < kMembers; ++i) order[i] = i;
        // The seed is fixed, so the order is the same from run to run, and both name lists are
        // filled from it: entry i names the same member in each, only with other slashes.
        std::shuffle(order.begin(), order.end(), std::mt19937(42));
        for (int i : order) {
            slashNames.push_back(MemberName(i));
            std::string name = MemberName(i);
            std::replace(name.begin(), name.end(), '/', '\\');
            backslashNames.push_back(name);
        }
    }
};

// Built on the first call, which the benchmarks make before their timed loops, so writing 10,000
// members is not counted.
const Archive& TheArchive() {
    static const Archive archive;
    return archive;
}

void MemberLookupOurs(benchmark::State& state) {
    const Archive& archive = TheArchive();
    PakArchive pak;
    // There is no return here because a benchmark skipped before its loop runs no iterations, so
    // the lookup below is not reached with the archive unopened.
    if (!pak.Open(archive.path.c_str())) state.SkipWithError("cannot open the archive");
    size_t i = 0;
    for (auto _ : state) {
        bool found = pak.Find(archive.backslashNames[i].c_str());
        pak.CloseCurrent();
        benchmark::DoNotOptimize(found);
        if (++i == archive.backslashNames.size()) i = 0;
    }
}

void MemberLookupRef(benchmark::State& state) {
    const Archive& archive = TheArchive();
    unzFile zip = unzOpen64(archive.path.c_str());
    if (!zip) state.SkipWithError("cannot open the archive");
    size_t i = 0;
    // unzLocateFile only moves to the directory entry. Opening the member as well, and closing it
    // below, is what pairs this with Find and CloseCurrent.
    for (auto _ : state) {
        // 2: without regard to case, as the game looks members up.
        bool found = unzLocateFile(zip, archive.slashNames[i].c_str(), 2) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
        unzCloseCurrentFile(zip);
        benchmark::DoNotOptimize(found);
        if (++i == archive.slashNames.size()) i = 0;
    }
    unzClose(zip);
}

BENCHMARK(MemberLookupOurs)->Name("MemberLookup/ours");
BENCHMARK(MemberLookupRef)->Name("MemberLookup/ref");

const std::string& TextFile() {
    static const std::string path = [] {
        std::string file = Folder() + "/lines.txt";
        std::mt19937 random(7);
        std::string text;
        // A line has 5 to 124 letters and two bytes of ending, so the last one can pass the target
        // by at most 125 bytes. The 200 spare bytes keep the string from growing again.
        text.reserve(kTextBytes + 200);
        while (text.size() < kTextBytes) {
            size_t length = 5 + random() % 120;
            for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
            text += "\r\n";
        }
        // Cut to the exact size, since the benchmarks report kTextBytes for each pass. The last
        // line may therefore be short or lack its ending.
        text.resize(kTextBytes);
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

void ReadLineOurs(benchmark::State& state) {
    const std::string& path = TextFile();
    char line[1024];
    for (auto _ : state) {
        // Opened anew in each pass, so that every pass reads from the first line; the cost of
        // opening is part of the time, as it is for the ifstream below.
        FileStream stream;
        stream.Open(path.c_str(), 'r');
        size_t lines = 0;
        while (stream.ReadLine(line, sizeof line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextBytes);
}

void ReadLineRef(benchmark::State& state) {
    const std::string& path = TextFile();
    // Kept outside the loop so its storage is reused from line to line, much as the fixed buffer
    // is on the other side.
    std::string line;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        size_t lines = 0;
        while (std::getline(in, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextBytes);
}

BENCHMARK(ReadLineOurs)->Name("ReadLine/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLineRef)->Name("ReadLine/ref")->Unit(benchmark::kMillisecond);

// Removes the temporary files when the program ends.
struct Cleanup {
    Cleanup() { Folder(); }  // made first, so it outlives this object
    ~Cleanup() {
        // The overload taking an error code is used because an exception leaving a destructor
        // would end the program.
        std::error_code error;
        std::filesystem::remove_all(Folder(), error);
    }
} cleanup;

}  // namespace
