#include "app/shell/frame_loop.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/view/background.h"
#include "app/view/background_bitmap.h"
#include "app/shell/console.h"
#include "app/shell/device_surfaces.h"
#include "app/shell/cutscene_state.h"
#include "app/shell/editor_host.h"
#include "app/draw/immediate_draw.h"
#include "app/shell/key_bindings.h"
#include "app/shell/program_entry.h"
#include "app/draw/screen_capture.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_files.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/text_helpers.h"
#include "foundation/draw/texture_ref.h"
#include "game/bindings/script_paths.h"
#include "game/session/game_session.h"
#include "app/draw/render_state_string.h"
#include "game/script/script_tasks.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/manager/gui_manager.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/render/direct3d_device.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "platform/user_folder.h"
#include "sound/sound3d.h"
#include "sound/sound_interface.h"
#include "world/location/location.h"

double frameTime = 0.01;
double realFrameTime = 0.0;
double frameTimeHistory[3] = {0.01, 0.01, 0.01};
double gameSpeed = 1.0;
float referenceFrameTime = 0.05f;
double gameTime = 0.0;
int tickCount = 0;
int frameCounter = 0;
Ticker frameTimer;
FpsCounter fpsCounter;
uint8_t renderState[3] = {};
uint8_t presentParity = 0;
int rewindCutsceneKey = 128;
bool screenshotRequested = false;
bool screenshotInSeries = false;
std::string screenshotName = "scr";
DirectDrawSurface7* waterReflectionTexture = nullptr;

namespace {

double lastFrameStart = 0.0;  // GetTimeSeconds at the previous turn

constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr uint32_t kConsoleVeil = 0xb4000000u;  // black at alpha 180
constexpr int kSkipTickPeriod = 15;             // a frame is drawn at once every 15 ticks of a cut-scene
constexpr int kCollectEveryTicks = 5;
constexpr int kWaterReflectionPass = 0x800;

void SetStageAddressing(uint32_t mode) {
    if (renderDevice) renderDevice->SetTextureStageState(1, D3DTSS_ADDRESS, mode);
}

// Steps 1-2 of the tick: the clamped step joins the history and the frame time is their mean.
void MeasureFrameTime() {
    const double now = GetTimeSeconds();
    double delta = now - lastFrameStart;
    if (delta > kMaxFrameStep) delta = kMaxFrameStep;
    if (delta < kMinFrameStep) delta = kMinFrameStep;
    lastFrameStart = now;
    frameTimeHistory[0] = frameTimeHistory[1];
    frameTimeHistory[1] = frameTimeHistory[2];
    frameTimeHistory[2] = delta;
    frameTime = (frameTimeHistory[0] + frameTimeHistory[1] + frameTimeHistory[2]) / 3.0;
    realFrameTime = frameTime;
    frameTime *= gameSpeed;
}

// The 20 Hz work: the profiler brackets on every tick, at most one full collection per turn and
// only on every fifth tick.
void RunTicks() {
    bool collected = false;
    while (frameTimer.Tick()) {
        ++tickCount;
        CallScriptGlobal("ProfEnter", "gc");
        if (!collected && tickCount % kCollectEveryTicks == 0 && scriptState) {
            lua_gc(scriptState, LUA_GCCOLLECT, 0);
            collected = true;
        }
        CallScriptGlobal("ProfLeave", "gc");
    }
}

// The left button goes down on even ticks and up on odd ones, so a held rewind key clicks through
// the cut-scene's texts.
void SynthesiseSkipClick() {
    PlatformEvent event;
    const bool down = tickCount % 2 == 0;
    event.type = down ? PlatformEventType::MouseDown : PlatformEventType::MouseUp;
    event.value = static_cast<int>(MouseLeft);
    event.x = mouse.x;
    event.y = mouse.y;
    event.buttons = down ? static_cast<int>(MouseLeft) : 0;
    mouse.OnMessage(event);
}

// What the background leaves to be cleared: its tiles or its whole bitmaps cover the screen.
uint32_t ClearFlagsForFrame() {
    if (backgroundBitmap) return D3DCLEAR_ZBUFFER;
    if (!old2dMode) return background.tileData.empty() ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : 0;
    uint32_t flags = 0;
    if (!background.bitmap) flags |= D3DCLEAR_TARGET;
    // A depth image of depth indices (never expanded) cannot stand in for the depth buffer.
    if (!background.HasDepthValuesImage()) flags |= D3DCLEAR_ZBUFFER;
    return flags;
}

// The reflection matrix of the plane y = height (the plane (0, 1, 0, -height)), row-vector layout.
Mat4 ReflectionAtHeight(float height) {
    return Mat4{{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2 * height, 0, 1}};
}

}  // namespace

void ReleaseWaterReflection() {
    if (waterReflectionTexture) waterReflectionTexture->Release();
    waterReflectionTexture = nullptr;
}

void WaterMirrorExtent(int& width, int& height) {
    width = waterMirrorSize[0];
    height = waterMirrorSize[1];
    if (!renderDevice) return;
    const DeviceDesc& desc = renderDevice->deviceDesc;
    auto hold = [](int& side, uint32_t texture, int32_t buffer) {
        if (texture > 0 && static_cast<uint32_t>(side) > texture) side = static_cast<int>(texture);
        if (buffer > 0 && side > buffer) side = buffer;
    };
    hold(width, desc.maxTextureWidth, renderDevice->width);
    hold(height, desc.maxTextureHeight, renderDevice->height);
}

void ReadWaterMirrorSwitch() {
    // An earlier start in this process may have taken other sizes.
    waterMirrorSize[0] = kDefaultWaterMirrorSize[0];
    waterMirrorSize[1] = kDefaultWaterMirrorSize[1];
    std::string given;
    if (!SizeSwitch("-waterMirror", waterMirrorSize[0], waterMirrorSize[1], &given)) return;
    int width = 0, height = 0;
    WaterMirrorExtent(width, height);
    if (width == waterMirrorSize[0] && height == waterMirrorSize[1]) return;
    // Larger, every frame would draw the location once more at a size the screen never shows.
    debugLog->Printf("The switch %s is held to %dx%d: the mirror is drawn in the %dx%d back buffer and kept in a "
                     "texture of at most %ux%u\n",
                     given.c_str(), width, height, renderDevice->width, renderDevice->height,
                     renderDevice->deviceDesc.maxTextureWidth, renderDevice->deviceDesc.maxTextureHeight);
    waterMirrorSize[0] = width;
    waterMirrorSize[1] = height;
}

void RenderWaterReflection(Location& location) {
    Direct3DDevice7* d3d = nullptr;
    if (renderDevice->QueryInterface(IID_IDirect3DDevice7, reinterpret_cast<void**>(&d3d)) != 0 || !d3d) return;
    Mat4 saved;
    d3d->GetTransform(D3DTRANSFORMSTATE_VIEW, &saved);
    const float height = location.waterLevel;
    Mat4 view;
    MultiplyMatrix4(&view, ReflectionAtHeight(height), saved);
    location.camera.MirrorAtHeight(height);

    // The window may have become smaller than the mirror since the start.
    int width = 0, heightPixels = 0;
    WaterMirrorExtent(width, heightPixels);
    renderDevice->SetViewport(Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(heightPixels), 0.0f, 1.0f});
    ViewportTransform& t = renderDevice->viewportTransform;
    t.scaleX = width / 2.0f;
    t.offsetX = width / 2.0f;
    t.scaleY = -heightPixels / 2.0f;
    t.offsetY = heightPixels / 2.0f;
    // The escape's view transform is the device's view matrix transposed: setting it sets both.
    d3d->SetTransform(D3DTRANSFORMSTATE_VIEW, view);

    const D3DRect rect{0, 0, width, heightPixels};
    d3d->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background.clearColour, 1.0f, 0);
    if (renderDevice->BeginScene()) {
        location.Render(kWaterReflectionPass);
        renderDevice->EndScene();
    }
    DirectDrawSurface7* target = nullptr;
    if (GetRenderTarget(&target) == 0 && target) {
        // One texture serves frame after frame; a new one only when there is none of this size.
        if (!CopyIntoTexture(waterReflectionTexture, target, width, heightPixels)) {
            ReleaseWaterReflection();
            waterReflectionTexture = CopyToNewTexture(target, width, heightPixels);
        }
        target->Release();
    }
    d3d->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background.clearColour, 1.0f, 0);
    location.camera.MirrorAtHeight(height);
    d3d->SetTransform(D3DTRANSFORMSTATE_VIEW, saved);
}

namespace {

void DrawConsoleVeil() {
    Begin2D(0, 0);
    // Through the blend strings, so the texture binder's state key stays true to the device.
    ApplyBlendString("sa 1-sa");
    renderDevice->SetTexture(0, 0);
    DrawQuad(Vec3{0, 0, 0}, static_cast<float>(renderDevice->width), static_cast<float>(renderDevice->height),
             kConsoleVeil);
    ApplyBlendString("1 0");
    End2D();
}

void DrawCursorWindow() {
    ApplyBlendString("sa 1-sa");
    Begin2D(0, 0);
    guiFilterState = 0;
    PointFilterStage0();
    guiManager.cursorWindow.Render();
    End2D();
    ApplyRenderStateString("tf1");
    ApplyBlendString("1 0");
}

void DrawConsoleText() {
    if (!console || (console->output.lineCount == 0 && console->state != Console::Open)) return;
    BackBufferDC* context = renderDevice->GetBackBufferDC();
    if (!context) return;
    console->Draw(context, 0, 0, renderDevice->width, renderDevice->height);
    renderDevice->ReleaseBackBufferDC();
}

}  // namespace

void ResetFrameTimer() {
    frameTimer.Restart();
    frameTime = static_cast<double>(0.01f);
    for (double& entry : frameTimeHistory) entry = static_cast<double>(0.01f);
    lastFrameStart = GetTimeSeconds() - 0.01;
}

void FrameTick() {
    MeasureFrameTime();
    SetScriptNumber("actFrameTime", frameTime);
    renderState[1] = 0;
    CheckQuit();
    keyboard.Update();
    mouse.Update();

    const bool skip = cutsceneActive && keyboard.WasPressed(rewindCutsceneKey) && !choiceOpen;
    if (screenShotKey && screenShotKey->WasStruck()) {
        screenshotName = NextNumberedName(screenshotName.c_str(), "scr");
        screenshotRequested = true;
        screenshotInSeries = true;
    }

    SetScriptNumber("currentTime", gameTime);
    SetScriptNumber("frameCount", tickCount);
    SetScriptNumber("saveAllFrames", 0);
    gameTime += realFrameTime;

    RunTicks();

    if (!cursorName.empty()) guiManager.SetCursor(cursorName.c_str(), 255);
    else guiManager.HideCursorImage(nullptr);
    guiManager.ShowInfoText(nullptr, 0, 1);

    UpdateFrame();
    sound3D.Update();

    if (cutsceneActive && tickCount % kSkipTickPeriod == 0) {
        FrameRender(true);
        ResetFrameTimer();
    }
    if (skip) {
        CheckQuit();
        SynthesiseSkipClick();
    }
    frameCounter = frameCounter == 2147483647 ? 0 : frameCounter + 1;
}

void UpdateFrame() {
    console->HandleInput(keyboard);
    if (console->state != Console::Closed) return;

    guiManager.mouseFree = true;
    guiManager.keysFree = true;

    if (CallScriptGlobal("Update") != 0) {
        console->StopForScriptError();
        return;
    }
    if (!gameSession.IsPaused() && RunScriptTasks() != 0) {
        console->StopForScriptError();
        return;
    }
    guiManager.HandleInput();
    gameSession.Frame();
    if (console->state == Console::Open || console->state == Console::ScriptError) return;

    SoundUpdate();
    if (skeletalModelManager) skeletalModelManager->Update();
    textureManager.Purge();
    background.UpdateGamma();
}

void CallScriptRender() {
    SetStageAddressing(D3DTADDRESS_CLAMP);
    if (CallScriptGlobal("Render") != 0) console->StopForScriptError();
    SetStageAddressing(D3DTADDRESS_WRAP);
}

bool RenderScene() {
    if (console->state == Console::ScriptError) return false;
    Location* location = gameSession.currentLocation;
    ApplyBlendString("1 0");
    if (location) location->Render(0);
    Begin2D(0, 0);
    SetStageAddressing(D3DTADDRESS_CLAMP);
    if (location && location->renderEnabled) {
        ApplyBlendString("1 0");
        background.DrawMarginBars();
    }
    ApplyBlendString("sa 1-sa");
    if (location) location->DrawOverlay();
    guiManager.Render();
    ApplyRenderStateString("tf1");
    SetStageAddressing(D3DTADDRESS_WRAP);
    End2D();
    ApplyBlendString("1 0");
    return true;
}

void PrepareFrameView(Location* location, bool reflect) {
    background.ApplyViewport();
    background.FitViewToViewport();
    background.view.Apply(*renderDevice);
    // The reflection texture is kept while frames draw a reflection; a frame without one gives it back.
    reverseCulling = true;
    renderState[0] = 1;
    if (reflect && location)
        RenderWaterReflection(*location);
    else
        ReleaseWaterReflection();
    reverseCulling = false;
    renderState[0] = 0;
    background.ApplyViewport();
    background.FitViewToViewport();
    background.view.Apply(*renderDevice);
}

void RenderWorld() {
    if (console->state == Console::ScriptError) {
        renderDevice->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kOpaqueBlack, 1.0f, 0);
        if (renderDevice->BeginScene()) renderDevice->EndScene();
        return;
    }
    Location* location = gameSession.currentLocation;
    PrepareFrameView(location, background.viewVisible && location && waterReflection && location->renderEnabled &&
                                   location->IsWaterVisible());
    // After the reflection pass, which clears a corner of the back buffer for itself.
    PresentBackgroundBitmaps(*renderDevice);

    if (!renderDevice->BeginScene()) return;
    if (RenderScene()) {
        CallScriptRender();
        if (!guiManager.modalHead) DrawCursorWindow();
    }
    if (console->state == Console::Open) DrawConsoleVeil();
    renderDevice->EndScene();
}

std::string ScreenshotFileName(const std::string& name) {
    const size_t dot = name.rfind('.');
    size_t slash = name.rfind('\\');
    if (slash == std::string::npos) slash = name.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || slash < dot);
    return hasExtension ? name : name + ".tga";
}

std::string FreeScreenshotName(std::string name) {
    // The counter has five digits and more: this many names cover every series a folder holds.
    constexpr int kMaxNamesTried = 1000000;
    if (!EnsureUserDataFolder()) return name;
    for (int tried = 0; tried < kMaxNamesTried; ++tried) {
        std::string path;
        struct stat info;
        if (!ResolvePathIn(UserDataFolder(), ScreenshotFileName(name), path) || ::lstat(path.c_str(), &info) != 0)
            return name;
        name = NextNumberedName(name.c_str(), "scr");
    }
    return name;
}

namespace {

// Who asks for a screenshot, as the console's refusal lines name it: the key or a script's ScreenShot.
constexpr const char* kScreenshotAsker = "Screenshot";
// The mark of a named screenshot's picture, before the file's own name, in the TGA identification
// field: what a later screenshot of that name may replace.
constexpr std::string_view kNamedShotMark = "veltor screenshot ";
// The endings of the pictures the program reads, which a named screenshot may take.
constexpr const char* kPictureEndings[] = {".tga", ".bmp", ".jpg"};

std::string LeafOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasPictureEnding(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("\\/", dot) != std::string::npos) return false;
    const char* const ending = name.c_str() + dot;
    return std::any_of(std::begin(kPictureEndings), std::end(kPictureEndings),
                       [ending](const char* picture) { return strcasecmp(ending, picture) == 0; });
}

// Whether the file at the host path is a plain file that a named screenshot of this very name wrote.
bool IsOwnNamedShot(const std::string& path, const std::string& mark) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    char header[18];
    if (!in.read(header, sizeof header) || static_cast<unsigned char>(header[0]) != mark.size()) return false;
    std::string identification(mark.size(), '\0');
    return in.read(identification.data(), static_cast<std::streamsize>(identification.size())) && identification == mark;
}

}  // namespace

ScreenshotResult WriteScreenshot(const std::string& name, bool named) {
    if (!renderDevice) return ScreenshotResult::NotCreated;
    const auto refuse = [&](const std::string& what, const char* logFile) {
        TellFileRefused(kScreenshotAsker, name.c_str(), what, logFile);
        return ScreenshotResult::NotCreated;
    };
    std::string path;
    if (!EnsureUserDataFolder()) return refuse("is not written: the user's folder cannot be made", nullptr);
    if (!ResolvePathIn(UserDataFolder(), name, path))
        return refuse("is refused: screenshots are written only inside the user's folder", nullptr);
    // A script may name any file of the user's folder: it gets a picture, and never in place of a
    // file a person keeps (a save, its record, a location's file, the settings, the log, a picture
    // of the key's series) but over a named screenshot of its own name.
    std::string mark;
    if (named) {
        if (!HasPictureEnding(name))
            return refuse("is refused: a screenshot is written as a picture (.tga, .bmp or .jpg) only", path.c_str());
        mark = std::string(kNamedShotMark) + LeafOf(path);
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && !IsOwnNamedShot(path, mark))
            return refuse("is refused: it is there, and a screenshot replaces only a picture that a screenshot of "
                          "that name made",
                          path.c_str());
        // A name too long for the mark is written without one: no later screenshot replaces it.
        if (mark.size() > 255) mark.clear();
    }
    // Written beside its name and renamed: a back buffer that cannot be read or a disk that fills up
    // leaves no empty or cut picture, and an earlier picture of the name stays whole.
    bool begun = false;
    bool locked = false;
    bool refused = false;  // the picture's format was refused, with no error of the system's
    const auto write = [&](Stream& stream) {
        begun = true;
        ImageDesc image;
        if (!renderDevice->LockBackBuffer(image, 0)) return false;
        locked = true;
        const bool ok = WriteTga(stream, image, 0, renderDevice->bitsPerPixel, mark);
        refused = !ok && errno == 0;
        renderDevice->UnlockBackBuffer();
        return ok;
    };
    struct stat there;
    const bool replace = named && ::lstat(path.c_str(), &there) == 0;
    const bool written = replace ? ReplaceFile(path, write) : WriteNewFile(path, write);
    const int error = errno;
    if (written) return ScreenshotResult::Written;
    // A file that cannot even be made (a folder in the way, a read-only folder, a name too long).
    if (!begun)
        return refuse(std::string("is not written: ") + (error != 0 ? std::strerror(error) : "the file cannot be made"),
                      path.c_str());
    // Begun and lost; a failure the system gave no error for says what failed.
    const char* why = !locked ? "the screen cannot be read"
                      : refused ? "the screen's picture cannot be written as a TGA file"
                                : std::strerror(error);
    TellFileRefused(kScreenshotAsker, name.c_str(), std::string("is not written: ") + why, path.c_str());
    return ScreenshotResult::Failed;
}

void FrameRender(bool present) {
    if (quitState != 0 || tickCount == 0 || !renderDevice) return;
    const int ready = renderDevice->CheckReady();
    if (ready != 0 && ready != 8) return;

    if (const uint32_t flags = ClearFlagsForFrame()) renderDevice->Clear(flags, background.clearColour, 1.0f, 0);
    RenderWorld();

    if (screenshotRequested) {
        screenshotRequested = false;
        // F12's series, and a script's request without a name, never replace a picture a person kept:
        // the numbering starts again at every start, so it goes on from the first free name on disk.
        const bool inSeries = screenshotInSeries;
        screenshotInSeries = false;
        if (inSeries) screenshotName = FreeScreenshotName(screenshotName);
        const std::string fileName = ScreenshotFileName(screenshotName);
        const ScreenshotResult result = WriteScreenshot(fileName, !inSeries);
        // Only a picture on disk is announced; one that is not was told by the writer.
        if (result == ScreenshotResult::Written) {
            lua_State* L = scriptState;
            if (L && PushScriptFunction(L, "C_AfterScreenShot")) {
                lua_pushstring(L, fileName.c_str());
                ProtectedCall(L, 1, 0);
            } else {
                console->Printf("Saved screenshot to %s", fileName.c_str());
            }
        }
        // The attempt took its time whatever came of it.
        if (result != ScreenshotResult::NotCreated) ResetFrameTimer();
    }

    DrawConsoleText();
    editorHost.Present();
    if (present && !editorHost.IsActive()) PresentFrame(!vsyncSwitch);
    fpsCounter.Frame();
}

bool PresentFrame(bool noVsync) {
    if (!renderDevice) return false;
    renderDevice->Present(noVsync);
    presentParity ^= 1;
    return presentParity != 0;
}
