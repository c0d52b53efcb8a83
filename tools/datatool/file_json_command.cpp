/*
 * Checks the argument, applies the data roots, then runs the caller's reader under a problem
 * capture and prints its result.
 */
#include "file_json_command.h"

#include <ostream>

#include "data_roots.h"
#include "foundation/logging/exception.h"
#include "problem_capture.h"

int PrintFileJson(DatatoolContext& context, const char* command,
                  const std::function<std::string(const std::string& path)>& read) {
        if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] " << command << " PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string path = context.args[0];
    for (char& c : path)
        if (c == '/') c = '\\';
    // Declared outside the try: the capture ends during unwinding, yet the handler can still print
    // what it collected.
    std::string problems, json;
    try {
        ProblemCapture capture(problems);
        json = read(path);
    } catch (const Exception& e) {
        context.err << problems << "datatool " << command << ": " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    // Reached only when read returned, so a failed run writes no partial JSON.
    context.out << json << "\n";
    return 0;
}
