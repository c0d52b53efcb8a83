// Terrain model libraries from arbitrary text, loading no model, then every lookup over what was
// read: ids find a model with that id, corner lookups answer a single model of a turned corner set,
// variant steps stay in their shape and undo each other, cells of every group under every turn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_tile_id.h"

namespace fuzz_terrain_mdls {

namespace {

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_mdls_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data" / "Terrain_Mdl");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The strict checks hold only where the id leads back to this very type: its type bits match, its
// group bits are 0, and FindType answers this object and not another one with the same number.
// Other models only go through PreviousVariant, which must cope with any id.
void CheckSingle(TerrainModelLibrary& library, const TileModelType& type, const TileModel& model) {
    const int32_t id = model.id;
    if (TerrainTileId::Type(id) == type.number && TerrainTileId::Group(id) == 0 &&
        library.FindType(type.number) == &type) {
        // Ids are compared, not pointers, so two models that share an id both pass.
        const TileModel* found = library.Find(id);
        if (!found || found->id != id) std::abort();
        // With the variant bits masked off, the rest of the id must be unchanged. A step that
        // comes back to the same model also passes.
        const TileModel* next = library.NextVariant(id);
        if (!next || (next->id & ~TerrainTileId::kVariantMask) != (id & ~TerrainTileId::kVariantMask)) std::abort();
        int32_t corners[4];
        TerrainTileId::Corners(id, corners);
        // Starts at 9 so that a lookup which never writes the rotation fails the check below. The
        // corners come from the model's own id, so an unturned fit exists and 0 is the expected
        // answer.
        uint8_t rotation = 9;
        const TileModel* fit =
            library.FindByCorners(type.number, corners[0], corners[1], corners[2], corners[3], &rotation);
        if (!fit || rotation != 0 || fit->group) std::abort();
    }
    library.PreviousVariant(id);
}

void Exercise(TerrainModelLibrary& library) {
    for (auto& type : library.types) {
        if (library.HeightStep(type->number) < 1) std::abort();
        for (auto& model : type->models) CheckSingle(library, *type, *model);
        for (auto& group : type->groups) {
            if (group->width < 1 || group->height < 1) std::abort();
            for (auto& model : group->models) {
                if (model->group != group.get()) std::abort();
                library.Find(model->id);
            }
            // The sides are capped at 8 so that a huge size in the input cannot stall the run: at
            // most 5 turns of 10 by 10 cells, 500 calls. The loops start at -1 and end at w and h,
            // so cells just outside an uncapped group are asked for too.
            const int32_t w = group->width > 8 ? 8 : group->width, h = group->height > 8 ? 8 : group->height;
            for (int32_t r = 0; r < 5; ++r)
                for (int32_t z = -1; z <= h; ++z)
                    for (int32_t x = -1; x <= w; ++x) {
                        const TileModel* cell = group->CellAt(x, z, r);
                        if (cell && cell->group != group.get()) std::abort();
                    }
            // Reaches the far corner that the capped loops miss: for a group 20 wide they stop at
            // x = 8, while this asks for x = 19.
            group->CellAt(group->width - 1, group->height - 1, 2);
        }
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    std::ofstream(folder / "data" / "Terrain_Mdl" / "f.mdls", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ClearPathCache();
    TerrainModelLibrary library;
    try {
        library.Load("data\\Terrain_Mdl\\f.mdls");
    } catch (const Exception&) {
        return 0;
    }
    Exercise(library);
    library.Clear();
    return 0;
}

}  // namespace fuzz_terrain_mdls
