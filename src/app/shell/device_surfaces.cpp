/*
 * Works on the global renderDevice: builds and sends gamma ramps, hands out surfaces and their
 * text contexts, creates render targets and texture copies, and projects points to texture
 * coordinates. A surface returned by one of the creating functions belongs to the caller, and when
 * a later step fails, what was already made is released first. GetDeviceSurface and GetDirectDraw
 * instead return the device's own pointers without adding a reference. CreateRenderTargetTexture
 * finds its depth format by enumeration, with AcceptDepthFormat as the callback that picks the
 * match.
 */
#include "app/shell/device_surfaces.h"

#include <algorithm>
#include <cmath>

#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"

void BuildGammaRamp(uint16_t* ramp, float gamma, float brightness, float red, float green, float blue) {
    if (!ramp) return;
    // A value that is no finite number (NaN, or an infinity a script's Gamma(1/0) gives, whose scale
    // times a level of 0 is NaN) counts as 0, so that no entry leaves the integer range.
    auto clean = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    gamma = clean(gamma);
    red = clean(red);
    green = clean(green);
    blue = clean(blue);
    // The limit of -1 to 1 keeps bottom and top below within 0 to 65535 and bottom never above
    // top.
    brightness = std::clamp(clean(brightness), -1.0f, 1.0f);
    // Positive brightness lifts the dark end and negative brightness lowers the bright end: 0.5
    // gives a range of 32767.5 to 65535, and -0.5 gives 0 to 32767.5.
    double bottom = brightness > 0 ? 65535.0 * brightness : 0.0;
    double top = brightness < 0 ? 65535.0 * (1.0 + brightness) : 65535.0;
    double scale = 1.0 + gamma;
    const float colours[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        // The clamp keeps the exponent above 0 and finite, between 0.05 and 20. An e of 0.5 gives
        // the exponent 0.5, which raises the middle levels; -0.5 gives 2, which lowers them.
        double e = std::clamp(static_cast<double>(gamma) + colours[c], -0.95, 0.95);
        double exponent = e > 0 ? 1.0 - e : 1.0 / (1.0 + e);
        for (int i = 0; i < 256; ++i) {
            // (i / 255) ^ exponent with the division last, so that a straight ramp comes out in exact
            // steps of 257 instead of just below them.
            double value = bottom + (top - bottom) * scale * std::pow(i, exponent) / std::pow(255.0, exponent);
            // A gamma below -1 gives a negative scale: such entries stay at 0 rather than wrap.
            ramp[c * 256 + i] = static_cast<uint16_t>(std::clamp(value, 0.0, 65535.0));
        }
    }
}

void SetGammaRamp(const uint16_t* ramp) {
    if (!renderDevice || !renderDevice->frontSurface || !ramp) return;
    void* control = nullptr;
    if (renderDevice->frontSurface->QueryInterface(IID_IDirectDrawGammaControl, &control) != D3D_OK || !control)
        return;
    static_cast<DirectDrawGammaControl*>(control)->SetGammaRamp(0, ramp);
}

BackBufferDC* GetSurfaceDC(char letter) {
    // The depth surface is ruled out here, although GetDeviceSurface knows its letter. A context
    // obtained this way goes back through ReleaseSurfaceDC with the same letter.
    DirectDrawSurface7* surface = letter == 'F' || letter == 'B' ? GetDeviceSurface(letter) : nullptr;
    BackBufferDC* dc = nullptr;
    if (!surface || surface->GetDC(&dc) != D3D_OK) return nullptr;
    return dc;
}

void ReleaseSurfaceDC(BackBufferDC* dc, char letter) {
    DirectDrawSurface7* surface = letter == 'F' || letter == 'B' ? GetDeviceSurface(letter) : nullptr;
    if (surface && dc) surface->ReleaseDC(dc);
}

DirectDrawSurface7* GetDeviceSurface(char letter) {
    if (!renderDevice) return nullptr;
    switch (letter) {
    case 'B': return renderDevice->backSurface;
    case 'F': return renderDevice->frontSurface;
    case 'Z': return renderDevice->depthSurface;
    default: return nullptr;
    }
}

DirectDraw7* GetDirectDraw() { return renderDevice ? renderDevice->directDraw : nullptr; }

int32_t InvalidateTextureStage(int stage, DirectDrawSurface7* surface) {
    if (!renderDevice) return DDERR_GENERIC;
    if (stage < 0 || stage >= kTextureStages) return DDERR_INVALIDPARAMS;
    void* d3dDevice = nullptr;
    // The query serves as a check that the device offers Direct3D; the work below goes through
    // renderDevice itself.
    int32_t result = renderDevice->QueryInterface(IID_IDirect3DDevice7, &d3dDevice);
    if (result != D3D_OK) return result;
    // The stage's entry is cleared first, so a null surface or one without a texture handle leaves
    // the stage recorded as empty.
    renderDevice->stageTextures[stage] = 0;
    if (surface && surface->TextureHandle()) renderDevice->SetTexture(stage, surface->TextureHandle());
    return D3D_OK;
}

namespace {
// Callers must have checked renderDevice before, as it is dereferenced here. A device without a
// driver counts as software.
bool HardwareDriver() { return renderDevice->driver && renderDevice->driver->level >= 1; }
}  // namespace

// The caller's description is changed: on a hardware driver caps2 is replaced as a whole, on the
// software one a bit is added to caps.
DirectDrawSurface7* CreateDeviceSurface(DDSurfaceDesc2& desc) {
    if (!renderDevice || !renderDevice->directDraw || !renderDevice->driver) return nullptr;
    if (HardwareDriver())
        desc.caps2 = DDSCAPS2_TEXTUREMANAGE;
    else
        desc.caps |= DDSCAPS_SYSTEMMEMORY;
    DirectDrawSurface7* surface = nullptr;
    if (renderDevice->directDraw->CreateSurface(desc, &surface) != D3D_OK) return nullptr;
    return surface;
}

int32_t AcceptDepthFormat(DDPixelFormat* format, void* wantedFormat) {
    auto* wanted = static_cast<DDPixelFormat*>(wantedFormat);
    if (!format || !wanted) return D3DENUMRET_CANCEL;
    // In a depth format DirectDraw keeps the stencil bit depth in the field of the red mask and
    // the depth bit count in that of the RGB bit count. A format with 8 stencil bits therefore
    // passes a stencil request and fails a plain one.
    bool accept = (wanted->flags & DDPF_STENCILBUFFER)
                      ? format->rBitMask >= 4
                      : format->rBitMask == 0 && format->rgbBitCount == wanted->rgbBitCount;
    // In an enumeration callback this value means "go on with the next format", not "accepted".
    if (!accept) return D3DENUMRET_OK;
    *wanted = *format;
    // The flags copied with the format carry DDPF_ZBUFFER, by which the caller sees that a match
    // was found.
    return D3DENUMRET_CANCEL;
}

DirectDrawSurface7* CreateRenderTargetTexture(int width, int height, bool noDepth) {
    if (!renderDevice || !renderDevice->directDraw || !renderDevice->driver || width <= 0 || height <= 0)
        return nullptr;
    RenderDevice& device = *renderDevice;
    DDSurfaceDesc2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.caps = DDSCAPS_3DDEVICE;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    DirectDrawSurface7* target = nullptr;
    if (device.directDraw->CreateSurface(desc, &target) != D3D_OK) return nullptr;
    // A device that removes hidden surfaces without a depth buffer gets none, whatever the caller
    // asked for.
    if (noDepth || (device.deviceDesc.triCaps.rasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR)) return target;

    DDSurfaceDesc2 depth;
    // The depth surface starts from the target's own description, which gives it the same width
    // and height.
    target->GetSurfaceDesc(&depth);
    // The colour bit count becomes the first depth bit count to look for, so it is saved before
    // the pixel format is cleared.
    uint32_t colourBits = depth.pixelFormat.rgbBitCount;
    depth.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    depth.caps = DDSCAPS_ZBUFFER;
    depth.caps2 = 0;
    depth.pixelFormat = DDPixelFormat{};
    depth.pixelFormat.rgbBitCount = colourBits;

    bool accepted = false;
    if (device.stencilBits >= 2) {
        // The search works on a copy: if no format is accepted, depth.pixelFormat is still as
        // prepared for the search without stencil.
        DDPixelFormat wanted = depth.pixelFormat;
        // DDPF_ZBUFFER is left out on purpose: if it is set after the enumeration, the callback
        // has written a format here.
        wanted.flags = DDPF_STENCILBUFFER;
        EnumZBufferFormats(device, device.driver->deviceIds[0], AcceptDepthFormat, &wanted);
        if (wanted.flags & DDPF_ZBUFFER) {
            depth.pixelFormat = wanted;
            accepted = true;
        }
    }
    if (!accepted) {
        DDPixelFormat wanted = depth.pixelFormat;
        // Without the stencil flag the callback accepts only formats that have no stencil bits and
        // exactly the wanted depth.
        wanted.flags = 0;
        // Each round asks for fewer bits: a 32-bit target tries 32, 24 and 16, while a 16-bit
        // target tries 16 alone.
        for (;;) {
            EnumZBufferFormats(device, device.driver->deviceIds[1], AcceptDepthFormat, &wanted);
            if (wanted.flags & DDPF_ZBUFFER) {
                depth.pixelFormat = wanted;
                accepted = true;
                break;
            }
            if (wanted.rgbBitCount == 32)
                wanted.rgbBitCount = 24;
            else if (wanted.rgbBitCount == 24)
                wanted.rgbBitCount = 16;
            else
                break;
        }
    }
    if (!accepted) return target;  // no depth format: the target goes without one

    DirectDrawSurface7* depthSurface = nullptr;
    // Finding no format is tolerated, but once one is chosen, a failure to create or attach the
    // depth surface gives up the target as well.
    if (device.directDraw->CreateSurface(depth, &depthSurface) != D3D_OK) {
        target->Release();
        return nullptr;
    }
    int32_t result = target->AddAttachedSurface(depthSurface);
    depthSurface->Release();  // the target holds it now
    if (result != D3D_OK) {
        target->Release();
        return nullptr;
    }
    return target;
}

DirectDrawSurface7* CopyToNewTexture(DirectDrawSurface7* source, int width, int height) {
    if (!renderDevice || !renderDevice->directDraw || !renderDevice->driver || !source || width <= 0 ||
        height <= 0)
        return nullptr;
    DDSurfaceDesc2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_TEXTURESTAGE;
    desc.caps = DDSCAPS_TEXTURE;
    if (HardwareDriver())
        desc.caps2 = DDSCAPS2_TEXTUREMANAGE;
    else
        desc.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.textureStage = 0;
    DirectDrawSurface7* texture = nullptr;
    if (renderDevice->directDraw->CreateSurface(desc, &texture) != D3D_OK) return nullptr;
    ClientRect rect{0, 0, width, height};
    // Without a destination rectangle the whole texture is filled. It has the size of the source
    // rectangle, so nothing is stretched.
    if (texture->Blt(nullptr, source, &rect, DDBLT_WAIT) != D3D_OK) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

bool CopyIntoTexture(DirectDrawSurface7* texture, DirectDrawSurface7* source, int width, int height) {
    if (!texture || !source || width <= 0 || height <= 0) return false;
    DDSurfaceDesc2 desc;
    // The sizes must be equal because the copy below fills the whole texture and would otherwise
    // scale the image.
    if (texture->GetSurfaceDesc(&desc) != D3D_OK || desc.width != static_cast<uint32_t>(width) ||
        desc.height != static_cast<uint32_t>(height))
        return false;
    ClientRect rect{0, 0, width, height};
    return texture->Blt(nullptr, source, &rect, DDBLT_WAIT) == D3D_OK;
}

int32_t SetRenderTarget(DirectDrawSurface7* surface) {
    if (!renderDevice) return DDERR_GENERIC;
    void* d3dDevice = nullptr;
    int32_t result = renderDevice->QueryInterface(IID_IDirect3DDevice7, &d3dDevice);
    if (result != D3D_OK) return result;
    return SetDeviceRenderTarget(*renderDevice, surface);
}

int32_t GetRenderTarget(DirectDrawSurface7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The caller's pointer is already null at this point, so each failure from here on leaves it
    // null.
    if (!renderDevice) return DDERR_GENERIC;
    void* d3dDevice = nullptr;
    int32_t result = renderDevice->QueryInterface(IID_IDirect3DDevice7, &d3dDevice);
    if (result != D3D_OK) return result;
    if (!renderDevice->directDraw || !renderDevice->directDraw->renderTarget) return DDERR_GENERIC;
    *out = renderDevice->directDraw->renderTarget;
    (*out)->AddRef();
    return D3D_OK;
}

Mat34& ProjectWithDeviceMatrix(Mat34& out, const Mat34& matrix) {
    // Without a device the caller's matrix in out stays as it was.
    if (renderDevice) Mat34Multiply(&out, renderDevice->textureProjection, matrix);
    return out;
}

float& ProjectToTexture(float& u, float& v, const Vec3& point, const Mat34& matrix) {
    // Transform works in place, so the caller's point is copied first.
    Vec3 p = point;
    matrix.Transform(&p);
    // Points in front have a negative z, which makes h positive; z must not be 0. A transformed
    // point (1, 1, -2) gives h = 0.25, u = 0.75 and v = 0.25, with v turned round because it grows
    // downwards in the texture.
    float h = -0.5f / p.z;
    u = p.x * h + 0.5f;
    v = 0.5f - p.y * h;
    return u;
}
