#pragma once
// Device bring-up and display modes: creates the one render device, chooses the driver level and the
// mode, sets the default states, creates the shared vertex buffers every immediate drawing appends
// to, changes the mode while the program runs (restoring what the device lost), lists the modes and
// maps between world and screen points. Tears it all down at exit.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/vector.h"
#include "platform/render/render_types.h"

class RenderBackend;
class RenderDevice;
struct RenderDriver;

// The backend a new device draws through: the program entry installs the GL backend, tests the Null
// one. Without a factory no device can be made.
extern std::unique_ptr<RenderBackend> (*renderBackendFactory)();

// Bring-up makes the shared vertex buffers whose handles foundation/draw/basic_draw.h holds
// (sharedVertexBuffer, sharedVertexBuffer2, screenVertexBuffer, sharedVertexBufferB).

// Video state besides shell_state.h's: stencil asked for and at least 2 stencil bits.
extern bool stencilShadows;

// An entry of ListDisplayModes (6 bytes).
struct DisplayModeEntry {
    uint16_t width;
    uint16_t height;
    uint8_t bits;
    uint8_t index;  // of the mode in the driver's list
};

// The driver level a mode search starts from: 0 with -nohw, 1 with -nohwt&l or without hardware
// T&L in the settings (noHardwareTnL), else 2. The main window is made for the software rasteriser
// when it is 0.
int StartDriverLevel();
// Creates the device on first use and sets the requested mode (displayWidth, displayHeight,
// displayBits); failures are fatal, except that a stored mode (displayModeSource) the display cannot
// give, or a window larger than the desktop, is logged and replaced by the default window, and a
// driver level the machine cannot give, at the start level or below, by the nearest level above it
// (stored when the settings asked for the missing level).
void SetDisplayMode(void* window, bool fullScreen);
// Full screen: the first mode of the first driver of the level with the size and bits (bits 0: any).
// Windowed: the first windowed-capable driver of the level (mode index -1).
bool FindDisplayMode(RenderDevice* device, bool fullScreen, int level, RenderDriver** driver, int* modeIndex,
                     int width, int height, int bits);
// A mode of the current driver's list (negative: windowed at the current size), searched from the
// start level down.
bool SelectDisplayMode(int modeIndex, bool antialias, bool reload);
// Changes the mode of the current (or the given) driver and restores what the device lost; false
// without a device or driver, or when the device refused the mode (it then keeps the mode it had).
bool ChangeDisplayMode(int modeIndex, bool antialias, bool reload, RenderDriver* driver);
// The smallest mode of the current driver at least as large as asked, preferring the nearest bit depth;
// writes it back and returns its index, or -1.
int FindBestDisplayMode(int* width, int* height, int* bits);
// The current driver's modes within the non-zero bounds (the first 256: an entry names its mode in one
// byte); returns the position of the current mode in the list, or -1.
int ListDisplayModes(std::vector<DisplayModeEntry>* list, DisplayModeEntry* current, uint16_t minWidth,
                     uint16_t minHeight, uint16_t maxWidth, uint16_t maxHeight, uint8_t minBits, uint8_t maxBits);
void ReleaseRenderDevice();
// The render and texture-stage states every mode set starts the device with (filtering as the
// display settings ask, stage 0 modulating colour and alpha). A tool that draws on a device of its
// own starts it with them too, so that its pictures show what the game shows.
void ApplyDefaultRenderStates(RenderDevice& device);
// Makes the four shared vertex buffers, releasing earlier ones first.
void CreateSharedVertexBuffers();

// World point to screen pixels and depth, and back.
// Both return the out point.
// A point already through the view projection, onto the viewport (perspective divide unless
// orthographic); z keeps the depth.
Vec3 ViewProjectedToScreen(const ViewportTransform& t, const Vec3& p);
Vec3* WorldToScreen(const Vec3& world, Vec3* screen);
Vec3* ScreenToWorld(const Vec3& screen, Vec3* world);
