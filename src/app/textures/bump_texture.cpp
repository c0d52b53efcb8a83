/*
 * Builds a 16-bit du/dv bump surface from a named texture's picture. The texture's surface is
 * blitted into the new one, and then, if both can be locked, red and green are copied over as the
 * two offsets. Each failure after GetTexture gives the texture reference back; on success it
 * passes to the caller through out, or is released when out is null. The source surface is
 * released on either path once it has been obtained.
 */
#include "app/textures/bump_texture.h"

#include <cstring>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"

namespace {

int32_t LockWhileDrawing(DirectDrawSurface7* surface, DDSurfaceDesc2* desc, uint32_t flags) {
    int32_t result;
    // Only a surface still being drawn to is tried again; success or another error ends the loop.
    do {
        result = surface->Lock(nullptr, desc, flags | DDLOCK_WAIT);
    } while (result == DDERR_WASSTILLDRAWING);
    return result;
}

}  // namespace

DirectDrawSurface7* CreateBumpTexture(const char* name, Texture** out) {
    // Cleared first, so that a failing return leaves the caller with null.
    if (out) *out = nullptr;
    RenderDevice* device = renderDevice;
    if (!device || !device->directDraw || !device->driver || !name) return nullptr;
    const DeviceDesc& caps = device->deviceDesc;
    // Either bump operation is enough, but the device must offer at least three blend stages.
    if (!(caps.textureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE)) ||
        caps.maxTextureBlendStages <= 2)
        return nullptr;

    Texture* texture = textureManager.GetTexture(0, name);
    // Just registered: the picture is needed now, not at the next batch.
    if (texture->refCount < 2) LoadPendingTextures();
    DirectDrawSurface7* source = nullptr;
    if (!texture->handle || device->directDraw->GetTextureSurface(texture->handle, &source) != D3D_OK) {
        textureManager.ReleaseTexture(texture);
        return nullptr;
    }

    DDSurfaceDesc2 sourceDesc;
    source->GetSurfaceDesc(&sourceDesc);
    DDSurfaceDesc2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    desc.caps = DDSCAPS_TEXTURE;
    if (device->driver->level >= 1)
        desc.caps2 = DDSCAPS2_TEXTUREMANAGE;
    else
        desc.caps |= DDSCAPS_SYSTEMMEMORY;
    desc.width = sourceDesc.width;
    desc.height = sourceDesc.height;
    desc.pixelFormat = DDPixelFormat{};
    desc.pixelFormat.flags = DDPF_BUMPDUDV;
    // In memory du is the first byte of each pixel and dv the second, which the loop below relies
    // on.
    desc.pixelFormat.rgbBitCount = 16;
    desc.pixelFormat.rBitMask = 0x00FF;  // du
    desc.pixelFormat.gBitMask = 0xFF00;  // dv
    desc.pixelFormat.bBitMask = 0;       // no luminance
    DirectDrawSurface7* bump = nullptr;
    if (device->directDraw->CreateSurface(desc, &bump) != D3D_OK || !bump) {
        source->Release();
        textureManager.ReleaseTexture(texture);
        return nullptr;
    }
    bump->Blt(nullptr, source, nullptr, DDBLT_WAIT);

    DDSurfaceDesc2 from, to;
    const bool sourceLocked = LockWhileDrawing(source, &from, DDLOCK_READONLY) == D3D_OK;
    // The bump surface is locked only after the source, and the two flags make sure that just the
    // locks obtained are undone.
    const bool bumpLocked = sourceLocked && LockWhileDrawing(bump, &to, DDLOCK_WRITEONLY) == D3D_OK;
    // Red becomes du and green dv. The rows are read as 32-bit pixels: a picture the device keeps
    // in another depth stays as the blit converted it. The last row is left as the blit left it.
    if (bumpLocked && from.pixelFormat.rgbBitCount == 32) {
        // Adding 1 to y, not subtracting from the unsigned height, keeps a height of 0 from
        // wrapping. A height of 256 handles rows 0 to 254.
        for (uint32_t y = 0; y + 1 < to.height; ++y) {
            const uint8_t* in = from.surface + static_cast<size_t>(y) * static_cast<size_t>(from.pitch);
            uint8_t* row = to.surface + static_cast<size_t>(y) * static_cast<size_t>(to.pitch);
            for (uint32_t x = 0; x < to.width; ++x) {
                // A 32-bit pixel lies in memory as blue, green, red: 0x00804020 gives du 0x80 and
                // dv 0x40, the 16-bit value 0x4080.
                row[2 * x] = in[4 * x + 2];
                row[2 * x + 1] = in[4 * x + 1];
            }
        }
    }
    if (bumpLocked) bump->Unlock(nullptr);
    if (sourceLocked) source->Unlock(nullptr);
    source->Release();
    if (out)
        *out = texture;
    else
        textureManager.ReleaseTexture(texture);
    return bump;
}
