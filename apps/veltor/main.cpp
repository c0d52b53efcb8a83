// Program entry: the arguments become the program's switches, then the entry proper runs.

#include <cstdio>
#include <cstring>

#include "app/shell/program_entry.h"
#include "foundation/system/command_line.h"

namespace {

// A request for help ends the program at once with status 0. Any other start stores the arguments
// first and then runs WinMain, whose result becomes the exit status.
constexpr const char kUsage[] =
    "Usage: veltor [switches]\n"
    "Start it in the folder that holds data/ (or data.pak).\n"
    "\n"
    "  -window      run in a window instead of full screen\n"
    "  -size W H    the display's width and height in pixels, e.g. -size 1280 720\n"
    "  -cheat       the Tab key opens the developer console\n"
    "  -editor      developer mode: the location editor and its displays run\n"
    "  --help       print this and exit\n"
    "\n"
    "The log is written to veltor.log in the user's data folder ($XDG_DATA_HOME/veltor);\n"
    "VELTOR_LOG_LEVEL=info, warning, error (the default) or none chooses what the terminal shows.\n";

// Counting starts at 1 because argv[0] is the program itself. The match is exact and
// case-sensitive, and either spelling counts at any position.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-help") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // WinMain gets no arguments here, so the switches must be stored before it is called.
    InitCommandLine(argc, argv);
    return WinMain();
}
