// Brush stamps from arbitrary text: whatever loads writes back and loads again to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"
#include "world/terrain/terrain_grid_map.h"

namespace fuzz_brush_file {

namespace {

const std::filesystem::path& Folder() {
    // The static initialiser runs once, on the first input; later inputs reuse the same directory
    // and data root and overwrite the files in it.
    static std::filesystem::path folder = [] {
        // mkdtemp replaces the six X's inside this string, so it must be writable, and the path is
        // only usable after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_brush_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
        SetDataRoot(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

bool SameEntries(const TerrainGridMap& a, const TerrainGridMap& b) {
    // Equal sizes are settled first, because the loops below index b with a's bounds.
    if (a.halfSize != b.halfSize || a.type != b.type || a.vertexEntries.size() != b.vertexEntries.size() ||
        a.cellEntries.size() != b.cellEntries.size())
        return false;
    for (size_t i = 0; i < a.vertexEntries.size(); ++i) {
        const auto &x = a.vertexEntries[i], &y = b.vertexEntries[i];
        // The types count only when the entry is set; two unset entries match whatever they hold.
        if (x.set != y.set || (x.set && (x.paintedType != y.paintedType || x.imposedType != y.imposedType)))
            return false;
    }
    for (size_t i = 0; i < a.cellEntries.size(); ++i) {
        const auto &x = a.cellEntries[i], &y = b.cellEntries[i];
        if (x.set != y.set) return false;
        if (!x.set) continue;
        if (x.gridCell != y.gridCell) return false;
        for (int k = 0; k < 4; ++k)
            if (x.textureIds[k] != y.textureIds[k] || x.rotations[k] != y.rotations[k]) return false;
    }
    return true;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(folder / "data" / "f.brush", std::ios::binary | std::ios::trunc)
        << std::string(reinterpret_cast<const char*>(data), size);
    ClearPathCache();
    TerrainGridMap map(1, 0);
    try {
        // The result is ignored: only an exception ends the input here, so a map left by a false
        // return must also survive the round trip.
        map.Load("data\\f.brush");
    } catch (const Exception&) {
        return 0;
    }
    if (map.halfSize < 0 || map.halfSize > TerrainGridMap::kMaxHalfSize) std::abort();
    // Runs one step past each edge: a halfSize of 2 gives d from -3 to 3, starting with
    // VertexEntry(-3, 3) and CellEntry(3, -3).
    for (int32_t d = -map.halfSize - 1; d <= map.halfSize + 1; ++d) {
        map.VertexEntry(d, -d);
        map.CellEntry(-d, d);
    }
    if (!map.Write("data\\g.brush")) std::abort();
    // Starts at size 0, so a larger halfSize can match only if Load takes it from the file.
    TerrainGridMap again(0, 0);
    if (!again.Load("data\\g.brush") || !SameEntries(map, again)) std::abort();
    return 0;
}

}  // namespace fuzz_brush_file
