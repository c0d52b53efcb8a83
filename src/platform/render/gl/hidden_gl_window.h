#pragma once
// A hidden window with a GL render device on it, for the tools that draw pictures off screen. The
// video system is started for it and stopped again when it goes.

#include <memory>
#include <ostream>

#include "platform/render/render_device.h"

struct SDL_Window;

class HiddenGlWindow {
public:
    HiddenGlWindow() = default;
    ~HiddenGlWindow() { Close(); }
    HiddenGlWindow(const HiddenGlWindow&) = delete;
    HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

    // Opens a width x height window and starts the device at that size; false, with the reason
    // written to errors after the tool's name, when any step fails (what was opened is closed).
    bool Open(const char* toolName, int width, int height, std::ostream& errors);
    // The device first, then the window and the video system.
    void Close();

    SDL_Window* window = nullptr;
    std::unique_ptr<RenderDevice> device;

private:
    bool videoStarted = false;
};
