// A thrown object's saved flight ("thrw") from arbitrary BIN bytes: the path is read, flown for a
// few frames and written again; once read a second time, saving gives the same bytes for ever.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "characters/objects/flight_path.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"

namespace fuzz_flight_save {

namespace {

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_flight_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
        InitMathTables();
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// The bytes of the path read from the file at path, flown for steps frames and written back to it;
// empty when no path reads back.
std::vector<uint8_t> Cycle(const std::string& path, int steps) {
    Chunk root;
    std::vector<uint8_t> bytes;
    if (BinFile::Load(&root, path.c_str())) {
        std::unique_ptr<FlightPath> flight(LoadFlightPath(&root));
        if (flight) {
            for (int i = 0; i < steps; ++i)
                if (flight->Advance(0.05f) == FlightPath::kArrived) break;
            ChunkWriter writer;
            writer.BeginList("thrw", 0);
            flight->WriteSave(writer);
            writer.EndList(false);
            if (!SaveBinFile(writer.openLists[0], path.c_str())) std::abort();
            writer.Destroy();
            std::ifstream file(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
    }
    root.Free();
    return bytes;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    const std::string path = (folder.path / "input.bin").string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // The first reading flies and settles the derived values; from then on the bytes stay.
    if (!Cycle(path, 8).empty()) {
        const std::vector<uint8_t> second = Cycle(path, 0);
        if (second != Cycle(path, 0)) std::abort();
    }
    return 0;
}

}  // namespace fuzz_flight_save
