#include "app/shell/main_window.h"

#include <SDL.h>

#include <cstdlib>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/view/screen.h"
#include "app/shell/shell_state.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/text/utf8_text.h"
#include "platform/platform_event.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_device.h"

SDL_Window* mainWindow = nullptr;
bool cursorShown = true;

bool RegisterMainWindowClass(const char* windowClass) {
    // On X11 the class becomes the window's WM_CLASS; the user's own setting wins.
    if (windowClass) setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SDL_Window* CreateMainWindow(const char* /*windowClass*/, const char* title, bool fullScreen, int x, int y,
                             int width, int height) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullScreen) {
        x = y = 0;
        width = desktopWidth;
        height = desktopHeight;
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    mainWindow = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    // The drawing surface's format is fixed when the window is made, and so is the GL driver: the
    // software rasteriser when the device is to start at the software level. A window without
    // multisampling is better than none.
    const bool softwareRasteriser = StartDriverLevel() == 0;
    for (bool antialias : {fsaaEnabled, false}) {
        GlBackend::PrepareWindow(antialias, softwareRasteriser);
        mainWindow = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
        if (mainWindow || !antialias) break;
    }
    return mainWindow;
}

void MakeWindowFramed(SDL_Window* window, int width, int height) {
    if (!window) return;
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowResizable(window, SDL_TRUE);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SetMainWindowTitle(const char* title) {
    if (!mainWindow || !title) return;
    SDL_SetWindowTitle(mainWindow, utf8Text ? title : Cp1250ToUtf8(title).c_str());
}

void ShowMainWindow(bool maximize) {
    if (!mainWindow) return;
    SDL_ShowWindow(mainWindow);
    if (maximize) SDL_MaximizeWindow(mainWindow);
}

bool QueryDesktopMode(int& width, int& height, int& bits) {
    int display = mainWindow ? SDL_GetWindowDisplayIndex(mainWindow) : 0;
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    // Four bytes a pixel is a 32-bit desktop even when only 24 bits carry colour.
    bits = SDL_BYTESPERPIXEL(mode.format) >= 3 ? 32 : SDL_BITSPERPIXEL(mode.format);
    return true;
}

namespace {
bool DeviceRunsWindowed() { return renderDevice && renderDevice->driver && renderDevice->modeIndex < 0; }
}  // namespace

bool HandleWindowMessage(const PlatformEvent& event) {
    switch (event.type) {
    case PlatformEventType::Move:
        if (DeviceRunsWindowed()) renderDevice->OnMove(event.x, event.y);
        break;
    case PlatformEventType::Size:
        if (DeviceRunsWindowed()) {
            renderDevice->OnResize(event.x, event.y);
            screen.Resize();
            background.view.Apply(*renderDevice);
        }
        break;
    case PlatformEventType::Quit:
        // A quit already being carried out is not requested again: a second close arriving
        // during shutdown must not throw a second time.
        if (quitState == 0) quitState = 1;
        return true;
    case PlatformEventType::Activate:
        if (event.value) {
            keyboard.Reset();
            mouse.Reset();
            ResetFrameTimer();
            appInactive = false;
        } else {
            appInactive = true;
        }
        break;
    default:
        break;
    }
    keyboard.OnMessage(event);
    mouse.OnMessage(event);
    return false;
}

void MainWindowProc(const PlatformEvent& event) { HandleWindowMessage(event); }

void DestroyMainWindow() {
    if (!cursorShown) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
        cursorShown = true;
    }
    if (mainWindow) {
        SDL_DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
