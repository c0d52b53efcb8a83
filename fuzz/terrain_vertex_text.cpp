// Terrain vertex items of a location file's "verts" section, with their colour bytes: every
// bracketed line of the input is read into a corner vertex and into an edge vertex (the colour
// taken from the bytes after the text), written back and read again; the second writing must equal
// the first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "world/location/location.h"

namespace fuzz_terrain_vertex_text {

namespace {

const std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_fuzz_vertex_text_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        InitMathTables();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The vertex's text and colour bytes as its writer puts them.
std::pair<std::string, std::string> Written(const TerrainVertex& vertex) {
    const std::string path = (Folder() / "v.txt").string(), colourPath = (Folder() / "v.col").string();
    {
        FileStream text, colours;
        if (text.Open(path.c_str(), 'c') != 0 || colours.Open(colourPath.c_str(), 'c') != 0) std::abort();
        vertex.WriteText(text, &colours);
    }
    std::ifstream in(path, std::ios::binary), colourIn(colourPath, std::ios::binary);
    return {std::string(std::istreambuf_iterator<char>(in), {}), std::string(std::istreambuf_iterator<char>(colourIn), {})};
}

// Reads the first bracketed list of line into the vertex, colour bytes from colours; false when the
// line holds none.
bool ReadLine(const std::string& line, const std::string& colours, TerrainVertex& vertex) {
    size_t at = 0;
    std::string token;
    ParconList* list = ParconParseString(false, line.c_str(), &at, token);
    if (!list) return false;
    ParconCursor cursor(list);
    bool read = false;
    if (cursor.NextList()) {
        ParconCursor items(cursor.CurrentList());
        FileStream colourStream;
        colourStream.OpenMemory(colours.data(), static_cast<int32_t>(colours.size()));
        try {
            vertex.ReadText(items, colours.empty() ? nullptr : &colourStream);
            read = true;
        } catch (const Exception&) {
        }
    }
    ParconFreeNodeList(list);
    return read;
}

// A height beyond float range is written as "inf", which no reader takes back; finite ones must
// come back exactly as written.
void CheckRoundTrip(TerrainVertex& vertex, TerrainVertex& again) {
    if (!std::isfinite(vertex.baseHeight)) return;
    const auto first = Written(vertex);
    if (!ReadLine(first.first, first.second, again)) std::abort();
    if (Written(again) != first) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    Folder();
    static Location location;
    static bool built = location.CreateTerrainGrid(1, 1, "fuzz.trn");
    if (!built) std::abort();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\0');
    const std::string text = input.substr(0, end);
    const std::string colours = end == std::string::npos ? std::string() : input.substr(end + 1, 4);
    size_t start = 0;
    while (start <= text.size()) {
        size_t next = text.find('\n', start);
        if (next == std::string::npos) next = text.size();
        const std::string line = text.substr(start, next - start);
        start = next + 1;
        if (line.size() > Parcon::kMaxLine) continue;
        TerrainVertex& corner = *location.VertexAt(0, 0);
        TerrainVertex& side = *location.VertexAt(1, 0);
        if (ReadLine(line, colours, corner)) CheckRoundTrip(corner, *location.VertexAt(2, 2));
        if (ReadLine(line, colours, side)) CheckRoundTrip(side, *location.VertexAt(1, 2));
    }
    return 0;
}

}  // namespace fuzz_terrain_vertex_text
