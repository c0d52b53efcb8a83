// datatool flags PATH: the flag file applied to an empty flag set; one JSON line, the array of flag
// names in set order (bytes 0x80-0xFF as U+0080..U+00FF). Exit 2 when the file cannot be read.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "events/dialogue/flag_set.h"
#include "foundation/logging/exception.h"

namespace {

int FlagsCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] flags PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    FlagSet flags;
    try {
        if (!flags.LoadFile(path.c_str())) {
            context.err << path << ": cannot be read\n";
            return kDatatoolUnreadable;
        }
    } catch (const Exception& e) {
        context.err << e.text << "\n";
        return kDatatoolUnreadable;
    }
    std::string json = "[";
    for (const Flag* flag : flags) {
        if (json.size() > 1) json += ", ";
        json += JsonQuoted(flag->name);
    }
    context.out << json << "]\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("flags", "PATH", FlagsCommand);
