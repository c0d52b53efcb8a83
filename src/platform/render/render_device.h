#pragma once
// The render device: the operations and public fields every drawing part of the program uses, with
// Direct3D 7 numbering. The device keeps the matrices, the frustum, the state shadows, the lights, the
// vertex buffers and the texture records itself; a backend (GL or Null) only receives finished work.
// A driver's level says how much of it: 2 (hardware transform and lighting) and 0 (a software
// rasteriser) get the draws as they are; 1 (hardware without transform and lighting) gets them
// transformed, lit and clipped by the device (vertex_processing.h).
//
// Conventions (public, relied on by the callers):
// - Row-major matrices; a Mat34 maps p to R p + T. The view matrix has the camera's right, up and
//   back axes as rows (view space is right-handed, the camera looks along -z).
// - Projected space: p = viewProjection applied to a model-space point. The screen position is
//   p.x / -p.z, p.y / -p.z in perspective and p.x, p.y in orthographic projection, each -1 .. 1 from
//   the left to the right and from the bottom to the top edge; viewportTransform maps them onto
//   pixels with y counted downwards. p.z is the depth: 0 at the eye (perspective) or at the near
//   plane (orthographic), -1 at the far plane, and farPlane at the near plane (-near / far in
//   perspective, 0 in orthographic). viewportTransform's z pair turns p.z into 0 .. 1 without
//   division, so a screen depth of 1 unprojects onto the far plane.
// - Drawn depth follows Direct3D: 0 at the near plane, 1 at the far plane.
// - SetProjection(ortho, left, top, right, bottom, near, far, axis): near and far are the view-space
//   z of the near and far planes.
//   Orthographic: points are first moved along axis (a direction) onto the plane z = 0; then x from
//   left to right fills the viewport from its left edge and y from top to bottom from its bottom
//   edge (Begin2D's window -w/2, -h/2, w/2, h/2 puts the 2D origin at the bottom-left corner).
//   Perspective: axis is the centre of projection and the window lies in the near plane, read as a
//   camera's film, turned half a turn: the view-space rectangle x -right .. -left, y -bottom .. -top
//   fills the viewport. The camera view passes its picture's right edge as left and its top edge as
//   the (negative) top, so a view over the left half of a picture shows the left half of the scene
//   and a point above the camera lands in the top half of the screen.
// - The Direct3D escape's world and view transforms are the plain transposes of worldMatrix and
//   viewMatrix (setting one there sets the other), so the projection transform the camera view
//   builds from projMatrix and farPlane takes the same view-space points.
// - LIGHTING starts FALSE (Direct3D 7 starts it TRUE): menus and 2D drawing come before any part sets
//   lighting, and with it on their unlit vertex colours would draw black.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/images/image_desc.h"
#include "foundation/math/matrix.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_types.h"
#include "platform/render/vertex_buffer.h"
#include "platform/render/vertex_processing.h"

class Direct3D7;
class Direct3DDevice7;
class DirectDraw7;
class DirectDrawSurface7;

// Interface ids of QueryInterface.
using InterfaceId = int;
constexpr InterfaceId IID_IDirect3DDevice7 = 1;
constexpr InterfaceId IID_IDirect3D7 = 2;
constexpr InterfaceId IID_IDirectDraw7 = 3;
constexpr int32_t E_NOINTERFACE_RESULT = static_cast<int32_t>(0x80004002u);

// A window rectangle.
struct ClientRect {
    int32_t left, top, right, bottom;
};

// Stands in for a GDI device context of the back buffer: text is collected and drawn over the
// picture when the context is released. Its font is the overlay's 6 x 8 pixel cell, drawn
// textScale times as large so that text stays readable on a large screen; charWidth and lineHeight
// (the font's height plus its leading) are its metrics at that scale.
struct BackBufferDC {
    struct Item {
        int x, y;
        uint32_t argb;
        std::string text;
    };
    static constexpr int kCellWidth = 6, kCellHeight = 8, kLeading = 2;
    // The scale for a back buffer of that height: about 36 lines or more on any screen.
    static int ScaleFor(int height) { return height >= 720 ? height / 360 : 1; }
    void SetScale(int scale) {
        textScale = scale < 1 ? 1 : scale;
        charWidth = kCellWidth * textScale;
        lineHeight = (kCellHeight + kLeading) * textScale;
    }

    std::vector<Item> items;
    uint32_t textColour = 0xFFFFFFFF;
    int textScale = 1;
    int charWidth = kCellWidth;
    int lineHeight = kCellHeight + kLeading;
    void TextOut(int x, int y, const std::string& text) { items.push_back({x, y, textColour, text}); }
};

class RenderDevice {
public:
    explicit RenderDevice(std::unique_ptr<RenderBackend> backend);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // --- Public fields ---
    void* hwnd = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    RenderDriver* drivers = nullptr;  // list through RenderDriver::next
    RenderDriver* driver = nullptr;   // null before a mode is set
    int32_t modeIndex = -1;           // < 0: windowed
    uint32_t rasterCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t maxAnisotropy = 0;
    uint32_t maxActiveLights = 0;
    uint32_t maxTextureStages = 0;
    uint32_t maxUserClipPlanes = 0;
    std::vector<PixelFormat> textureFormats;
    DeviceDesc deviceDesc;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    ViewportTransform viewportTransform = {1, 0, -1, 0, -1, 0, 0};
    float farPlane = 0.0f;
    Mat34 projMatrix;
    Mat34 viewMatrix;
    Mat34 reflectMatrix;  // written by the water code; the device only keeps it
    Mat34 worldMatrix;
    Mat34 viewProjection;         // projection o view o world
    Mat34 inverseViewProjection;  // its inverse
    Mat34 textureProjection;      // projection o view: world points to projected space
    Plane frustumPlanes[6] = {};  // in the space of the world matrix: left, right, bottom, top, near, far
    // The Direct3D escapes (the same objects QueryInterface gives; null before a mode is set).
    Direct3DDevice7* d3dDevice = nullptr;
    Direct3D7* d3d = nullptr;
    // DirectDraw and its surfaces come with the surface services; null until then.
    DirectDraw7* directDraw = nullptr;
    DirectDrawSurface7* frontSurface = nullptr;
    DirectDrawSurface7* backSurface = nullptr;
    DirectDrawSurface7* depthSurface = nullptr;
    ClientRect clientRect = {0, 0, 0, 0};
    uint32_t stageTextures[kTextureStages] = {};  // texture handle bound to each stage

    // --- Operations ---
    // Gives every texture and buffer back and closes the backend; a device made by
    // CreateRenderDevice is deleted as well (the caller then clears its pointer).
    void Release();
    bool Init();
    // flags: kVideoMode* bits. 0 on success.
    int SetVideoMode(void* window, RenderDriver* driver, int mode, int flags);
    static constexpr int kVideoModeStencil = 0x1, kVideoModeAntialias = 0x4;
    // IID_IDirect3DDevice7 gives the Direct3D device escape; 0 on success.
    int32_t QueryInterface(InterfaceId iid, void** out);

    void OnResize(int w, int h);
    void OnMove(int x, int y);
    // 0: ready to draw; anything but 0 or 8: skip the frame.
    int CheckReady() const;
    void Present(bool noVsync);

    bool LockBackBuffer(ImageDesc& out, int flags);
    void UnlockBackBuffer();
    bool LockDepthBuffer(ImageDesc& out, int flags);
    void UnlockDepthBuffer();
    BackBufferDC* GetBackBufferDC();
    void ReleaseBackBufferDC();

    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    bool BeginScene();
    void EndScene();

    void SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    void SetTextureStageState(int stage, uint32_t type, uint32_t value);
    void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return viewport_; }

    void SetProjection(int ortho, float left, float top, float right, float bottom, float zNear,
                       float zFar, const Vec3& axis);
    void SetLookAt(const Vec3& eye, const Vec3& back, const Vec3& up);
    void SetWorldMatrix(const Mat34& world);
    void SetWorldMatrix(const Mat34* world);  // null: the identity

    void UpdateViewProjection();
    void UpdateInverseViewProjection();
    void UpdateFrustumPlanes();
    // The box (in the space of the current world matrix, given by two opposite corners in any
    // order) against the view volume: 0 outside, 1 partly inside, 2 wholly inside.
    int IsBoxVisible(const Vec3& boxMin, const Vec3& boxMax, int flags);

    // state 2: the view transform from a Mat34 (as the view matrix is laid out).
    void SetTransform(int state, const Mat34& matrix);
    void SetClipPlane(int index, const float plane[4]);
    void SetMaterial(const Material& material);
    const Material& GetMaterial() const { return material_; }
    void SetLight(int index, const Light& light);
    void LightEnable(int index, bool enable);
    const std::map<int, LightSlot>& Lights() const { return lights_; }

    int CreateVertexBuffer(uint32_t fvf, int capacity, int stride);
    void ReleaseVertexBuffer(int handle);
    void* LockVertexBuffer(int handle, int* start, int count);
    void UnlockVertexBuffer(int handle);
    VertexBuffer* GetVertexBuffer(int handle) const;
    bool DrawPrimitiveVB(int type, int handle, int start, int count);
    bool DrawIndexedPrimitiveVB(int type, int handle, int start, int count, const uint16_t* indices,
                                int indexCount);
    // Without a vertex buffer: count vertices of the format from a block the caller keeps (kept: its
    // identity, first byte, size and content version, as DrawCall describes them); ForgetKept when
    // the block goes. An empty kept record draws from memory read during the call only.
    bool DrawKeptIndexedPrimitive(int type, uint32_t fvf, const void* vertices, int count, const uint16_t* indices,
                                  int indexCount, const DrawCall& kept);
    void ForgetKept(const void* key) {
        if (backend_) backend_->ForgetKept(key);
    }

    // kind and flags are kept with the texture; levels -1 takes every level of the image.
    int CreateTexture(int kind, const ImageDesc& image, int levels, int flags);
    void ReleaseTexture(int handle);
    void SetTexture(int stage, int handle);
    bool CommitTexture(int handle);
    bool LockTexture(int handle, ImageDesc& out, int flags);
    void UnlockTexture(int handle);
    // The CPU copy of a texture (null for an unknown handle).
    const ImageDesc* TextureImage(int handle) const;
    // The backend's texture id of a handle (0 for an unknown handle), for render targets.
    uint32_t BackendTexture(int handle) const {
        const Texture* t = FindTexture(handle);
        return t ? t->backendId : 0;
    }

    void SetGammaRamp(const uint16_t* ramp);

    RenderBackend& Backend() { return *backend_; }
    bool InScene() const { return inScene_; }
    // The Direct3D view, projection and world transforms (row-vector 4x4), as the escape holds them.
    Mat4 d3dTransforms[3];

private:
    friend struct RenderDeviceProbe;  // tests read the stage shadow and count the live textures

    struct Texture {
        int kind = 0;
        int flags = 0;
        ImageDesc image;
        std::vector<uint8_t> pixels;
        uint32_t backendId = 0;
        bool locked = false;
        bool dirty = false;
    };

    void ResetStates();
    // deviceDesc, textureFormats and the fields read from them.
    void SetCaps(const DeviceDesc& desc, const std::vector<PixelFormat>& formats);
    void FillDrawState(DrawState& state);
    bool Draw(int type, int handle, int start, int count, const uint16_t* indices, int indexCount);
    bool DrawVertices(int type, uint32_t fvf, int stride, const uint8_t* first, int count, const uint16_t* indices,
                      int indexCount, const DrawCall* kept = nullptr);
    PixelRect ViewportRect() const;
    Texture* FindTexture(int handle);
    // Level 0 of a texture drawn into by the backend, into the device's copy.
    void ReadBackTexture(Texture& t);
    const Texture* FindTexture(int handle) const;

    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<Direct3DDevice7> d3dDevice_;
    std::vector<std::unique_ptr<RenderDriver>> driverStore_;
    std::vector<std::vector<DisplayMode>> modeStore_;
    friend void CreateRenderDevice(RenderDevice** out, std::unique_ptr<RenderBackend> backend);
    void ReleaseResources();

    DeviceDesc initDesc_;  // the capabilities Init reported; each mode starts from them
    std::vector<PixelFormat> initFormats_;
    bool selfOwned_ = false;  // made by CreateRenderDevice: Release deletes it
    bool initialised_ = false;
    bool inScene_ = false;
    bool released_ = false;
    Viewport viewport_ = {0, 0, 0, 0, 0.0f, 1.0f};
    uint32_t renderStates_[kRenderStateCount] = {};
    uint32_t stageStates_[kTextureStages][kStageStateCount] = {};
    Material material_ = {};
    std::map<int, LightSlot> lights_;
    Plane clipPlanes_[kClipPlanes] = {};
    std::vector<std::unique_ptr<VertexBuffer>> vertexBuffers_;  // handle - 1
    std::vector<std::unique_ptr<Texture>> textures_;             // handle - 1
    std::vector<uint32_t> lockPlane_;
    std::vector<uint8_t> lockBytes_;
    bool backLocked_ = false;
    bool depthLocked_ = false;
    BackBufferDC dc_;
    bool dcTaken_ = false;
    std::vector<LightSlot> drawLights_;
    VertexProcessor vertexProcessor_;  // for a driver of level 1
};

// The one device of the program; null until created.
extern RenderDevice* renderDevice;

// Creates a device on the given backend and stores it at *out (null on failure).
void CreateRenderDevice(RenderDevice** out, std::unique_ptr<RenderBackend> backend);
