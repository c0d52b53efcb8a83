#pragma once
// The backend that draws through OpenGL 2.1 (compatibility profile, fixed function with
// texture_env_combine; a draw with a bump stage through an ARB fragment program) into an SDL window. The device's Direct3D conventions are kept at the edge:
// Direct3D depth (0 .. 1) is remapped to GL's range, y is flipped for the viewport with a scissor to
// it, pre-transformed vertices go through a pixel matrix with Direct3D's pixel centres, colours are
// read as BGRA arrays, and framebuffer reads come back top row first.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/gl_stage_program.h"
#include "platform/render/render_backend.h"

struct SDL_Window;

class GlBackend : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;

    // Sets the drawing-surface attributes a window must be created with for this backend: 8-bit
    // RGBA, 24-bit depth, 8-bit stencil, double buffering and an OpenGL 2.1 compatibility context;
    // with antialias, four samples a pixel. With softwareRasteriser the GL library is asked for
    // Mesa's software rasteriser (the driver of level 0); a window made without it puts back the
    // environment the process had. SDL loads the GL library with the first GL window and keeps it while
    // one exists, so the choice counts only before that.
    static void PrepareWindow(bool antialias, bool softwareRasteriser = false);

    bool Init(BackendCaps& caps) override;
    // request.window is the SDL_Window the context is made for.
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
    bool ReadTexture(uint32_t id, std::vector<uint32_t>& argb) override;
    void SetGammaRamp(const uint16_t* ramp) override;
    void DrawText(int x, int y, uint32_t argb, const std::string& text, int scale) override;
    void ForgetKept(const void* key) override;
    // The bump stages where the context runs fragment programs.
    void ModeCaps(DeviceDesc& desc, std::vector<PixelFormat>& textureFormats) override;

    struct Functions;

private:
    // A GL buffer holding a copy of a block of kept vertices, as of its version.
    struct KeptBuffer {
        uint32_t name = 0;
        uint64_t version = 0;
        int bytes = 0;
    };

    struct TextureObject {
        uint32_t name = 0;
        int width = 0;
        int height = 0;
        int levels = 1;
        uint32_t framebuffer = 0;   // made when the texture first becomes a render target
        uint32_t depthStencil = 0;
    };

    bool Upload(TextureObject& texture, const ImageDesc& image, bool replace);
    void BindBackBuffer();
    void DropTextures();
    void SetupStages(const DrawCall& call, const DrawState& state, int texCoordSets);
    // A draw with a bump stage: its stages as a fragment program, bound and enabled; false (the
    // fixed-function combiners draw) for every other draw.
    bool UseStageProgram(const DrawState& state, bool colourSum);
    void SetupLighting(const DrawState& state, bool hasNormal, bool hasDiffuse);
    void SetupFixedStates(const DrawState& state, bool pretransformed, bool hasSpecular);
    void TargetSize(int& width, int& height) const;
    // Binds the GL copy of the draw's kept vertices, uploaded again when their version changed;
    // false (nothing bound) when the draw has none or buffers are not offered.
    bool BindKept(const DrawCall& call);
    // Where GL finds the attribute at offset in the draw's vertices: in the bound kept copy, or in
    // the caller's memory.
    const void* Attribute(const DrawCall& call, int offset) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Functions> gl_;
    std::vector<int> levels_;  // the level of each driver Init offered
    int width_ = 0;
    int height_ = 0;
    int depthBits_ = 0;
    int stencilBits_ = 0;
    int swapInterval_ = -1;
    bool finishEachFrame_ = false;  // the swap does not wait for the frame (no screen)
    int textureUnits_ = 1;
    int maxLights_ = 8;
    int maxClipPlanes_ = 6;
    float maxAnisotropy_ = 1.0f;
    uint32_t whiteTexture_ = 0;
    uint32_t target_ = 0;
    std::map<uint32_t, TextureObject> textures_;
    std::map<const void*, KeptBuffer> kept_;
    bool keptBound_ = false;  // this draw's vertex attributes come from a kept copy
    std::vector<float> positions_;
    std::vector<float> fogCoords_;
    bool rangeFog_ = false;          // this draw's fog counts eye distances (range fog)
    StageProgramFog stageFog_ = StageProgramFog::None;  // this draw's fog, for a stage program
    std::map<std::string, uint32_t> programs_;           // stage programs by text; 0: not taken
    float rangeModelView_[16] = {};  // view o world of this draw, row-major
};
