// datatool saveinfo INF: the information record beside a saved game, on one line:
//   {"time":T,"flags":F,"name":N}
// INF is a host path (saves live in the user's folder, not under the data root). T and F are
// signed 32-bit decimals, 0 when absent; N is the name (bytes 0x80-0xFF as U+0080..U+00FF) or null.
// Exit 2 when the file cannot be read or its root is not "gi01".

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "datatool.h"
#include "game/saves/save_info.h"

namespace {

int SaveInfoCommand(DatatoolContext& context) {
    if (context.args.size() != 1 || context.args[0].empty()) {
        context.err << "usage: datatool saveinfo INF\n";
        return kDatatoolUsageError;
    }
    std::error_code error;
    // Absolute, so the reader takes it as a host path rather than a game path.
    const std::string path = std::filesystem::absolute(context.args[0], error).string();
    SaveInfo info;
    if (error || !info.Read(path.c_str())) {
        context.err << "datatool saveinfo: \"" << context.args[0] << "\" cannot be read or is not a save record\n";
        return kDatatoolUnreadable;
    }
    context.out << "{\"time\":" << info.time << ",\"flags\":" << info.flags
                << ",\"name\":" << (info.name ? JsonQuoted(*info.name) : std::string("null")) << "}\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("saveinfo", "INF", SaveInfoCommand);
