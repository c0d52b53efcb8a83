#include "app/shell/startup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/view/background.h"
#include "app/textures/bump_texture.h"
#include "app/shell/console.h"
#include "app/shell/developer_mode.h"
#include "app/shell/display_mode.h"
#include "app/shell/editor_host.h"
#include "app/shell/frame_loop.h"
#include "app/shell/key_bindings.h"
#include "app/shell/main_window.h"
#include "app/shell/program_entry.h"
#include "app/draw/screen_capture.h"
#include "app/view/screen.h"
#include "app/shell/settings.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_library.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/companions/hero_tag.h"
#include "characters/ai/level_scaling.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/action_registry.h"
#include "events/camera/camera_marker.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "events/event_object_kinds.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/file_version.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/text/utf8_text.h"
#include "foundation/system/mouse.h"
#include "foundation/files/file_set.h"
#include "foundation/files/pak_file_system.h"
#include "foundation/files/pak_stream.h"
#include "foundation/math/random.h"
#include "foundation/logging/system_info.h"
#include "fx/core/effect_library.h"
#include "fx/kinds/light_effect.h"
#include "game/session/game_session.h"
#include "game/script/script_host.h"
#include "game/bindings/script_bindings.h"
#include "gui/manager/gui_manager.h"
#include "screens/screen_classes.h"
#include "items/item.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_tree.h"
#include "level/building.h"
#include "level/path_buffer.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell_description.h"
#include "models/effects/model_effect_library.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/lua/script_compat.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/path_resolver.h"
#include "platform/settings_store.h"
#include "platform/user_folder.h"
#include "sound/movie_player.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"
#include "sound/sound_manager.h"
#include "world/editor/property_window_config.h"
#include "world/location/quad_index.h"
#include "world/sky/weather.h"

uint8_t programVersion[4] = {};
std::string cursorName;
uint8_t vsyncSwitch = 0;
uint8_t cheatEnabled = 0;
PathBuffer* pathBuffers[3] = {};
int waterMirrorSize[2] = {kDefaultWaterMirrorSize[0], kDefaultWaterMirrorSize[1]};
DirectDrawSurface7* waterBumpTexture = nullptr;

namespace {

std::string languageName;  // the "-lang" value; empty without one

constexpr int kPathBufferPoints = 1024;
constexpr int kSoundChannels = 3;
constexpr int kTickRate = 20;

// The value after a switch, or null when the switch is missing or is the last argument.
const char* SwitchValue(const char* name, bool* present = nullptr) {
    const int index = FindSwitch(name);
    if (present) *present = index != 0;
    return index != 0 && index + 1 < cmdArgc ? cmdArgv[index + 1] : nullptr;
}

void SetScriptString(const char* name, const char* value) {
    lua_State* L = scriptState;
    if (!L) return;
    if (value) lua_pushstring(L, value);
    else lua_pushnil(L);
    lua_setglobal(L, name);
}

// A configuration script's name: the switch's value, nil when the switch has none, else the default.
void SetConfigScriptName(const char* global, const char* switchName, const char* fallback) {
    bool present = false;
    const char* value = SwitchValue(switchName, &present);
    SetScriptString(global, present ? value : fallback);
}

void SelectLanguage() {
    bool present = false;
    const char* language = SwitchValue("-lang", &present);
    std::string folder = "data\\local\\";
    if (language) {
        languageName = language;
        folder += languageName + "\\";
    }
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    languageFolder = folder;
}

SDL_Window* DeviceWindow() { return renderDevice ? static_cast<SDL_Window*>(renderDevice->hwnd) : nullptr; }

void CentreCursor(SDL_Window* window) {
    if (renderDevice) mouse.SetCursorPos(renderDevice->width / 2, renderDevice->height / 2, window);
}

// RunScriptFile passes over a missing file in silence; without its main script nothing runs the
// game, so the log names the file.
void RunMainScript(const char* path) {
    PakStream probe(&fileSystem);
    if (probe.Open(path, 'r') != 0) debugLog->Printf("The main script \"%s\" cannot be opened; no script runs\n", path);
    probe.Close();
    RunScriptFile(scriptState, path);
}

// What an earlier start in the same process left behind that the game reads before setting it:
// without this a second start would run and save differently from the first.
void ForgetEarlierRun() {
    gameSession.frameTimerResetRequest = 1;  // the earlier run's first frame cleared it
    DynamicObject::lastUniqueId = 0;
    levelScaling.Reset();  // the earlier game's kills would scale the new one's enemies
    // The flicker every light effect shares.
    LightEffect::cycleSpeed = 1.0f;
    LightEffect::swingSpeed = 1.0f;
    LightEffect::swingGrowing = true;
    // The lightning every location's weather shares: a storm's countdown would go on where it stopped.
    thunderTimer = 1.0f;
    flashTimer = 0.0f;
    lightningLight = Light{};
}

// A kill while the program wrote its files may have left a set of files half replaced and temporary
// files: the sets are finished and the temporary files go, in the folders the program writes to.
// Each folder finishes only the kinds of set written there: locations inside the data root and the
// user's folder (where scripts may write them), saves only in the save folder, no set beside the
// settings. A note of another kind is set aside: one that came with data would remove files there.
void FinishInterruptedWritesAtStart() {
    // A note that cannot be read is shown on the console, which the person sees over the game.
    fileSetReport = [](const char* text) {
        if (console) console->Print(text);
    };
    const std::string root = DataRoot().empty() ? std::string(".") : DataRoot();
    const std::string settings = settingsStore().Path();
    const std::string settingsFolder = settings.substr(0, settings.find_last_of('/') + 1);
    FinishInterruptedWrites(root, false, kLocationFileSets);
    // The user's folder and the settings' may lie inside the data folder: their own passes finish them.
    FinishInterruptedWrites(root + "/data", true, kLocationFileSets, {UserDataFolder(), settingsFolder});
    FinishInterruptedWrites(settingsFolder, false, 0);
}

// The user's folder once the configuration has named the save folder inside it: saves are finished
// there only, locations anywhere else in the user's folder (a location's note among the saves would
// remove files of the name there).
void FinishInterruptedUserWrites() {
    std::string saves;
    if (gameSession.saveFolder && gameSession.ResolveSavePath(*gameSession.saveFolder + "\\x", saves))
        saves.resize(saves.size() - 2);
    else
        saves.clear();
    FinishInterruptedWrites(UserDataFolder(), true, kLocationFileSets, {saves});
    if (!saves.empty()) FinishInterruptedWrites(saves, true, kSaveFileSets);
}

}  // namespace

void RegisterGameKinds() {
    RegisterCharacterKinds();
    RegisterEventObjectKinds();
    RegisterItemKinds();
    RegisterMagicKinds();
}

void InitApplication(SDL_Window* window, bool fullScreen) {
    // The game shows the program's own texts as its fonts and boxes read every text (the text mode).
    ownTextsInTextMode = true;
    // The localisation table names the game in the window's title once the strings are read.
    setMainWindowTitle = SetMainWindowTitle;
    // The running program's own file: argv[0] names no file when the program was found through PATH.
    FileVersion version("/proc/self/exe");
    programVersion[0] = static_cast<uint8_t>(version.Revision());
    programVersion[1] = static_cast<uint8_t>(version.Build());
    programVersion[2] = static_cast<uint8_t>(version.Minor());
    programVersion[3] = static_cast<uint8_t>(version.Major());
    cursorName = "normal";
    // Developer mode (the location editor and the displays that serve it) is asked for at each start.
    developerMode = FindSwitch("-editor") != 0 ? 1 : 0;
    // An earlier start in the same process left its frame counts behind.
    frameCounter = 0;
    presentParity = 0;
    realFrameTime = 0.0;
    gameSpeed = 1.0;
    fpsCounter = FpsCounter();
    ResetFrameTimer();
    fileSystem.ReadCdPath();
    LogSystemInformation();
    console->Init(Console::kOutputSlots, Console::kOutputBytes);
    FinishInterruptedWritesAtStart();
    CrtSeed(0);  // the same random sequence at every start
    vsyncSwitch = FindSwitch("-vsync") != 0;
    console->LoadHistory("History.txt");
    SetDisplayMode(window, fullScreen);
    if (!screen.Init(64, 64)) AssertFailed("screen.Init(64, 64)", "Game", 539);
    InitScripting();
    editorHost.Init();

    SetScriptNumber("currentTime", 0);
    SetScriptNumber("frameCount", 0);
    SetScriptNumber("frameTime", referenceFrameTime);
    SetScriptNumber("actFrameTime", frameTime);
    SetScriptNumber("renderFrameTime", 0);
    SetScriptNumber("saveAllFrames", 0);

    keyboard.multiByteInput = 0;
    keyboard.Reset();
    mouse.Reset();
    CentreCursor(window);
    pathBuffers[0] = PathBuffer::Create(kPathBufferPoints);
    pathBuffers[1] = PathBuffer::Create(kPathBufferPoints);
    routeScratchPath = pathBuffers[0];
    sound3D.Init();

    StartGameServices();

    Settings settings;
    settings.SetDefaults(SettingsVolume | SettingsDifficulty);
    LoadSettings(settings, SettingsVolume | SettingsDifficulty);
    sound3D.SetVolume(static_cast<float>(settings.volume3D) * 0.001f);
    SoundSetSampleVolume(static_cast<float>(settings.volumeGUI) * 0.001f);
    SoundSetMusicVolume(static_cast<float>(settings.volumeMusic) * 0.001f);
    const uint32_t difficulty = static_cast<uint32_t>(settings.difficulty);
    gameDifficulty = static_cast<uint8_t>(difficulty > 3 ? 3 : difficulty);

    frameTimer.Start(kTickRate);
    gameTime = 0;
    tickCount = 0;
    renderState[2] = 1;
    screenshotName = "scr";
    ResetFrameTimer();
}

void StartGameServices() {
    SetConfigScriptName("gc_config", "-config", "config.lua");
    SetConfigScriptName("gc_config_local", "-config_local", "config_local.lua");
    SetConfigScriptName("gc_config_local2", "-config_local2", "config_local2.lua");
    SelectLanguage();
    localStrings.LoadAll();
    LoadMagicTexts();
    cheatEnabled = FindSwitch("-cheat") != 0;
    if (!languageName.empty()) SetScriptString("gc_language", languageName.c_str());
    BuildQuadIndexTable();
    CreateSoundManager(DeviceWindow(), nullptr, true, kSoundChannels);
    pathBuffers[2] = PathBuffer::Create(kPathBufferPoints);
    RegisterScriptFunctions();

    ReadWaterMirrorSwitch();
    waterBumpTexture = CreateBumpTexture("data\\fx\\water\\bump1", nullptr);
    skeletalModelManager = new SkeletalModelManager;
    // Sized to the screen before the main script makes its windows; gui.cfg is read later.
    guiManager.Init(nullptr);
    SetHeroTagFromString("VELT", 4);
    RegisterGameKinds();
    RegisterActorMessages();
    BuildHitHandlerTables();
    ForgetEarlierRun();
    gameSession.Init();
    FinishInterruptedUserWrites();
    randomTable.Load("data\\config\\random.bin");
    LoadCameraMarkerModel("data\\models\\dev\\camera\\camera.mdl");

    Settings settings;
    settings.SetDefaults(SettingsControls);
    LoadSettings(settings, SettingsControls);
    mouseWheelSetting = static_cast<uint8_t>(settings.mouseWheel);
    screenEdgesSetting = static_cast<uint8_t>(settings.screenEdges);

    ActionRegistry::Build();

    bool luaMainGiven = false;
    const char* luaMain = SwitchValue("-luamain", &luaMainGiven);
    if (!luaMainGiven) RunMainScript("data\\lua_scripts\\_main.lua");
    else if (luaMain) RunMainScript(luaMain);

    keyBindings.ReadRegistry(kKeyBindingsKey);
    BindKeyGlobals();
    // The location editor's property window sections, only where the editor can be opened.
    if (developerMode) ReadPropertyWindowConfig("trnPropWnd.cfg");
    RegisterGameScreenClasses();
    guiManager.LoadConfig("data\\gui\\gui.cfg");
    CentreCursor(DeviceWindow());
    background.ResetView(1.0f);
    gameSession.StartNewGame();

    PakStream stream(&fileSystem);
    textureManager.LoadPending(stream, "");
}

void ShutdownApplication() {
    StopGameServices();
    setMainWindowTitle = nullptr;
    sound3D.Shutdown();
    routeScratchPath = nullptr;
    PathBuffer::Free(pathBuffers[0]);
    PathBuffer::Free(pathBuffers[1]);
    pathBuffers[0] = pathBuffers[1] = nullptr;
    background.Free();
    screen.Free();
    CloseScripting();
    ReleaseRenderDevice();
    renderState[2] = 0;
    ownTextsInTextMode = false;
}

void StopGameServices() {
    if (currentMovie) currentMovie->Close();
    FreeCameraMarkerModel();
    guiManager.DestroyMenu();
    gameSession.Shutdown();  // the item generator goes with the configuration
    QuadTree::FreeNodePool();
    PrototypeCache::ClearAll();
    ClearStunEffects();
    ReleaseActorMessages();
    DestroyHitHandlerTables();
    effectLibrary.Clear();
    globalFlags.Destroy();
    // The quests point into the flags just destroyed: they go too, and the next start reads the
    // quest file again.
    questLog.Destroy();
    notesManager.Destroy();
    guiManager.Clear();
    textureLibrary.Clear();
    textureLibrary2.Clear();
    modelEffectLibrary.Clear();
    delete skeletalModelManager;
    skeletalModelManager = nullptr;
    languageName.clear();
    languageFolder.clear();
    if (waterBumpTexture) waterBumpTexture->Release();
    waterBumpTexture = nullptr;
    if (waterReflectionTexture) waterReflectionTexture->Release();
    waterReflectionTexture = nullptr;
    FreeHeldScreenImage();
    FreeShadowIndexBuffer();
    PathBuffer::Free(pathBuffers[2]);
    pathBuffers[2] = nullptr;
    DestroySoundManager();
    localStrings.Clear();
    // Loaded after the configuration: left in place, the next start's configuration would draw
    // from this run's table instead of the C runtime's sequence.
    randomTable.Clear();
}
