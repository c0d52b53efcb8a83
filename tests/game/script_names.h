/*
 * Holds two fixed tables of script names and a walk that reads the function names out of a live
 * Lua state. The first table keeps its names in registration order, so the position of an entry
 * carries meaning. The second is alphabetical without regard to case, with the names that begin
 * with an underscore at its end. The walk returns a std::set, which sorts by byte value: capitals
 * come before the underscore and the underscore before small letters. Neither table has that
 * order, so a comparison with the walk's result has to put the table's names into a set first.
 */
#pragma once
// The game's script names as the tests know them, and the function globals of a state.

#include <set>
#include <string>

#include "platform/lua/script_compat.h"

// The game's names, in registration order.
inline const char* const kGameNames[] = {
    "ReloadFontTextures", "PrintFontToFile", "TOAdd", "TOSort", "TOFind", "GenerateItem", "Name", "CodeName",
    "NameDisplay", "Description", "MouseOverObject", "ObjectType", "ObjectClass", "SetObjectClass", "BBox2D",
    "RenderObjects", "RenderObjectsHUD", "UpdateObjects", "Resurrect", "GroundPoint", "GroundPosition",
    "StopFrameMode", "GetBonePos", "GetBones", "Alpha", "FDateTime", "FindDir", "lua_setgcthreshold",
    "NameSavedGame", "SaveScreenToFile", "CreateDirectory", "RemoveDirectory", "PlaceVector", "Explosion",
    "strchr", "GetScale", "SetScale", "DirToAngle", "TasksEnabled", "Rotate", "RotateToPoint", "GetFileName",
    "SetNameDisplay", "CharUpper", "CharLower", "ASSaveDisabledObjects", "ASRestoreDisabledObjects",
    "GameRender", "Flip", "ClearScene", "CreateCFontSmall", "AssignCFontSmall", "AssignCFont", "PlayAvi",
    "PlayIntroAvi", "StrInFile", "SetRewindCutsceneKey", "GoListRemoveAll", "GoListRemoveNonpersistent",
    "Str", "Place", "Anim", "LocationExit_Walk", "Object", "Hidden", "GCDemo", "GCEditor", "GCFullStart",
    "GCFullBalance", "SetBeginTrn", "MainTheme", "AngleDist", "GetLetter", "SLen", "AddHighScore",
    "AddHighScore2", "AddHighScoreFloat", "GetHighScores", "GetHighScoresFloat", "IntToShort", "ShortToInt",
    "GetIdent", "SetIdent", "SetMiniGameAvailable", "GetMiniGamesAvailable", "GetFilesList", "GetDrivesList",
    "GetMainDir", "StrCmp", "LoadModel", "LoadDynObj", "LoadModelExt", "LoadCameraModel",
    "SetCameraClickEvent", "SetCameraActive", "ObjectPos", "RemoveModel", "BrushSize", "BrushShape",
    "BrushSmooth", "LoadBridge", "CameraPos", "CameraDir", "CameraVUp", "CameraRx", "CameraRy",
    "CameraPosDir", "CamPathInit", "CamPathAddPoint", "CamPathSelectPoint", "CamPathDelPoint",
    "CamPathChangePoint", "CamPathDistToCurrentPoint", "CamPathCompile", "CamPathDraw", "CamPathStart",
    "CamPathStop", "CamPathGetPos", "CamPathGetDir", "CamPathSave", "CamPathLoad", "TerrainSave", "TerrainSaveMap",
    "TerrainLoad", "TerrainImportHACK", "TerrainCopy", "TrnMngrFree", "_Teleport", "CreateTerrainEffect",
    "Fog", "FogMax", "BkgColor", "TerrainLightColor", "Margin3D", "TerrainLoaded", "TerrainEnableEditor",
    "TerrainEnableUpdate", "TerrainEnableRender", "CameraEnable", "ScaleWidth", "ScaleHeight",
    "GetObject3DAnimList", "GetObject3DFastAnimList", "_WalkActivesToCursor", "ComputeLights",
    "CreateNewLocation", "CameraStandard", "CameraSaveNewStandardToFile", "CameraLoadStandardFromFile",
    "AddGUI", "GUIVisible", "GUIIsModal", "GUIClear", "GUIChangeVisible", "ObjEvSetOneImageAlpha",
    "ObjEvImageFHeight", "GUIActMemoSetText", "GUIActMemoAddText", "GUIActMemoSetFont", "GUISetActMemo",
    "GUIEnableUpdate", "GUIEnableRender", "CutFileExt", "MapEnable", "RunMode", "TraceActor", "FreePoints",
    "GUISetAct", "GUISetObjText", "GUIObjText", "GUIEditMaxWidthFactor", "GUIOnChangeVis", "GUISetRender",
    "GUIRender", "IsFileInDir", "ExtractFileExt", "ExtractFileName", "StrCutSubStr", "GetGroupsTxr",
    "SetActGroupTxr", "CreateDevObj", "CreateShaft", "SetDevObjName", "DevSoundPointVolume",
    "DevSoundPointReach", "DevSoundPointEnabled", "DevFxPointEnabled", "DevLightPointColor",
    "DevLightPointRange", "DevLightPointDynamic", "ScreenShot", "SaveGroup", "LoadGroup", "WaterColor",
    "SmokeColor", "LoadRandomItemDefs", "LoadCursors", "SetCursor", "GUILoadCfg", "UseMedKit", "UseBattery",
    "ActFrameTime", "SetDefCursor", "SetOnLowLife", "SetOnLowEnergy", "GetFilesDescription", "PlayMDLAnim",
    "MDLTexture", "MDLTextures", "EnableParticle", "EnableTEObj", "EnableFxPoint", "SetStepSound",
    "GetTrnId", "CountGameObjects", "RepairMode", "ObjEvGUISetVis", "AddQuest", "AddDialogs", "AddFaces",
    "AddBalloons", "TrnName", "TrnBioName", "TrnMusic", "MapBkgTexture", "MapBkgAlpha", "MapBkgRot90",
    "ListQuests", "ReloadQuest", "ActivateQuest", "GloryQuest", "FailQuest", "ListDialogs", "ReloadDialog",
    "ActivateDialog", "HeroGUIVis", "HeroGUIChangeVis", "Gamma", "TrnObjName", "AddItemsToShop",
    "RemoveItemsFromShop", "TrnPersistent", "TrnAvailable", "SoundsClear", "OpenALVolume", "TeleportActive",
    "TeleportDest", "TeleportStart", "TeleportDo", "TeleportEnd", "_TeleportEnd", "TeleportQuick",
    "TeleportID", "AddLayers", "ObjectsInArea", "StartGame", "EndGame", "LoadGame", "SaveGame", "AiWalking",
    "LocalText", "FileToStr", "SetGUIImage", "GetSaveDir", "CreateUser", "ActUser", "GetUsersList",
    "UserByDir", "GetGameInfo", "DynamicLights", "GetDisplayModes", "GetDisplayMode", "SetDisplayMode",
    "ShadowsType", "FxType", "Difficulty", "AutoSave", "TrnAutoSave", "Cheat", "Fsaa", "GetTerrainTxrs",
    "GetTerrainGrTxrs", "GetTerrainTxr", "SetActTrnTxr", "SetTrnTxrSample", "RunSlideShow", "CanSafeSetTime",
    "SafeSetTime", "IsActiveTime", "PlaceActorOnPoint", "UseIup", "SetActorType", "SearchTextures",
    "SaveTxrLinks", "LoadTxrLinks", "ModelsSaveMatNames", "GenerateError",
};

// The names that are registered and do nothing.
inline const char* const kDoNothingNames[] = {
    "ActivateDialog", "ActivateQuest", "AddBalloons", "AddDialogs", "AddFaces", "AddQuest", "Alpha", "Anim",
    "ASRestoreDisabledObjects", "ASSaveDisabledObjects", "BBox2D", "CameraVUp", "CodeName",
    "CountGameObjects", "CreateTerrainEffect", "Description", "DevFxPointEnabled", "DevLightPointColor",
    "DevLightPointDynamic", "DevLightPointRange", "DevSoundPointEnabled", "DevSoundPointReach",
    "EnableFxPoint", "EnableParticle", "EnableTEObj", "FailQuest", "Fog", "FreePoints", "FxType",
    "GetBonePos", "GetBones", "GetFileName", "GetGameInfo", "GetScale", "GetTerrainGrTxrs", "GetTerrainTxr",
    "GetTerrainTxrs", "GetUsersList", "GloryQuest", "GoListRemoveAll", "GoListRemoveNonpersistent",
    "GroundPosition", "GUILoadCfg", "HeroGUIChangeVis", "HeroGUIVis", "Hidden", "ListDialogs", "ListQuests",
    "LoadBridge", "LoadCameraModel", "LoadGroup", "LoadModelExt", "LocationExit_Walk", "MapBkgAlpha",
    "MapBkgRot90", "MapBkgTexture", "MapEnable", "MDLTexture", "MDLTextures", "MouseOverObject", "Name",
    "NameDisplay", "Object", "ObjectClass", "ObjectPos", "ObjectsInArea", "ObjectType", "Place",
    "PlaceActorOnPoint", "PlaceVector", "PlayMDLAnim", "ReloadDialog", "ReloadQuest", "Rotate",
    "RotateToPoint", "RunMode", "SetActTrnTxr", "SetCameraActive", "SetCameraClickEvent", "SetNameDisplay",
    "SetObjectClass", "SetOnLowEnergy", "SetOnLowLife", "SetScale", "SetStepSound", "ShadowsType",
    "SmokeColor", "StopFrameMode", "StrInFile", "TeleportActive", "TeleportDest", "TeleportDo",
    "TeleportEnd", "TeleportID", "TeleportQuick", "TeleportStart", "TraceActor", "TrnAvailable",
    "TrnBioName", "TrnMusic", "UseBattery", "UseIup", "UseMedKit", "UserByDir", "WaterColor", "_TeleportEnd",
    "_WalkActivesToCursor",
};

// Collects the names by stepping through the globals table itself, so a function counts whoever
// put it there, be it a library, the game or a script that ran before the call. With the globals f
// = a function, n = 5 and [1] = a function the result is just "f": n is no function and 1 is no
// string key. The walk is raw, so names that a metatable would supply on lookup are not found. The
// stack ends at the height it had on entry.
inline std::set<std::string> FunctionGlobals(lua_State* L) {
    std::set<std::string> names;
    // A nil key asks lua_next for the first entry; without it the call would take whatever lies on
    // top of the stack as the key to go on from.
    lua_pushnil(L);
    // Each step pops the previous key and pushes the next key with its value, key at -2 and value
    // at -1. At the end it returns 0 and pushes nothing, so no cleanup is needed after the loop.
    // The globals are named by a pseudo-index, which stays valid while the stack grows and
    // shrinks.
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // The key's type must be tested before lua_tostring is called. That function turns a
        // number key into a string in place on the stack, and the next lua_next would then be
        // given a key that it can't find in the table. lua_isfunction accepts both C functions and
        // functions written in Lua. The set makes its own copy of the text, so the name outlives
        // the stack slot.
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) names.insert(lua_tostring(L, -2));
        // Takes off the value alone. The key has to stay on top, because the next lua_next
        // continues from it; popping both would break the walk.
        lua_pop(L, 1);
    }
    // The order in which Lua visits a table is unspecified, but the set makes the result the same
    // for equal contents.
    return names;
}
