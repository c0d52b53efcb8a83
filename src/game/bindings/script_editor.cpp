#include "game/bindings/script_editor.h"

#include <optional>
#include <string>
#include <strings.h>

#include "app/shell/console.h"
#include "app/textures/texture_manager.h"
#include "game/session/game_session.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "level/level_object_factory.h"
#include "models/objects/dev_fx.h"
#include "models/objects/dev_markers.h"
#include "models/objects/dev_sound.h"
#include "models/objects/light_shaft.h"
#include "models/objects/model_object.h"
#include "platform/lua/script_compat.h"
#include "world/editor/editor_script_functions.h"
#include "world/location/location.h"
#include "world/location/location_path_rules.h"

namespace {

// A number argument as the editor functions take it: nullopt when absent or no number.
std::optional<double> OptionalNumber(lua_State* L, int index) {
    if (!IsScriptNumber(L, index)) return std::nullopt;
    return lua_tonumber(L, index);
}
// A flag argument: only a real number counts.
std::optional<double> OptionalFlag(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
    return lua_tonumber(L, index);
}

int PushOptional(lua_State* L, const std::optional<int>& value) {
    if (!value) return ScriptNoResults();
    lua_pushnumber(L, *value);
    return 1;
}

// The script's names of the editor objects and their kind words.
constexpr struct {
    const char* name;
    const char* kindWord;
} kDevObjectKinds[] = {
    {"light_point", "DEV_LIGHT"},   {"sound_point", "DEV_SOUND"},          {"fx_point", "DEV_FX"},
    {"water", "DEV_WATER"},         {"point", "DEV_POINT"},                {"active_box", "DEV_ACTIVE_BOX"},
    {"path_control", "DEV_PATH_CONTROL"}, {"model", "DEV_INVIS_MODEL"},
};

const char* DevObjectKindWord(const char* name) {
    for (const auto& kind : kDevObjectKinds)
        if (strcasecmp(name, kind.name) == 0) return kind.kindWord;
    return nullptr;
}

}  // namespace

// TerrainEnableEditor ([flag]).
int ScriptTerrainEnableEditor(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    return PushOptional(L, TerrainEnableEditor(OptionalFlag(L, 1)));
}

// BrushSize ([size]): the brush width in vertices.
int ScriptBrushSize(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    return PushOptional(L, BrushSize(OptionalNumber(L, 1)));
}

// BrushShape ([shape name]): the shape's name.
int ScriptBrushShape(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    std::optional<std::string_view> name;
    if (const char* text = OptString(L, 1)) name = text;
    const std::optional<std::string> shape = BrushShape(name);
    if (!shape) return ScriptNoResults();
    lua_pushstring(L, shape->c_str());
    return 1;
}

// BrushSmooth ([flag]): 1 or nil.
int ScriptBrushSmooth(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    return ScriptPushTruth(L, BrushSmooth(OptionalFlag(L, 1)).has_value());
}

// SetTrnTxrSample (sample, [select tool flag = 1]).
int ScriptSetTrnTxrSample(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const std::string error = SetTrnTxrSample(OptionalNumber(L, 1), OptionalFlag(L, 2));
    if (!error.empty()) ScriptArgError(L, "SetTrnTxrSample", 1);
    return ScriptNoResults();
}

// TerrainSave (file, [ignored]): the location's file set, written under the name given while the
// location keeps its own; no result. A set that could not be written, or a location without a terrain
// grid to write, is said on the console.
int ScriptTerrainSave(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* path = ArgString(L, "TerrainSave", 1);
    if (ScriptMayWrite("TerrainSave", path))
        gameSession.WriteLocation("TerrainSave", *gameSession.currentLocation, path, false);
    return ScriptNoResults();
}

// TerrainSaveMap ([pixels per cell], [flags], [first column, first row, last column, last row]): the
// location's map picture, written beside its file as NAME_map.tga by the next frame: 8 pixels a cell
// unless given; flags 1 draws the placed models, 2 the ground's colours (3 unless given); with the four
// numbers only those cells. The picture's path; nothing for a path scripts may not write.
int ScriptTerrainSaveMap(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Location* location = gameSession.currentLocation;
    const std::string path = location->MapImagePath();
    if (path.empty() || !ScriptMayWrite("TerrainSaveMap", path.c_str())) return ScriptNoResults();
    int32_t cells[4] = {0, 0, 0, 0};
    bool rectangle = true;
    for (int i = 0; i < 4; ++i) {
        if (IsScriptNumber(L, 3 + i)) cells[i] = OptInt(L, 3 + i, 0);
        else rectangle = false;
    }
    const int flags = OptInt(L, 2, Location::kMapImageObjects | Location::kMapImageVertexColours);
    location->RequestMapImage(path, OptInt(L, 1, 0), flags, rectangle ? cells : nullptr);
    lua_pushstring(L, path.c_str());
    return 1;
}

// CreateNewLocation (name, [width], [height]): loads and enters the location (inside a held script
// call, at the frame step), the non-zero sizes replacing the file's; a file that cannot be read, or a
// damaged one, is refused with its message on the console, and the current location stays.
int ScriptCreateNewLocation(lua_State* L) {
    const char* name = ArgString(L, "CreateNewLocation", 1);
    const int32_t width = OptInt(L, 2, 0);
    const int32_t height = OptInt(L, 3, 0);
    gameSession.CallNowOrAtStep([file = std::string(name), width, height] {
        gameSession.LoadAskedLocation("CreateNewLocation", file.c_str(), width, height);
    });
    return ScriptNoResults();
}

// TerrainImportHACK ([file], [width], [height]): a new location built from an older terrain
// description, then entered (inside a held script call, at the frame step). A file that cannot be
// read, a damaged one, or a size that is no grid is refused on the console, and the current location
// stays.
int ScriptTerrainImportHACK(lua_State* L) {
    const char* path = OptString(L, 1);
    if (!path || !ScriptMayRead("TerrainImportHACK", path)) return ScriptNoResults();
    const int32_t width = OptInt(L, 2, 0);
    const int32_t height = OptInt(L, 3, 0);
    gameSession.CallNowOrAtStep([file = std::string(path), width, height] {
        gameSession.BuildAskedLocation("TerrainImportHACK", file.c_str(), [&](Location& location) {
            return location.ImportTerrain(file.c_str(), width, height);
        });
    });
    return ScriptNoResults();
}

// TerrainCopy ([control file]): a new location made from the current one, resized and moved as the
// file says, then entered (inside a held script call, at the frame step, from the location current
// then); refused as TerrainImportHACK's file is.
int ScriptTerrainCopy(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* path = OptString(L, 1);
    if (!path || !ScriptMayRead("TerrainCopy", path)) return ScriptNoResults();
    gameSession.CallNowOrAtStep([file = std::string(path)] {
        Location* source = gameSession.currentLocation;
        if (!source) return;
        gameSession.BuildAskedLocation("TerrainCopy", file.c_str(), [&](Location& location) {
            return location.CopyTerrainFrom(*source, file.c_str());
        });
    });
    return ScriptNoResults();
}

// CreateDevObj (kind, [name]): an editor object of the kind (any letter case) with its marker model,
// added to the location; its id, or none for an unknown kind or one that cannot be made yet. Without
// a name a sound point has no sound, an effect point no effect and a model object no model.
int ScriptCreateDevObj(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* kind = ArgString(L, "CreateDevObj", 1);
    const char* name = OptString(L, 2);
    const char* kindWord = DevObjectKindWord(kind);
    LevelObject* object = kindWord ? CreateLevelObject(kindWord) : nullptr;
    if (!object) return ScriptNoResults();
    if (auto* invisible = dynamic_cast<DevInvisModel*>(object)) {
        if (name) invisible->LoadModel(name);
    } else if (auto* model = dynamic_cast<ModelObject*>(object)) {
        model->LoadDefaultModel();
    }
    if (auto* sound = dynamic_cast<DevSound*>(object)) sound->SetSoundFile(name, false);
    if (auto* fx = dynamic_cast<DevFx*>(object)) {
        if (name) fx->AddEffect(name, true);
        fx->RefreshFlags();
    }
    object->OnPlaced();
    gameSession.currentLocation->AddObject(object);
    lua_pushnumber(L, object->id);
    return 1;
}

// CreateShaft (): a light shaft with the editor's defaults; its id.
int ScriptCreateShaft(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    auto* shaft = new LightShaft;
    shaft->SetDefaults();
    gameSession.currentLocation->AddObject(shaft);
    lua_pushnumber(L, shaft->id);
    return 1;
}

// TrnAutoSave ([interval]): the editor's autosave interval for the locations created from now on.
int ScriptTrnAutoSave(lua_State* L) {
    if (IsScriptNumber(L, 1)) editorAutosaveInterval = static_cast<float>(lua_tonumber(L, 1));
    return ScriptNoResults();
}

// SearchTextures (folder, pattern): an alias for every matching file below the folder.
int ScriptSearchTextures(lua_State* L) {
    const char* folder = ArgString(L, "SearchTextures", 1);
    const char* pattern = ArgString(L, "SearchTextures", 2);
    if (ScriptMayRead("SearchTextures", folder)) textureManager.ScanPathAliases(folder, pattern);
    return ScriptNoResults();
}

// SaveTxrLinks (file): the alias list.
int ScriptSaveTxrLinks(lua_State* L) {
    const char* path = ArgString(L, "SaveTxrLinks", 1);
    if (ScriptMayWrite("SaveTxrLinks", path)) textureManager.WritePathList(path);
    return ScriptNoResults();
}

// LoadTxrLinks (file): an alias list from where SaveTxrLinks may have written it.
int ScriptLoadTxrLinks(lua_State* L) {
    const char* path = ArgString(L, "LoadTxrLinks", 1);
    if (IsScriptWritePathAllowed(path)) {
        textureManager.LoadPathList(path);
    } else {
        WarnOnConsole("", path, 0,
                      "LoadTxrLinks: \"%s\" is refused: scripts read their lists only where they may write them: "
                      "the game's data folder and the user's folder",
                      path);
    }
    return ScriptNoResults();
}

// ModelsSaveMatNames ([flag = 1]).
int ScriptModelsSaveMatNames(lua_State* L) {
    gameSession.saveMaterialNames = ArgFlag(L, 1, true) ? 1 : 0;
    return ScriptNoResults();
}

// GetGroupsTxr (): no texture groups are kept; an empty table.
int ScriptGetGroupsTxr(lua_State* L) {
    lua_newtable(L);
    return 1;
}

// The editor rows that only check their arguments.
int ScriptSetActGroupTxr(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "SetActGroupTxr", 1);
    return ScriptNoResults();
}

int ScriptSetDevObjName(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "SetDevObjName", 1);
    ArgString(L, "SetDevObjName", 2);
    return ScriptNoResults();
}

int ScriptDevSoundPointVolume(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "DevSoundPointVolume", 1);
    return ScriptNoResults();
}

int ScriptSaveGroup(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgString(L, "SaveGroup", 1);
    ArgNumber(L, "SaveGroup", 2);
    return ScriptNoResults();
}
