// Every test here draws through OpenGL without a screen: SDL's offscreen driver (EGL on Mesa).
// Mesa's driver keeps allocations until it is unloaded, which the leak checker would report.

#include <stdlib.h>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
const bool kOffscreen = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
