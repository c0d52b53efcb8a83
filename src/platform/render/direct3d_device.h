#pragma once
// The Direct3D 7 escapes of the render device (QueryInterface): the parts of the program that reach
// past the device's own operations get these objects. They share the device's state: the view and
// world transforms are the plain transposes of the device's view and world matrices (setting one
// here sets the device's matrix), the projection transform is kept for vertex processing, and
// clears go to the same backend.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math/matrix.h"
#include "platform/render/render_types.h"

class RenderDevice;
class Direct3DDevice7;

// A Direct3D vertex buffer in system memory: the source and destination of ProcessVertices.
class Direct3DVertexBuffer7 {
public:
    Direct3DVertexBuffer7(uint32_t fvf, int count);

    int32_t Lock(void** data);
    int32_t Unlock();
    // D3DVOP_TRANSFORM: count XYZ vertices of source from sourceIndex on, transformed by the device's
    // world, view and projection transforms and its viewport, written as XYZRHW from destIndex on.
    int32_t ProcessVertices(uint32_t op, int destIndex, int count, Direct3DVertexBuffer7* source,
                            int sourceIndex, Direct3DDevice7* device, uint32_t flags);
    void Release();

    uint32_t Fvf() const { return fvf_; }
    int Count() const { return count_; }

private:
    uint32_t fvf_;
    int count_;
    int stride_;
    std::vector<uint8_t> data_;
};

constexpr uint32_t D3DVOP_TRANSFORM = 1;
constexpr uint32_t D3DVBCAPS_SYSTEMMEMORY = 0x800;

class Direct3D7 {
public:
    // A new buffer for count vertices of the format (XYZ or XYZRHW positions); the caller releases it.
    int32_t CreateVertexBuffer(uint32_t fvf, int count, uint32_t caps, Direct3DVertexBuffer7** out);
};

// A rectangle of a Direct3D clear.
struct D3DRect {
    int32_t x1, y1, x2, y2;
};

class Direct3DDevice7 {
public:
    explicit Direct3DDevice7(RenderDevice& device) : device_(device) {}

    int32_t GetDirect3D(Direct3D7** out);
    int32_t GetTransform(int state, Mat4* out) const;
    int32_t SetTransform(int state, const Mat4& matrix);
    // Clears the rectangles (the viewport when count is 0).
    int32_t Clear(int count, const D3DRect* rects, uint32_t flags, uint32_t argb, float z,
                  uint32_t stencil);
    // The escape objects belong to the device; releasing them does nothing.
    void Release() {}

    RenderDevice& Device() { return device_; }
    Direct3D7 direct3d;

private:
    RenderDevice& device_;
};
