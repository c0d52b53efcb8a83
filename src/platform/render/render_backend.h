#pragma once
// What must reach the screen: the render device keeps every matrix, state and buffer itself and hands
// a backend only finished work (a draw with the states it needs, a clear, a texture upload, a read of
// the colour or depth plane). The GL backend draws through OpenGL; the Null backend keeps CPU planes
// and a trace for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/images/image_desc.h"
#include "platform/render/render_types.h"

// The bump map format of the bump stages (D3DTOP_BUMPENVMAP): du in the low byte and dv in the high
// byte, each a signed byte. A backend lists it among its texture formats when it draws those stages.
inline constexpr PixelFormat pixelFormatV8U8 = MakeDirectFormat(16, 0x00FF, 8, 0, 0xFF00, 8, 8, 0, 0, 0);

// A driver as the backend offers it; the device turns these into its RenderDriver list.
struct BackendDriver {
    std::string name;
    int level = 2;  // 0 software, 1 hardware, 2 hardware transform and lighting
    bool windowed = true;
    std::vector<DisplayMode> modes;
};

// What a backend can do, read once by RenderDevice::Init.
struct BackendCaps {
    std::vector<BackendDriver> drivers;
    DeviceDesc desc;
    std::vector<PixelFormat> textureFormats;
};

// A mode request: the size and bits come from the chosen driver mode, or from the window when the
// mode index is negative.
struct BackendModeRequest {
    void* window = nullptr;
    int driverIndex = 0;
    int modeIndex = -1;
    int width = 0;
    int height = 0;
    int bits = 0;
    bool stencil = false;
    bool antialias = false;
};

// The mode the backend opened.
struct BackendMode {
    int width = 0;
    int height = 0;
    int bits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

// A rectangle in pixels, right and bottom exclusive.
struct PixelRect {
    int left, top, right, bottom;
};

// A light slot of the device.
struct LightSlot {
    int index;
    Light light;
    bool enabled;
};

// Everything a draw depends on, owned by the device and valid for the call only.
struct DrawState {
    const uint32_t* renderStates = nullptr;                  // kRenderStateCount values
    const uint32_t (*stageStates)[kStageStateCount] = nullptr;  // kTextureStages rows
    uint32_t stageTextures[kTextureStages] = {};             // backend texture ids, 0 none
    // Column-vector clip transform, row-major: (x, y, z, w) = clip * (v, 1) for a model-space v;
    // after the division by w, z is Direct3D's depth (0 near, 1 far).
    float clip[16] = {};
    float world[12] = {};  // model to world: rotation rows then translation
    float view[12] = {};   // world to view
    const LightSlot* lights = nullptr;
    int lightCount = 0;
    Material material = {};
    const Plane* clipPlanes = nullptr;  // world space, kClipPlanes entries
    Viewport viewport = {};
};

constexpr int kClipPlanes = 6;

struct DrawCall {
    int primitive = 0;
    uint32_t fvf = 0;
    int stride = 0;
    const uint8_t* vertices = nullptr;  // the first vertex drawn
    int vertexCount = 0;
    const uint16_t* indices = nullptr;  // relative to vertices; null for a non-indexed draw
    int indexCount = 0;
    // Vertices the caller keeps from frame to frame: they lie inside keptBase .. keptBase +
    // keptBytes, whose content changes only with keptVersion (never the same number for other
    // content). A backend may keep its own copy of the block and draw from it.
    const void* keptKey = nullptr;
    const uint8_t* keptBase = nullptr;
    int keptBytes = 0;
    uint64_t keptVersion = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual bool Init(BackendCaps& caps) = 0;
    // 0 on success, else a non-zero code; fills out. Textures of an earlier mode are dropped: the
    // device creates them again.
    virtual int SetVideoMode(const BackendModeRequest& request, BackendMode& out) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void Release() = 0;
    virtual void Present(bool noVsync) = 0;
    virtual void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil,
                       const PixelRect& rect) = 0;
    virtual void Draw(const DrawCall& call, const DrawState& state) = 0;
    // Returns a texture id (0 on failure) for the levels of the image.
    virtual uint32_t CreateTexture(const ImageDesc& image) = 0;
    virtual bool UpdateTexture(uint32_t id, const ImageDesc& image) = 0;
    virtual void DeleteTexture(uint32_t id) = 0;
    // Whole planes of the current mode, top row first: colour as ARGB, depth as raw buffer values
    // (depth in the low depthBits bits, scaled to the bit count, stencil above it).
    virtual bool ReadColour(std::vector<uint32_t>& argb) = 0;
    virtual bool WriteColour(const std::vector<uint32_t>& argb) = 0;
    virtual bool ReadDepth(std::vector<uint32_t>& values) = 0;
    virtual bool WriteDepth(const std::vector<uint32_t>& values) = 0;
    // Draws go to the texture from now on (0: the back buffer again).
    virtual bool SetRenderTarget(uint32_t textureId) = 0;
    // Level 0 of a texture that has been drawn into, as ARGB, top row first. False for any other
    // texture, and where draws never reach texture pixels: the device's own copy is then current.
    virtual bool ReadTexture(uint32_t /*id*/, std::vector<uint32_t>& /*argb*/) { return false; }
    // 3 x 256 entries, red, green, blue.
    virtual void SetGammaRamp(const uint16_t* ramp) = 0;
    // Text drawn over the back buffer in place of GDI text (the console); each pixel of the overlay
    // font becomes scale x scale pixels. The text's bytes are in the text mode in force (Windows-1250,
    // or UTF-8 once `utf8Text` is on).
    virtual void DrawText(int x, int y, uint32_t argb, const std::string& text, int scale) = 0;
    // The kept vertices of that key are gone: a copy of them may go too.
    virtual void ForgetKept(const void* /*key*/) {}
    // After a mode was opened: what it can do beyond, or short of, what Init reported (a GL context
    // tells what it offers only once it exists). The device reads its capabilities again from these.
    virtual void ModeCaps(DeviceDesc& /*desc*/, std::vector<PixelFormat>& /*textureFormats*/) {}
};
