// datatool area dump TRN: the navigation file beside a location file (TRN with the extension
// "area"), read as the location reads it on a grid of the location's last "size" list, loading
// nothing else, as one line of JSON:
//   {"cellsX":N,"cellsZ":N,"triangles":N,"walkable":N,"vertices":N,"indexPairs":N,"quads":N,
//    "cellsWithQuads":N,"maxQuadsInCell":N,"blockedQuads":N,"lowXLinks":N,"lowZLinks":N,
//    "oneWayTriangleLinks":N,"carrierRecords":N,"carriedQuads":N}
// cellsX and cellsZ count navigation cells; the links count quads with a low-x or low-z neighbour;
// one-way links are (triangle, edge) pairs whose neighbour does not link back; the carrier figures
// are the file's records and their packed ids that name a quad, whatever objects exist. Exit 2 when
// TRN has no "size" or either file cannot be read or is refused.

#include <algorithm>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/exception.h"
#include "foundation/parcon.h"
#include "level/nav_file.h"
#include "level/navigation_map.h"
#include "problem_capture.h"
#include "world/location.h"

namespace {

constexpr int kUnreadable = 2;

// The values of the last "size" list; false without one.
bool ReadSize(const std::string& path, int32_t& cellsX, int32_t& cellsZ) {
    Parcon parcon;
    parcon.Load(path.c_str(), true);
    if (!parcon.root) FatalError("\"%s\": cannot be read", path.c_str());
    bool found = false;
    for (int32_t i = 0; i < parcon.root->count; ++i) {
        ParconList* list = parcon.root->items[i].AsList();
        const char* name = list ? list->Name() : nullptr;
        if (!name || std::string(name) != "size") continue;
        ParconCursor cursor(list);
        cellsX = cursor.NextInt(true, 0);
        cellsZ = cursor.NextInt(true, 0);
        found = true;
    }
    return found;
}

std::string AreaJson(const NavigationMap& map, const NavFileData& file) {
    int32_t quads = 0, cellsWithQuads = 0, maxInCell = 0, blocked = 0, lowX = 0, lowZ = 0;
    for (const NavCell* cell : map.cells) {
        if (!cell || cell->quads.count == 0) continue;
        quads += cell->quads.count;
        ++cellsWithQuads;
        maxInCell = std::max(maxInCell, cell->quads.count);
        for (const NavQuad* quad : cell->quads) {
            blocked += quad->IsBlocked() ? 1 : 0;
            lowX += quad->lowX ? 1 : 0;
            lowZ += quad->lowZ ? 1 : 0;
        }
    }
    int32_t oneWay = 0;
    for (const AreaTriangle& t : map.area.triangles)
        for (const AreaTriangle* next : t.neighbours) {
            if (!next) continue;
            bool back = false;
            for (const AreaTriangle* other : next->neighbours) back = back || other == &t;
            oneWay += back ? 0 : 1;
        }
    int32_t carried = 0;
    for (const NavFileCarrier& record : file.carriers)
        for (int32_t id : record.packedIds) carried += map.QuadFromPackedId(id) ? 1 : 0;
    auto field = [](const char* name, int64_t value) { return std::string(",\"") + name + "\":" + std::to_string(value); };
    std::string out = "{\"cellsX\":" + std::to_string(map.cellsX);
    out += field("cellsZ", map.cellsZ) + field("triangles", map.area.triangles.count) +
           field("walkable", map.area.walkableCount) + field("vertices", map.area.vertices.count) +
           field("indexPairs", map.area.indexPairs.count) + field("quads", quads) +
           field("cellsWithQuads", cellsWithQuads) + field("maxQuadsInCell", maxInCell) + field("blockedQuads", blocked) +
           field("lowXLinks", lowX) + field("lowZLinks", lowZ) + field("oneWayTriangleLinks", oneWay) +
           field("carrierRecords", static_cast<int64_t>(file.carriers.size())) + field("carriedQuads", carried);
    return out + "}";
}

int AreaCommand(DatatoolContext& context) {
    if (context.args.size() != 2 || context.args[0] != "dump") {
        context.err << "usage: datatool [--root DIR] [--cd DIR] area dump TRN\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string path = context.args[1];
    for (char& c : path)
        if (c == '/') c = '\\';
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('\\');
    const std::string areaPath =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path) + ".area";
    std::string problems, json;
    try {
        ProblemCapture capture(problems);
        int32_t cellsX = 0, cellsZ = 0;
        if (!ReadSize(path, cellsX, cellsZ)) FatalError("\"%s\": no \"size\" list", path.c_str());
        Location location;
        if (!location.CreateTerrainGrid(cellsX, cellsZ, path.c_str()))
            FatalError("\"%s\": the size %d x %d is refused", path.c_str(), cellsX, cellsZ);
        NavigationMap& map = *location.navigationMap;
        NavFileData file;
        std::string error;
        if (!LoadNavigationFile(areaPath.c_str(), map.cellsX * map.cellsZ, file, error, nullptr))
            FatalError("\"%s\": %s", areaPath.c_str(), error.c_str());
        if (!map.Read(areaPath.c_str())) FatalError("\"%s\": cannot be read", areaPath.c_str());
        json = AreaJson(map, file);
    } catch (const Exception& e) {
        context.err << problems << "datatool area: " << e.text << "\n";
        return kUnreadable;
    }
    context.err << problems;
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("area", "dump TRN", AreaCommand);
