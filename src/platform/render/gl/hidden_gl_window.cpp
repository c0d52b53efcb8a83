/*
 * Brings up SDL video, a hidden OpenGL window and a GL render device, in that order, so that
 * pictures can be drawn off screen. A failure after video has started goes through Close, which
 * undoes whatever was reached.
 */
#include "platform/render/gl/hidden_gl_window.h"

#include <SDL.h>

#include "platform/render/gl/gl_backend.h"

bool HiddenGlWindow::Open(const char* toolName, int width, int height, std::ostream& errors) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        errors << toolName << ": no video: " << SDL_GetError() << "\n";
        return false;
    }
    videoStarted = true;
    GlBackend::PrepareWindow(false);
    // The offscreen driver keeps a surface at its first size: the window starts at the picture's.
    window = SDL_CreateWindow(toolName, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        errors << toolName << ": no window: " << SDL_GetError() << "\n";
        Close();
        return false;
    }
    device = std::make_unique<RenderDevice>(std::make_unique<GlBackend>());
    if (!device->Init() || device->SetVideoMode(window, device->drivers, -1, RenderDevice::kVideoModeStencil) != 0) {
        errors << toolName << ": the GL render device cannot start\n";
        Close();
        return false;
    }
    return true;
}

void HiddenGlWindow::Close() {
    // The device goes while its window still exists. Resetting each member makes a repeated call
    // harmless, such as the destructor's after a failed Open.
    device.reset();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
}
