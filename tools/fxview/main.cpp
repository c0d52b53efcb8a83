/*
 * Hands the arguments after the program name to RunFxView, whose result becomes the exit code.
 */
#include <iostream>

#include "foundation/system/command_line.h"
#include "fx_view.h"

int main(int argc, char** argv) {
    InitCommandLine(argc, argv);
    return RunFxView(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
