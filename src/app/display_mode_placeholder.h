#pragma once
// Stand-in for device bring-up until it lands: creates the device on the installed backend and sets
// the requested mode; releases it at shutdown.

#include <memory>

class RenderBackend;

// The backend a new device draws through; without one no device can be made.
extern std::unique_ptr<RenderBackend> (*renderBackendFactory)();

// Creates the device and sets the mode displayWidth x displayHeight x displayBits (windowed: -1);
// every failure is fatal.
void SetDisplayMode(void* window, bool fullScreen);
// Gives the device back; nothing without one.
void ReleaseRenderDevice();
