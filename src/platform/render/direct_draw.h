#pragma once
// The DirectDraw 7 escapes of the render device: its front, back and depth surfaces, surfaces made
// for render targets, texture copies and depth buffers, and the gamma control of the front surface.
// A surface that holds pixels of its own is a device texture; the front and back surfaces stand for
// the backend's colour plane and the depth surface for its depth plane.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/render_device.h"

constexpr InterfaceId IID_IDirectDrawGammaControl = 4;

// Surface description flags, capabilities and pixel format flags (DirectDraw 7 values).
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_TEXTURESTAGE = 0x100000;
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDSCAPS_ZBUFFER = 0x20000;
constexpr uint32_t DDSCAPS2_TEXTUREMANAGE = 0x10;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_ZBUFFER = 0x400;
constexpr uint32_t DDPF_STENCILBUFFER = 0x4000;
constexpr uint32_t DDPF_BUMPDUDV = 0x80000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;
constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDLOCK_READONLY = 0x10;
constexpr uint32_t DDLOCK_WRITEONLY = 0x20;
constexpr int32_t DDERR_NOTFOUND = static_cast<int32_t>(0x887600FFu);
constexpr int32_t DDERR_UNSUPPORTED = static_cast<int32_t>(0x80004001u);
constexpr int32_t DDERR_WASSTILLDRAWING = static_cast<int32_t>(0x8876021Cu);
constexpr int32_t D3DENUMRET_CANCEL = 0;
constexpr int32_t D3DENUMRET_OK = 1;

// DirectDraw 7 pixel format (32 bytes). For depth buffers rgbBitCount is the depth buffer's bit
// count and the three masks after it are the stencil bit depth, the depth mask and the stencil mask.
// For bump maps (DDPF_BUMPDUDV) it is the bump bit count, then the du, dv and luminance masks.
struct DDPixelFormat {
    uint32_t size = 32;
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t rBitMask = 0;
    uint32_t gBitMask = 0;
    uint32_t bBitMask = 0;
    uint32_t alphaBitMask = 0;
};

// The fields of a DirectDraw 7 surface description that the program fills and reads.
struct DDSurfaceDesc2 {
    uint32_t size = 124;
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    DDPixelFormat pixelFormat;
    uint32_t textureStage = 0;
    uint8_t* surface = nullptr;  // the first pixel while the surface is locked
};

class DirectDraw7;

class DirectDrawGammaControl {
public:
    explicit DirectDrawGammaControl(DirectDraw7& owner) : owner_(owner) {}
    // 3 x 256 entries, red, green, blue. The ramp is kept even when the display has no gamma of its
    // own, so that it can be read back and sent again after a mode change.
    int32_t SetGammaRamp(uint32_t flags, const uint16_t* ramp);
    int32_t GetGammaRamp(uint32_t flags, uint16_t* ramp) const;
    void Release() {}

private:
    DirectDraw7& owner_;
};

class DirectDrawSurface7 {
public:
    enum class Role { Front, Back, Depth, Texture, DepthBuffer };

    int32_t GetSurfaceDesc(DDSurfaceDesc2* out) const;
    // The text overlay of the back buffer (front and back surfaces only).
    int32_t GetDC(BackBufferDC** out);
    int32_t ReleaseDC(BackBufferDC* dc);
    // The pixels of a texture surface until Unlock: desc gets the description with the pitch and the
    // address of the first pixel (the whole surface; rect must be null). DDLOCK_WRITEONLY skips
    // reading back what the device drew into it.
    int32_t Lock(const ClientRect* rect, DDSurfaceDesc2* desc, uint32_t flags);
    // What was written reaches the device.
    int32_t Unlock(const ClientRect* rect);
    // Copies the source rectangle of source into the destination rectangle of this texture (null
    // rectangles: the whole surface). The sizes must agree: nothing is scaled.
    int32_t Blt(const ClientRect* destRect, DirectDrawSurface7* source, const ClientRect* sourceRect,
                uint32_t flags);
    // A depth buffer for this render target; the target holds a reference to it.
    int32_t AddAttachedSurface(DirectDrawSurface7* surface);
    DirectDrawSurface7* AttachedSurface() const { return attached_; }
    // The front surface offers IID_IDirectDrawGammaControl.
    int32_t QueryInterface(InterfaceId iid, void** out);
    uint32_t AddRef() { return ++references_; }
    // The last release frees the surface and its device texture (unless the surface only shows a
    // texture of the device, GetTextureSurface).
    uint32_t Release();

    Role GetRole() const { return role_; }
    // The device texture of a texture surface (0 for the others and after the device went away).
    int TextureHandle() const { return textureHandle_; }

private:
    friend class DirectDraw7;
    friend void AttachDirectDraw(RenderDevice& device);
    DirectDrawSurface7(DirectDraw7* owner, Role role, const DDSurfaceDesc2& desc, int textureHandle);
    ~DirectDrawSurface7();

    DirectDraw7* owner_;  // null after the device went away
    Role role_;
    DDSurfaceDesc2 desc_;
    int textureHandle_;
    bool ownsTexture_ = true;
    bool locked_ = false;
    uint32_t references_ = 1;
    DirectDrawSurface7* attached_ = nullptr;
};

class DirectDraw7 {
public:
    explicit DirectDraw7(RenderDevice& device);
    ~DirectDraw7();

    // Texture surfaces (DDSCAPS_TEXTURE or DDSCAPS_3DDEVICE) become device textures of the given or
    // the display's pixel format (DDERR_UNSUPPORTED for a format the device does not take);
    // DDSCAPS_ZBUFFER surfaces are depth buffers described by their pixel format. The caller
    // releases the new surface.
    int32_t CreateSurface(const DDSurfaceDesc2& desc, DirectDrawSurface7** out);
    // The display's size and pixel format.
    int32_t GetDisplayMode(DDSurfaceDesc2* out) const;
    // A texture surface over the device texture of that handle, which it shows without owning it
    // (use it only while the texture lives); DDERR_NOTFOUND for a handle the device does not know.
    // The caller releases the surface.
    int32_t GetTextureSurface(int handle, DirectDrawSurface7** out);
    void Release() {}

    RenderDevice& Device() { return device_; }
    DirectDrawSurface7* Front() { return front_; }
    DirectDrawSurface7* Back() { return back_; }
    DirectDrawSurface7* Depth() { return depth_; }
    DirectDrawGammaControl& GammaControl() { return gammaControl_; }
    const std::array<uint16_t, 768>& GammaRamp() const { return gammaRamp_; }

    // Where drawing goes: the back surface or a texture surface (not referenced).
    DirectDrawSurface7* renderTarget = nullptr;

private:
    friend class DirectDrawGammaControl;
    friend class DirectDrawSurface7;
    friend void AttachDirectDraw(RenderDevice& device);
    void Forget(DirectDrawSurface7* surface);
    void DescribeDisplay(DDSurfaceDesc2& desc) const;

    RenderDevice& device_;
    DirectDrawSurface7* front_ = nullptr;
    DirectDrawSurface7* back_ = nullptr;
    DirectDrawSurface7* depth_ = nullptr;
    std::vector<DirectDrawSurface7*> created_;  // live surfaces made by CreateSurface
    DirectDrawGammaControl gammaControl_;
    std::array<uint16_t, 768> gammaRamp_;
};

// The DirectDraw 7 pixel format of a pixel format of the device (RGB formats only).
DDPixelFormat DDPixelFormatFrom(const PixelFormat& format);

// Gives a device in a mode its DirectDraw escape and its front, back and depth surfaces
// (RenderDevice::directDraw and the surface fields), once; a later call after a mode change renews
// their descriptions and points drawing at the back surface again.
void AttachDirectDraw(RenderDevice& device);
// Before the device goes away: clears those fields; surfaces still held elsewhere lose their device
// and free only themselves.
void DetachDirectDraw(RenderDevice& device);

// The depth formats a device identifier of the driver offers, as IDirect3D7 EnumZBufferFormats gives
// them: each is handed to the callback until it returns D3DENUMRET_CANCEL.
int32_t EnumZBufferFormats(RenderDevice& device, uint32_t deviceId,
                           int32_t (*callback)(DDPixelFormat* format, void* context), void* context);

// Points the device's drawing at a texture surface or, for null or the back surface, at the back
// buffer. The device must have a current mode.
int32_t SetDeviceRenderTarget(RenderDevice& device, DirectDrawSurface7* surface);
