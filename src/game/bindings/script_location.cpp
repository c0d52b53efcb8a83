#include "game/bindings/script_location.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <strings.h>

#include "app/shell/console.h"
#include "app/view/background.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero_tag.h"
#include "characters/ai/level_scaling.h"
#include "foundation/text/checked_format.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_names.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/effects/model_effect_library.h"
#include "models/placed/placed_model.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/location/location_path_rules.h"
#include "world/sky/time_environment_table.h"

namespace {

// The world switches only the scripts set and read.
uint8_t renderObjectsSwitch = 1;
uint8_t renderObjectsHudSwitch = 1;
uint8_t updateObjectsSwitch = 1;

// The longest location name key a title is looked up for.
constexpr size_t kMaxTitleKey = 300;

Location* ScriptLocation() { return gameSession.currentLocation; }

// 1 for true; no values for false.
int PushOneOrNothing(lua_State* L, bool value) {
    if (!value) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

// Sets the byte from a number argument and returns it as 1 or nil.
int WorldSwitch(lua_State* L, uint8_t& value) {
    if (lua_type(L, 1) == LUA_TNUMBER) value = ArgFlag(L, 1) ? 1 : 0;
    return ScriptPushTruth(L, value != 0);
}

// A location byte set from a number argument, with its changed mark; returned as 1 or none.
int LocationByteSwitch(lua_State* L, uint8_t Location::*field) {
    Location* location = ScriptLocation();
    if (lua_type(L, 1) == LUA_TNUMBER) {
        location->*field = ArgFlag(L, 1) ? 1 : 0;
        location->viewChanged = 1;
    }
    return PushOneOrNothing(L, location->*field != 0);
}

// A colour channel from a number argument, clamped to 0 .. 255 and truncated; the old value otherwise.
uint32_t ArgChannel(lua_State* L, int index, uint32_t old) {
    if (!IsScriptNumber(L, index)) return old;
    const double value = std::clamp(lua_tonumber(L, index), 0.0, 255.0);
    return static_cast<uint32_t>(value);
}


}  // namespace

// TerrainLoad ([file], [width], [height]): loads and enters the location at once (inside a held
// script call, at the frame step); a non-zero width or height replaces the file's grid size. A file
// that cannot be read, or a damaged one, is refused with its message on the console, and the current
// location stays.
int ScriptTerrainLoad(lua_State* L) {
    const char* file = OptString(L, 1);
    if (!file) return ScriptNoResults();
    const int32_t width = OptInt(L, 2, 0);
    const int32_t height = OptInt(L, 3, 0);
    gameSession.CallNowOrAtStep([name = std::string(file), width, height] {
        gameSession.LoadAskedLocation("TerrainLoad", name.c_str(), width, height);
    });
    return ScriptNoResults();
}

// TrnMngrFree (): leaves the current location and deletes every visited one, at once or, inside a
// held script call, at the frame step.
int ScriptTrnMngrFree(lua_State*) {
    gameSession.CallNowOrAtStep([] { gameSession.ReleaseLocations(); });
    return ScriptNoResults();
}

// TerrainLoaded (): 1 while a location is current.
int ScriptTerrainLoaded(lua_State* L) { return PushOneOrNothing(L, ScriptHasLocation()); }

// GetTrnId (): the current location's 1-based place in the visited list (capped at the count), and
// the count.
int ScriptGetTrnId(lua_State* L) {
    const int32_t count = static_cast<int32_t>(gameSession.visited.size());
    lua_pushnumber(L, std::min(gameSession.currentIndex + 1, count));
    lua_pushnumber(L, count);
    return 2;
}

// TrnName (): the location's name and its localised title; nil for either that is missing.
int ScriptTrnName(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* name = ScriptLocation()->GetNameKey();
    const char* title =
        name ? localStrings.Get(CheckedFormat(kMaxTitleKey, "trn.%s", name).c_str(), true) : nullptr;
    if (name) lua_pushstring(L, name);
    else lua_pushnil(L);
    if (title) lua_pushstring(L, title);
    else lua_pushnil(L);
    return 2;
}

// TrnPersistent ([flag]): sets the location's persistent byte; returns it.
int ScriptTrnPersistent(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Location* location = ScriptLocation();
    if (lua_type(L, 1) == LUA_TNUMBER) location->persistent = ArgFlag(L, 1) ? 1 : 0;
    return PushOneOrNothing(L, location->persistent != 0);
}

// TerrainEnableUpdate ([flag]), TerrainEnableRender ([flag]).
int ScriptTerrainEnableUpdate(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    return LocationByteSwitch(L, &Location::viewActive);
}
int ScriptTerrainEnableRender(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    return LocationByteSwitch(L, &Location::renderEnabled);
}

// BkgColor ([red], [green], [blue], [alpha]): replaces the given channels and stores the colour
// again (also without arguments), which makes it the frame's clear colour; returns the four.
int ScriptBkgColor(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Location* location = ScriptLocation();
    const uint32_t old = location->backgroundColour.packed;
    const uint32_t red = ArgChannel(L, 1, (old >> 16) & 0xFF);
    const uint32_t green = ArgChannel(L, 2, (old >> 8) & 0xFF);
    const uint32_t blue = ArgChannel(L, 3, old & 0xFF);
    const uint32_t alpha = ArgChannel(L, 4, old >> 24);
    const uint32_t packed = (alpha << 24) | (red << 16) | (green << 8) | blue;
    location->SetBackgroundColour(packed);
    background.clearColour = packed;
    lua_pushnumber(L, red);
    lua_pushnumber(L, green);
    lua_pushnumber(L, blue);
    lua_pushnumber(L, alpha);
    return 4;
}

// TerrainLightColor ([red], [green], [blue]): replaces the given channels of the light colour; the
// location is told only when one was given. Returns the three.
int ScriptTerrainLightColor(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Location* location = ScriptLocation();
    const uint32_t old = location->lightColour.packed;
    const uint32_t red = ArgChannel(L, 1, (old >> 16) & 0xFF);
    const uint32_t green = ArgChannel(L, 2, (old >> 8) & 0xFF);
    const uint32_t blue = ArgChannel(L, 3, old & 0xFF);
    if (IsScriptNumber(L, 1) || IsScriptNumber(L, 2) || IsScriptNumber(L, 3))
        location->SetLightColour(red / 255.0f, green / 255.0f, blue / 255.0f, 0.0f);
    lua_pushnumber(L, red);
    lua_pushnumber(L, green);
    lua_pushnumber(L, blue);
    return 3;
}

// FogMax (): the fog's far limit, fixed.
int ScriptFogMax(lua_State* L) {
    lua_pushnumber(L, 2000);
    return 1;
}

// ComputeLights ([any]): recomputes the static lighting, with shadows when argument 1 is a number.
int ScriptComputeLights(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ScriptLocation()->ComputeLighting(lua_type(L, 1) == LUA_TNUMBER);
    return ScriptNoResults();
}

// CanSafeSetTime (name): 1 when the time-of-day preset of that name can be reached now.
int ScriptCanSafeSetTime(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* name = ArgString(L, "CanSafeSetTime", 1);
    const TimeEnvironmentTable* times = ScriptLocation()->timeEnvironments;
    return PushOneOrNothing(L, times && times->CanGoToName(name, nullptr, nullptr));
}

// SafeSetTime (name, [fade seconds = 2]).
int ScriptSafeSetTime(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* name = ArgString(L, "SafeSetTime", 1);
    const float seconds = static_cast<float>(OptNumber(L, 2, 2.0));
    if (TimeEnvironmentTable* times = ScriptLocation()->timeEnvironments) times->GoToName(name, seconds);
    return ScriptNoResults();
}

// IsActiveTime ([name]): with an active preset, 1 without a name or when the name equals its name
// exactly.
int ScriptIsActiveTime(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const TimeEnvironmentTable* times = ScriptLocation()->timeEnvironments;
    if (!times || !times->current) return ScriptNoResults();
    const char* name = OptString(L, 1);
    return PushOneOrNothing(L, !name || times->current->name == name);
}

// LoadModel (file): a ".temp" object text file through the level objects, any other file as a new
// placed model; what loads joins the location, a model that does not is deleted.
int ScriptLoadModel(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* file = ArgString(L, "LoadModel", 1);
    if (!ScriptMayRead("LoadModel", file)) return ScriptNoResults();
    Location* location = ScriptLocation();
    const char* extension = FindExtension(file);
    if (extension && strcasecmp(extension, "temp") == 0) {
        // The object reader takes a game path alone: any other is refused where the person sees it.
        if (!IsSafeGamePath(file)) {
            WarnOnConsole("", file, 0, "LoadModel: \"%s\" is refused: object files are read by their game path in "
                          "the data folders", file);
            return ScriptNoResults();
        }
        if (LevelObject* object = location->levelObjects->LoadObjectFile(file)) location->AddObject(object);
        return ScriptNoResults();
    }
    auto* model = new PlacedModel;
    model->SetLocation(location);
    if (!model->Load(file, -1)) {
        delete model;
        return ScriptNoResults();
    }
    location->AddObject(model);
    return ScriptNoResults();
}

// LoadDynObj (definition name): a new dynamic object of the definition in the location; an actor
// takes its AI profile and the game's level. The script learns nothing of the new object.
int ScriptLoadDynObj(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* name = ArgString(L, "LoadDynObj", 1);
    if (!ScriptMayRead("LoadDynObj", name)) return ScriptNoResults();
    Location* location = ScriptLocation();
    DynamicObject* object = location->dynamicObjects->CreateAndAdd(name, true);
    if (!object) return ScriptNoResults();
    if (Actor* actor = AsActor(object)) {
        actor->AttachProfile();
        levelScaling.AddObject(actor);
    }
    object->OnLocationPrepare();
    location->AddObject(object);
    return ScriptNoResults();
}

// AddLayers (file): a model effect layer list into the layer registry.
int ScriptAddLayers(lua_State* L) {
    const char* file = ArgString(L, "AddLayers", 1);
    if (ScriptMayRead("AddLayers", file)) modelEffectLibrary.LoadList(file);
    return ScriptNoResults();
}

// SetActorType (text): the hero tags from its first four characters.
int ScriptSetActorType(lua_State* L) {
    SetHeroTagFromString(ArgString(L, "SetActorType", 1), 4);
    return ScriptNoResults();
}

// AiWalking ([flag]): whether the AI may send idle actors wandering.
int ScriptAiWalking(lua_State* L) {
    if (lua_type(L, 1) == LUA_TNUMBER) AiController::wanderPermitted = ArgFlag(L, 1) ? 1 : 0;
    return ScriptNoResults();
}

// RenderObjects ([flag]), RenderObjectsHUD ([flag]), UpdateObjects ([flag]): 1 or nil.
int ScriptRenderObjects(lua_State* L) { return WorldSwitch(L, renderObjectsSwitch); }
int ScriptRenderObjectsHUD(lua_State* L) { return WorldSwitch(L, renderObjectsHudSwitch); }
int ScriptUpdateObjects(lua_State* L) { return WorldSwitch(L, updateObjectsSwitch); }

// GroundPoint (vector): the vector as a new table.
int ScriptGroundPoint(lua_State* L) {
    PushVec3(L, ArgPosition(L, "GroundPoint", 1));
    return 1;
}

// The hero's resurrect hook does nothing, so nothing happens.
int ScriptResurrect(lua_State*) { return ScriptNoResults(); }

// Rows whose work went elsewhere: they only check their arguments.
int ScriptGenerateItem(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "GenerateItem", 1);
    return ScriptNoResults();
}
int ScriptTrnObjName(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "TrnObjName", 1);
    return ScriptNoResults();
}
int ScriptAddItemsToShop(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "AddItemsToShop", 1);
    if (!lua_istable(L, 2)) ScriptArgError(L, "AddItemsToShop", 2);
    return ScriptNoResults();
}
int ScriptRemoveItemsFromShop(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ArgNumber(L, "RemoveItemsFromShop", 1);
    return ScriptNoResults();
}
int ScriptExplosion(lua_State* L) {
    ArgPosition(L, "Explosion", 1);
    ArgNumber(L, "Explosion", 2);
    ArgNumber(L, "Explosion", 3);
    return ScriptNoResults();
}
int ScriptRemoveModel(lua_State* L) {
    ArgNumber(L, "RemoveModel", 1);
    return ScriptNoResults();
}
int ScriptGetObject3DAnimList(lua_State* L) {
    ArgNumber(L, "GetObject3DAnimList", 1);
    return ScriptNoResults();
}
int ScriptGetObject3DFastAnimList(lua_State* L) {
    ArgNumber(L, "GetObject3DFastAnimList", 1);
    return ScriptNoResults();
}
int ScriptTeleport(lua_State* L) {
    ArgString(L, "_Teleport", 1);
    ArgString(L, "_Teleport", 2);
    return ScriptNoResults();
}
int ScriptLoadRandomItemDefs(lua_State* L) {
    ArgString(L, "LoadRandomItemDefs", 1);
    return ScriptNoResults();
}
