// A location's part of a saved game from arbitrary BIN bytes: the root list is applied to a small
// location with two time environments and a fog layer, then the location writes its state again,
// which must hold the whole fog layer whatever was read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fuzz_scene.h"
#include "platform/render/direct_draw.h"
#include "world/location/location.h"
#include "world/sky/time_environment.h"
#include "world/sky/time_environment_table.h"

namespace fuzz_location_save_state {

namespace {

constexpr int kCells = 5;  // an odd cell count: the packed fog ends in half a byte

// An uncompressed 32-bit TGA of one grey.
void WritePicture(const std::filesystem::path& path, int size) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = bytes[14] = static_cast<char>(size);
    bytes[16] = 32;
    bytes[17] = 0x28;
    bytes.append(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, '\x40');
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Scene {
    Scene() : fuzz(MakeDrawingFuzzScene("location_save_state")) {
        AttachDirectDraw(*fuzz.device);
        std::filesystem::create_directories(fuzz.folder / "data" / "levels");
        WritePicture(fuzz.folder / "data" / "levels" / "fuzz_map.tga", kCells * 8);
        location = std::make_unique<Location>();
        if (!location->CreateTerrainGrid(kCells, kCells, "data\\levels\\fuzz.trn")) std::abort();
        location->SetNames("data\\levels\\fuzz.trn");
        for (const char* name : {"DAY", "NIGHT"}) {
            auto environment = std::make_unique<TimeEnvironment>();
            environment->name = name;
            location->timeEnvironments->Add(std::move(environment));
        }
        if (!location->LoadFogMap("data\\levels\\fuzz_map")) std::abort();
    }
    FuzzScene fuzz;
    std::unique_ptr<Location> location;
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    const std::string path = WriteFuzzInput(scene.fuzz.folder, data, size);
    if (path.empty()) return 0;
    Chunk root;
    if (BinFile::Load(&root, path.c_str())) {
        scene.location->frameNumber = 0;  // always applied, as when a saved game is loaded
        ChunkReader reader(&root);
        scene.location->ReadSaveState(reader);
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        scene.location->WriteSaveState(writer);
        writer.EndList(false);
        const Chunk* map = writer.openLists[0]->FindChildByTag("map", writer.openLists[0]->Count());
        if (!map || map->Count() != (kCells * kCells + 1) / 2) std::abort();
        writer.Destroy();
    }
    root.Free();
    return 0;
}

}  // namespace fuzz_location_save_state
