// A location file's "rects" items: the bytes are read as rect lines (layers, tile, marks and zones)
// over a small grid with a texture library, the same bytes standing in for the colour file every
// other rect; what was read is written back. Any input must read without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_texture_library.h"

namespace fuzz_terrain_rect_text {

namespace {
const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_rects_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path root(pattern);
        std::filesystem::create_directories(root / "data" / "Terrain_Txr");
        SetDataRoot(pattern);
        InitMathTables();
        std::ofstream(root / "data" / "Terrain_Txr" / "t.txrs")
            << "(type 1 GRASS (txr grass_1-1-1-1_0) (txr grass_1-0-0-0_0))\n"
               "(type 2 (txr sand_1-1-1-1_0) (txrs sandgrid_0 [4 4]))\n";
        terrainTextureLibrary.Load("data\\Terrain_Txr\\t.txrs", false);
        return root;
    }();
    return folder;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = Folder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string inputPath = (folder / "rects.bin").string();
    std::ofstream(inputPath, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));

    Location location;
    if (!location.CreateTerrainGrid(2, 2, "fuzz.trn")) return 0;
    FileStream colours;
    if (colours.Open(inputPath.c_str(), 'r') != 0) return 0;
    size_t at = 0;
    std::string token;
    for (TerrainRect* rect : location.rects) {
        try {
            ParconList* list = ParconParseString(false, text.c_str(), &at, token);
            if (!list) break;
            ParconCursor line(list);
            if (line.NextList()) {
                ParconCursor cursor(line.CurrentList());
                rect->ReadText(cursor, rect->index % 2 ? &colours : nullptr);
            }
            ParconFreeNodeList(list);
        } catch (const Exception&) {
            break;
        }
    }
    FileStream out;
    if (out.Open((folder / "out.txt").string().c_str(), 'c') == 0)
        for (const TerrainRect* rect : location.rects) rect->WriteText(out, nullptr);
    return 0;
}

}  // namespace fuzz_terrain_rect_text
