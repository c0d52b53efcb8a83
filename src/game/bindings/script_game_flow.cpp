#include "game/bindings/script_game_flow.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/draw/screen_capture.h"
#include "app/shell/frame_loop.h"
#include "app/shell/loading_screen.h"
#include "app/textures/bitmap.h"
#include "app/textures/tga_file_writer.h"
#include "foundation/logging/debug_log.h"
#include "foundation/images/image_files.h"
#include "foundation/formats/chunk.h"
#include "foundation/system/keyboard.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "sound/sound_globals.h"
#include "world/location/location_path_rules.h"

namespace {

// A game path that starts with the save folder: such paths are resolved against the user's folder,
// where the saves live, and checked by the session's save-folder rules.
bool NamesSaveFolder(std::string_view path) {
    if (!gameSession.saveFolder || gameSession.saveFolder->empty()) return false;
    const std::string& folder = *gameSession.saveFolder;
    if (path.size() <= folder.size() || CompareNoCase(path.substr(0, folder.size()), folder) != 0) return false;
    return path[folder.size()] == '\\' || path[folder.size()] == '/';
}

// Where a script's file argument may be read (write false) or written: the save folder; for reads
// the data roots and the user's folder, for writes the first data root and the user's folder, judged
// where the write lands. The host path, or false, told on the console and in the log.
bool ScriptFilePath(const char* function, const char* path, bool write, std::string& host) {
    if (NamesSaveFolder(path)) return gameSession.ResolveSavePath(path, host);
    // Reads reach every place a write may land too.
    if (!(write ? ScriptMayWrite(function, path) : ScriptMayReadOwn(function, path))) return false;
    return ResolvePath(path, host);
}

int PushSuccess(lua_State* L, bool success) {
    if (success) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

void PushTextOrNil(lua_State* L, const std::string& text) {
    if (text.empty()) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, text.c_str());
    }
}

// LoadGame's refusal on the console: a file asked for by name is not loaded, and why; without a name,
// why no save, or the newest one, is not loaded.
void TellLoadRefused(const char* file, const std::optional<std::string>& path, const std::string& refusal) {
    if (file) TellFileRefused("LoadGame", file, "is not loaded: " + refusal);
    else if (path) TellFileRefused("LoadGame", nullptr, "the newest save \"" + *path + "\" is not loaded: " + refusal);
    else TellFileRefused("LoadGame", nullptr, refusal);
}

// A save LoadGame read inside a held script call, until the frame step takes it.
struct SaveReadAhead {
    SaveReadAhead() = default;
    SaveReadAhead(const SaveReadAhead&) = delete;
    SaveReadAhead& operator=(const SaveReadAhead&) = delete;
    ~SaveReadAhead() {
        if (!tree) return;
        tree->Free();
        delete tree;
    }
    Chunk* tree = nullptr;
};

// Which file a save path names and how it was when read: a file written anew (the writer renames a
// whole new one into place) or changed in place differs in one of these.
struct SaveFileMark {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    int64_t changed = 0;  // nanoseconds
    bool operator==(const SaveFileMark&) const = default;
};

std::optional<SaveFileMark> MarkOfSave(const std::string& path) {
    std::string host;
    struct stat info;
    if (!gameSession.ResolveSavePath(path, host) || ::stat(host.c_str(), &info) != 0) return std::nullopt;
    return SaveFileMark{info.st_dev, info.st_ino, info.st_size,
                        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// LoadGame from inside a held script call: the save is read and checked now, so that the answer is
// the file's, and applied at the frame step as read; the tree in memory, when it came from that file,
// is applied there as LoadGame applies it. A file that changed between is not loaded: what was read
// is no longer the save the file holds. Every refusal at the step is told on the console as the
// typed LoadGame's. False (refusal set) when the save would be refused now.
bool AskLoadAtStep(const std::string& path, bool named, std::string& refusal) {
    auto read = std::make_shared<SaveReadAhead>();
    const std::optional<SaveFileMark> mark = MarkOfSave(path);
    if (!gameSession.IsSaveInMemory(path)) {
        read->tree = gameSession.ReadSave(path, &refusal);
        if (!read->tree) return false;
    }
    const Chunk* tree = read->tree ? read->tree : gameSession.saveTree;
    if (tree->type != 'L') {
        refusal = "it holds no saved game";
        return false;
    }
    gameSession.CallNowOrAtStep([read, path, named, mark] {
        std::string why;
        bool loaded = false;
        if (MarkOfSave(path) != mark) {
            why = "the file changed after LoadGame read it";
        } else if (read->tree) {
            loaded = gameSession.ApplyReadSave(std::exchange(read->tree, nullptr), path);
            if (!loaded) why = "it holds no saved game";
        } else {
            loaded = gameSession.LoadGame(path, false, &why);
        }
        if (!loaded) TellLoadRefused(named ? path.c_str() : nullptr, path, why);
    });
    return true;
}

// Without a game to save (no location entered, or no hero in it) SaveGame writes nothing, and the
// console says why.
bool GameToSave(const char* file) {
    const char* why = gameSession.WhyNoGameToSave();
    if (why) TellFileRefused("SaveGame", file, std::string(file ? "is not written: " : "nothing is written: ") + why);
    return !why;
}

// SaveGame's write: the named file or the next free name.
bool WriteScriptSave(const std::optional<std::string>& file, const std::string& name, bool nameIsKey) {
    const char* path = file ? file->c_str() : nullptr;
    if (!GameToSave(path)) return false;
    // A save a script writes in play (the demo's F8) shows the game as it is now: without this it
    // would carry the picture held since the menu last opened, or none at all. The menu's own save
    // keeps the frame before the menu opened.
    if (!guiManager.IsMenuModeOn()) CaptureSaveThumbnail(true);
    if (path) return gameSession.SaveGame(path, name.c_str(), nameIsKey);
    return gameSession.SaveToNextSlot(name.c_str(), nameIsKey);
}

}  // namespace

// StartGame (string): the start action at once (inside a held script call, at the frame step); the
// argument is only required.
int ScriptStartGame(lua_State* L) {
    ArgString(L, "StartGame", 1);
    gameSession.CallNowOrAtStep([] { gameSession.StartNewGame(); });
    return 0;
}

// EndGame ([now]): with a flag other than 0 the game ends inside the call (inside a held script call,
// at the frame step), else at the next frame step's end-game request.
int ScriptEndGame(lua_State* L) {
    if (ArgFlag(L, 1)) {
        gameSession.CallNowOrAtStep([] { gameSession.EndGame(); });
    } else {
        gameSession.endGameRequest = 1;
    }
    return 0;
}

// SaveGame (display name, [file], [name is key]): 1 or nil. A file name is a string or a number (its
// text), as every string argument is. Without a game to save (a location entered without its hero)
// nothing is written, and the console says why. Writing the save rebuilds the stored states of the
// locations, which a held script call's caller may be reading (a location restored from them hides its
// hero's windows): inside one the save is written at the frame step, the answer saying only that there
// was a game to save then.
int ScriptSaveGame(lua_State* L) {
    const char* name = ArgString(L, "SaveGame", 1);
    const bool nameIsKey = ArgFlag(L, 3);
    const char* file = OptString(L, 2);
    const std::optional<std::string> path = file ? std::optional<std::string>(file) : std::nullopt;
    if (InHeldScriptCall()) {
        if (!GameToSave(file)) return PushSuccess(L, false);
        gameSession.CallNowOrAtStep([path, text = std::string(name), nameIsKey] { WriteScriptSave(path, text, nameIsKey); });
        return PushSuccess(L, true);
    }
    return PushSuccess(L, WriteScriptSave(path, name, nameIsKey));
}

// LoadGame ([file]): the file (a string or a number), or the newest save of the current user; 1 or nil.
// A save that is not loaded is told on the console, naming it and why: the game goes on. Inside a held
// script call the save is read and checked at once, for the answer, and applied at the frame step as
// read; refused there (the file changed between), it is told the same way.
int ScriptLoadGame(lua_State* L) {
    std::string refusal;
    const char* file = OptString(L, 1);
    if (InHeldScriptCall()) {
        const std::optional<std::string> path = file ? std::optional<std::string>(file) : gameSession.NewestSave(&refusal);
        const bool asked = path && AskLoadAtStep(*path, file != nullptr, refusal);
        if (!asked) TellLoadRefused(file, path, refusal);
        return PushSuccess(L, asked);
    }
    if (file) {
        const bool loaded = gameSession.LoadGame(file, false, &refusal);
        if (!loaded) TellLoadRefused(file, file, refusal);
        return PushSuccess(L, loaded);
    }
    const bool loaded = gameSession.LoadLastGame(&refusal);
    if (!loaded) TellFileRefused("LoadGame", nullptr, refusal);
    return PushSuccess(L, loaded);
}

// NameSavedGame (file): the display name in the file's first 32 bytes; none for a missing, short or
// refused file, or an empty name.
int ScriptNameSavedGame(lua_State* L) {
    const char* path = ArgString(L, "NameSavedGame", 1, kFileNameExpected);
    std::string host;
    if (!ScriptFilePath("NameSavedGame", path, false, host)) return 0;
    FILE* file = std::fopen(host.c_str(), "rb");
    if (!file) return 0;
    char bytes[kSavedGameNameBytes];
    const size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (read < sizeof bytes) return 0;
    const std::string_view field(bytes, sizeof bytes);
    const std::string name(field.substr(0, field.find('\0')));
    if (name.empty()) return 0;
    lua_pushstring(L, name.c_str());
    return 1;
}

// SaveScreenToFile (file, [width = 0], [height = 0], [number]): the back buffer as it is, at that
// size (0 keeps the screen's), as TGA. The old file is replaced only by a whole new one.
int ScriptSaveScreenToFile(lua_State* L) {
    const char* path = ArgString(L, "SaveScreenToFile", 1);
    const int width = OptInt(L, 2, 0);
    const int height = OptInt(L, 3, 0);
    if (!renderDevice || width < 0 || height < 0 || width > kImageMaxSide || height > kImageMaxSide) return 0;
    std::string host;
    if (!ScriptFilePath("SaveScreenToFile", path, true, host)) return 0;
    ImageDesc screen;
    if (!renderDevice->LockBackBuffer(screen, 0)) return 0;
    std::unique_ptr<Bitmap> image = ConvertBitmap(screen, screen.format, width, height);
    renderDevice->UnlockBackBuffer();
    if (image && !WriteTgaFile(host.c_str(), image->desc))
        debugLog->Printf("\"%s\": the screen could not be written\n", path);
    return 0;
}

// GetSaveDir ([current = 1]): the user's folder (or the save folder) with a trailing backslash.
int ScriptGetSaveDir(lua_State* L) {
    lua_pushstring(L, gameSession.UserFolder(ArgFlag(L, 1, true)).c_str());
    return 1;
}

// CreateUser (name, [hero flag = 1]): the new user's folder, selected; none when none was made.
int ScriptCreateUser(lua_State* L) {
    const char* name = ArgString(L, "CreateUser", 1);
    const std::optional<std::string> folder = gameSession.CreateUser(name, ArgFlag(L, 2, true) ? 1 : 0, true);
    if (!folder) return 0;
    lua_pushstring(L, folder->c_str());
    return 1;
}

// ActUser (): the current user's folder and name, nil for each that is not set.
int ScriptActUser(lua_State* L) {
    PushTextOrNil(L, gameSession.userFolder);
    PushTextOrNil(L, gameSession.userName);
    return 2;
}

// Cheat ([line]).
int ScriptCheat(lua_State* L) {
    if (const char* line = OptString(L, 1)) gameSession.RunCheat(line);
    return 0;
}

// PlayAvi (file, [x = 0], [y = 0], [width, height = the screen's]): returns when the movie ends or
// is skipped.
int ScriptPlayAvi(lua_State* L) {
    const char* path = ArgString(L, "PlayAvi", 1);
    // The player opens the game's path itself, as every game file is opened (from an archive too);
    // a host path would be taken for a game path and not found.
    if (!ScriptMayReadOwn("PlayAvi", path)) return 0;
    const int x = OptInt(L, 2, 0);
    const int y = OptInt(L, 3, 0);
    const int width = OptInt(L, 4, renderDevice ? renderDevice->width : 0);
    const int height = OptInt(L, 5, renderDevice ? renderDevice->height : 0);
    PlayMovie(path, directSound, x, y, ScriptInt(double(x) + width), ScriptInt(double(y) + height));
    return 0;
}

int ScriptPlayIntroAvi(lua_State*) {
    gameSession.PlayIntro();
    return 0;
}

// SetRewindCutsceneKey ([key name]): the key that fast-forwards a cutscene; an empty or missing name
// leaves none.
int ScriptSetRewindCutsceneKey(lua_State* L) {
    const char* name = OptString(L, 1);
    rewindCutsceneKey = name && *name ? KeyCode(name) : kNoRewindKey;
    return 0;
}

// MainTheme (): the session keeps no main theme.
int ScriptMainTheme(lua_State* L) {
    lua_pushnil(L);
    return 1;
}
