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
//
// datatool area route TRN X0 Z0 X1 Z1: the route a mover would walk between the walkable points
// nearest (X0, 0, Z0) and (X1, 0, Z1), smoothed, as {"route":[[x,y,z]...]}, or {"route":null} when a
// point is off the network or no route exists. Any search depth, no passage mask.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "level/nav_file.h"
#include "level/navigation_map.h"
#include "level/path_buffer.h"
#include "problem_capture.h"
#include "world/location/location.h"

namespace {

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

// The location's navigation map as the location reads it; throws naming the file that fails.
void LoadArea(const std::string& path, Location& location, NavFileData& file) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('\\');
    const std::string areaPath =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path) + ".area";
    int32_t cellsX = 0, cellsZ = 0;
    if (!ReadSize(path, cellsX, cellsZ)) FatalError("\"%s\": no \"size\" list", path.c_str());
    if (!location.CreateTerrainGrid(cellsX, cellsZ, path.c_str()))
        FatalError("\"%s\": the size %d x %d is refused", path.c_str(), cellsX, cellsZ);
    NavigationMap& map = *location.navigationMap;
    std::string error;
    if (!LoadNavigationFile(areaPath.c_str(), map.cellsX * map.cellsZ, file, error, nullptr))
        FatalError("\"%s\": %s", areaPath.c_str(), error.c_str());
    if (!map.Read(areaPath.c_str())) FatalError("\"%s\": cannot be read", areaPath.c_str());
}

bool ParseCoordinate(const std::string& text, float& out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) return false;
    out = static_cast<float>(value);
    return true;
}

// The smoothed route between the walkable points nearest the two ground points, or null.
std::string RouteJson(NavigationMap& map, const Vec3& from, const Vec3& to) {
    Vec3 start, goal;
    AreaTriangle *startTriangle = nullptr, *goalTriangle = nullptr;
    if (!map.NearestWalkablePoint(from, &start, &startTriangle, nullptr) ||
        !map.NearestWalkablePoint(to, &goal, &goalTriangle, nullptr))
        return "{\"route\":null}";
    if (!routeScratchPath) routeScratchPath = PathBuffer::Create(1024);
    PathBuffer* path = PathBuffer::Create(1024);
    AreaPos* pos = map.area.CreatePos();
    pos->point = start;
    pos->triangle = startTriangle;
    std::string out = "{\"route\":null}";
    if (map.FindRoute(pos, goal, goalTriangle, path, map.QuadCount(), 0)) {
        out = "{\"route\":[";
        char buffer[128];
        for (int32_t i = 0; i < path->count; ++i) {
            const PathPoint& p = path->points[i];
            std::snprintf(buffer, sizeof buffer, "%s[%.9g,%.9g,%.9g]", i ? "," : "", p.x, p.y, p.z);
            out += buffer;
        }
        out += "]}";
    }
    pos->path = nullptr;
    map.area.DestroyPos(pos);
    PathBuffer::Free(path);
    return out;
}

int AreaCommand(DatatoolContext& context) {
    const bool dump = context.args.size() == 2 && context.args[0] == "dump";
    const bool route = context.args.size() == 6 && context.args[0] == "route";
    float coordinates[4] = {};
    bool numbers = true;
    for (size_t i = 0; route && i < 4; ++i) numbers = numbers && ParseCoordinate(context.args[2 + i], coordinates[i]);
    if ((!dump && !route) || !numbers) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] area dump TRN\n"
                       "       datatool [--root DIR] [--cd DIR] area route TRN X0 Z0 X1 Z1\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string path = context.args[1];
    for (char& c : path)
        if (c == '/') c = '\\';
    std::string problems, json;
    try {
        ProblemCapture capture(problems);
        Location location;
        NavFileData file;
        LoadArea(path, location, file);
        NavigationMap& map = *location.navigationMap;
        json = dump ? AreaJson(map, file)
                    : RouteJson(map, {coordinates[0], 0.0f, coordinates[1]}, {coordinates[2], 0.0f, coordinates[3]});
    } catch (const Exception& e) {
        context.err << problems << "datatool area: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("area", "dump TRN | route TRN X0 Z0 X1 Z1", AreaCommand);
