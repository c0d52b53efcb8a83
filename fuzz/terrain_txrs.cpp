// Terrain texture libraries from arbitrary text, read without registering textures, then every
// lookup and UV routine over what was read: exact ids find their entry, corner lookups never answer
// with a grid, variant steps stay in their type and undo each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_tile_id.h"

namespace fuzz_terrain_txrs {

namespace {

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_txrs_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data" / "Terrain_Txr");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void Exercise(TerrainTextureLibrary& library) {
    library.FirstPlainType();
    const int32_t cells[][2] = {{0, 0}, {3, 7}, {-5, 2}, {1000, -1000}, {2147483647, -2147483647}};
    // A grid piece (also a grid's rectangle for models) is asked for a cell's place in a block laid on
    // a location, never more.
    const int32_t blockCells[][2] = {{0, 0}, {3, 7}, {15, 0}, {Location::kMaxCells - 1, Location::kMaxCells - 1}};
    for (auto& type : library.types) {
        for (auto& owned : type->entries) {
            TileTexture* entry = owned.get();
            uint8_t rotation = 1;
            TileUVQuad quad;
            if (type->number == entry->Type() && library.FindType(type->number) == type.get()) {
                TileTexture* found = library.FindTexture(entry->id, &rotation, &quad, 2, 3);
                if (!found || found->id != entry->id) std::abort();
            }
            TileTexture* next = library.NextVariant(entry);
            TileTexture* previous = library.PreviousVariant(entry);
            if (!next || !previous || next->type != entry->type || previous->type != entry->type) std::abort();
            if (!entry->IsGrid() && library.PreviousVariant(next) != entry) std::abort();
            for (int32_t r = -1; r < 6; ++r) {
                for (const auto& cell : cells) {
                    float u0, u1, v0, v1;
                    entry->UVQuad(r, cell[0], cell[1], quad);
                    if (!entry->IsGrid()) entry->UVRect(r, cell[0], cell[1], &u0, &u1, &v0, &v1);
                }
                float u0, u1, v0, v1;
                for (const auto& cell : blockCells) {
                    entry->GridUVQuad(cell[0], cell[1], r, quad);
                    entry->UVRect(r, cell[0], cell[1], &u0, &u1, &v0, &v1);  // a grid's piece: a block's cell
                }
                entry->UVRectOfCellByte(r, static_cast<uint8_t>(r * 37), &u0, &u1, &v0, &v1);
            }
        }
        for (int32_t flags = 0; flags < 16; ++flags) {
            uint8_t rotation = 0;
            TileUVQuad quad;
            TileTexture* found = library.FindByCorners(type->number, flags & 1, flags & 2, flags & 4, flags & 8,
                                                       &rotation, &quad, 4, 5);
            if (found && (found->IsGrid() || rotation > 3)) std::abort();
        }
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "data" / "Terrain_Txr" / "f.txrs", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ClearPathCache();
    tileUVMargin = 0;
    tileTextureSize = 1.0f;
    TerrainTextureLibrary library;
    try {
        library.Load("data\\Terrain_Txr\\f.txrs", false);
    } catch (const Exception&) {
        return 0;
    }
    Exercise(library);
    library.Clear();
    return 0;
}

}  // namespace fuzz_terrain_txrs
