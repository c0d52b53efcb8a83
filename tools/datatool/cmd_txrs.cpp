// datatool txrs PATH: a terrain texture library as the game reads it, registering no texture, as
// one line of JSON:
//   {"uvMargin":F,"tileSize":F,"forced":[S|null,S|null],"types":[T,...]}
// with the process-wide margin and tile size after reading (from their start values 0 and 1) and
// the two "forcePath" paths as read; each T, in type order,
//   {"type":N,"material":N,"uvMargin":F,"tileSize":F,"entries":[E,...]}
// and each E, in stored (id) order,
//   {"id":N,"name":S,"weight":N,"grid":B,"corners":[N,N,N,N],"variant":N,
//    "sheet":[columns,rows,columnShift,rowShift]|null}
// with the name as written and the corner flags 0 or 1. Entries the reader refuses are reported on
// standard error. Exit 2 when the file cannot be opened or a required value is missing.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "problem_capture.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_tile_id.h"

namespace {

std::string EntryJson(const TileTexture& entry) {
    int32_t flags[4];
    TerrainTextureId::CornerFlags(entry.id, flags);
    std::string out = "{\"id\":" + std::to_string(entry.id) + ",\"name\":" + JsonQuoted(entry.name) +
                      ",\"weight\":" + std::to_string(entry.weight) + ",\"grid\":" + (entry.IsGrid() ? "true" : "false") +
                      ",\"corners\":[" + std::to_string(flags[0]) + "," + std::to_string(flags[1]) + "," +
                      std::to_string(flags[2]) + "," + std::to_string(flags[3]) +
                      "],\"variant\":" + std::to_string(entry.id & TerrainTextureId::kVariantMask) + ",\"sheet\":";
    if (entry.sheet == 0) return out + "null}";
    return out + "[" + std::to_string(entry.Columns()) + "," + std::to_string(entry.Rows()) + "," +
           std::to_string(entry.ColumnShift()) + "," + std::to_string(entry.RowShift()) + "]}";
}

std::string LibraryJson(const TerrainTextureLibrary& library) {
    std::string out = "{\"uvMargin\":";
    AppendJsonFloat(out, tileUVMargin);
    out += ",\"tileSize\":";
    AppendJsonFloat(out, tileTextureSize);
    out += ",\"forced\":[";
    for (int i = 0; i < 2; ++i) {
        if (i) out += ',';
        out += library.forcedPaths[i] ? JsonQuoted(*library.forcedPaths[i]) : "null";
    }
    out += "],\"types\":[";
    for (size_t t = 0; t < library.types.size(); ++t) {
        const TileTextureType& type = *library.types[t];
        if (t) out += ',';
        out += "{\"type\":" + std::to_string(type.number) + ",\"material\":" + std::to_string(type.groundMaterial) +
               ",\"uvMargin\":";
        AppendJsonFloat(out, type.uvMargin);
        out += ",\"tileSize\":";
        AppendJsonFloat(out, type.tileSize);
        out += ",\"entries\":[";
        for (size_t e = 0; e < type.entries.size(); ++e) {
            if (e) out += ',';
            out += EntryJson(*type.entries[e]);
        }
        out += "]}";
    }
    return out + "]}";
}

int TxrsCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] txrs PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    // The values a fresh start has, so that each run reads as the game's first load does.
    tileUVMargin = 0;
    tileTextureSize = 1.0f;
    TerrainTextureLibrary library;
    std::string problems;
    bool opened = false;
    try {
        ProblemCapture capture(problems);
        opened = library.Load(path.c_str(), false);
    } catch (const Exception& e) {
        context.err << problems << "datatool txrs: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    if (!opened) {
        context.err << "datatool txrs: cannot open \"" << path << "\"\n";
        return kDatatoolUnreadable;
    }
    context.out << LibraryJson(library) << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("txrs", "PATH", TxrsCommand);
