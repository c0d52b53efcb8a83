// datatool trn check TRN: reads the location file set as the game does (on the Null render device,
// with the default terrain libraries when the data has them, without a saved state or size
// overrides) and prints what it holds as one line of JSON:
//   {"cellsX":N,"cellsZ":N,"vertices":N,"rects":N,"tiles":N,"levelObjects":N,"markers":N,
//    "dynamicObjects":N,"quads":N,"timeEnvironments":N,"current":N|null,"presets":N,"skyLayers":N,
//    "water":B,"fogMap":B}
// tiles counts the rects with a placed tile, presets the enabled ones, water tells whether a rect has
// a water body, fogMap whether the fog-of-war layer exists. Exit 2 when the location cannot be read.
//
// datatool trn roundtrip TRN: reads TRN, writes it as generation A into roundtrip.<process id> under
// --root, reads A and writes it as generation B into its folder "b", and compares the two byte for
// byte (.trn, .col, .area, .dyn, .events and every "_time<n>.col"; the screen picture is not
// compared); prints {"identical":B,"files":[{"name":S,"identical":B}...]} (a file written in one
// generation only differs; one in neither is not listed) and removes the folder. Exit 0 when
// identical, 1 when not, 2 when a read fails.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data_roots.h"
#include "datatool.h"
#include "app/shell/startup.h"
#include "events/event_object_kinds.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/pak_file_system.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"
#include "problem_capture.h"
#include "trn_shot.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/sky/time_environment_table.h"

namespace {

namespace fs = std::filesystem;

void Usage(std::ostream& err) {
    err << "usage: datatool [--root DIR] [--cd DIR] trn check TRN\n"
           "       datatool [--root DIR] [--cd DIR] trn roundtrip TRN\n"
           "       datatool [--root DIR] [--cd DIR] trn shot TRN OUT [--size W H]\n"
           "       datatool [--root DIR] [--cd DIR] trn map TRN OUT [--pixels N]\n";
}

// The libraries every location of a game uses, as the game's start-up loads them.
void LoadTerrainLibraries() {
    terrainTextureLibrary.Clear();
    terrainModelLibrary.Clear();
    if (CanOpenFile(kDefaultTextureLibrary)) terrainTextureLibrary.Load(kDefaultTextureLibrary);
    if (CanOpenFile(kDefaultModelLibrary)) terrainModelLibrary.Load(kDefaultModelLibrary);
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

std::string CheckJson(const Location& location) {
    int32_t tiles = 0;
    bool water = false;
    for (const TerrainRect* rect : location.rects) {
        tiles += rect->tile ? 1 : 0;
        water = water || rect->waterSource;
    }
    int32_t presets = 0;
    for (const EnviroPreset& preset : location.enviroPresets.presets) presets += preset.enabled ? 1 : 0;
    const TimeEnvironmentTable* times = location.timeEnvironments;
    const int32_t current = times && times->current ? times->CurrentIndex() : -1;
    auto field = [](const char* name, int64_t value) { return std::string(",\"") + name + "\":" + std::to_string(value); };
    std::string out = "{\"cellsX\":" + std::to_string(location.cellsX);
    out += field("cellsZ", location.cellsZ) + field("vertices", static_cast<int64_t>(location.vertexBlocks.size())) +
           field("rects", static_cast<int64_t>(location.rects.size())) + field("tiles", tiles) +
           field("levelObjects", location.levelObjects ? location.levelObjects->objects.count : 0) +
           field("markers", location.levelObjects ? location.levelObjects->markers.count : 0) +
           field("dynamicObjects",
                 location.dynamicObjects ? static_cast<int64_t>(location.dynamicObjects->objects.size()) : 0) +
           field("quads", location.navigationMap ? location.navigationMap->QuadCount() : 0) +
           field("timeEnvironments", times ? times->Count() : 0);
    out += std::string(",\"current\":") + (current >= 0 ? std::to_string(current) : "null");
    out += field("presets", presets) + field("skyLayers", location.skyDome ? location.skyDome->layers.count : 0);
    out += ",\"water\":" + JsonBool(water) + ",\"fogMap\":" + JsonBool(location.fogSurface != nullptr) + "}";
    return out;
}

// The file name without its folder.
std::string LeafOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StemOf(const std::string& leaf) {
    const size_t dot = leaf.find_last_of('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

// The files of one generation that are compared, by name.
std::set<std::string> ComparedFiles(const fs::path& folder, const std::string& stem) {
    std::set<std::string> names;
    for (const char* extension : {".trn", ".col", ".area", ".dyn", ".events"})
        if (fs::is_regular_file(folder / (stem + extension))) names.insert(stem + extension);
    std::error_code error;
    const std::string prefix = stem + "_time";
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".col") == 0 && it->is_regular_file())
            names.insert(name);
    }
    return names;
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// The order the files are listed in: the location file and its companions first, then the snapshots.
int Rank(const std::string& name) {
    static const char* const kOrder[] = {".trn", ".col", ".area", ".dyn", ".events"};
    for (int i = 0; i < 5; ++i) {
        const std::string extension = kOrder[i];
        if (name.size() >= extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
            name.find("_time") == std::string::npos)
            return i;
    }
    return 5;
}

// Loads path into a fresh location, or throws naming the file.
std::unique_ptr<Location> LoadLocation(const std::string& path) {
    auto location = std::make_unique<Location>();
    if (!location->Load(path.c_str(), nullptr, 0, 0)) FatalError("\"%s\": cannot be read", path.c_str());
    return location;
}

int Check(DatatoolContext& context, const std::string& path) {
    std::string problems, json;
    try {
        ProblemCapture capture(problems);
        LoadTerrainLibraries();
        json = CheckJson(*LoadLocation(path));
    } catch (const Exception& e) {
        context.err << problems << "datatool trn: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    context.out << json << "\n";
    return 0;
}

int Roundtrip(DatatoolContext& context, const std::string& path) {
    const std::string folderName = "roundtrip." + std::to_string(static_cast<long>(getpid()));
    const std::string stem = StemOf(LeafOf(path));
    const std::string pathA = folderName + "\\" + stem + ".trn";
    const std::string pathB = folderName + "\\b\\" + stem + ".trn";
    std::string host;
    if (!ResolvePath(folderName, host)) {
        context.err << "datatool trn: cannot make the folder " << folderName << "\n";
        return kDatatoolUnreadable;
    }
    const fs::path folder(host);
    std::string problems;
    int code = 0;
    std::string json;
    try {
        ProblemCapture capture(problems);
        LoadTerrainLibraries();
        // Every location is gone before the next is read, as when the game changes location.
        if (!LoadLocation(path)->Write(pathA.c_str(), false))
            FatalError("\"%s\": cannot be written", pathA.c_str());
        if (!LoadLocation(pathA)->Write(pathB.c_str(), false))
            FatalError("\"%s\": cannot be written", pathB.c_str());
        std::set<std::string> names = ComparedFiles(folder, stem);
        const std::set<std::string> namesB = ComparedFiles(folder / "b", stem);
        names.insert(namesB.begin(), namesB.end());
        std::vector<std::string> ordered(names.begin(), names.end());
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
        bool identical = true;
        std::string files;
        for (const std::string& name : ordered) {
            const bool same = SameBytes(folder / name, folder / "b" / name);
            identical = identical && same;
            files += std::string(files.empty() ? "" : ",") + "{\"name\":\"" + JsonEscapeLatin1(name) +
                     "\",\"identical\":" + JsonBool(same) + "}";
        }
        json = "{\"identical\":" + JsonBool(identical) + ",\"files\":[" + files + "]}";
        code = identical ? 0 : 1;
    } catch (const Exception& e) {
        code = kDatatoolUnreadable;
        problems += std::string("datatool trn: ") + e.text + "\n";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    context.err << problems;
    if (code != kDatatoolUnreadable) context.out << json << "\n";
    return code;
}

int TrnCommand(DatatoolContext& context) {
    RegisterEventObjectKinds();
    if (!context.args.empty() && context.args[0] == "shot") {
        context.args.erase(context.args.begin());
        return TrnShot(context);
    }
    if (!context.args.empty() && context.args[0] == "map") {
        context.args.erase(context.args.begin());
        return TrnMap(context);
    }
    const bool known = context.args.size() == 2 && (context.args[0] == "check" || context.args[0] == "roundtrip");
    if (!known) {
        Usage(context.err);
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    InitMathTables();
    // The location's objects are made by the kinds the game registers.
    RegisterGameKinds();
    NullRenderScope render;
    std::string path = context.args[1];
    std::replace(path.begin(), path.end(), '/', '\\');
    return context.args[0] == "check" ? Check(context, path) : Roundtrip(context, path);
}

}  // namespace

DATATOOL_COMMAND("trn", "check TRN | roundtrip TRN | shot TRN OUT [--size W H] | map TRN OUT [--pixels N]", TrnCommand);
