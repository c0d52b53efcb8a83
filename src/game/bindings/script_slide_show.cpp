#include "game/bindings/script_slide_show.h"

#include "events/slide_show.h"
#include "foundation/logging/debug_log.h"
#include "game/session/game_session.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "platform/lua/script_compat.h"
#include "world/location/location_path_rules.h"

namespace {

// The close screen, then the program's end at its next quit check.
void CloseProgramAtEnd(void*) { gameSession.CloseProgram(); }

}  // namespace

int ScriptRunSlideShow(lua_State* L) {
    const char* definition = ArgString(L, "RunSlideShow", 1);
    // Definitions come from the data folders or the user's folder.
    if (!ScriptMayReadOwn("RunSlideShow", definition)) return 0;
    StartSlideShow(definition, OptNumber(L, 2, 0.0) != 0.0 ? CloseProgramAtEnd : nullptr);
    return 0;
}
