#include "game/script_slide_show.h"

#include "app/shell/loading_screen.h"
#include "events/slide_show.h"
#include "foundation/exception.h"
#include "game/script_args.h"
#include "platform/lua/script_compat.h"

namespace {

// The close screen for two frames, then the program's end at its next quit check.
void ShowExitScreenAndQuit(void*) {
    ShowLoadingScreen("data\\bitmap\\close_screen", 2, "C_DrawTextOnExit", false);
    quitState = 1;
}

}  // namespace

int ScriptRunSlideShow(lua_State* L) {
    const char* definition = OptString(L, 1);
    if (!definition) return 0;
    StartSlideShow(definition, OptNumber(L, 2, 0.0) != 0.0 ? ShowExitScreenAndQuit : nullptr);
    return 0;
}
