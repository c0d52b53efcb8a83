#pragma once
// A backend without a window: a trace of every call with its arguments, for tests and benchmarks,
// and, when asked for, CPU colour and depth planes that clears fill and pre-transformed point lists
// write into. Modes and capabilities come from its configuration; everything is deterministic.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/render/render_backend.h"

struct NullBackendConfig {
    BackendCaps caps;         // drivers, description and texture formats offered
    int windowWidth = 640;    // size of a windowed mode
    int windowHeight = 480;
    int windowBits = 32;
    int depthBits = 24;       // 16 or 24 (with 8 stencil bits when stencil is asked for)
    bool failInit = false;
    bool trace = true;        // record the trace
    // Keep the colour and depth planes. Only tests that read pixels back need them; without them
    // clears and draws touch no pixels, and reads and writes of the planes fail.
    bool pixels = false;
};

// Two drivers (a software one and a hardware T&L one) with 640x480, 800x600 and 1024x768 modes in
// 16 and 32 bits, eight lights, eight stages, six clip planes and the usual texture formats.
NullBackendConfig DefaultNullBackendConfig();

class NullBackend : public RenderBackend {
public:
    explicit NullBackend(NullBackendConfig config = DefaultNullBackendConfig());

    bool Init(BackendCaps& caps) override;
    int SetVideoMode(const BackendModeRequest& request, BackendMode& out) override;
    void Resize(int width, int height) override;
    void Release() override;
    void Present(bool noVsync) override;
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const PixelRect& rect) override;
    void Draw(const DrawCall& call, const DrawState& state) override;
    uint32_t CreateTexture(const ImageDesc& image) override;
    bool UpdateTexture(uint32_t id, const ImageDesc& image) override;
    void DeleteTexture(uint32_t id) override;
    bool ReadColour(std::vector<uint32_t>& argb) override;
    bool WriteColour(const std::vector<uint32_t>& argb) override;
    bool ReadDepth(std::vector<uint32_t>& values) override;
    bool WriteDepth(const std::vector<uint32_t>& values) override;
    bool SetRenderTarget(uint32_t textureId) override;
    void SetGammaRamp(const uint16_t* ramp) override;
    void DrawText(int x, int y, uint32_t argb, const std::string& text, int scale) override;

    // One line per call: the operation and its arguments, as
    //   "init", "release", "mode WxHxBITS driver=I mode=M stencil=0|1 aa=0|1", "resize WxH",
    //   "present novsync=0|1", "clear flags=F colour=AARRGGBB z=Z stencil=S rect=L,T,R,B",
    //   "draw type=T fvf=0xF vertices=N indices=N texture0=ID", "createTexture id=ID WxH levels=N
    //   bits=B", "updateTexture id=ID", "deleteTexture id=ID", "readColour", "writeColour",
    //   "readDepth", "writeDepth", "target ID", "gamma R255 G255 B255", "text X,Y ARGB TEXT".
    std::vector<std::string> trace;
    // The last draw's vertices (copied) and clip transform, for tests. lastState.renderStates points
    // at the device's live states; lastRenderStates holds them as they were at the draw.
    std::vector<uint8_t> lastVertices;
    std::vector<uint16_t> lastIndices;
    DrawState lastState;
    std::vector<uint32_t> lastRenderStates;
    uint64_t drawCalls = 0;
    uint64_t verticesDrawn = 0;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A pixel of the planes; 0 without them.
    uint32_t ColourAt(int x, int y) const { return colour_.empty() ? 0 : colour_[static_cast<size_t>(y) * width_ + x]; }
    uint32_t DepthAt(int x, int y) const { return depth_.empty() ? 0 : depth_[static_cast<size_t>(y) * width_ + x]; }
    const uint16_t* GammaRamp() const { return gamma_.data(); }
    int LiveTextures() const { return static_cast<int>(textures_.size()); }

private:
    void Record(const std::string& line);
    uint32_t DepthValue(float z) const;
    void DrawPoints(const DrawCall& call, const DrawState& state);
    // The planes at the current size, cleared, when the configuration keeps them; else none.
    void AllocatePlanes();

    NullBackendConfig config_;
    int width_ = 0;
    int height_ = 0;
    int depthBits_ = 0;
    int stencilBits_ = 0;
    std::vector<uint32_t> colour_;
    std::vector<uint32_t> depth_;  // depth in the low bits, stencil above it
    std::vector<uint16_t> gamma_;
    std::map<uint32_t, std::pair<int, int>> textures_;  // id -> size
    uint32_t nextTexture_ = 1;
    uint32_t target_ = 0;
};
