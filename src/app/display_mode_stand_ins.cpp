#include "app/display_mode_stand_ins.h"

#include <cstdlib>

#include "app/device_surfaces.h"
#include "foundation/image_desc.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"

TextureManager textureManager;
uint32_t cachedStateKey = 0;

TextureManager::~TextureManager() { Clear(); }

void TextureManager::LoadPending(FileStream& /*stream*/, const char* /*folder*/) { pending.Clear(); }

void TextureManager::FreeDeviceTextures() {
    for (Texture* t : registry) {
        if (t->handle && device) device->ReleaseTexture(t->handle);
        t->handle = 0;
    }
    pending.Clear();
}

void TextureManager::Clear() {
    FreeDeviceTextures();
    for (Texture* t : registry) delete t;
    registry.Clear();
}

GammaRamp::GammaRamp() {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) ramp[c * 256 + i] = static_cast<uint16_t>(i * 257);
}

void GammaRamp::SetChannel(int channel, float value, float seconds) {
    if (channel < 0 || channel > 4 || value == current[channel]) return;
    if (seconds > 0) {
        target[channel] = value;
        speed[channel] = (value - current[channel]) / seconds;
        return;
    }
    current[channel] = target[channel] = value;
    speed[channel] = 0;
    changed = 1;
}

void GammaRamp::Apply() { BuildGammaRamp(ramp, current[0], current[1], current[2], current[3], current[4]); }

Background background;

void Background::UpdateGamma() {
    if (!gamma.changed) return;
    gamma.Apply();
    SetGammaRamp(gamma.ramp);
    gamma.changed = 0;
}

void Background::SetGammaLevels(float value0, float value1) {
    gamma.SetChannel(0, value0, 0);
    gamma.SetChannel(1, value1, 0);
}

void Background::ApplyGamma() {
    SetGammaRamp(gamma.ramp);
    gamma.changed = 0;
}

Font* guiFont = nullptr;
Font* guiSmallFont = nullptr;
Screen screen;
LightManager lightManager;

uint8_t presentParity = 0;
uint8_t vsyncSwitch = 0;
uint8_t renderState[3] = {};

bool PresentFrame(bool noVsync) {
    if (!renderDevice) return false;
    renderDevice->Present(noVsync);
    presentParity ^= 1;
    return presentParity != 0;
}

ImageDesc* heldScreenImage = nullptr;

void FreeHeldScreenImage() {
    if (!heldScreenImage) return;
    std::free(heldScreenImage->levels[0].data);
    delete heldScreenImage;
    heldScreenImage = nullptr;
}

bool ShowLoadingScreen(const char*, int, const char*, bool) { return true; }

DirectDrawSurface7* waterBumpTexture = nullptr;
DirectDrawSurface7* waterReflectionTexture = nullptr;

DirectDrawSurface7* CreateBumpTexture(const char*, Texture** out) {
    if (out) *out = nullptr;
    return nullptr;
}

SDL_Window* mainWindow = nullptr;
