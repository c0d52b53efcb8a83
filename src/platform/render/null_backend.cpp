/*
 * Does the render backend's work without a window: calls add lines to a trace while tracing is on,
 * and clears and pre-transformed points write into CPU planes when the configuration keeps them.
 * SetVideoMode and Resize set the size and rebuild the planes; an empty plane vector tells the
 * other methods that there are no pixels. Depth and stencil share one 32-bit value, so a write to
 * one masks off the other. Textures are held as ids with sizes only.
 */
#include "platform/render/null_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

NullBackendConfig DefaultNullBackendConfig() {
    NullBackendConfig config;
    std::vector<DisplayMode> modes = {{640, 480, 16},  {640, 480, 32},  {800, 600, 16},
                                      {800, 600, 32},  {1024, 768, 16}, {1024, 768, 32}};
    // RenderDevice runs its own vertex processing for level 1 drivers only, so neither of these
    // two (levels 0 and 2) reaches it; a test of that path has to supply its own driver.
    config.caps.drivers = {{"Null software", 0, true, modes}, {"Null T&L", 2, true, modes}};
    DeviceDesc& d = config.caps.desc;
    d.triCaps.rasterCaps = D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT | D3DPRASTERCAPS_ANISOTROPY;
    d.triCaps.textureFilterCaps = D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MIPFLINEAR;
    d.maxTextureWidth = d.maxTextureHeight = 4096;
    d.maxAnisotropy = 16;
    d.textureOpCaps = D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE;
    d.maxTextureBlendStages = 8;
    d.maxSimultaneousTextures = 8;
    d.maxActiveLights = 8;
    d.maxUserClipPlanes = 6;
    config.caps.textureFormats = {pixelFormatA8R8G8B8, pixelFormatX8R8G8B8, pixelFormatR5G6B5,
                                  pixelFormatA1R5G5B5, pixelFormatA4R4G4B4, pixelFormatDXT1,
                                  pixelFormatDXT3,     pixelFormatDXT5,     pixelFormatV8U8};
    return config;
}

NullBackend::NullBackend(NullBackendConfig config) : config_(std::move(config)), gamma_(768, 0) {
    // The ramp starts as the identity, three runs of 256 entries. Multiplying by 257 spreads a
    // byte over 16 bits: 128 becomes 32896 and 255 becomes 65535.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) gamma_[c * 256 + i] = static_cast<uint16_t>(i * 257);
}

void NullBackend::Record(const std::string& line) {
    if (config_.trace) trace.push_back(line);
}

bool NullBackend::Init(BackendCaps& caps) {
    Record("init");
    if (config_.failInit) return false;
    caps = config_.caps;
    return true;
}

// A negative mode index takes size and bits from the configuration, not from the request. The
// trace line is written before the check, so a refused mode shows up too; a refusal returns 2 and
// leaves size, planes and textures as they were.
int NullBackend::SetVideoMode(const BackendModeRequest& request, BackendMode& out) {
    char line[160];
    int w = request.modeIndex >= 0 ? request.width : config_.windowWidth;
    int h = request.modeIndex >= 0 ? request.height : config_.windowHeight;
    int bits = request.modeIndex >= 0 ? request.bits : config_.windowBits;
    std::snprintf(line, sizeof line, "mode %dx%dx%d driver=%d mode=%d stencil=%d aa=%d", w, h, bits,
                  request.driverIndex, request.modeIndex, request.stencil ? 1 : 0, request.antialias ? 1 : 0);
    Record(line);
    if (w <= 0 || h <= 0 || (bits != 16 && bits != 32)) return 2;
    width_ = w;
    height_ = h;
    depthBits_ = config_.depthBits == 16 ? 16 : 24;
    // Stencil exists only beside 24-bit depth, where 24 + 8 bits fill the 32-bit value. A request
    // for stencil with 16-bit depth still opens the mode, with 0 stencil bits.
    stencilBits_ = request.stencil && depthBits_ == 24 ? 8 : 0;
    // Must follow the depth bits, because the planes are filled with DepthValue(1.0f), which
    // scales by them.
    AllocatePlanes();
    target_ = 0;
    // nextTexture_ is left alone, so new textures do not take over ids from the earlier mode.
    textures_.clear();
    out = {w, h, bits, depthBits_, stencilBits_};
    return 0;
}

void NullBackend::Resize(int width, int height) {
    char line[64];
    std::snprintf(line, sizeof line, "resize %dx%d", width, height);
    Record(line);
    width_ = width;
    height_ = height;
    AllocatePlanes();
}

void NullBackend::AllocatePlanes() {
    colour_.clear();
    depth_.clear();
    if (!config_.pixels || width_ <= 0 || height_ <= 0) return;
    // Opaque black, with the farthest depth and stencil 0.
    colour_.assign(static_cast<size_t>(width_) * height_, 0xFF000000u);
    depth_.assign(static_cast<size_t>(width_) * height_, DepthValue(1.0f));
}

void NullBackend::Release() {
    Record("release");
    textures_.clear();
}

void NullBackend::Present(bool noVsync) { Record(noVsync ? "present novsync=1" : "present novsync=0"); }

uint32_t NullBackend::DepthValue(float z) const {
    // Only NaN differs from itself. It is replaced before the clamp, which would let it through to
    // an integer conversion that is undefined for it.
    if (!(z == z)) z = 0.0f;
    z = std::clamp(z, 0.0f, 1.0f);
    // The result is rounded to the nearest step: z = 0.5 gives 8388608 with 24 bits and 32768 with
    // 16.
    uint32_t max = depthBits_ == 16 ? 0xFFFFu : 0xFFFFFFu;
    // In double: a float cannot hold 0xFFFFFF + 0.5.
    return static_cast<uint32_t>(static_cast<double>(z) * max + 0.5);
}

void NullBackend::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const PixelRect& rect) {
    char line[160];
    std::snprintf(line, sizeof line, "clear flags=%u colour=%08x z=%g stencil=%u rect=%d,%d,%d,%d", flags,
                  argb, static_cast<double>(z), stencil, rect.left, rect.top, rect.right, rect.bottom);
    Record(line);
    if (colour_.empty()) return;
    // The rectangle is cut to the surface; one that lies outside or is inverted leaves the loops
    // with nothing to do.
    int left = std::max(0, rect.left), top = std::max(0, rect.top);
    int right = std::min(width_, rect.right), bottom = std::min(height_, rect.bottom);
    uint32_t depthMask = depthBits_ == 16 ? 0xFFFFu : 0xFFFFFFu;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            size_t i = static_cast<size_t>(y) * width_ + x;
            if (flags & D3DCLEAR_TARGET) colour_[i] = argb;
            // The bits above the depth are kept, so a depth clear does not disturb the stencil;
            // the stencil clear below keeps the depth in the same way.
            if (flags & D3DCLEAR_ZBUFFER) depth_[i] = (depth_[i] & ~depthMask) | DepthValue(z);
            if ((flags & D3DCLEAR_STENCIL) && stencilBits_)
                depth_[i] = (depth_[i] & depthMask) | ((stencil & 0xFFu) << 24);
        }
    }
}

// Both values must be bare depth, without stencil bits. D3DCMP_ALWAYS and unknown functions end in
// the default and pass.
static bool DepthPasses(uint32_t func, uint32_t value, uint32_t stored) {
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return value < stored;
    case D3DCMP_EQUAL: return value == stored;
    case D3DCMP_LESSEQUAL: return value <= stored;
    case D3DCMP_GREATER: return value > stored;
    case D3DCMP_NOTEQUAL: return value != stored;
    case D3DCMP_GREATEREQUAL: return value >= stored;
    default: return true;
    }
}

void NullBackend::DrawPoints(const DrawCall& call, const DrawState& state) {
    const uint32_t* rs = state.renderStates;
    bool test = rs[D3DRENDERSTATE_ZENABLE] != 0 && depthBits_ > 0;
    bool write = test && rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    uint32_t depthMask = depthBits_ == 16 ? 0xFFFFu : 0xFFFFFFu;
    const Viewport& vp = state.viewport;
    int left = static_cast<int>(vp.x), top = static_cast<int>(vp.y);
    int right = std::min<int>(width_, left + static_cast<int>(vp.width));
    int bottom = std::min<int>(height_, top + static_cast<int>(vp.height));
    int count = call.indices ? call.indexCount : call.vertexCount;
    for (int k = 0; k < count; ++k) {
        int i = call.indices ? call.indices[k] : k;
        const uint8_t* v = call.vertices + static_cast<size_t>(i) * call.stride;
        float xyz[3];
        std::memcpy(xyz, v, sizeof xyz);
        // z is not tested here because DepthValue copes with NaN and infinity.
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1])) continue;
        // Rounds to the nearest pixel: 10.4 lands on 10 and 10.5 on 11. The bounds are compared as
        // floats, so a huge coordinate is rejected before it could overflow an integer conversion.
        float fx = std::floor(xyz[0] + 0.5f), fy = std::floor(xyz[1] + 0.5f);
        if (fx < left || fy < top || fx >= right || fy >= bottom) continue;
        size_t p = static_cast<size_t>(fy) * width_ + static_cast<size_t>(fx);
        uint32_t value = DepthValue(xyz[2]);
        if (test && !DepthPasses(rs[D3DRENDERSTATE_ZFUNC], value, depth_[p] & depthMask)) continue;
        uint32_t colour = 0xFFFFFFFFu;
        // A pre-transformed position takes 16 bytes (x, y, z, rhw) and has no normal after it, so
        // the diffuse colour starts at byte 16. Points without one are white.
        if (call.fvf & D3DFVF_DIFFUSE) std::memcpy(&colour, v + 16, 4);
        colour_[p] = colour;
        if (write) depth_[p] = (depth_[p] & ~depthMask) | value;
    }
}

void NullBackend::Draw(const DrawCall& call, const DrawState& state) {
    // The counters run even when the trace is off, which lets benchmarks count draws without the
    // cost of copying them.
    ++drawCalls;
    verticesDrawn += static_cast<uint64_t>(call.vertexCount);
    if (config_.trace) {
        char line[160];
        std::snprintf(line, sizeof line, "draw type=%d fvf=0x%x vertices=%d indices=%d texture0=%u",
                      call.primitive, call.fvf, call.vertexCount, call.indexCount, state.stageTextures[0]);
        trace.push_back(line);
        lastVertices.assign(call.vertices, call.vertices + static_cast<size_t>(call.vertexCount) * call.stride);
        lastIndices.assign(call.indices, call.indices + call.indexCount);
        lastState = state;
        if (state.renderStates) lastRenderStates.assign(state.renderStates, state.renderStates + kRenderStateCount);
    }
    // Other primitives, untransformed vertices and draws into a texture are counted and traced but
    // touch no pixels.
    if (call.primitive == D3DPT_POINTLIST && (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW && !target_ &&
        !colour_.empty())
        DrawPoints(call, state);
}

uint32_t NullBackend::CreateTexture(const ImageDesc& image) {
    uint32_t id = nextTexture_++;
    textures_[id] = {image.width, image.height};
    char line[128];
    std::snprintf(line, sizeof line, "createTexture id=%u %dx%d levels=%d bits=%d", id, image.width,
                  image.height, image.levelCount, image.format.bitsPerPixel);
    Record(line);
    return id;
}

bool NullBackend::UpdateTexture(uint32_t id, const ImageDesc& /*image*/) {
    char line[64];
    std::snprintf(line, sizeof line, "updateTexture id=%u", id);
    Record(line);
    return textures_.count(id) != 0;
}

void NullBackend::DeleteTexture(uint32_t id) {
    char line[64];
    std::snprintf(line, sizeof line, "deleteTexture id=%u", id);
    Record(line);
    textures_.erase(id);
}

bool NullBackend::ReadColour(std::vector<uint32_t>& argb) {
    Record("readColour");
    // Without planes the caller's vector comes back empty along with false.
    argb = colour_;
    return !colour_.empty();
}

bool NullBackend::WriteColour(const std::vector<uint32_t>& argb) {
    Record("writeColour");
    // A plane of any other size is refused whole, since ColourAt and the draws index by the
    // current width.
    if (colour_.empty() || argb.size() != colour_.size()) return false;
    colour_ = argb;
    return true;
}

bool NullBackend::ReadDepth(std::vector<uint32_t>& values) {
    Record("readDepth");
    values = depth_;
    return !depth_.empty();
}

bool NullBackend::WriteDepth(const std::vector<uint32_t>& values) {
    Record("writeDepth");
    if (depth_.empty() || values.size() != depth_.size()) return false;
    depth_ = values;
    return true;
}

bool NullBackend::SetRenderTarget(uint32_t textureId) {
    char line[64];
    std::snprintf(line, sizeof line, "target %u", textureId);
    Record(line);
    // Id 0, the back buffer, is accepted without a lookup. An unknown texture leaves the current
    // target in place.
    if (textureId != 0 && !textures_.count(textureId)) return false;
    target_ = textureId;
    return true;
}

void NullBackend::SetGammaRamp(const uint16_t* ramp) {
    std::copy(ramp, ramp + 768, gamma_.begin());
    char line[96];
    // The last entry of each colour's run: red ends at 255, green at 511, blue at 767.
    std::snprintf(line, sizeof line, "gamma %u %u %u", ramp[255], ramp[511], ramp[767]);
    Record(line);
}

void NullBackend::DrawText(int x, int y, uint32_t argb, const std::string& text, int scale) {
    char head[80];
    if (scale == 1) std::snprintf(head, sizeof head, "text %d,%d %08x ", x, y, argb);
    else std::snprintf(head, sizeof head, "text %d,%d %08x x%d ", x, y, argb, scale);
    // The text is joined on as a string, so the fixed buffer limits only the prefix and long texts
    // are not cut.
    Record(head + text);
}
