// Program entry. The window, the device and the frame loop join here as they are built.

#include <cstdio>

#include "foundation/command_line.h"
#include "foundation/debug_log.h"
#include "foundation/exception.h"
#include "foundation/file_version.h"
#include "foundation/system_info.h"

int main(int argc, char** argv) {
    InitCommandLine(argc, argv);
    debugLog->Open(nullptr, 'c', false);
    int result = 0;
    try {
        FileVersion version("/proc/self/exe");
        debugLog->Printf("Veltor %u.%u.%u.%u\n", version.Major(), version.Minor(), version.Build(),
                         version.Revision());
        LogSystemInformation();
    } catch (const Exception& e) {
        // Out of memory always reaches the user with the same words.
        const char* text = e.code == Exception::OutOfMemory ? "Not enough memory!" : e.text;
        if (text[0]) {
            debugLog->Printf("%s\n", text);
            std::snprintf(exitMessage, sizeof exitMessage, "%s", text);
            result = 1;
        }
    }
    return result;
}
