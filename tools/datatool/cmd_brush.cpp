// datatool brush PATH: a terrain brush stamp (.brush) as the editor loads it, as one line of JSON:
//   {"halfSize":N,"type":N,"vertices":[[N,N]|null...],"cells":[{"gridCell":N,"layers":[[N,N],[N,N],
//    [N,N],[N,N]]}|null...]}
// Entries row by row; a vertex is [painted, imposed], a layer [texture id, rotation]; null for an
// unset entry. Exit 2 when the file cannot be read or its size is refused.

#include <ostream>
#include <string>

#include "datatool.h"
#include "file_json_command.h"
#include "foundation/logging/exception.h"
#include "world/terrain/terrain_grid_map.h"

namespace {

std::string StampJson(const TerrainGridMap& map) {
    std::string out = "{\"halfSize\":" + std::to_string(map.halfSize) + ",\"type\":" + std::to_string(map.type) +
                      ",\"vertices\":[";
    bool first = true;
    for (const TerrainGridMap::VertexRecord& entry : map.vertexEntries) {
        out += first ? "" : ",";
        first = false;
        out += entry.set ? "[" + std::to_string(entry.paintedType) + "," + std::to_string(entry.imposedType) + "]"
                         : "null";
    }
    out += "],\"cells\":[";
    first = true;
    for (const TerrainGridMap::CellRecord& entry : map.cellEntries) {
        out += first ? "" : ",";
        first = false;
        if (!entry.set) {
            out += "null";
            continue;
        }
        out += "{\"gridCell\":" + std::to_string(entry.gridCell) + ",\"layers\":[";
        for (int i = 0; i < 4; ++i)
            out += std::string(i ? "," : "") + "[" + std::to_string(entry.textureIds[i]) + "," +
                   std::to_string(entry.rotations[i]) + "]";
        out += "]}";
    }
    return out + "]}";
}

int BrushCommand(DatatoolContext& context) {
    return PrintFileJson(context, "brush", [](const std::string& path) {
        TerrainGridMap map(0, 0);
        if (!map.Load(path.c_str())) FatalError("\"%s\": cannot be read", path.c_str());
        return StampJson(map);
    });
}

}  // namespace

DATATOOL_COMMAND("brush", "PATH", BrushCommand);
