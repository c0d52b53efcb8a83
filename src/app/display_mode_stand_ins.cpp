/*
 * Presents frames through the render device and frees the held screen image, with the globals that
 * go with them; the loading screen call just reports true.
 */
#include "app/display_mode_stand_ins.h"

#include <cstdlib>

#include "foundation/image_desc.h"
#include "platform/render/render_device.h"

Font* guiSmallFont = nullptr;

uint8_t presentParity = 0;
uint8_t vsyncSwitch = 0;
uint8_t renderState[3] = {};

bool PresentFrame(bool noVsync) {
    if (!renderDevice) return false;
    renderDevice->Present(noVsync);
    // Flips between 0 and 1, so from 0 the calls return true, false, true.
    presentParity ^= 1;
    return presentParity != 0;
}

ImageDesc* heldScreenImage = nullptr;

void FreeHeldScreenImage() {
    if (!heldScreenImage) return;
    // The pixels are released with free before the descriptor that points to them is deleted.
    std::free(heldScreenImage->levels[0].data);
    delete heldScreenImage;
    heldScreenImage = nullptr;
}

bool ShowLoadingScreen(const char*, int, const char*, bool) { return true; }

DirectDrawSurface7* waterBumpTexture = nullptr;
DirectDrawSurface7* waterReflectionTexture = nullptr;
