#include "app/shell/display_mode.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/view/background.h"
#include "app/textures/bump_texture.h"
#include "app/shell/main_window.h"
#include "app/shell/frame_loop.h"
#include "app/shell/loading_screen.h"
#include "app/draw/screen_capture.h"
#include "app/view/screen.h"
#include "app/shell/console.h"
#include "app/shell/startup.h"
#include "app/draw/font.h"
#include "app/draw/light_manager.h"
#include "app/shell/main_window.h"
#include "app/view/screen.h"
#include "app/shell/settings.h"
#include "app/shell/shell_state.h"
#include "app/textures/texture_manager.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/files/pak_stream.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "world/location/location.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/settings_store.h"

std::unique_ptr<RenderBackend> (*renderBackendFactory)() = nullptr;

bool stencilShadows = false;

namespace {

constexpr bool stencilRequested = true;  // a stencil buffer is asked for with every mode
// The script function that draws on the loading screen of a mode change.
constexpr const char* kLoadingDrawFunction = "C_DrawTextWait";
bool cursorHiddenByDisplay = false;  // SetDisplayMode hid the mouse cursor

// The texture binder's key after a mode set: source blend 2 (one), destination blend 1 (zero), blend
// fields not valid, culling on.
constexpr uint32_t kBinderStartKey = (2u << 20) | (1u << 16);

// The device the shared buffers were made on: handles of another device are only forgotten.
RenderDevice* sharedBuffersDevice = nullptr;

// The levels bring-up tries: the start level and those below it, as it has always stepped down;
// then, should none of them set the mode, the levels above it, nearest first: a level the machine
// cannot give must not stop the start.
std::vector<int> LevelsFrom(int start) {
    std::vector<int> levels;
    for (int level = start; level >= 0; --level) levels.push_back(level);
    for (int level = start + 1; level <= 2; ++level) levels.push_back(level);
    return levels;
}

// What asked for a start level below hardware transform and lighting, as the log names it.
std::string LevelWish() {
    if (FindSwitch("-nohw")) return "the switch -nohw";
    if (FindSwitch("-nohwt&l")) return "the switch -nohwt&l";
    return "v_T&L 0 of the settings file \"" + settingsStore().Path() + "\"";
}

int ModeFlags(bool antialias) {
    return (antialias ? RenderDevice::kVideoModeAntialias : 0) |
           (stencilRequested ? RenderDevice::kVideoModeStencil : 0);
}

// The default render and texture-stage states. A mode change always takes bilinear filtering.
void SetDefaultStates(RenderDevice& d, bool modeChange) {
    if (fsaaEnabled && (d.rasterCaps & D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT))
        d.SetRenderState(D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_SORTINDEPENDENT);
    stencilShadows = stencilRequested && d.stencilBits >= 2;
    bool hardware = d.driver->level >= 1;
    if (hardware && anisotropyLevel != 0 && !modeChange) {
        d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_ANISOTROPIC);
        d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_ANISOTROPIC);
        d.SetTextureStageState(0, D3DTSS_MAXANISOTROPY, static_cast<uint32_t>(anisotropyLevel));
        d.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    } else if (hardware) {
        d.SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
        d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        bool linearMips = (d.textureFilterCaps & (D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MIPFLINEAR)) != 0;
        d.SetTextureStageState(0, D3DTSS_MIPFILTER, linearMips ? D3DTFP_LINEAR : D3DTFP_POINT);
    } else {
        d.SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
        d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        d.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    }
    d.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    d.SetRenderState(D3DRENDERSTATE_NORMALIZENORMALS, 1);
}

}  // namespace

int StartDriverLevel() {
    if (FindSwitch("-nohw")) return 0;
    if (noHardwareTnL || FindSwitch("-nohwt&l")) return 1;
    return 2;
}

void ApplyDefaultRenderStates(RenderDevice& device) { SetDefaultStates(device, false); }

namespace {

// What every mode set gives the other services: the shared buffers, the texture manager's device and
// the texture binder's start key.
void ConnectServices() {
    CreateSharedVertexBuffers();
    textureManager.device = renderDevice;
    cachedStateKey = kBinderStartKey;
}
}  // namespace

void SetDisplayMode(void* window, bool fullScreen) {
    if (!renderDevice) {
        CreateRenderDevice(&renderDevice, renderBackendFactory ? renderBackendFactory() : nullptr);
        if (!renderDevice || !renderDevice->Init()) {
            if (renderDevice) renderDevice->Release();
            renderDevice = nullptr;
            FatalError("%s", GetErrorText("Errors", "InitializationFailed"));
        }
    }
    RenderDevice& d = *renderDevice;

    Settings saved;
    saved.SetDefaults(SettingsVideo | SettingsQuality);
    LoadSettings(saved, SettingsVideo | SettingsQuality);
    anisotropyLevel = saved.aniso;
    textureManager.mipSkip = static_cast<int8_t>(saved.mip);
    fogLevel = static_cast<float>(saved.fog) * 0.001f;
    waterReflection = saved.water != 0;
    noHardwareTnL = saved.hardwareTnL == 0;

    int flags = ModeFlags(fsaaEnabled);
    if (fullScreen) {
        SDL_ShowCursor(SDL_DISABLE);
        cursorHiddenByDisplay = true;
    }
    const int startLevel = StartDriverLevel();
    auto trySetMode = [&](bool full) {
        for (int level : LevelsFrom(startLevel)) {
            RenderDriver* driver = nullptr;
            int mode = -1;
            if (!FindDisplayMode(&d, full, level, &driver, &mode, displayWidth, displayHeight, displayBits))
                continue;
            if (d.SetVideoMode(window, driver, mode, flags) == 0) {
                debugLog->Printf("SetDisplayMode() : \"%s\" %dx%dx%d\n", driver->name, d.width, d.height,
                                 d.bitsPerPixel);
                return;
            }
        }
    };
    // A stored mode that this display cannot give would stop every start; the default window lets
    // the player start and choose another. A window larger than the desktop would be made at that
    // size however slow its frames and however much memory they take: it falls back the same way,
    // whoever asked for it. The stored value stays: a window's size is never saved over it. A mode the
    // switches ask for is this start's alone: the start stops, and the terminal that typed them says
    // why.
    bool fallBack = false;
    const std::string source = displayModeSource.empty() ? std::string() : " of " + displayModeSource;
    if (!fullScreen && desktopWidth > 0 && desktopHeight > 0 &&
        (displayWidth > desktopWidth || displayHeight > desktopHeight)) {
        debugLog->Printf("SetDisplayMode() : the window size %dx%d%s is larger than the desktop (%dx%d); starting "
                         "in a %dx%d window\n",
                         displayWidth, displayHeight, source.c_str(), desktopWidth, desktopHeight,
                         kDefaultDisplayWidth, kDefaultDisplayHeight);
        fallBack = true;
    } else {
        trySetMode(fullScreen);
        if (!d.driver && displayModeBySwitches) {
            debugLog->Printf("SetDisplayMode() : the display mode %dx%dx%d (%s)%s cannot be set\n", displayWidth,
                             displayHeight, displayBits, fullScreen ? "full screen" : "window", source.c_str());
        } else if (!d.driver && !displayModeSource.empty()) {
            debugLog->Printf("SetDisplayMode() : the display mode %dx%dx%d (%s)%s cannot be set; starting in a "
                             "%dx%d window\n",
                             displayWidth, displayHeight, displayBits, fullScreen ? "full screen" : "window",
                             source.c_str(), kDefaultDisplayWidth, kDefaultDisplayHeight);
            fallBack = true;
        }
    }
    if (fallBack) {
        displayWidth = kDefaultDisplayWidth;
        displayHeight = kDefaultDisplayHeight;
        if (cursorHiddenByDisplay) SDL_ShowCursor(SDL_ENABLE);
        cursorHiddenByDisplay = false;
        // Centred as well: a window made larger than the desktop starts above and left of it.
        MakeWindowFramed(static_cast<SDL_Window*>(window), displayWidth, displayHeight);
        trySetMode(false);
    }
    if (!d.driver) FatalError("%s", GetErrorText("Errors", "KeyBadDisplayMode"));
    if (d.driver->level > startLevel) {
        // The level asked for is not to be had. When the settings asked for it, the switch follows
        // the level in use, so that later mode changes look for its drivers; nothing is stored.
        if (!FindSwitch("-nohw") && !FindSwitch("-nohwt&l") && d.driver->level == 2) noHardwareTnL = false;
        debugLog->Printf("SetDisplayMode() : %s asks for driver level %d, which this machine gives neither at that "
                         "level nor below; \"%s\" of level %d is used\n",
                         LevelWish().c_str(), startLevel, d.driver->name, d.driver->level);
    }
    AttachDirectDraw(d);

    if (d.driver->level >= 1) {
        if (FindSwitch("-aniso")) anisotropyLevel = d.maxAnisotropy >= 2 ? static_cast<int>(d.maxAnisotropy) : 0;
        if (FindSwitch("-aniso0")) anisotropyLevel = 0;
    }
    SetDefaultStates(d, false);
    // The stage state keeps the level it was given; the stored level is what the device can do.
    if (static_cast<uint32_t>(anisotropyLevel) > d.maxAnisotropy) {
        // Only a stored level goes past the largest (the switches take the largest or none).
        debugLog->Printf("Settings file \"%s\": the value v_aniso %d is above the device's largest anisotropy; %u "
                         "is used\n",
                         settingsStore().Path().c_str(), anisotropyLevel, d.maxAnisotropy);
        anisotropyLevel = static_cast<int>(d.maxAnisotropy);
    }
    if (anisotropyLevel == 1) anisotropyLevel = 0;

    ConnectServices();

    background.SetGammaLevels(-1.0f, -1.0f);
    // -defaultVideoMode starts with the default gamma as with the default mode (ReadVideoSettings).
    if (FindSwitch("-defaultVideoMode")) saved.gamma = 0;
    background.SetGammaLevels(static_cast<float>(saved.gamma) * 0.001f, 0.0f);
    background.UpdateGamma();
}

bool FindDisplayMode(RenderDevice* device, bool fullScreen, int level, RenderDriver** driver, int* modeIndex,
                     int width, int height, int bits) {
    if (driver) *driver = nullptr;
    if (modeIndex) *modeIndex = -1;
    if (!device || !driver || !modeIndex) return false;
    const int8_t wantedBits = static_cast<int8_t>(bits);
    for (RenderDriver* d = device->drivers; d; d = d->next) {
        if (d->level != level) continue;
        if (!fullScreen) {
            if (!d->windowed) continue;
            *driver = d;
            return true;
        }
        for (int i = 0; i < d->modeCount; ++i) {
            const DisplayMode& m = d->modes[i];
            if (m.width == width && m.height == height && (wantedBits == 0 || m.bits == wantedBits)) {
                *driver = d;
                *modeIndex = i;
                return true;
            }
        }
    }
    return false;
}

bool SelectDisplayMode(int modeIndex, bool antialias, bool reload) {
    if (!renderDevice || !renderDevice->driver) return false;
    RenderDevice& d = *renderDevice;
    int width = d.width, height = d.height, bits = d.bitsPerPixel;
    bool fullScreen = modeIndex >= 0;
    if (fullScreen) {
        if (modeIndex >= d.driver->modeCount) return false;
        const DisplayMode& m = d.driver->modes[modeIndex];
        width = m.width;
        height = m.height;
        bits = m.bits;
    }
    for (int level = StartDriverLevel(); level >= 0; --level) {
        RenderDriver* driver = nullptr;
        int found = -1;
        if (FindDisplayMode(&d, fullScreen, level, &driver, &found, width, height, bits))
            return ChangeDisplayMode(found, antialias, reload, driver);
    }
    return false;
}

bool ChangeDisplayMode(int modeIndex, bool antialias, bool reload, RenderDriver* driver) {
    if (!renderDevice) return false;
    RenderDevice& d = *renderDevice;
    if (!driver) driver = d.driver;
    if (!driver) return false;
    // The change calls scripts (the loading screen's drawing function, the location's and the
    // session's notices): one that sets the mode again would start a change inside this one, which
    // calls it again, until the stack runs out. A change asked for during a change is refused.
    static bool changing = false;
    if (changing) {
        WarnOnConsole("", nullptr, 0,
                      "SetDisplayMode while the display mode changes (from the loading screen's drawing function "
                      "\"%s\", or a script the change calls) is refused: it would start the change again inside "
                      "itself without end",
                      kLoadingDrawFunction);
        return false;
    }
    struct Changing {
        Changing() { changing = true; }
        ~Changing() { changing = false; }
    } changingNow;

    if (presentParity) PresentFrame(!vsyncSwitch);
    if (textureManager.registry.count > 200)
        ShowLoadingScreen("data\\bitmap\\load_screen", 2, kLoadingDrawFunction, false);
    if (waterBumpTexture) {
        waterBumpTexture->Release();
        waterBumpTexture = nullptr;
    }
    if (waterReflectionTexture) {
        waterReflectionTexture->Release();
        waterReflectionTexture = nullptr;
    }
    FreeHeldScreenImage();

    // A mode the device refuses leaves it in the mode it had. What was released above is made again
    // all the same, and the caller learns that the change failed: reported as done, the options page
    // would keep a mode and a lighting switch that are not in force, and tell the player nothing.
    int result = d.SetVideoMode(mainWindow, driver, modeIndex, ModeFlags(antialias));
    AttachDirectDraw(d);
    displayWidth = d.width;
    displayHeight = d.height;
    displayBits = static_cast<uint8_t>(d.bitsPerPixel);
    fsaaEnabled = antialias;

    SetDefaultStates(d, true);
    ConnectServices();

    if (reload) {
        if (guiFont) guiFont->Reload();
        if (guiSmallFont) guiSmallFont->Reload();
        // Our device keeps its textures across a mode change: free them before the manager loads its
        // textures again, or every reload would leave a second copy of each behind.
        textureManager.pending.Clear();
        for (Texture* t : textureManager.registry) {
            if (t->handle) d.ReleaseTexture(t->handle);
            t->handle = 0;
            textureManager.pending.Append(t);
        }
        PakStream stream;
        textureManager.LoadPending(stream, "");
        screen.Resize();
        lightManager.Reset();
        if (gameSession.currentLocation) gameSession.currentLocation->OnDisplayModeChanged();
        waterBumpTexture = CreateBumpTexture("data\\fx\\water\\bump1", nullptr);
    }

    presentParity = 0;
    background.ApplyGamma();
    gameSession.NotifyDisplayModeChanged();
    renderState[1] = 1;
    return result == 0;
}

int FindBestDisplayMode(int* width, int* height, int* bits) {
    if (!renderDevice || !renderDevice->driver || !width || !height || !bits) return -1;
    const RenderDriver& driver = *renderDevice->driver;
    int best = -1;
    for (int i = 0; i < driver.modeCount; ++i) {
        const DisplayMode& m = driver.modes[i];
        if (static_cast<uint32_t>(m.width) < static_cast<uint32_t>(*width) ||
            static_cast<uint32_t>(m.height) < static_cast<uint32_t>(*height))
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const DisplayMode& b = driver.modes[best];
        if (m.width < b.width || m.height < b.height) {
            best = i;
        } else if (m.width == b.width && m.height == b.height && m.bits != b.bits &&
                   std::abs(m.bits - *bits) < std::abs(b.bits - *bits)) {
            best = i;
        }
    }
    if (best >= 0) {
        *width = driver.modes[best].width;
        *height = driver.modes[best].height;
        *bits = driver.modes[best].bits;
    }
    return best;
}

int ListDisplayModes(std::vector<DisplayModeEntry>* list, DisplayModeEntry* current, uint16_t minWidth,
                     uint16_t minHeight, uint16_t maxWidth, uint16_t maxHeight, uint8_t minBits, uint8_t maxBits) {
    if (!renderDevice || !renderDevice->driver) return -1;
    const RenderDriver& driver = *renderDevice->driver;
    int position = 0;
    int result = -1;
    // An entry names its mode in one byte: later modes cannot be listed.
    for (int i = 0; i < driver.modeCount && i <= 0xFF; ++i) {
        const DisplayMode& m = driver.modes[i];
        DisplayModeEntry entry{static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height),
                               static_cast<uint8_t>(m.bits), static_cast<uint8_t>(i)};
        bool isCurrent = i == renderDevice->modeIndex;
        if (current && isCurrent) *current = entry;
        auto outside = [](uint32_t value, uint32_t low, uint32_t high) {
            return (low && value < low) || (high && value > high);
        };
        if (outside(static_cast<uint32_t>(m.width), minWidth, maxWidth) ||
            outside(static_cast<uint32_t>(m.height), minHeight, maxHeight) ||
            outside(static_cast<uint32_t>(m.bits), minBits, maxBits))
            continue;
        if (isCurrent) result = position;
        if (list) list->push_back(entry);
        ++position;
    }
    return result;
}

void ReleaseRenderDevice() {
    for (int* handle : {&sharedVertexBuffer, &sharedVertexBuffer2, &screenVertexBuffer, &sharedVertexBufferB}) {
        if (*handle && renderDevice && sharedBuffersDevice == renderDevice) renderDevice->ReleaseVertexBuffer(*handle);
        *handle = 0;
    }
    sharedBuffersDevice = nullptr;
    textureManager.Clear();
    textureManager.device = nullptr;
    if (renderDevice) {
        DetachDirectDraw(*renderDevice);
        renderDevice->Release();  // deletes the device CreateRenderDevice made
        renderDevice = nullptr;
    }
    if (cursorHiddenByDisplay) {
        SDL_ShowCursor(SDL_ENABLE);
        cursorHiddenByDisplay = false;
    }
}

void CreateSharedVertexBuffers() {
    if (!renderDevice) return;
    struct Shared {
        int* handle;
        uint32_t fvf;
        int stride;
    };
    const Shared buffers[] = {
        {&sharedVertexBuffer, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
        {&sharedVertexBuffer2, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 44},
        {&screenVertexBuffer, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {&sharedVertexBufferB, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
    };
    for (const Shared& b : buffers) {
        if (*b.handle && sharedBuffersDevice == renderDevice) renderDevice->ReleaseVertexBuffer(*b.handle);
        *b.handle = 0;
    }
    for (const Shared& b : buffers) *b.handle = renderDevice->CreateVertexBuffer(b.fvf, kSharedVertexCapacity, b.stride);
    sharedBuffersDevice = renderDevice;
}

Vec3 ViewProjectedToScreen(const ViewportTransform& t, const Vec3& p) {
    if (t.orthographic) return Vec3{p.x * t.scaleX + t.offsetX, p.y * t.scaleY + t.offsetY, p.z * t.scaleZ + t.offsetZ};
    const float w = -1.0f / p.z;
    return Vec3{t.offsetX + t.scaleX * (p.x * w), p.y * w * t.scaleY + t.offsetY, p.z * t.scaleZ + t.offsetZ};
}

Vec3* WorldToScreen(const Vec3& world, Vec3* screen) {
    if (!renderDevice || !screen) return screen;
    RenderDevice& d = *renderDevice;
    d.UpdateViewProjection();
    Vec3 p = world;
    d.viewProjection.Transform(&p);
    *screen = ViewProjectedToScreen(d.viewportTransform, p);
    return screen;
}

Vec3* ScreenToWorld(const Vec3& screen, Vec3* world) {
    if (!renderDevice || !world) return world;
    RenderDevice& d = *renderDevice;
    d.UpdateInverseViewProjection();
    const ViewportTransform& t = d.viewportTransform;
    float a = (screen.x - t.offsetX) / t.scaleX;
    float b = (screen.y - t.offsetY) / t.scaleY;
    float m = (screen.z - t.offsetZ) / t.scaleZ;
    Vec3 v = t.orthographic ? Vec3{a, b, m} : Vec3{-m * a, -m * b, m};
    d.inverseViewProjection.Transform(&v);
    *world = v;
    return world;
}
