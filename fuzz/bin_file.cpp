// Loading a BIN file from arbitrary bytes: no crash, no unbounded allocation, and a tree that loads
// whole saves and loads again to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_reader.h"

namespace fuzz_bin_file {

namespace {
std::string TempPath(const char* suffix) {
    return "/tmp/fuzz_bin_file_" + std::to_string(getpid()) + suffix;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Every getter on every child, so conversions of odd values run too.
void Walk(Chunk* list) {
    for (ChunkReader r(list); !r.AtEnd(); r.Next()) {
        while (r.HasValue()) {
            (void)r.IntAt(r.readPos, 0);
            (void)r.FloatAt(r.readPos, 0);
            (void)r.GetVec3(false);
            (void)r.GetString(nullptr, false);
            (void)r.GetInt(0, true);
        }
        if (Chunk* child = r.Current(); child->type == 'L') Walk(child);
    }
}

// The two scratch files live for the whole run and are removed at exit.
struct Scratch {
    std::string input = TempPath(".in"), output = TempPath(".out");
    ~Scratch() {
        unlink(input.c_str());
        unlink(output.c_str());
    }
};
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static const Scratch scratch;
    const std::string& input = scratch.input;
    const std::string& output = scratch.output;
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    Chunk chunk;
    bool loaded = BinFile::Load(&chunk, input.c_str());
    Walk(&chunk);
    if (loaded) {
        if (!SaveBinFile(&chunk, output.c_str())) std::abort();
        std::vector<uint8_t> first = ReadAll(output);
        Chunk again;
        // A root that writes nothing (a list of letters outside the table) leaves just the magic.
        if (BinFile::Load(&again, output.c_str())) {
            if (!SaveBinFile(&again, output.c_str()) || ReadAll(output) != first) std::abort();
        } else if (first.size() != 4) {
            std::abort();
        }
        again.Free();
    }
    chunk.Free();
    return 0;
}

}  // namespace fuzz_bin_file
