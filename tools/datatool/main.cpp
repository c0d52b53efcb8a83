#include <iostream>

#include "datatool.h"
#include "foundation/command_line.h"

int main(int argc, char** argv) {
    InitCommandLine(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunDatatool(args, std::cout, std::cerr);
}
