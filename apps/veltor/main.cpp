// Program entry: the arguments become the program's switches, then the entry proper runs.

#include "app/shell/program_entry.h"
#include "foundation/command_line.h"

int main(int argc, char** argv) {
    InitCommandLine(argc, argv);
    return WinMain();
}
