#include <iostream>

#include "datatool.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/debug_log.h"

int main(int argc, char** argv) {
    InitCommandLine(argc, argv);
    // The readers' own notes (a file refused, a tolerated irregularity) go to standard error.
    debugLog->Open(nullptr, 'c', true);
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunDatatool(args, std::cout, std::cerr);
}
