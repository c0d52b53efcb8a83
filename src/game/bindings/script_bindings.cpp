/*
 * Gives the scripts their game functions by setting Lua globals from a table of names and function
 * pointers. A first pass sets a plain closure for each row; a second replaces the globals named in
 * a shorter list with a wrapper that holds the plain closure as its upvalue. On a script's call
 * the wrapper asks the session whether held calls wait. If none do, it passes arguments and
 * results straight through; otherwise it packs function and arguments into a Lua table and hands
 * the session a callback, which later unpacks the table and makes the call protected. The second
 * pass depends on the first.
 */
#include "game/bindings/script_bindings.h"

#include <iterator>

#include "app/shell/console.h"
#include "game/script/script_host.h"
#include "game/session/game_session.h"
#include "game/bindings/script_camera.h"
#include "game/bindings/script_display.h"
#include "game/bindings/script_editor.h"
#include "game/bindings/script_files.h"
#include "game/bindings/script_fonts.h"
#include "game/bindings/script_game_flow.h"
#include "game/bindings/script_gui.h"
#include "game/bindings/script_location.h"
#include "game/bindings/script_settings.h"
#include "game/bindings/script_strings.h"
#include "game/bindings/script_slide_show.h"
#include "platform/lua/script_compat.h"

namespace {

// Returns no values and raises nothing: the program's crash report is not for scripts to start.
int ScriptGenerateError(lua_State*) { return 0; }

// One row of the table below. Rows are filled by position, name first and function second, so the
// order of the two fields matters to every initializer.
struct GameScriptFunction {
    // The global's exact spelling, case included, as lua_setglobal receives it. A function that
    // must wait behind held calls is found again by this same text in kWaitBehindHeldCall, so a
    // renamed row needs the same change there.
    const char* name;
    // Registered without upvalues, so a function placed here has to get what it needs from its
    // arguments or from the program's globals. Several names may share one function, as the
    // ScriptNoOp rows do.
    lua_CFunction function;
};

// In registration order. ScriptNoOp: names the scripts may call that do nothing, with or without a
// location.
const GameScriptFunction kGameScriptFunctions[] = {
    {"ReloadFontTextures", ScriptBinding<ScriptReloadFontTextures>},
    {"PrintFontToFile", ScriptBinding<ScriptPrintFontToFile>},
    {"TOAdd", ScriptBinding<ScriptTOAdd>},
    {"TOSort", ScriptBinding<ScriptTOSort>},
    {"TOFind", ScriptBinding<ScriptTOFind>},
    {"GenerateItem", ScriptBinding<ScriptGenerateItem>},
    {"Name", ScriptNoOp},
    {"CodeName", ScriptNoOp},
    {"NameDisplay", ScriptNoOp},
    {"Description", ScriptNoOp},
    {"MouseOverObject", ScriptNoOp},
    {"ObjectType", ScriptNoOp},
    {"ObjectClass", ScriptNoOp},
    {"SetObjectClass", ScriptNoOp},
    {"BBox2D", ScriptNoOp},
    {"RenderObjects", ScriptBinding<ScriptRenderObjects>},
    {"RenderObjectsHUD", ScriptBinding<ScriptRenderObjectsHUD>},
    {"UpdateObjects", ScriptBinding<ScriptUpdateObjects>},
    {"Resurrect", ScriptBinding<ScriptResurrect>},
    {"GroundPoint", ScriptBinding<ScriptGroundPoint>},
    {"GroundPosition", ScriptNoOp},
    {"StopFrameMode", ScriptNoOp},
    {"GetBonePos", ScriptNoOp},
    {"GetBones", ScriptNoOp},
    {"Alpha", ScriptNoOp},
    {"FDateTime", ScriptBinding<ScriptFDateTime>},
    {"FindDir", ScriptBinding<ScriptFindDir>},
    {"lua_setgcthreshold", ScriptBinding<ScriptSetGcThreshold>},
    {"NameSavedGame", ScriptBinding<ScriptNameSavedGame>},
    {"SaveScreenToFile", ScriptBinding<ScriptSaveScreenToFile>},
    {"CreateDirectory", ScriptBinding<ScriptCreateDirectory>},
    {"RemoveDirectory", ScriptBinding<ScriptRemoveDirectory>},
    {"PlaceVector", ScriptNoOp},
    {"Explosion", ScriptBinding<ScriptExplosion>},
    {"strchr", ScriptBinding<ScriptStrchr>},
    {"GetScale", ScriptNoOp},
    {"SetScale", ScriptNoOp},
    {"DirToAngle", ScriptBinding<ScriptDirToAngle>},
    {"TasksEnabled", ScriptBinding<ScriptTasksEnabled>},
    {"Rotate", ScriptNoOp},
    {"RotateToPoint", ScriptNoOp},
    {"GetFileName", ScriptNoOp},
    {"SetNameDisplay", ScriptNoOp},
    {"CharUpper", ScriptBinding<ScriptCharUpper>},
    {"CharLower", ScriptBinding<ScriptCharLower>},
    {"ASSaveDisabledObjects", ScriptNoOp},
    {"ASRestoreDisabledObjects", ScriptNoOp},
    {"GameRender", ScriptBinding<ScriptGameRender>},
    {"Flip", ScriptBinding<ScriptFlip>},
    {"ClearScene", ScriptBinding<ScriptClearScene>},
    {"CreateCFontSmall", ScriptBinding<ScriptCreateCFontSmall>},
    {"AssignCFontSmall", ScriptBinding<ScriptAssignCFontSmall>},
    {"AssignCFont", ScriptBinding<ScriptAssignCFont>},
    {"PlayAvi", ScriptBinding<ScriptPlayAvi>},
    {"PlayIntroAvi", ScriptBinding<ScriptPlayIntroAvi>},
    {"StrInFile", ScriptNoOp},
    {"SetRewindCutsceneKey", ScriptBinding<ScriptSetRewindCutsceneKey>},
    {"GoListRemoveAll", ScriptNoOp},
    {"GoListRemoveNonpersistent", ScriptNoOp},
    {"Str", ScriptBinding<ScriptStr>},
    {"Place", ScriptNoOp},
    {"Anim", ScriptNoOp},
    {"LocationExit_Walk", ScriptNoOp},
    {"Object", ScriptNoOp},
    {"Hidden", ScriptNoOp},
    {"GCDemo", ScriptBinding<ScriptGCDemo>},
    {"GCEditor", ScriptBinding<ScriptGCEditor>},
    {"GCFullStart", ScriptBinding<ScriptGCFullStart>},
    {"GCFullBalance", ScriptBinding<ScriptGCFullBalance>},
    {"SetBeginTrn", ScriptBinding<ScriptSetBeginTrn>},
    {"MainTheme", ScriptBinding<ScriptMainTheme>},
    {"AngleDist", ScriptBinding<ScriptAngleDist>},
    {"GetLetter", ScriptBinding<ScriptGetLetter>},
    {"SLen", ScriptBinding<ScriptSLen>},
    {"AddHighScore", ScriptBinding<ScriptAddHighScore>},
    {"AddHighScore2", ScriptBinding<ScriptAddHighScore2>},
    {"AddHighScoreFloat", ScriptBinding<ScriptAddHighScoreFloat>},
    {"GetHighScores", ScriptBinding<ScriptGetHighScores>},
    {"GetHighScoresFloat", ScriptBinding<ScriptGetHighScoresFloat>},
    {"IntToShort", ScriptBinding<ScriptIntToShort>},
    {"ShortToInt", ScriptBinding<ScriptShortToInt>},
    {"GetIdent", ScriptBinding<ScriptGetIdent>},
    {"SetIdent", ScriptBinding<ScriptSetIdent>},
    {"SetMiniGameAvailable", ScriptBinding<ScriptSetMiniGameAvailable>},
    {"GetMiniGamesAvailable", ScriptBinding<ScriptGetMiniGamesAvailable>},
    {"GetFilesList", ScriptBinding<ScriptGetFilesList>},
    {"GetDrivesList", ScriptBinding<ScriptGetDrivesList>},
    {"GetMainDir", ScriptBinding<ScriptGetMainDir>},
    {"StrCmp", ScriptBinding<ScriptStrCmp>},
    {"LoadModel", ScriptBinding<ScriptLoadModel>},
    {"LoadDynObj", ScriptBinding<ScriptLoadDynObj>},
    {"LoadModelExt", ScriptNoOp},
    {"LoadCameraModel", ScriptNoOp},
    {"SetCameraClickEvent", ScriptNoOp},
    {"SetCameraActive", ScriptNoOp},
    {"ObjectPos", ScriptNoOp},
    {"RemoveModel", ScriptBinding<ScriptRemoveModel>},
    {"BrushSize", ScriptBinding<ScriptBrushSize>},
    {"BrushShape", ScriptBinding<ScriptBrushShape>},
    {"BrushSmooth", ScriptBinding<ScriptBrushSmooth>},
    {"LoadBridge", ScriptNoOp},
    {"CameraPos", ScriptBinding<ScriptCameraPos>},
    {"CameraDir", ScriptBinding<ScriptCameraDir>},
    {"CameraVUp", ScriptNoOp},
    {"CameraRx", ScriptBinding<ScriptCameraRx>},
    {"CameraRy", ScriptBinding<ScriptCameraRy>},
    {"CameraPosDir", ScriptBinding<ScriptCameraPosDir>},
    {"CamPathInit", ScriptBinding<ScriptCamPathInit>},
    {"CamPathAddPoint", ScriptBinding<ScriptCamPathAddPoint>},
    {"CamPathSelectPoint", ScriptBinding<ScriptCamPathSelectPoint>},
    {"CamPathDelPoint", ScriptBinding<ScriptCamPathDelPoint>},
    {"CamPathChangePoint", ScriptBinding<ScriptCamPathChangePoint>},
    {"CamPathDistToCurrentPoint", ScriptBinding<ScriptCamPathDistToCurrentPoint>},
    {"CamPathCompile", ScriptBinding<ScriptCamPathCompile>},
    {"CamPathDraw", ScriptBinding<ScriptCamPathDraw>},
    {"CamPathStart", ScriptBinding<ScriptCamPathStart>},
    {"CamPathStop", ScriptBinding<ScriptCamPathStop>},
    {"CamPathGetPos", ScriptBinding<ScriptCamPathGetPos>},
    {"CamPathGetDir", ScriptBinding<ScriptCamPathGetDir>},
    {"CamPathSave", ScriptBinding<ScriptCamPathSave>},
    {"CamPathLoad", ScriptBinding<ScriptCamPathLoad>},
    {"TerrainSave", ScriptBinding<ScriptTerrainSave>},
    {"TerrainSaveMap", ScriptBinding<ScriptTerrainSaveMap>},
    {"TerrainLoad", ScriptBinding<ScriptTerrainLoad>},
    {"TerrainImportHACK", ScriptBinding<ScriptTerrainImportHACK>},
    {"TerrainCopy", ScriptBinding<ScriptTerrainCopy>},
    {"TrnMngrFree", ScriptBinding<ScriptTrnMngrFree>},
    {"_Teleport", ScriptBinding<ScriptTeleport>},
    {"CreateTerrainEffect", ScriptNoOp},
    {"Fog", ScriptNoOp},
    {"FogMax", ScriptBinding<ScriptFogMax>},
    {"BkgColor", ScriptBinding<ScriptBkgColor>},
    {"TerrainLightColor", ScriptBinding<ScriptTerrainLightColor>},
    {"Margin3D", ScriptBinding<ScriptMargin3D>},
    {"TerrainLoaded", ScriptBinding<ScriptTerrainLoaded>},
    {"TerrainEnableEditor", ScriptBinding<ScriptTerrainEnableEditor>},
    {"TerrainEnableUpdate", ScriptBinding<ScriptTerrainEnableUpdate>},
    {"TerrainEnableRender", ScriptBinding<ScriptTerrainEnableRender>},
    {"CameraEnable", ScriptBinding<ScriptCameraEnable>},
    {"ScaleWidth", ScriptBinding<ScriptScaleWidth>},
    {"ScaleHeight", ScriptBinding<ScriptScaleHeight>},
    {"GetObject3DAnimList", ScriptBinding<ScriptGetObject3DAnimList>},
    {"GetObject3DFastAnimList", ScriptBinding<ScriptGetObject3DFastAnimList>},
    {"_WalkActivesToCursor", ScriptNoOp},
    {"ComputeLights", ScriptBinding<ScriptComputeLights>},
    {"CreateNewLocation", ScriptBinding<ScriptCreateNewLocation>},
    {"CameraStandard", ScriptBinding<ScriptCameraStandard>},
    {"CameraSaveNewStandardToFile", ScriptBinding<ScriptCameraSaveNewStandardToFile>},
    {"CameraLoadStandardFromFile", ScriptBinding<ScriptCameraLoadStandardFromFile>},
    {"AddGUI", ScriptBinding<ScriptAddGUI>},
    {"GUIVisible", ScriptBinding<ScriptGUIVisible>},
    {"GUIIsModal", ScriptBinding<ScriptGUIIsModal>},
    {"GUIClear", ScriptBinding<ScriptGUIClear>},
    {"GUIChangeVisible", ScriptBinding<ScriptGUIChangeVisible>},
    {"ObjEvSetOneImageAlpha", ScriptBinding<ScriptObjEvSetOneImageAlpha>},
    {"ObjEvImageFHeight", ScriptBinding<ScriptObjEvImageFHeight>},
    {"GUIActMemoSetText", ScriptBinding<ScriptGUIActMemoSetText>},
    {"GUIActMemoAddText", ScriptBinding<ScriptGUIActMemoAddText>},
    {"GUIActMemoSetFont", ScriptBinding<ScriptGUIActMemoSetFont>},
    {"GUISetActMemo", ScriptBinding<ScriptGUISetActMemo>},
    {"GUIEnableUpdate", ScriptBinding<ScriptGUIEnableUpdate>},
    {"GUIEnableRender", ScriptBinding<ScriptGUIEnableRender>},
    {"CutFileExt", ScriptBinding<ScriptCutFileExt>},
    {"MapEnable", ScriptNoOp},
    {"RunMode", ScriptNoOp},
    {"TraceActor", ScriptNoOp},
    {"FreePoints", ScriptNoOp},
    {"GUISetAct", ScriptBinding<ScriptGUISetAct>},
    {"GUISetObjText", ScriptBinding<ScriptGUISetObjText>},
    {"GUIObjText", ScriptBinding<ScriptGUIObjText>},
    {"GUIEditMaxWidthFactor", ScriptBinding<ScriptGUIEditMaxWidthFactor>},
    {"GUIOnChangeVis", ScriptBinding<ScriptGUIOnChangeVis>},
    {"GUISetRender", ScriptBinding<ScriptGUISetRender>},
    {"GUIRender", ScriptBinding<ScriptGUIRender>},
    {"IsFileInDir", ScriptBinding<ScriptIsFileInDir>},
    {"ExtractFileExt", ScriptBinding<ScriptExtractFileExt>},
    {"ExtractFileName", ScriptBinding<ScriptExtractFileName>},
    {"StrCutSubStr", ScriptBinding<ScriptStrCutSubStr>},
    {"GetGroupsTxr", ScriptBinding<ScriptGetGroupsTxr>},
    {"SetActGroupTxr", ScriptBinding<ScriptSetActGroupTxr>},
    {"CreateDevObj", ScriptBinding<ScriptCreateDevObj>},
    {"CreateShaft", ScriptBinding<ScriptCreateShaft>},
    {"SetDevObjName", ScriptBinding<ScriptSetDevObjName>},
    {"DevSoundPointVolume", ScriptBinding<ScriptDevSoundPointVolume>},
    {"DevSoundPointReach", ScriptNoOp},
    {"DevSoundPointEnabled", ScriptNoOp},
    {"DevFxPointEnabled", ScriptNoOp},
    {"DevLightPointColor", ScriptNoOp},
    {"DevLightPointRange", ScriptNoOp},
    {"DevLightPointDynamic", ScriptNoOp},
    {"ScreenShot", ScriptBinding<ScriptScreenShot>},
    {"SaveGroup", ScriptBinding<ScriptSaveGroup>},
    {"LoadGroup", ScriptNoOp},
    {"WaterColor", ScriptNoOp},
    {"SmokeColor", ScriptNoOp},
    {"LoadRandomItemDefs", ScriptBinding<ScriptLoadRandomItemDefs>},
    {"LoadCursors", ScriptBinding<ScriptLoadCursors>},
    {"SetCursor", ScriptBinding<ScriptSetCursor>},
    {"GUILoadCfg", ScriptNoOp},
    {"UseMedKit", ScriptNoOp},
    {"UseBattery", ScriptNoOp},
    {"ActFrameTime", ScriptBinding<ScriptActFrameTime>},
    {"SetDefCursor", ScriptBinding<ScriptSetDefCursor>},
    {"SetOnLowLife", ScriptNoOp},
    {"SetOnLowEnergy", ScriptNoOp},
    {"GetFilesDescription", ScriptBinding<ScriptGetFilesDescription>},
    {"PlayMDLAnim", ScriptNoOp},
    {"MDLTexture", ScriptNoOp},
    {"MDLTextures", ScriptNoOp},
    {"EnableParticle", ScriptNoOp},
    {"EnableTEObj", ScriptNoOp},
    {"EnableFxPoint", ScriptNoOp},
    {"SetStepSound", ScriptNoOp},
    {"GetTrnId", ScriptBinding<ScriptGetTrnId>},
    {"CountGameObjects", ScriptNoOp},
    {"RepairMode", ScriptBinding<ScriptRepairMode>},
    {"ObjEvGUISetVis", ScriptBinding<ScriptObjEvGUISetVis>},
    {"AddQuest", ScriptNoOp},
    {"AddDialogs", ScriptNoOp},
    {"AddFaces", ScriptNoOp},
    {"AddBalloons", ScriptNoOp},
    {"TrnName", ScriptBinding<ScriptTrnName>},
    {"TrnBioName", ScriptNoOp},
    {"TrnMusic", ScriptNoOp},
    {"MapBkgTexture", ScriptNoOp},
    {"MapBkgAlpha", ScriptNoOp},
    {"MapBkgRot90", ScriptNoOp},
    {"ListQuests", ScriptNoOp},
    {"ReloadQuest", ScriptNoOp},
    {"ActivateQuest", ScriptNoOp},
    {"GloryQuest", ScriptNoOp},
    {"FailQuest", ScriptNoOp},
    {"ListDialogs", ScriptNoOp},
    {"ReloadDialog", ScriptNoOp},
    {"ActivateDialog", ScriptNoOp},
    {"HeroGUIVis", ScriptNoOp},
    {"HeroGUIChangeVis", ScriptNoOp},
    {"Gamma", ScriptBinding<ScriptGamma>},
    {"TrnObjName", ScriptBinding<ScriptTrnObjName>},
    {"AddItemsToShop", ScriptBinding<ScriptAddItemsToShop>},
    {"RemoveItemsFromShop", ScriptBinding<ScriptRemoveItemsFromShop>},
    {"TrnPersistent", ScriptBinding<ScriptTrnPersistent>},
    {"TrnAvailable", ScriptNoOp},
    {"SoundsClear", ScriptBinding<ScriptSoundsClear>},
    {"OpenALVolume", ScriptBinding<ScriptOpenALVolume>},
    {"TeleportActive", ScriptNoOp},
    {"TeleportDest", ScriptNoOp},
    {"TeleportStart", ScriptNoOp},
    {"TeleportDo", ScriptNoOp},
    {"TeleportEnd", ScriptNoOp},
    {"_TeleportEnd", ScriptNoOp},
    {"TeleportQuick", ScriptNoOp},
    {"TeleportID", ScriptNoOp},
    {"AddLayers", ScriptBinding<ScriptAddLayers>},
    {"ObjectsInArea", ScriptNoOp},
    {"StartGame", ScriptBinding<ScriptStartGame>},
    {"EndGame", ScriptBinding<ScriptEndGame>},
    {"LoadGame", ScriptBinding<ScriptLoadGame>},
    {"SaveGame", ScriptBinding<ScriptSaveGame>},
    {"AiWalking", ScriptBinding<ScriptAiWalking>},
    {"LocalText", ScriptBinding<ScriptLocalText>},
    {"FileToStr", ScriptBinding<ScriptFileToStr>},
    {"SetGUIImage", ScriptBinding<ScriptSetGUIImage>},
    {"GetSaveDir", ScriptBinding<ScriptGetSaveDir>},
    {"CreateUser", ScriptBinding<ScriptCreateUser>},
    {"ActUser", ScriptBinding<ScriptActUser>},
    {"GetUsersList", ScriptNoOp},
    {"UserByDir", ScriptNoOp},
    {"GetGameInfo", ScriptNoOp},
    {"DynamicLights", ScriptBinding<ScriptDynamicLights>},
    {"GetDisplayModes", ScriptBinding<ScriptGetDisplayModes>},
    {"GetDisplayMode", ScriptBinding<ScriptGetDisplayMode>},
    {"SetDisplayMode", ScriptBinding<ScriptSetDisplayMode>},
    {"ShadowsType", ScriptNoOp},
    {"FxType", ScriptNoOp},
    {"Difficulty", ScriptBinding<ScriptDifficulty>},
    {"AutoSave", ScriptBinding<ScriptAutoSave>},
    {"TrnAutoSave", ScriptBinding<ScriptTrnAutoSave>},
    {"Cheat", ScriptBinding<ScriptCheat>},
    {"Fsaa", ScriptBinding<ScriptFsaa>},
    {"GetTerrainTxrs", ScriptNoOp},
    {"GetTerrainGrTxrs", ScriptNoOp},
    {"GetTerrainTxr", ScriptNoOp},
    {"SetActTrnTxr", ScriptNoOp},
    {"SetTrnTxrSample", ScriptBinding<ScriptSetTrnTxrSample>},
    {"RunSlideShow", ScriptBinding<ScriptRunSlideShow>},
    {"CanSafeSetTime", ScriptBinding<ScriptCanSafeSetTime>},
    {"SafeSetTime", ScriptBinding<ScriptSafeSetTime>},
    {"IsActiveTime", ScriptBinding<ScriptIsActiveTime>},
    {"PlaceActorOnPoint", ScriptNoOp},
    {"UseIup", ScriptNoOp},
    {"SetActorType", ScriptBinding<ScriptSetActorType>},
    {"SearchTextures", ScriptBinding<ScriptSearchTextures>},
    {"SaveTxrLinks", ScriptBinding<ScriptSaveTxrLinks>},
    {"LoadTxrLinks", ScriptBinding<ScriptLoadTxrLinks>},
    {"ModelsSaveMatNames", ScriptBinding<ScriptModelsSaveMatNames>},
    {"GenerateError", ScriptGenerateError},
};
// Stops the build when a row is lost or added without this number being changed too. It counts
// rows only: a name entered twice still passes if the total is right, and the later row would then
// win, because registration sets the same global again.
static_assert(std::size(kGameScriptFunctions) == 297);

// The functions that change the windows, the location, its objects and camera, the display or the
// saves. Once a held script call has left a call for the frame step (a freeing function, SaveGame,
// ClearScene, a change of display mode), these wait behind it when held calls go on calling them
// before the step, so that the step makes the calls in the order the script made them: a window
// AddGUI makes after GUIClear stays, a model LoadModel places after TerrainLoad goes into the new
// location. One that waits answers nothing. The functions that only answer act at once, on the
// world as it is until the step.
const char* const kWaitBehindHeldCall[] = {
    // Windows and the cursor.
    "AddGUI", "GUIVisible", "GUIChangeVisible", "GUIClear", "ObjEvSetOneImageAlpha", "GUIActMemoSetText",
    "GUIActMemoAddText", "GUIActMemoSetFont", "GUISetActMemo", "GUIEnableUpdate", "GUIEnableRender", "GUISetAct",
    "GUISetObjText", "GUIEditMaxWidthFactor", "GUIOnChangeVis", "GUISetRender", "ObjEvGUISetVis", "SetGUIImage",
    "LoadCursors", "SetCursor", "SetDefCursor", "RunSlideShow",
    // Locations, their objects and their editing.
    "TerrainLoad", "TrnMngrFree", "CreateNewLocation", "TerrainImportHACK", "TerrainCopy", "TerrainSave", "LoadModel",
    "LoadDynObj", "RemoveModel", "_Teleport", "FogMax", "BkgColor", "TerrainLightColor", "Margin3D",
    "TerrainEnableEditor", "TerrainEnableUpdate", "TerrainEnableRender", "ComputeLights", "CreateDevObj", "CreateShaft",
    "SetTrnTxrSample", "BrushSize", "BrushShape", "BrushSmooth", "AddLayers", "AddItemsToShop", "RemoveItemsFromShop",
    "TrnPersistent", "SafeSetTime", "SetActorType", "Resurrect", "GenerateItem", "Explosion", "AiWalking",
    // The camera and its paths.
    "CameraPos", "CameraDir", "CameraRx", "CameraRy", "CameraPosDir", "CameraEnable", "CameraStandard",
    "CameraLoadStandardFromFile", "CamPathInit", "CamPathAddPoint", "CamPathSelectPoint", "CamPathDelPoint",
    "CamPathChangePoint", "CamPathCompile", "CamPathStart", "CamPathStop", "CamPathLoad",
    // The display and the game.
    "SetDisplayMode", "Fsaa", "Gamma", "DynamicLights", "ClearScene", "StartGame", "EndGame", "LoadGame", "SaveGame",
    "Cheat",
};

// A waiting call at the frame step: the function with the arguments it was given, its results dropped.
// A failed call stops the game for the script error, as the other calls out do.
void MakeWaitingCall(int ref, int count) {
    // The state is read again here and not carried over from the time of queueing, so the callback
    // needs nothing but two integers.
    lua_State* L = scriptState;
    // Without a state there is no table to fetch and nothing to call, so the waiting call is
    // dropped.
    if (!L) return;
    // The height on entry is both the base for finding the table, at top + 1, and the level
    // restored at the end. The step may run this with values already on the stack, and they must
    // stay untouched.
    const int top = lua_gettop(L);
    // Puts the table made by LeaveWaitingCall at top + 1, where the loop below reads it.
    GetRef40(L, ref);
    // The reference is given up before the call, not after it, so a call that fails cannot leave
    // it behind. The table survives this because it is still on the stack. It also means a
    // reference serves for one call only: running the same callback twice would look up a released
    // reference.
    Unref40(L, ref);
    // Unpacks the function from slot 1 and the arguments from slots 2 to count + 1. With count 2
    // the stack above top becomes table, function, first argument, second argument. The loop goes
    // by count and not by the table's length, since a nil argument leaves a hole that makes the
    // length unreliable.
    for (int i = 1; i <= count + 1; ++i) lua_rawgeti(L, top + 1, i);
    // Takes the table out from under the values, which moves the function down to top + 1 with its
    // arguments directly above it, the layout a Lua call requires.
    lua_remove(L, top + 1);
    // No script is waiting for an answer by now, so zero results are asked for. The call is
    // protected because the script that made it has already gone on and can no longer receive the
    // error.
    const int status = ProtectedCall(L, count, 0);
    // Clears whatever a failed call left above the old height. After a successful call with no
    // results the stack is already there.
    lua_settop(L, top);
    // Comes after the stack is restored, so the console's stop begins with the stack as this
    // function found it. The console pointer may be null, and then the failure only ends this one
    // call.
    if (status != 0 && console) console->StopForScriptError();
}

// Keeps the function (upvalue 1) and its arguments until the frame step, in the session's list.
int LeaveWaitingCall(lua_State* L) {
    // Has to be read before anything is pushed, while the stack holds just the script's arguments.
    // Trailing nils that the script passed are counted as well.
    const int count = lua_gettop(L);
    // Room for the function and all arguments is reserved at once. The table lands at count + 1,
    // above the arguments, so their indices 1 to count stay valid in the loop below.
    lua_createtable(L, count + 1, 0);
    // Upvalue 1 is the plain function, not the global's wrapper. The call made at the step
    // therefore goes directly to the function and does not ask again whether it should wait, which
    // could queue it a second time.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_rawseti(L, -2, 1);
    // Shifts each argument up by one slot, because slot 1 holds the function. For a call with the
    // arguments "a", nil and 3, count is 3 and the slots are 1 function, 2 "a", 3 empty, 4 the
    // number 3. The empty slot reads back as nil, so the argument positions are kept.
    for (int i = 1; i <= count; ++i) {
        // The copy goes on top and the table is then at -2. lua_rawseti pops the copy, so the
        // table is on top again for the next round.
        lua_pushvalue(L, i);
        lua_rawseti(L, -2, i + 1);
    }
    // The stack of this call is gone once it returns, so the reference is what keeps the table,
    // and with it the function and its arguments, from being collected until the step.
    const int ref = Ref40(L);
    // Both integers are captured by value, since the callback can run after this function has
    // returned. The count travels beside the reference because the table alone cannot tell how
    // many trailing nils were passed.
    gameSession.CallNowOrAtStep([ref, count] { MakeWaitingCall(ref, count); }, true);
    // The function has not run yet, so there is no result to give. A script that assigns the
    // answer of a waiting call gets nil.
    return 0;
}

// A function of the list above: waits behind a held call's call left for the step, else calls the
// function (upvalue 1) with its arguments and answers what it answers.
int WaitBehindHeldCall(lua_State* L) {
    // Asked anew at every call, so the same global can act at once now and wait a moment later.
    // LeaveWaitingCall is entered as an ordinary C++ call and not through Lua, so it still sees
    // this closure's upvalue 1 and the script's arguments on the stack.
    if (gameSession.HeldCallsWait()) return ScriptBinding<LeaveWaitingCall>(L);
    // From here the wrapper is to be invisible to the script: same arguments, same results, same
    // errors.
    lua_pushvalue(L, lua_upvalueindex(1));
    // Moves the function below its arguments. For two arguments the stack goes from a, b, function
    // to function, a, b.
    lua_insert(L, 1);
    // The argument count is the stack height less the function itself, 3 - 1 = 2 in that case. The
    // call is not protected on purpose of passing through: an error raised inside reaches the
    // calling script just as it would without the wrapper.
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    // The call consumed the function and its arguments, so whatever is on the stack now is
    // results, and its height is their number.
    return lua_gettop(L);
}

}  // namespace

// Works in two passes over the globals, each round leaving the stack as it found it. Running the
// whole function again would give the same outcome, since the first pass puts the plain functions
// back before the second wraps them.
void RegisterScriptFunctions() {
    lua_State* L = scriptState;
    // Without a script state nothing is registered, and the caller is not told.
    if (!L) return;
    // A global of the same name set earlier is replaced here, so whatever registers later has the
    // last word on a shared name.
    for (const GameScriptFunction& entry : kGameScriptFunctions) {
        lua_pushcclosure(L, entry.function, 0);
        lua_setglobal(L, entry.name);
    }
    // Must follow the loop above, which sets the globals that are picked up here. A name should
    // stand in the list once: a second entry would wrap the wrapper, and a waiting call would then
    // store the inner wrapper instead of the plain function.
    for (const char* name : kWaitBehindHeldCall) {
        // Fetches the function by name. A misspelled entry is not noticed at this point: if no
        // such global exists, nil becomes the upvalue, and the error appears only when a script
        // calls that name.
        lua_getglobal(L, name);
        // Pops the fetched function and binds it as upvalue 1, the one slot that both
        // WaitBehindHeldCall and LeaveWaitingCall read. One C function can thus serve every name
        // in the list.
        lua_pushcclosure(L, WaitBehindHeldCall, 1);
        // Scripts that look the name up from now on get the wrapper; the plain function remains
        // reachable through its upvalue.
        lua_setglobal(L, name);
    }
}
