// datatool campath PATH: the scripts' camera path key file as the path loads it; one JSON line with
// the segment time, the key count, the break keys, each run's first and last key, the table segments
// and the loop's duration (segments and duration 0 below 5 keys). Exit 2 when the file cannot be
// opened or fails the load checks.

#include <cstdio>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "events/camera/script_camera_path.h"
#include "foundation/logging/exception.h"

namespace {

std::string Fixed6(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

int CamPathCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] campath PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    ScriptCameraPath keys;
    // Fewer than 5 keys load but do not compile; a file that cannot be opened or read, or is damaged,
    // is refused with its error.
    try {
        keys.Load(path.c_str());
    } catch (const Exception& e) {
        context.err << path << ": cannot be opened or is not a camera path key file: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    std::string json = "{\"segmentTime\":" + Fixed6(keys.segmentTime) + ",\"keys\":" + std::to_string(keys.count);
    json += ",\"breaks\":[";
    bool first = true;
    for (int32_t key = 0; key < keys.count; ++key) {
        if (!keys.IsBreak(key)) continue;
        json += (first ? "" : ",") + std::to_string(key);
        first = false;
    }
    json += "],\"runs\":[";
    first = true;
    for (const auto& [from, to] : keys.Runs()) {
        json += (first ? "[" : ",[") + std::to_string(from) + "," + std::to_string(to) + "]";
        first = false;
    }
    json += "],\"segments\":" + std::to_string(keys.segmentCount) + ",\"duration\":" + Fixed6(keys.duration) + "}";
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("campath", "PATH", CamPathCommand);
