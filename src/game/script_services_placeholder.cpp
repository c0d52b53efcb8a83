#include "game/script_services_placeholder.h"

#include "app/shell/console.h"
#include "app/shell/frame_loop.h"
#include "foundation/stand_in_trace.h"
#include "platform/lua/script_compat.h"

namespace {

// ScreenShot ([name]): the next drawn frame is written as a screenshot, under the name when one is
// given (in the user's folder; ".tga" is added when the name has no extension).
int ScriptScreenShot(lua_State* L) {
    if (lua_gettop(L) >= 1 && lua_isstring(L, 1)) screenshotName = lua_tostring(L, 1);
    screenshotRequested = true;
    return 0;
}

}  // namespace

void RegisterScriptFunctions() {
    if (!scriptState) return;
    REGISTER_SCRIPT_FUNCTION(scriptState, "ScreenShot", ScriptScreenShot);
}

void ShowMouseText(const char* text) {
    if (text && CallScriptGlobal("MouseText", text) != 0 && console) console->StopForScriptError();
}

void CallMenuInWork(bool withOne) { TraceStandIn(withOne ? "CallMenuInWork 1" : "CallMenuInWork nil"); }
