/*
 * Presents the render device through DirectDraw 7 style objects. AttachDirectDraw makes one
 * DirectDraw7 per device and, on later calls, refreshes the descriptions of its permanent front,
 * back and depth surfaces. CreateSurface and GetTextureSurface add reference-counted surfaces,
 * listed in created_; those with a texture handle pass locks, copies and render target changes
 * through it to the device. A surface's last Release takes it off the list through Forget. If the
 * DirectDraw7 goes first, it clears the owner of the surfaces still listed, so they no longer
 * reach the device.
 */
#include "platform/render/direct_draw.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "foundation/images/pixel_convert.h"

namespace {
// One DirectDraw escape per device, made when the device first has a mode.
std::map<RenderDevice*, std::unique_ptr<DirectDraw7>>& Escapes() {
    // Holding the objects by unique_ptr keeps each at a fixed address, so the pointers
    // AttachDirectDraw stores in the device stay good until DetachDirectDraw erases the entry.
    static std::map<RenderDevice*, std::unique_ptr<DirectDraw7>> escapes;
    return escapes;
}

// DirectDraw describes a channel by its mask alone, so the bit count and shift are derived here:
// the mask 0x07E0 gives 6 bits and a shift of 5.
PixelFormat PixelFormatFrom(const DDPixelFormat& f) {
    auto bits = [](uint32_t mask) {
        int n = 0;
        // Each step clears the lowest set bit, so the loop runs once per set bit.
        for (; mask; mask &= mask - 1) ++n;
        return n;
    };
    auto shift = [](uint32_t mask) {
        int n = 0;
        // Without this test a channel that is absent, with mask 0, would keep the loop below
        // running forever.
        if (!mask) return 0;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++n;
        }
        return n;
    };
    // A bump map's du and dv masks stand where the red and green masks do.
    uint32_t alpha = (f.flags & DDPF_ALPHAPIXELS) && !(f.flags & DDPF_BUMPDUDV) ? f.alphaBitMask : 0;
    return MakeDirectFormat(static_cast<int32_t>(f.rgbBitCount), f.rBitMask, bits(f.rBitMask), shift(f.rBitMask),
                            f.gBitMask, bits(f.gBitMask), shift(f.gBitMask), f.bBitMask, bits(f.bBitMask),
                            shift(f.bBitMask), alpha, bits(alpha), shift(alpha));
}

// Empty and inverted rectangles fail as well, so SubImage gets a positive size and a start inside
// the image.
bool InsideOf(const ClientRect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

// A view of a rectangle of an image's level 0.
ImageDesc SubImage(const ImageDesc& image, const ClientRect& r) {
    // The pixels are shared, not copied, and the pitch stays that of the whole image so that rows
    // still line up. With a pitch of 256 and 2 bytes per pixel, left 8 and top 2 start 528 bytes
    // in.
    ImageDesc sub = image;
    sub.width = r.right - r.left;
    sub.height = r.bottom - r.top;
    sub.levelCount = 1;
    sub.levels[0].data = image.levels[0].data + static_cast<size_t>(r.top) * image.levels[0].pitch +
                         static_cast<size_t>(r.left) * image.format.BytesPerPixel();
    return sub;
}
}  // namespace

DDPixelFormat DDPixelFormatFrom(const PixelFormat& format) {
    DDPixelFormat f;
    // V8U8 carries the flag DDPF_BUMPDUDV, which also makes PixelFormatFrom ignore the alpha mask
    // on the way back.
    if (format == pixelFormatV8U8) {
        f.flags = DDPF_BUMPDUDV;
        f.rgbBitCount = 16;
        f.rBitMask = 0x00FF;  // du
        f.gBitMask = 0xFF00;  // dv
        return f;
    }
    f.flags = DDPF_RGB | (format.alphaMask ? DDPF_ALPHAPIXELS : 0);
    f.rgbBitCount = static_cast<uint32_t>(format.bitsPerPixel);
    f.rBitMask = format.redMask;
    f.gBitMask = format.greenMask;
    f.bBitMask = format.blueMask;
    f.alphaBitMask = format.alphaMask;
    return f;
}

// --- Gamma control ---

int32_t DirectDrawGammaControl::SetGammaRamp(uint32_t /*flags*/, const uint16_t* ramp) {
    if (!ramp) return DDERR_INVALIDPARAMS;
    // The ramp is three channels of 256 entries, 768 in all, and the caller must supply every one.
    // The copy lets GetGammaRamp answer without asking the device.
    std::copy(ramp, ramp + 768, owner_.gammaRamp_.begin());
    owner_.device_.SetGammaRamp(ramp);
    return D3D_OK;
}

int32_t DirectDrawGammaControl::GetGammaRamp(uint32_t /*flags*/, uint16_t* ramp) const {
    if (!ramp) return DDERR_INVALIDPARAMS;
    std::copy(owner_.gammaRamp_.begin(), owner_.gammaRamp_.end(), ramp);
    return D3D_OK;
}

// --- Surfaces ---

DirectDrawSurface7::DirectDrawSurface7(DirectDraw7* owner, Role role, const DDSurfaceDesc2& desc, int textureHandle)
    : owner_(owner), role_(role), desc_(desc), textureHandle_(textureHandle) {}

DirectDrawSurface7::~DirectDrawSurface7() {
    // Gives back the reference that AddAttachedSurface took.
    if (attached_) attached_->Release();
}

uint32_t DirectDrawSurface7::Release() {
    if (references_ > 1) return --references_;
    references_ = 0;
    // The device's own surfaces live as long as the escape.
    if (role_ == Role::Front || role_ == Role::Back || role_ == Role::Depth) {
        // The count is put back to 1, so surplus releases of these surfaces are harmless; the
        // DirectDraw7 destructor deletes them directly.
        references_ = 1;
        return 1;
    }
    if (owner_) {
        // A lock still held is ended while the texture handle is valid, before the texture itself
        // may be released.
        if (locked_) Unlock(nullptr);
        // Surfaces from GetTextureSurface only borrow their texture, which stays with the device.
        if (textureHandle_ && ownsTexture_) owner_->device_.ReleaseTexture(textureHandle_);
        // Must come before the delete, or created_ and renderTarget could keep a dangling pointer.
        owner_->Forget(this);
    }
    delete this;
    return 0;
}

int32_t DirectDrawSurface7::GetSurfaceDesc(DDSurfaceDesc2* out) const {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = desc_;
    return D3D_OK;
}

int32_t DirectDrawSurface7::Lock(const ClientRect* rect, DDSurfaceDesc2* desc, uint32_t flags) {
    // Only the whole surface can be locked; asking for a rectangle is refused.
    if (!desc || rect) return DDERR_INVALIDPARAMS;
    if (!owner_ || role_ != Role::Texture || !textureHandle_) return DDERR_UNSUPPORTED;
    if (locked_) return DDERR_GENERIC;
    ImageDesc image;
    const int deviceFlags = (flags & DDLOCK_WRITEONLY) ? 0x20 : 0;
    if (!owner_->device_.LockTexture(textureHandle_, image, deviceFlags)) return DDERR_GENERIC;
    // A lock that yields no pixels is undone before failing, so the device is not left with a lock
    // nobody will end.
    if (!image.levels[0].data) {
        owner_->device_.UnlockTexture(textureHandle_);
        return DDERR_GENERIC;
    }
    locked_ = true;
    *desc = desc_;
    // Pitch and pointer come from this lock rather than from the stored description, and the
    // pointer is for use only until Unlock.
    desc->pitch = image.levels[0].pitch;
    desc->surface = image.levels[0].data;
    return D3D_OK;
}

int32_t DirectDrawSurface7::Unlock(const ClientRect* /*rect*/) {
    if (!locked_) return DDERR_GENERIC;
    locked_ = false;
    if (!owner_) return D3D_OK;
    owner_->device_.UnlockTexture(textureHandle_);
    // The commit follows the unlock. If it fails, the surface already counts as unlocked, so a
    // second Unlock does not retry it.
    return owner_->device_.CommitTexture(textureHandle_) ? D3D_OK : DDERR_GENERIC;
}

int32_t DirectDrawSurface7::GetDC(BackBufferDC** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Front and back surfaces both hand out the device's back buffer DC; other roles have none.
    if (!owner_ || (role_ != Role::Front && role_ != Role::Back)) return DDERR_UNSUPPORTED;
    *out = owner_->device_.GetBackBufferDC();
    return *out ? D3D_OK : DDERR_GENERIC;
}

int32_t DirectDrawSurface7::ReleaseDC(BackBufferDC* dc) {
    if (!owner_ || !dc) return DDERR_INVALIDPARAMS;
    owner_->device_.ReleaseBackBufferDC();
    return D3D_OK;
}

// Copies pixels between rectangles of equal size, converting the format where needed. The
// destination must be a texture surface of the same DirectDraw7; the source may be another texture
// or the back buffer.
int32_t DirectDrawSurface7::Blt(const ClientRect* destRect, DirectDrawSurface7* source, const ClientRect* sourceRect,
                                uint32_t /*flags*/) {
    if (!owner_ || !source || source->owner_ != owner_ || role_ != Role::Texture) return DDERR_INVALIDPARAMS;
    RenderDevice& device = owner_->device_;
    ImageDesc from;
    bool backLocked = false;
    // A front surface as source also reads the back buffer. backLocked records the lock so that
    // the end of the function can undo it.
    if (source->role_ == Role::Front || source->role_ == Role::Back) {
        if (!device.LockBackBuffer(from, 0)) return DDERR_GENERIC;
        backLocked = true;
    } else if (source->role_ == Role::Texture) {
        const ImageDesc* image = device.TextureImage(source->textureHandle_);
        if (!image) return DDERR_GENERIC;
        from = *image;
    } else {
        return DDERR_UNSUPPORTED;
    }
    ImageDesc to;
    // Starts as failure so that a bad rectangle or a missing converter falls through to the
    // unlocks below instead of returning past them.
    int32_t result = DDERR_INVALIDPARAMS;
    if (device.LockTexture(textureHandle_, to, 1)) {
        ClientRect s = sourceRect ? *sourceRect : ClientRect{0, 0, from.width, from.height};
        ClientRect d = destRect ? *destRect : ClientRect{0, 0, to.width, to.height};
        // Nothing is scaled: a 64 by 64 source rectangle needs a 64 by 64 destination. A null
        // rectangle has already been widened to the full image.
        if (InsideOf(s, from.width, from.height) && InsideOf(d, to.width, to.height) &&
            s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top) {
            ImageDesc src = SubImage(from, s);
            ImageDesc dst = SubImage(to, d);
            PixelConverter storage;
            const PixelConverter* converter =
                src.format == dst.format ? nullptr : MakePixelConverter(dst.format, src.format, src.palette, storage);
            // converter is null both when the formats match and when no conversion can be made, so
            // the formats are compared again to tell the two apart.
            if ((src.format == dst.format || converter) && StretchBlit(dst, src, converter)) result = D3D_OK;
        }
        device.UnlockTexture(textureHandle_);
        // Only a finished copy is committed, and only once the texture is unlocked, the same order
        // as in Unlock.
        if (result == D3D_OK && !device.CommitTexture(textureHandle_)) result = DDERR_GENERIC;
    }
    if (backLocked) device.UnlockBackBuffer();
    return result;
}

int32_t DirectDrawSurface7::AddAttachedSurface(DirectDrawSurface7* surface) {
    // A surface takes one attachment, which must be a depth buffer made by CreateSurface; the
    // device's own depth surface has another role and is refused.
    if (!surface || surface == this || surface->role_ != Role::DepthBuffer || attached_) return DDERR_INVALIDPARAMS;
    // The extra reference keeps the depth buffer alive after the caller releases its own.
    surface->AddRef();
    attached_ = surface;
    return D3D_OK;
}

int32_t DirectDrawSurface7::QueryInterface(InterfaceId iid, void** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (iid == IID_IDirectDrawGammaControl && role_ == Role::Front && owner_) {
        *out = &owner_->gammaControl_;
        return D3D_OK;
    }
    return E_NOINTERFACE_RESULT;
}

// --- DirectDraw ---

DirectDraw7::DirectDraw7(RenderDevice& device) : device_(device), gammaControl_(*this) {
    // Starts with the identity ramp: multiplying by 257 spreads 0..255 evenly over the 16-bit
    // range, so 128 gives 32896 and 255 gives 65535.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) gammaRamp_[c * 256 + i] = static_cast<uint16_t>(i * 257);
    // The description is blank for now; AttachDirectDraw fills in all three once the mode is
    // known.
    DDSurfaceDesc2 desc;
    front_ = new DirectDrawSurface7(this, DirectDrawSurface7::Role::Front, desc, 0);
    back_ = new DirectDrawSurface7(this, DirectDrawSurface7::Role::Back, desc, 0);
    depth_ = new DirectDrawSurface7(this, DirectDrawSurface7::Role::Depth, desc, 0);
}

DirectDraw7::~DirectDraw7() {
    // Surfaces still held elsewhere keep existing without a device.
    for (DirectDrawSurface7* s : created_) {
        s->owner_ = nullptr;
        s->textureHandle_ = 0;
        s->locked_ = false;
    }
    // Owners are cleared before these deletes because deleting back_ can drop the last reference
    // to an attached depth buffer, which then deletes itself without calling Forget on this
    // half-destroyed object.
    delete front_;
    delete back_;
    delete depth_;
}

void DirectDraw7::Forget(DirectDrawSurface7* surface) {
    created_.erase(std::remove(created_.begin(), created_.end(), surface), created_.end());
    // A surface that goes away while it is the render target is replaced by the back buffer, so
    // renderTarget does not point at freed memory. The backend is told only while the device has a
    // driver.
    if (renderTarget == surface) {
        renderTarget = back_;
        if (device_.driver) device_.Backend().SetRenderTarget(0);
    }
}

void DirectDraw7::DescribeDisplay(DDSurfaceDesc2& desc) const {
    // Flags are added, not assigned, so those the caller has already set survive.
    desc.flags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = static_cast<uint32_t>(device_.width);
    desc.height = static_cast<uint32_t>(device_.height);
    desc.pixelFormat = DDPixelFormatFrom(device_.bitsPerPixel == 16 ? pixelFormatR5G6B5 : pixelFormatX8R8G8B8);
}

int32_t DirectDraw7::GetDisplayMode(DDSurfaceDesc2* out) const {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = DDSurfaceDesc2{};
    DescribeDisplay(*out);
    // Bytes per row at 2 or 4 bytes per pixel: a width of 640 gives 1280 in 16-bit modes and 2560
    // otherwise.
    out->pitch = device_.width * (device_.bitsPerPixel == 16 ? 2 : 4);
    return D3D_OK;
}

int32_t DirectDraw7::CreateSurface(const DDSurfaceDesc2& desc, DirectDrawSurface7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width == 0 || desc.height == 0 ||
        desc.width > 0x4000 || desc.height > 0x4000)
        return DDERR_INVALIDPARAMS;
    DDSurfaceDesc2 made = desc;
    // A depth buffer is a description only: it gets texture handle 0 and no pixels, so Lock
    // refuses it.
    if (desc.caps & DDSCAPS_ZBUFFER) {
        if (!(desc.flags & DDSD_PIXELFORMAT) || !(desc.pixelFormat.flags & DDPF_ZBUFFER)) return DDERR_INVALIDPARAMS;
        auto* surface = new DirectDrawSurface7(this, DirectDrawSurface7::Role::DepthBuffer, made, 0);
        created_.push_back(surface);
        *out = surface;
        return D3D_OK;
    }
    if (!(desc.caps & (DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE))) return DDERR_UNSUPPORTED;
    // A surface asked for without a pixel format takes that of the display.
    if (!(desc.flags & DDSD_PIXELFORMAT)) {
        DDSurfaceDesc2 display;
        DescribeDisplay(display);
        made.pixelFormat = display.pixelFormat;
        made.flags |= DDSD_PIXELFORMAT;
    }
    PixelFormat format = PixelFormatFrom(made.pixelFormat);
    if (format.bitsPerPixel != 16 && format.bitsPerPixel != 32) return DDERR_UNSUPPORTED;
    // The device would keep the pixels of another format in one of its own: the surface's
    // description and its pixels would disagree.
    const std::vector<PixelFormat>& formats = device_.textureFormats;
    if (std::find(formats.begin(), formats.end(), format) == formats.end()) return DDERR_UNSUPPORTED;
    ImageDesc image;
    void* block = ImageCreate(image, format, static_cast<int>(made.width), static_cast<int>(made.height), 1, true);
    if (!block) return DDERR_GENERIC;
    // Cleared so that the new texture starts out as zeros rather than leftover memory.
    std::memset(block, 0, static_cast<size_t>(ImageByteCount(image)));
    int handle = device_.CreateTexture(0, image, 1, 0);
    std::free(block);
    if (!handle) return DDERR_GENERIC;
    // Read from the device's own image, since the temporary one has just been freed.
    made.pitch = device_.TextureImage(handle)->levels[0].pitch;
    made.flags |= DDSD_PITCH;
    auto* surface = new DirectDrawSurface7(this, DirectDrawSurface7::Role::Texture, made, handle);
    created_.push_back(surface);
    *out = surface;
    return D3D_OK;
}

int32_t DirectDraw7::GetTextureSurface(int handle, DirectDrawSurface7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    const ImageDesc* image = device_.TextureImage(handle);
    if (!image) return DDERR_NOTFOUND;
    DDSurfaceDesc2 desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.caps = DDSCAPS_TEXTURE;
    desc.width = static_cast<uint32_t>(image->width);
    desc.height = static_cast<uint32_t>(image->height);
    desc.pitch = image->levels[0].pitch;
    desc.pixelFormat = DDPixelFormatFrom(image->format);
    auto* surface = new DirectDrawSurface7(this, DirectDrawSurface7::Role::Texture, desc, handle);
    // Releasing this surface must leave the texture alone. Each call makes a new surface with its
    // own count, so the caller releases each one.
    surface->ownsTexture_ = false;
    created_.push_back(surface);
    *out = surface;
    return D3D_OK;
}

void AttachDirectDraw(RenderDevice& device) {
    auto& escape = Escapes()[&device];
    // Made on the first call only. Later mode changes rewrite the descriptions in place, so
    // surface pointers held elsewhere stay valid.
    if (!escape) escape = std::make_unique<DirectDraw7>(device);
    DirectDraw7& dd = *escape;
    DDSurfaceDesc2 colour;
    dd.DescribeDisplay(colour);
    colour.flags |= DDSD_CAPS;
    colour.caps = DDSCAPS_FRONTBUFFER | DDSCAPS_3DDEVICE;
    dd.Front()->desc_ = colour;
    colour.caps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE;
    dd.Back()->desc_ = colour;
    DDSurfaceDesc2 depth;
    depth.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    depth.width = colour.width;
    depth.height = colour.height;
    depth.caps = DDSCAPS_ZBUFFER;
    depth.pixelFormat.flags = DDPF_ZBUFFER | (device.stencilBits ? DDPF_STENCILBUFFER : 0);
    // The bit count covers depth and stencil together, 24 + 8 = 32 for example, and the red mask
    // field carries the number of stencil bits, as in EnumZBufferFormats.
    depth.pixelFormat.rgbBitCount = static_cast<uint32_t>(device.depthBits + device.stencilBits);
    depth.pixelFormat.rBitMask = static_cast<uint32_t>(device.stencilBits);
    dd.Depth()->desc_ = depth;
    // The mode change pointed the backend at the back buffer again.
    dd.renderTarget = dd.Back();
    device.directDraw = &dd;
    device.frontSurface = dd.Front();
    device.backSurface = dd.Back();
    // Without depth bits the device sees no depth surface, although the object still exists.
    device.depthSurface = device.depthBits ? dd.Depth() : nullptr;
}

void DetachDirectDraw(RenderDevice& device) {
    // The device's pointers are cleared first, because the erase destroys the objects they point
    // to.
    device.directDraw = nullptr;
    device.frontSurface = device.backSurface = device.depthSurface = nullptr;
    Escapes().erase(&device);
}

int32_t EnumZBufferFormats(RenderDevice& device, uint32_t deviceId,
                           int32_t (*callback)(DDPixelFormat* format, void* context), void* context) {
    if (!callback) return DDERR_INVALIDPARAMS;
    const RenderDriver* driver = nullptr;
    int which = -1;
    // The search ends with the first driver in the list that has the identifier; which records its
    // position there and so selects the table of formats.
    for (const RenderDriver* d = device.drivers; d && !driver; d = d->next)
        for (int i = 0; i < 2; ++i)
            if (d->deviceIds[i] == deviceId) {
                driver = d;
                which = i;
            }
    if (!driver) return DDERR_NOTFOUND;
    struct Offer {
        uint32_t bits, stencil;
    };
    // The first identifier is the one with stencil formats.
    static const Offer withStencil[] = {{16, 0}, {32, 8}};
    static const Offer plain[] = {{16, 0}, {24, 0}, {32, 0}};
    const Offer* offers = which == 0 ? withStencil : plain;
    int count = which == 0 ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        DDPixelFormat f;
        f.flags = DDPF_ZBUFFER | (offers[i].stencil ? DDPF_STENCILBUFFER : 0);
        f.rgbBitCount = offers[i].bits;
        f.rBitMask = offers[i].stencil;
        uint32_t depthBits = offers[i].bits - offers[i].stencil;
        // Shifting a 32-bit value by 32 is undefined, hence the separate case. For 32 bits with 8
        // of stencil, depthBits is 24, the depth mask 0x00FFFFFF and the stencil mask 0xFF000000.
        f.gBitMask = depthBits >= 32 ? 0xFFFFFFFFu : (1u << depthBits) - 1;
        f.bBitMask = offers[i].stencil ? ((1u << offers[i].stencil) - 1) << depthBits : 0;
        // The callback may stop the listing early; that still counts as success.
        if (callback(&f, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

int32_t SetDeviceRenderTarget(RenderDevice& device, DirectDrawSurface7* surface) {
    auto it = Escapes().find(&device);
    if (it == Escapes().end() || !device.driver) return DDERR_GENERIC;
    DirectDraw7& dd = *it->second;
    if (!surface || surface == dd.Back()) {
        // Target 0 is the back buffer for the backend; a null surface selects it too.
        dd.Device().Backend().SetRenderTarget(0);
        dd.renderTarget = dd.Back();
        return D3D_OK;
    }
    if (surface->GetRole() != DirectDrawSurface7::Role::Texture || !surface->TextureHandle()) return DDERR_INVALIDPARAMS;
    uint32_t id = device.BackendTexture(surface->TextureHandle());
    // renderTarget changes only after the backend has accepted the texture, so a failure leaves
    // the previous target recorded.
    if (!id || !device.Backend().SetRenderTarget(id)) return DDERR_GENERIC;
    dd.renderTarget = surface;
    return D3D_OK;
}
