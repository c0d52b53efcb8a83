#include "game/bindings/script_paths.h"

#include "app/shell/console.h"
#include "world/location/location_path_rules.h"

namespace {

bool Allowed(bool allowed, const char* function, const char* path, const char* rule) {
    if (!allowed) TellFileRefused(function, path, std::string("is refused: ") + rule);
    return allowed;
}

}  // namespace

void TellFileRefused(const char* asker, const char* path, const std::string& what, const char* logFile) {
    if (!path) {
        WarnOnConsole("", logFile ? logFile : "", 0, "%s: %s", asker, what.c_str());
        return;
    }
    WarnOnConsole("", logFile ? logFile : path, 0, "%s: \"%s\" %s", asker, path, what.c_str());
}

bool ScriptMayRead(const char* function, const char* path) {
    return Allowed(IsScriptReadPathAllowed(path), function, path, "scripts read only from the data folders");
}

bool ScriptMayReadOwn(const char* function, const char* path) {
    return Allowed(IsScriptReadPathAllowed(path) || IsScriptWritePathAllowed(path), function, path,
                   "scripts read only in the data folders and the user's folder");
}

bool ScriptMayWrite(const char* function, const char* path) {
    return Allowed(IsScriptWritePathAllowed(path), function, path,
                   "scripts write only into the game's data folder and the user's folder, never through a link");
}

bool ScriptMayKeep(const char* function, const char* path) {
    return Allowed(IsScriptWritePathAllowed(path), function, path,
                   "scripts keep their files only in the game's data folder or the user's folder, never through a "
                   "link");
}

void TellRefusedPath(const char* function, const char* path) {
    Allowed(false, function, path,
            "scripts read only in the data folders and the user's folder, and write only in the game's data folder "
            "and the user's folder, never through a link");
}
