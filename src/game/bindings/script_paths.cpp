/*
 * Decides whether a path named by a script function may be read or written, and reports each
 * refusal. The location path rules give the verdict, and a shared helper passes it back to the
 * caller after telling a refusal on the console and in the log. Files the scripts keep apart take
 * a second step: the path is resolved to its host file, which must not be one of the program's
 * own.
 */
#include "game/bindings/script_paths.h"

#include <strings.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/shell/console.h"
#include "foundation/files/file_set.h"
#include "platform/path_resolver.h"
#include "platform/settings_store.h"
#include "world/location/location_path_rules.h"

namespace {

// Hands the verdict back unchanged, so a check can return this call directly; a true verdict tells
// nothing.
bool Allowed(bool allowed, const char* function, const char* path, const char* rule) {
    if (!allowed) TellFileRefused(function, path, std::string("is refused: ") + rule);
    return allowed;
}

// The same place on the disk, whether either is there yet or not.
bool SamePlace(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    // The comparison above needs files that exist; this one resolves the part of each path that
    // does and normalises the rest. A path that cannot be resolved counts as a different place.
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error) return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return !error && first == second;
}

// What the host file is of the program's own, or null: a file of one of its sets, or the settings.
const char* ProgramFileOf(const std::string& host) {
    const size_t slash = host.find_last_of('/');
    const std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
    if (IsNamedAsFileOfSet(name)) return "a file of a location's or a save's set";
    // A save's picture: a ".tga" beside a save of its name.
    const size_t dot = name.find_last_of('.');
    std::error_code error;
    // The last dot starts a four-character extension here, so cutting four characters leaves the
    // stem: "a/one.TGA" is checked against "a/one.sav". A name that is only ".tga" has no stem and
    // is passed over.
    if (dot != std::string::npos && dot > 0 && strcasecmp(name.c_str() + dot, ".tga") == 0 &&
        std::filesystem::is_regular_file(host.substr(0, host.size() - 4) + ".sav", error))
        return "a save's picture";
    if (SamePlace(host, settingsStore().Path())) return "the settings";
    return nullptr;
}

}  // namespace

void TellFileRefused(const char* asker, const char* path, const std::string& what, const char* logFile) {
    if (!path) {
        WarnOnConsole("", logFile ? logFile : "", 0, "%s: %s", asker, what.c_str());
        return;
    }
    // Without a host path, the script's own spelling stands as the file in the log.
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

bool ScriptMayKeepApart(const char* function, const char* path) {
    // The refusal has already been told by this call, so nothing more is said.
    if (!ScriptMayKeep(function, path)) return false;
    std::string host;
    if (!ResolvePath(path, host)) return true;  // the writer says why it cannot be written
    // Judged on the resolved host path, so another spelling of the same file is caught too.
    const char* const owned = ProgramFileOf(host);
    if (!owned) return true;
    TellFileRefused(function, path, std::string("is refused: it is ") + owned + ", which it would replace", host.c_str());
    return false;
}

void TellRefusedPath(const char* function, const char* path) {
    Allowed(false, function, path,
            "scripts read only in the data folders and the user's folder, and write only in the game's data folder "
            "and the user's folder, never through a link");
}
