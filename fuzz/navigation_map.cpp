// The navigation file: read onto a 2 x 1 cell location; an accepted file is queried, written and
// read again, which must give the same quads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/math/fast_math.h"
#include "level/nav_file.h"
#include "level/navigation_map.h"
#include "world/location/location.h"

namespace fuzz_navigation_map {

namespace {

// The first call creates the folder and fills the math tables, so TestOneInput fetches the path
// before it builds a location.
const std::string& FilePath() {
    static std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_navigation_map_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        InitMathTables();
        return pattern + "/copy.area";
    }();
    return path;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FilePath();
    Location location;
    if (!location.CreateTerrainGrid(2, 1, "fuzz.trn")) std::abort();
    NavigationMap& map = *location.navigationMap;
    NavFileData file;
    std::string error;
    // A rejected file is a normal outcome, and the map is left untouched because Apply runs only
    // after a successful parse.
    if (!ParseNavigationFile(data, size, map.cellsX * map.cellsZ, file, error)) return 0;
    map.Apply(file);
    // Nine positions are tried, from -55 to 45 in steps of 12.5. One quad pointer passes through
    // all three queries, and whatever it holds at the end must be found again by its packed id.
    for (float x = -55.0f; x <= 55.0f; x += 12.5f) {
        float y = 0.0f;
        NavQuad* quad = nullptr;
        map.QuadBelowHeight(x, y, 3.0f, quad);
        map.QuadNearestHeight(x, y, -3.0f, quad);
        Vec3 point;
        map.NearestWalkablePoint(Vec3{x, 10.0f, 7.0f}, &point, nullptr, &quad);
        if (quad && map.QuadFromPackedId(quad->PackedId()) != quad) std::abort();
    }
    // Counted before Read loads the written file into this same map.
    const int32_t quads = map.QuadCount();
    if (!map.Write(path.c_str())) return 0;
    if (!map.Read(path.c_str()) || map.QuadCount() != quads) std::abort();
    return 0;
}

}  // namespace fuzz_navigation_map
