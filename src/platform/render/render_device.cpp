/*
 * Keeps Direct3D 7 style state (render and stage states, matrices, lights, vertex buffers,
 * textures) on the CPU and hands a backend finished work. Init must succeed before SetVideoMode,
 * whose success sets driver; the calls that draw, clear, present or lock the screen planes refuse
 * to work without it. Draws pass through DrawVertices, which checks them and lets FillDrawState
 * gather the current state. Textures keep their pixels here, so a mode change can upload them
 * again. The colour and depth locks share their scratch buffers and therefore exclude each other.
 */
#include "platform/render/render_device.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/images/pixel_convert.h"
#include "platform/render/direct3d_device.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_math.h"

RenderDevice* renderDevice = nullptr;

// The result is null when no backend is given. selfOwned_ makes Release delete the device; one
// built directly, for example in a unique_ptr, stays its owner's to destroy.
void CreateRenderDevice(RenderDevice** out, std::unique_ptr<RenderBackend> backend) {
    if (!out) return;
    *out = nullptr;
    if (!backend) return;
    *out = new RenderDevice(std::move(backend));
    (*out)->selfOwned_ = true;
}

// The byte size of one vertex, counting each texture coordinate set as two floats. Position,
// normal and one set give 12 + 12 + 8 = 32; a pre-transformed position with diffuse and one set
// gives 16 + 4 + 8 = 28. Formats with another position type give 0, which callers treat as
// unsupported.
int VertexFormatSize(uint32_t fvf) {
    int size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    default: return 0;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    size += 8 * static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}

RenderDevice::RenderDevice(std::unique_ptr<RenderBackend> backend)
    : backend_(std::move(backend)), d3dDevice_(std::make_unique<Direct3DDevice7>(*this)) {
    projMatrix = viewMatrix = reflectMatrix = worldMatrix = IdentityMat34();
    viewProjection = inverseViewProjection = textureProjection = IdentityMat34();
    for (Mat4& m : d3dTransforms) m = D3DFromMat34(IdentityMat34(), false);
    ResetStates();
}

RenderDevice::~RenderDevice() { ReleaseResources(); }

void RenderDevice::Release() {
    // For a self-owned device the delete runs the destructor, which calls ReleaseResources again;
    // released_ turns that second pass into a no-op. The pointer must not be used afterwards.
    ReleaseResources();
    if (selfOwned_) delete this;
}

void RenderDevice::ReleaseResources() {
    if (released_) return;
    released_ = true;
    // Backend textures are deleted one by one while the backend is still up, so this comes before
    // its Release.
    for (auto& t : textures_)
        if (t && t->backendId) backend_->DeleteTexture(t->backendId);
    textures_.clear();
    vertexBuffers_.clear();
    if (backend_) backend_->Release();
    // Without a driver CheckReady reports 1 again, and drawing, clearing and presenting do
    // nothing.
    driver = nullptr;
}

bool RenderDevice::Init() {
    // A repeated call keeps the driver list, because callers hold pointers into it. A failed first
    // call leaves initialised_ unset and can be tried again.
    if (initialised_) return true;
    BackendCaps caps;
    if (!backend_->Init(caps) || caps.drivers.empty()) return false;
    driverStore_.clear();
    modeStore_.clear();
    RenderDriver* previous = nullptr;
    for (const BackendDriver& d : caps.drivers) {
        auto rd = std::make_unique<RenderDriver>();
        std::strncpy(rd->name, d.name.c_str(), sizeof(rd->name) - 1);
        rd->level = d.level;
        rd->windowed = d.windowed ? 1 : 0;
        modeStore_.push_back(d.modes);
        rd->modes = modeStore_.back().data();
        rd->modeCount = static_cast<int32_t>(modeStore_.back().size());
        // Two ids per driver, counted from 1: the first driver gets 1 and 2, the second 3 and 4.
        // Id 0 is not given out.
        rd->deviceIds[0] = static_cast<uint32_t>(driverStore_.size() * 2 + 1);
        rd->deviceIds[1] = rd->deviceIds[0] + 1;
        // The drivers form a linked list in the backend's order, with the first as its head;
        // driverStore_ owns them.
        if (previous) previous->next = rd.get();
        previous = rd.get();
        driverStore_.push_back(std::move(rd));
    }
    // The mode vectors were moved while the list grew; point the drivers at their final storage.
    for (size_t i = 0; i < driverStore_.size(); ++i) driverStore_[i]->modes = modeStore_[i].data();
    drivers = driverStore_.front().get();
    // Init's report is kept apart because each mode starts from it again. Adjusting the current
    // values instead would carry one mode's limits into the next.
    initDesc_ = caps.desc;
    initFormats_ = caps.textureFormats;
    SetCaps(caps.desc, caps.textureFormats);
    initialised_ = true;
    return true;
}

void RenderDevice::SetCaps(const DeviceDesc& desc, const std::vector<PixelFormat>& formats) {
    deviceDesc = desc;
    textureFormats = formats;
    rasterCaps = deviceDesc.triCaps.rasterCaps;
    textureFilterCaps = deviceDesc.triCaps.textureFilterCaps;
    maxAnisotropy = deviceDesc.maxAnisotropy;
    maxActiveLights = deviceDesc.maxActiveLights;
    maxTextureStages = deviceDesc.maxTextureBlendStages;
    // The device stores kClipPlanes planes, so a backend that offers 8 is reported as offering 6.
    maxUserClipPlanes = std::min<uint32_t>(deviceDesc.maxUserClipPlanes, kClipPlanes);
}

// Checks the request, lets the backend open the mode, then takes over what was really opened.
// Until the backend succeeds the fields of the old mode stay as they are. Codes of 1 come from the
// checks here, other failures straight from the backend.
int RenderDevice::SetVideoMode(void* window, RenderDriver* newDriver, int mode, int flags) {
    if (!initialised_ || !newDriver) return 1;
    // The driver has to be one from Init's list and is matched by address; its position there is
    // the index the backend knows it by.
    int index = -1;
    for (size_t i = 0; i < driverStore_.size(); ++i)
        if (driverStore_[i].get() == newDriver) index = static_cast<int>(i);
    if (index < 0) return 1;
    BackendModeRequest request;
    request.window = window;
    request.driverIndex = index;
    request.modeIndex = mode;
    request.stencil = (flags & kVideoModeStencil) != 0;
    request.antialias = (flags & kVideoModeAntialias) != 0;
    // A windowed request (negative mode) leaves width, height and bits at 0, as the backend takes
    // them from the window. It needs a driver that allows windowed use.
    if (mode >= 0) {
        if (mode >= newDriver->modeCount) return 1;
        request.width = newDriver->modes[mode].width;
        request.height = newDriver->modes[mode].height;
        request.bits = newDriver->modes[mode].bits;
    } else if (!newDriver->windowed) {
        return 1;
    }
    if (inScene_) EndScene();
    BackendMode opened;
    int result = backend_->SetVideoMode(request, opened);
    if (result != 0) return result;
    hwnd = window;
    driver = newDriver;
    d3dDevice = d3dDevice_.get();
    d3d = &d3dDevice_->direct3d;
    modeIndex = mode < 0 ? -1 : mode;
    // The size and bit counts come from the backend's answer, since a windowed request named none
    // and the stencil asked for may not have been granted.
    width = opened.width;
    height = opened.height;
    bitsPerPixel = opened.bits;
    depthBits = opened.depthBits;
    stencilBits = opened.stencilBits;
    clientRect = {0, 0, width, height};
    // The mode's own capabilities, from what Init reported.
    DeviceDesc desc = initDesc_;
    std::vector<PixelFormat> formats = initFormats_;
    backend_->ModeCaps(desc, formats);
    SetCaps(desc, formats);
    // Textures and buffers survive a mode change: the backend gets the textures again.
    for (auto& t : textures_) {
        if (!t) continue;
        // The old id is overwritten without a delete, because the backend drops its textures when
        // it changes mode. The handles stay valid, as they index textures_ and not the backend.
        // The whole image goes up here, which is why dirty can be cleared.
        t->backendId = backend_->CreateTexture(t->image);
        t->dirty = false;
    }
    // Vertex buffers keep their handles and contents across a mode change; bring-up releases the
    // shared buffers itself before making them again, so no handle is ever handed to a second owner.
    ResetStates();
    // The viewport covers the new surface. The state reset before it reads depthBits to choose
    // ZENABLE and unbinds the textures of all stages, so both have to follow the fields set above.
    SetViewport(Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f});
    return 0;
}

int32_t RenderDevice::QueryInterface(InterfaceId iid, void** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The interfaces are handed out only once a mode is open. They remain the device's own
    // objects: no reference is counted here, and they last only as long as the device.
    if (iid == IID_IDirect3DDevice7 && driver) {
        *out = d3dDevice_.get();
        return D3D_OK;
    }
    if (iid == IID_IDirect3D7 && driver) {
        *out = &d3dDevice_->direct3d;
        return D3D_OK;
    }
    return E_NOINTERFACE_RESULT;
}

void RenderDevice::OnResize(int w, int h) {
    // Only a windowed mode follows its window. Empty sizes, as a minimised window may report, are
    // ignored so that the last usable size stays.
    if (!driver || modeIndex >= 0 || w <= 0 || h <= 0) return;
    width = w;
    height = h;
    clientRect.right = clientRect.left + w;
    clientRect.bottom = clientRect.top + h;
    backend_->Resize(w, h);
    SetViewport(Viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0.0f, 1.0f});
}

void RenderDevice::OnMove(int x, int y) {
    // Moves the rectangle and keeps its size; the back buffer is not affected.
    clientRect = {x, y, x + width, y + height};
}

int RenderDevice::CheckReady() const { return driver ? 0 : 1; }

void RenderDevice::Present(bool noVsync) {
    if (driver) backend_->Present(noVsync);
}

// --- Buffers of the current mode ---

bool RenderDevice::LockBackBuffer(ImageDesc& out, int /*flags*/) {
    // Either lock blocks both, because lockPlane_ and lockBytes_ serve colour and depth alike.
    if (!driver || backLocked_ || depthLocked_ || !backend_->ReadColour(lockPlane_)) return false;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The loops below index the plane by the device's size, so a plane of another size is refused.
    if (lockPlane_.size() != count) return false;
    if (bitsPerPixel == 16) {
        ImageCreate(out, pixelFormatR5G6B5, width, height, 1, false);
        lockBytes_.assign(static_cast<size_t>(out.levels[0].pitch) * height, 0);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(lockBytes_.data() + static_cast<size_t>(y) * out.levels[0].pitch);
            for (int x = 0; x < width; ++x) {
                uint32_t c = lockPlane_[static_cast<size_t>(y) * width + x];
                // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFFFF8040 becomes 0xF800
                // | 0x0400 | 0x0008 = 0xFC08.
                row[x] = static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F));
            }
        }
    } else {
        ImageCreate(out, pixelFormatX8R8G8B8, width, height, 1, false);
        lockBytes_.assign(static_cast<size_t>(out.levels[0].pitch) * height, 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(lockBytes_.data() + static_cast<size_t>(y) * out.levels[0].pitch,
                        lockPlane_.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
    }
    // The caller works directly in lockBytes_, which the unlock reads back, so the pointer must
    // not be used after the next lock.
    out.levels[0].data = lockBytes_.data();
    backLocked_ = true;
    return true;
}

void RenderDevice::UnlockBackBuffer() {
    if (!backLocked_) return;
    backLocked_ = false;
    // What the caller wrote into the locked picture reaches the back buffer.
    int pitch = static_cast<int>(lockBytes_.size() / std::max(1, height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = lockBytes_.data() + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t c;
            if (bitsPerPixel == 16) {
                uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                // The top bits are repeated in the low ones so that full intensity stays full: 31
                // becomes 255, not 248. Rounding is not undone, though: 0xFC08 returns as
                // 0xFFFF8242, so a lock and unlock in a 16-bit mode alters colours even when
                // nothing was written.
                c = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            } else {
                std::memcpy(&c, row + x * 4, 4);
            }
            lockPlane_[static_cast<size_t>(y) * width + x] = c;
        }
    }
    backend_->WriteColour(lockPlane_);
}

bool RenderDevice::LockDepthBuffer(ImageDesc& out, int /*flags*/) {
    // A mode without depth has nothing to lock.
    if (!driver || backLocked_ || depthLocked_ || depthBits == 0 || !backend_->ReadDepth(lockPlane_))
        return false;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (lockPlane_.size() != count) return false;
    // A depth image: only the pixel size is meaningful.
    PixelFormat format{};
    // 24 bits of depth take a 32-bit pixel with or without stencil; 16 bits alone take a 16-bit
    // one. Values are copied raw, so the stencil stays above the depth.
    format.bitsPerPixel = depthBits + stencilBits > 16 ? 32 : 16;
    ImageCreate(out, format, width, height, 1, false);
    lockBytes_.assign(static_cast<size_t>(out.levels[0].pitch) * height, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = lockBytes_.data() + static_cast<size_t>(y) * out.levels[0].pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t v = lockPlane_[static_cast<size_t>(y) * width + x];
            if (format.bitsPerPixel == 16) {
                uint16_t s = static_cast<uint16_t>(v);
                std::memcpy(row + x * 2, &s, 2);
            } else {
                std::memcpy(row + x * 4, &v, 4);
            }
        }
    }
    out.levels[0].data = lockBytes_.data();
    depthLocked_ = true;
    return true;
}

void RenderDevice::UnlockDepthBuffer() {
    if (!depthLocked_) return;
    depthLocked_ = false;
    int pitch = static_cast<int>(lockBytes_.size() / std::max(1, height));
    // Must choose the pixel size by the same rule as the lock, or the rows would be read with the
    // wrong step.
    bool wide = depthBits + stencilBits > 16;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = lockBytes_.data() + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t v = 0;
            if (wide) {
                std::memcpy(&v, row + x * 4, 4);
            } else {
                uint16_t s;
                std::memcpy(&s, row + x * 2, 2);
                v = s;
            }
            lockPlane_[static_cast<size_t>(y) * width + x] = v;
        }
    }
    // The whole plane goes back, including the stencil bits the caller saw.
    backend_->WriteDepth(lockPlane_);
}

BackBufferDC* RenderDevice::GetBackBufferDC() {
    // One text context at a time: a second request gets null until the first is released. Each
    // starts empty, with a scale chosen from the screen height.
    if (!driver || dcTaken_) return nullptr;
    dcTaken_ = true;
    dc_ = BackBufferDC{};
    dc_.SetScale(BackBufferDC::ScaleFor(height));
    return &dc_;
}

void RenderDevice::ReleaseBackBufferDC() {
    if (!dcTaken_) return;
    dcTaken_ = false;
    // The text gathered in the context reaches the backend only now, in the order it was added, so
    // it lies over whatever was drawn in the meantime.
    for (const auto& item : dc_.items) backend_->DrawText(item.x, item.y, item.argb, item.text, dc_.textScale);
    dc_.items.clear();
}

// --- Scene ---

PixelRect RenderDevice::ViewportRect() const {
    // Drawing into a texture may cover more than the screen: the backend clips to the surface it
    // draws into, so only the screen's own rectangle bounds the back buffer here.
    int limitX = width, limitY = height;
    if (directDraw && directDraw->renderTarget && directDraw->renderTarget != directDraw->Back())
        limitX = limitY = std::numeric_limits<int>::max();
    // The sums are made in 64 bits, as x + width could wrap in 32. On a 640 pixel wide screen, x =
    // 600 with width 100 gives 600 to 640; x = 700 gives 640 to 640, an empty rectangle. The final
    // max keeps right and bottom from falling below left and top.
    int left = static_cast<int>(std::min<int64_t>(viewport_.x, limitX));
    int top = static_cast<int>(std::min<int64_t>(viewport_.y, limitY));
    int right = static_cast<int>(std::min<int64_t>(int64_t{viewport_.x} + viewport_.width, limitX));
    int bottom = static_cast<int>(std::min<int64_t>(int64_t{viewport_.y} + viewport_.height, limitY));
    return {left, top, std::max(left, right), std::max(top, bottom)};
}

void RenderDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    if (!driver) return;
    // As in Direct3D, a clear without rectangles covers the viewport.
    backend_->Clear(flags, argb, z, stencil, ViewportRect());
}

bool RenderDevice::BeginScene() {
    // Scenes do not nest; a second begin fails and leaves the first one open.
    if (!driver || inScene_) return false;
    inScene_ = true;
    return true;
}

void RenderDevice::EndScene() { inScene_ = false; }

// --- States ---

void RenderDevice::ResetStates() {
    // Direct3D 7's defaults, but for LIGHTING (see the header).
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
    // States are raw 32-bit values, with floats stored as their bit pattern, and every state not
    // named below stays 0.
    auto set = [this](uint32_t s, uint32_t v) { renderStates_[s] = v; };
    set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    set(D3DRENDERSTATE_ZENABLE, depthBits > 0 ? 1 : 0);
    set(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
    set(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    set(D3DRENDERSTATE_ZWRITEENABLE, 1);
    set(D3DRENDERSTATE_LASTPIXEL, 1);
    set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    set(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    set(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    set(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS);
    set(D3DRENDERSTATE_FOGEND, 0x3F800000u);      // 1.0
    set(D3DRENDERSTATE_FOGDENSITY, 0x3F800000u);  // 1.0
    set(D3DRENDERSTATE_STENCILFAIL, D3DSTENCILOP_KEEP);
    set(D3DRENDERSTATE_STENCILZFAIL, D3DSTENCILOP_KEEP);
    set(D3DRENDERSTATE_STENCILPASS, D3DSTENCILOP_KEEP);
    set(D3DRENDERSTATE_STENCILFUNC, D3DCMP_ALWAYS);
    set(D3DRENDERSTATE_STENCILMASK, 0xFFFFFFFFu);
    set(D3DRENDERSTATE_STENCILWRITEMASK, 0xFFFFFFFFu);
    set(D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFFu);
    set(D3DRENDERSTATE_CLIPPING, 1);
    set(D3DRENDERSTATE_LIGHTING, 0);
    set(D3DRENDERSTATE_COLORVERTEX, 1);
    set(D3DRENDERSTATE_LOCALVIEWER, 1);
    set(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    set(D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    // Stage 0 multiplies its texture with the incoming colour and takes alpha from the texture;
    // the later stages are off. Each stage reads the coordinate set of its own number.
    for (int s = 0; s < kTextureStages; ++s) {
        uint32_t* st = stageStates_[s];
        std::fill(st, st + kStageStateCount, 0u);
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = static_cast<uint32_t>(s);
        st[D3DTSS_ADDRESS] = st[D3DTSS_ADDRESSU] = st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        st[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        st[D3DTSS_MINFILTER] = D3DTFN_POINT;
        st[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        st[D3DTSS_MAXANISOTROPY] = 1;
        stageTextures[s] = 0;
    }
}

void RenderDevice::SetRenderState(uint32_t state, uint32_t value) {
    // An unknown state number is ignored here and reads as 0 in GetRenderState, so neither can
    // step outside the array.
    if (state < kRenderStateCount) renderStates_[state] = value;
}

uint32_t RenderDevice::GetRenderState(uint32_t state) const {
    return state < kRenderStateCount ? renderStates_[state] : 0;
}

void RenderDevice::SetTextureStageState(int stage, uint32_t type, uint32_t value) {
    if (stage < 0 || stage >= kTextureStages || type >= kStageStateCount) return;
    stageStates_[stage][type] = value;
    // ADDRESS sets both directions, as in Direct3D.
    if (type == D3DTSS_ADDRESS) stageStates_[stage][D3DTSS_ADDRESSU] = stageStates_[stage][D3DTSS_ADDRESSV] = value;
}

void RenderDevice::SetViewport(const Viewport& viewport) {
    viewport_ = viewport;
    viewportWidth = static_cast<int32_t>(viewport.width);
    viewportHeight = static_cast<int32_t>(viewport.height);
    float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    // Maps the range -1 to 1 onto pixels, with y turned over because pixel rows count downwards.
    // For 640 x 480 at the origin, x = -1 gives -320 + 320 = 0 and y = 1 gives -240 + 240 = 0, the
    // top left corner; x = 1 and y = -1 give 640 and 480.
    viewportTransform.scaleX = w * 0.5f;
    viewportTransform.offsetX = static_cast<float>(viewport.x) + w * 0.5f;
    viewportTransform.scaleY = -h * 0.5f;
    viewportTransform.offsetY = static_cast<float>(viewport.y) + h * 0.5f;
    viewportTransform.scaleZ = -(viewport.maxZ - viewport.minZ);
    viewportTransform.offsetZ = viewport.minZ;
}

void RenderDevice::SetClipPlane(int index, const float plane[4]) {
    if (index < 0 || index >= kClipPlanes || !plane) return;
    // The plane is copied, so the caller's array may go. It is only stored here; draws receive the
    // whole table through DrawState.
    clipPlanes_[index] = {plane[0], plane[1], plane[2], plane[3]};
}

void RenderDevice::SetMaterial(const Material& material) { material_ = material; }

void RenderDevice::SetLight(int index, const Light& light) {
    if (index < 0) return;
    auto it = lights_.find(index);
    // A new slot starts disabled, while setting a known one keeps its enabled flag. A light can
    // thus be changed while it is on.
    if (it == lights_.end())
        lights_.emplace(index, LightSlot{index, light, false});
    else
        it->second.light = light;
}

void RenderDevice::LightEnable(int index, bool enable) {
    if (index < 0) return;
    auto it = lights_.find(index);
    if (it == lights_.end()) {
        // Switching off a slot that was never set creates nothing.
        if (!enable) return;
        // Direct3D enables a white directional light along +z in a slot never set.
        Light light{};
        light.type = D3DLIGHT_DIRECTIONAL;
        light.diffuse = {1, 1, 1, 0};
        light.direction = {0.0f, 0.0f, 1.0f};
        it = lights_.emplace(index, LightSlot{index, light, false}).first;
    }
    it->second.enabled = enable;
}

// --- Vertex buffers and drawing ---

int RenderDevice::CreateVertexBuffer(uint32_t fvf, int capacity, int stride) {
    int size = VertexFormatSize(fvf);
    // Vertices are addressed by 16-bit numbers, hence the limit on capacity. The stride may exceed
    // the format's size, leaving room for padding, but cannot be smaller. 0 means failure, which
    // is why handles start at 1.
    if (size == 0 || capacity < 1 || capacity > 0xFFFF || stride < size) return 0;
    // Handles are never given out twice: a stale handle finds nothing rather than someone else's buffer.
    vertexBuffers_.push_back(std::make_unique<VertexBuffer>(fvf, capacity, stride));
    return static_cast<int>(vertexBuffers_.size());
}

VertexBuffer* RenderDevice::GetVertexBuffer(int handle) const {
    if (handle < 1 || handle > static_cast<int>(vertexBuffers_.size())) return nullptr;
    // Handle n lives in slot n - 1. A released slot stays in the list as null, so its old handle
    // gives null as well.
    return vertexBuffers_[handle - 1].get();
}

void RenderDevice::ReleaseVertexBuffer(int handle) {
    if (GetVertexBuffer(handle)) vertexBuffers_[handle - 1].reset();
}

void* RenderDevice::LockVertexBuffer(int handle, int* start, int count) {
    VertexBuffer* vb = GetVertexBuffer(handle);
    return vb ? vb->Lock(count, start) : nullptr;
}

void RenderDevice::UnlockVertexBuffer(int handle) {
    if (VertexBuffer* vb = GetVertexBuffer(handle)) vb->Unlock();
}

void RenderDevice::FillDrawState(DrawState& state) {
    // Has to run before the clip transform is built from viewProjection below.
    UpdateViewProjection();
    state.renderStates = renderStates_;
    state.stageStates = stageStates_;
    for (int s = 0; s < kTextureStages; ++s) {
        const Texture* t = FindTexture(static_cast<int>(stageTextures[s]));
        // Stages hold device handles, while the backend knows textures by its own ids. The lookup
        // at each draw picks up the new ids after a mode change.
        state.stageTextures[s] = t ? t->backendId : 0;
    }
    ClipFromViewProjection(viewProjection, viewportTransform.orthographic != 0, farPlane, state.clip);
    Mat34ToFloats(worldMatrix, state.world);
    Mat34ToFloats(viewMatrix, state.view);
    // The enabled lights are gathered into a member, not a local, because the state carries a
    // pointer to them past this method. The next fill overwrites the list.
    drawLights_.clear();
    for (const auto& [index, slot] : lights_)
        if (slot.enabled) drawLights_.push_back(slot);
    state.lights = drawLights_.data();
    state.lightCount = static_cast<int>(drawLights_.size());
    state.material = material_;
    state.clipPlanes = clipPlanes_;
    state.viewport = viewport_;
}

// The vertices (or indices) of whole primitives among count; 0 when there is not one, or for an
// unknown primitive type. Like Direct3D, a list's incomplete last primitive is left out.
static int WholePrimitives(int type, int count) {
    // With 8 vertices a triangle list uses 6 and drops 2, while a strip or fan uses all 8.
    switch (type) {
    case D3DPT_POINTLIST: return count >= 1 ? count : 0;
    case D3DPT_LINELIST: return count - count % 2;
    case D3DPT_LINESTRIP: return count >= 2 ? count : 0;
    case D3DPT_TRIANGLELIST: return count - count % 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count >= 3 ? count : 0;
    default: return 0;
    }
}

bool RenderDevice::Draw(int type, int handle, int start, int count, const uint16_t* indices,
                        int indexCount) {
    VertexBuffer* vb = GetVertexBuffer(handle);
    // A locked buffer is refused because its contents may still be changing under the draw.
    if (!driver || !vb || vb->Locked()) return false;
    const uint8_t* first = vb->Range(start, count);
    if (!first) return false;
    return DrawVertices(type, vb->Fvf(), vb->Stride(), first, count, indices, indexCount);
}

bool RenderDevice::DrawVertices(int type, uint32_t fvf, int stride, const uint8_t* first, int count,
                                const uint16_t* indices, int indexCount, const DrawCall* kept) {
    if (!first || count < 1) return false;
    // With indices the primitives are counted in indices, otherwise in vertices.
    int used = WholePrimitives(type, indices ? indexCount : count);
    if (used <= 0) return false;
    if (indices) {
        // An index past the vertices given would read outside the range drawn.
        for (int i = 0; i < used; ++i)
            if (indices[i] >= count) return false;
    }
    DrawCall call;
    call.primitive = type;
    call.fvf = fvf;
    call.stride = stride;
    call.vertices = first;
    // An indexed draw passes every vertex given, as the indices may name any of them. Without
    // indices the leftovers are cut off: 8 vertices of a triangle list go on as 6.
    call.vertexCount = indices ? count : used;
    call.indices = indices;
    call.indexCount = indices ? used : 0;
    // The kept block is passed on only if all the vertices lie inside it, since the backend may
    // draw from its own copy of that block. Otherwise the fields stay null and the backend uses
    // the vertices directly.
    if (kept && kept->keptBase && first >= kept->keptBase &&
        first + static_cast<size_t>(count) * stride <= kept->keptBase + kept->keptBytes) {
        call.keptKey = kept->keptKey;
        call.keptBase = kept->keptBase;
        call.keptBytes = kept->keptBytes;
        call.keptVersion = kept->keptVersion;
    }
    DrawState state;
    FillDrawState(state);
    // A driver without hardware transform and lighting gets the vertices transformed and lit here.
    if (driver && driver->level == 1 && (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ) {
        DrawCall processed;
        DrawState processedState;
        if (vertexProcessor_.Process(call, state, processed, processedState)) backend_->Draw(processed, processedState);
        return true;
    }
    backend_->Draw(call, state);
    return true;
}

bool RenderDevice::DrawPrimitiveVB(int type, int handle, int start, int count) {
    return Draw(type, handle, start, count, nullptr, 0);
}

bool RenderDevice::DrawIndexedPrimitiveVB(int type, int handle, int start, int count,
                                          const uint16_t* indices, int indexCount) {
    // Without this check a null list would be taken for a plain draw of the vertices.
    if (!indices) return false;
    return Draw(type, handle, start, count, indices, indexCount);
}

bool RenderDevice::DrawKeptIndexedPrimitive(int type, uint32_t fvf, const void* vertices, int count,
                                            const uint16_t* indices, int indexCount, const DrawCall& kept) {
    const int stride = VertexFormatSize(fvf);
    // 16-bit indices reach 65535, so at most 65536 vertices can be addressed. The vertices must be
    // packed, as the stride is taken from the format alone.
    if (!driver || !indices || stride == 0 || count > 0x10000) return false;
    return DrawVertices(type, fvf, stride, static_cast<const uint8_t*>(vertices), count, indices, indexCount, &kept);
}

// --- Textures ---

RenderDevice::Texture* RenderDevice::FindTexture(int handle) {
    // Handles count from 1, so 0 can stand for no texture; a released slot gives null.
    if (handle < 1 || handle > static_cast<int>(textures_.size())) return nullptr;
    return textures_[handle - 1].get();
}

const RenderDevice::Texture* RenderDevice::FindTexture(int handle) const {
    if (handle < 1 || handle > static_cast<int>(textures_.size())) return nullptr;
    return textures_[handle - 1].get();
}

const ImageDesc* RenderDevice::TextureImage(int handle) const {
    const Texture* t = FindTexture(handle);
    return t ? &t->image : nullptr;
}

int RenderDevice::CreateTexture(int kind, const ImageDesc& image, int levels, int flags) {
    if (image.width <= 0 || image.height <= 0 || image.levelCount < 1 || !image.levels[0].data)
        return 0;
    // A negative level count takes all the image has. Otherwise the request is capped by the image
    // and raised to at least one: 0 gives 1, and 12 of an image with 9 gives 9.
    int count = levels < 0 ? image.levelCount : std::min(levels, image.levelCount);
    count = std::max(count, 1);
    auto texture = std::make_unique<Texture>();
    texture->kind = kind;
    texture->flags = flags;
    // A format the current capabilities list is kept as it is; any other is converted to A8R8G8B8.
    bool supported = std::find(textureFormats.begin(), textureFormats.end(), image.format) != textureFormats.end();
    PixelFormat format = supported ? image.format : pixelFormatA8R8G8B8;
    // Block-compressed images the device cannot take are not converted.
    if (!supported && image.format.IsBlockCompressed()) return 0;
    ImageCreate(texture->image, format, image.width, image.height, count, false);
    if (texture->image.levelCount < 1) return 0;
    // The count is read back because the created image, not the request, decides how many levels
    // the loop fills.
    count = texture->image.levelCount;
    int64_t bytes = ImageByteCount(texture->image);
    if (bytes <= 0) return 0;
    texture->pixels.assign(static_cast<size_t>(bytes), 0);
    uint8_t* base = texture->pixels.data();
    int64_t offset = 0;
    for (int level = 0; level < count; ++level) {
        ImageLevel& dst = texture->image.levels[level];
        // For block-compressed formats pitch is taken as the byte size of the whole level; for the
        // others it is the size of one row. The levels lie one after another in pixels.
        int64_t levelBytes = format.IsBlockCompressed()
                                 ? dst.pitch
                                 : int64_t{dst.pitch} * std::max(1, image.height >> level);
        dst.data = base + offset;
        offset += levelBytes;
        const ImageLevel& src = image.levels[level];
        // Leaving early is harmless: the texture is still owned by the local pointer and no handle
        // has been given out.
        if (!src.data) return 0;
        if (supported) {
            if (format.IsBlockCompressed()) {
                std::memcpy(dst.data, src.data, static_cast<size_t>(std::min<int64_t>(levelBytes, src.pitch)));
            } else {
                int rows = std::max(1, image.height >> level);
                int rowBytes = std::max(1, image.width >> level) * format.BytesPerPixel();
                // Row by row, because source and copy may pad their rows differently.
                for (int y = 0; y < rows; ++y)
                    std::memcpy(dst.data + static_cast<size_t>(y) * dst.pitch,
                                src.data + static_cast<size_t>(y) * src.pitch, static_cast<size_t>(rowBytes));
            }
        } else {
            PixelConverter storage;
            const PixelConverter* converter = MakePixelConverter(format, image.format, image.palette, storage);
            if (!converter) return 0;
            ImageDesc one{};
            one.format = format;
            // Each level halves the size but never falls below 1: a 64 x 16 image has 2 x 1 at
            // level 5.
            one.width = std::max(1, image.width >> level);
            one.height = std::max(1, image.height >> level);
            one.levelCount = 1;
            one.levels[0] = dst;
            ImageDesc from = image;
            from.width = one.width;
            from.height = one.height;
            from.levelCount = 1;
            from.levels[0] = src;
            // Both descriptions have the same size, so the blit only converts the format and does
            // not scale.
            if (!StretchBlit(one, from, converter)) return 0;
        }
    }
    // Before the first mode there is nothing to upload to; the id stays 0 and SetVideoMode creates
    // the backend texture later.
    texture->backendId = driver ? backend_->CreateTexture(texture->image) : 0;
    if (driver && texture->backendId == 0) return 0;
    // The first free slot is used again, so unlike a vertex buffer's handle, a released texture's
    // handle can come to mean a new texture.
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (!textures_[i]) {
            textures_[i] = std::move(texture);
            return static_cast<int>(i + 1);
        }
    }
    textures_.push_back(std::move(texture));
    return static_cast<int>(textures_.size());
}

void RenderDevice::ReleaseTexture(int handle) {
    Texture* t = FindTexture(handle);
    if (!t) return;
    if (t->backendId) backend_->DeleteTexture(t->backendId);
    // Stages still bound to the handle are cleared, or they would pick up whichever texture takes
    // the slot next.
    for (uint32_t& bound : stageTextures)
        if (bound == static_cast<uint32_t>(handle)) bound = 0;
    textures_[handle - 1].reset();
}

void RenderDevice::SetTexture(int stage, int handle) {
    if (stage < 0 || stage >= kTextureStages) return;
    // An unknown or released handle unbinds the stage.
    stageTextures[stage] = FindTexture(handle) ? static_cast<uint32_t>(handle) : 0;
}

bool RenderDevice::LockTexture(int handle, ImageDesc& out, int flags) {
    Texture* t = FindTexture(handle);
    if (!t || t->locked) return false;
    // A render target's pixels live with the backend; a lock for reading takes them back first.
    constexpr int kWriteOnly = 0x20;
    // Reading back is skipped while edits from an earlier lock wait for CommitTexture, as it would
    // overwrite them with the backend's older pixels.
    if (!(flags & kWriteOnly) && !t->dirty && t->backendId) ReadBackTexture(*t);
    t->locked = true;
    out = t->image;
    return true;
}

void RenderDevice::ReadBackTexture(Texture& t) {
    std::vector<uint32_t> argb;
    const ImageLevel& level = t.image.levels[0];
    const size_t count = static_cast<size_t>(t.image.width) * static_cast<size_t>(t.image.height);
    // When the backend has nothing newer, or its size does not match, the device's own pixels stay
    // untouched.
    if (!backend_->ReadTexture(t.backendId, argb) || argb.size() != count) return;
    const int bits = t.image.format.bitsPerPixel;
    for (int y = 0; y < t.image.height; ++y) {
        const uint32_t* from = argb.data() + static_cast<size_t>(y) * t.image.width;
        // The rows are placed by pitch, which may be larger than the row's pixels, while the
        // backend's plane is tightly packed.
        uint8_t* row = level.data + static_cast<size_t>(y) * level.pitch;
        if (bits == 32) {
            std::memcpy(row, from, static_cast<size_t>(t.image.width) * 4);
        } else if (t.image.format == pixelFormatR5G6B5) {
            auto* out = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < t.image.width; ++x)
                out[x] = static_cast<uint16_t>(((from[x] >> 8) & 0xF800) | ((from[x] >> 5) & 0x07E0) | ((from[x] >> 3) & 0x1F));
        }
    }
}

void RenderDevice::UnlockTexture(int handle) {
    Texture* t = FindTexture(handle);
    if (!t || !t->locked) return;
    t->locked = false;
    // The unlock only marks the change. The backend sees it at CommitTexture, so several locks can
    // share one upload.
    t->dirty = true;
}

bool RenderDevice::CommitTexture(int handle) {
    Texture* t = FindTexture(handle);
    // A locked texture may still be in the middle of an edit, so it is not sent.
    if (!t || t->locked) return false;
    // Nothing has changed since the last upload, which counts as success without calling the
    // backend.
    if (!t->dirty) return true;
    t->dirty = false;
    return t->backendId != 0 && backend_->UpdateTexture(t->backendId, t->image);
}

void RenderDevice::SetGammaRamp(const uint16_t* ramp) {
    // The ramp has to hold 768 entries; a ramp set before a mode is open is dropped, not
    // remembered.
    if (driver && ramp) backend_->SetGammaRamp(ramp);
}
