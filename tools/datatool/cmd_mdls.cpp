// datatool mdls PATH: a terrain model library as the game reads it, loading no model or texture, as
// one line of JSON:
//   {"types":[{"type":N,"forceTxr":N,"heightStep":N,"models":[M,...],
//              "groups":[{"group":N,"width":N,"height":N,"cells":[S|null,...],"models":[M,...]}]}]}
// with each M
//   {"id":N,"name":S,"baseLevel":N,"corners":[N,N,N,N],"variant":N,"parts":[8 x N],"hasOptions":B,
//    "alternates":[{"key":N,"name":S},...]}
// Arrays in stored order; names as written; the height step as stored (0 when no corner is raised);
// the cells row by row, each the name of its model, up to the last cell the file fills (the empty
// cells after it are left out: the width and height tell how many there are). Entries the reader
// refuses are reported on standard error. Exit 2 when the file cannot be opened or a required value
// is missing.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "problem_capture.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_tile_id.h"

namespace {

std::string ModelJson(const TileModel& model) {
    int32_t corners[4];
    TerrainTileId::Corners(model.id, corners);
    std::string out = "{\"id\":" + std::to_string(model.id) + ",\"name\":" + JsonQuoted(model.name) +
                      ",\"baseLevel\":" + std::to_string(model.baseLevel) + ",\"corners\":[";
    for (int i = 0; i < 4; ++i) out += (i ? "," : "") + std::to_string(corners[i]);
    out += "],\"variant\":" + std::to_string(TerrainTileId::Variant(model.id)) + ",\"parts\":[";
    for (int i = 0; i < kTileModelParts; ++i) out += (i ? "," : "") + std::to_string(model.partModes[i]);
    out += std::string("],\"hasOptions\":") + (model.hasOptions ? "true" : "false") + ",\"alternates\":[";
    for (size_t i = 0; i < model.alternates.size(); ++i)
        out += (i ? "," : "") + std::string("{\"key\":") + std::to_string(model.alternates[i].key) +
               ",\"name\":" + JsonQuoted(model.alternates[i].name) + "}";
    return out + "]}";
}

template <typename Models>
std::string ModelsJson(const Models& models) {
    std::string out = "[";
    for (size_t i = 0; i < models.size(); ++i) out += (i ? "," : "") + ModelJson(*models[i]);
    return out + "]";
}

std::string GroupJson(const TileModelGroup& group) {
    std::string out = "{\"group\":" + std::to_string(group.number) + ",\"width\":" + std::to_string(group.width) +
                      ",\"height\":" + std::to_string(group.height) + ",\"cells\":[";
    for (size_t i = 0; i < group.cells.size(); ++i) {
        if (i) out += ',';
        out += group.cells[i] ? JsonQuoted(group.cells[i]->name) : "null";
    }
    return out + "],\"models\":" + ModelsJson(group.models) + "}";
}

std::string LibraryJson(const TerrainModelLibrary& library) {
    std::string out = "{\"types\":[";
    for (size_t t = 0; t < library.types.size(); ++t) {
        const TileModelType& type = *library.types[t];
        out += (t ? "," : "") + std::string("{\"type\":") + std::to_string(type.number) +
               ",\"forceTxr\":" + std::to_string(type.forceTxr) + ",\"heightStep\":" + std::to_string(type.heightStep) +
               ",\"models\":" + ModelsJson(type.models) + ",\"groups\":[";
        for (size_t g = 0; g < type.groups.size(); ++g) out += (g ? "," : "") + GroupJson(*type.groups[g]);
        out += "]}";
    }
    return out + "]}";
}

int MdlsCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] mdls PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    TerrainModelLibrary library;
    std::string problems;
    try {
        ProblemCapture capture(problems);
        library.Load(context.args[0].c_str());
    } catch (const Exception& e) {
        context.err << problems << "datatool mdls: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    context.out << LibraryJson(library) << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("mdls", "PATH", MdlsCommand);
