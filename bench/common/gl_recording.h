#pragma once
// The GL backend on a hidden window, for the frame benchmarks that time a frame on the GL backend
// and replay its recorded calls into the same backend. Without a screen, set SDL_VIDEODRIVER=offscreen.

#include <SDL.h>

#include "common/null_recording.h"
#include "platform/render/gl/gl_backend.h"

namespace bench_support {

using RecordingGlBackend = Recording<GlBackend>;

// A hidden window the GL backend can draw into; window is null when there is no video.
struct GlWindow {
    SDL_Window* window = nullptr;
    GlWindow(int width, int height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        GlBackend::PrepareWindow(false);
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    ~GlWindow() {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
};

}  // namespace bench_support
