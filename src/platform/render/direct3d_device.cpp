/*
 * Answers Direct3D 7 style calls from the render device's own state. SetTransform stores each
 * matrix in the device's d3dTransforms and passes world and view on to the matrices the device
 * draws with. ProcessVertices reads all three back through GetTransform and projects vertices on
 * the CPU from one memory buffer into another. Clears go to the device, or rectangle by rectangle
 * to its backend.
 */
#include "platform/render/direct3d_device.h"

#include <algorithm>
#include <cstring>

#include "platform/render/render_device.h"
#include "platform/render/render_math.h"

Direct3DVertexBuffer7::Direct3DVertexBuffer7(uint32_t fvf, int count)
    : fvf_(fvf), count_(count), stride_(VertexFormatSize(fvf)),
      data_(static_cast<size_t>(count) * static_cast<size_t>(VertexFormatSize(fvf))) {}

// The storage is sized once in the constructor, so the pointer stays good until Release. No lock
// state is kept, which leaves Unlock nothing to do.
int32_t Direct3DVertexBuffer7::Lock(void** data) {
    if (!data) return DDERR_INVALIDPARAMS;
    *data = data_.data();
    return D3D_OK;
}

int32_t Direct3DVertexBuffer7::Unlock() { return D3D_OK; }

void Direct3DVertexBuffer7::Release() { delete this; }

int32_t Direct3DVertexBuffer7::ProcessVertices(uint32_t op, int destIndex, int count,
                                               Direct3DVertexBuffer7* source, int sourceIndex,
                                               Direct3DDevice7* device, uint32_t /*flags*/) {
    // The ranges are tested by subtraction so that a large index cannot overflow a sum: with 100
    // vertices and a count of 30, the last index accepted is 70.
    if (!(op & D3DVOP_TRANSFORM) || !source || !device || count < 0 || destIndex < 0 ||
        sourceIndex < 0 || destIndex > count_ - count || sourceIndex > source->count_ - count ||
        (source->fvf_ & D3DFVF_POSITION_MASK) != D3DFVF_XYZ ||
        (fvf_ & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW)
        return DDERR_INVALIDPARAMS;
    Mat4 worldView, all;
    // all holds the world matrix first and is then reused for the full product. Vertices are row
    // vectors, so the order is world, view, projection.
    device->GetTransform(D3DTRANSFORMSTATE_WORLD, &all);
    Mat4 view, projection;
    device->GetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    device->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    MultiplyMatrix4(&worldView, all, view);
    MultiplyMatrix4(&all, worldView, projection);
    const Viewport& vp = device->Device().GetViewport();
    const float* m = all.m;
    for (int i = 0; i < count; ++i) {
        float in[3];
        std::memcpy(in, source->data_.data() + static_cast<size_t>(sourceIndex + i) * source->stride_, sizeof in);
        float v[4];
        for (int c = 0; c < 4; ++c) v[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + m[12 + c];
        float rhw = 1.0f / v[3];
        // Divides by w and maps -1..1 onto the viewport, with y flipped because screen rows run
        // downwards. In a 640 by 480 viewport at 0, 0, the point 0.5, 0.5 lands at 480, 120.
        float out[4] = {
            static_cast<float>(vp.x) + (1.0f + v[0] * rhw) * 0.5f * static_cast<float>(vp.width),
            static_cast<float>(vp.y) + (1.0f - v[1] * rhw) * 0.5f * static_cast<float>(vp.height),
            vp.minZ + v[2] * rhw * (vp.maxZ - vp.minZ),
            rhw,
        };
        // Only the 16 bytes of the position are written; other fields of the destination vertex
        // keep their contents.
        std::memcpy(data_.data() + static_cast<size_t>(destIndex + i) * stride_, out, sizeof out);
    }
    return D3D_OK;
}

int32_t Direct3D7::CreateVertexBuffer(uint32_t fvf, int count, uint32_t /*caps*/,
                                      Direct3DVertexBuffer7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (count < 1 || count > 0xFFFF || VertexFormatSize(fvf) == 0) return DDERR_INVALIDPARAMS;
    *out = new Direct3DVertexBuffer7(fvf, count);
    return D3D_OK;
}

int32_t Direct3DDevice7::GetDirect3D(Direct3D7** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = &direct3d;
    return D3D_OK;
}

int32_t Direct3DDevice7::GetTransform(int state, Mat4* out) const {
    if (!out || state < D3DTRANSFORMSTATE_WORLD || state > D3DTRANSFORMSTATE_PROJECTION)
        return DDERR_INVALIDPARAMS;
    *out = device_.d3dTransforms[state - 1];
    return D3D_OK;
}

int32_t Direct3DDevice7::SetTransform(int state, const Mat4& matrix) {
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD:
        device_.SetWorldMatrix(Mat34FromD3D(matrix, false));
        break;
    case D3DTRANSFORMSTATE_VIEW:
        // The device draws and culls with its own view matrix: keep the two in step (the water
        // pass draws a mirrored view this way).
        device_.viewMatrix = Mat34FromD3D(matrix, false);
        break;
    case D3DTRANSFORMSTATE_PROJECTION:
        break;
    default:
        return DDERR_INVALIDPARAMS;
    }
    // Stored last and unconverted, so GetTransform returns exactly the matrix that was set.
    device_.d3dTransforms[state - 1] = matrix;
    return D3D_OK;
}

int32_t Direct3DDevice7::Clear(int count, const D3DRect* rects, uint32_t flags, uint32_t argb,
                               float z, uint32_t stencil) {
    if (!device_.driver) return DDERR_GENERIC;
    if (count == 0 || !rects) {
        device_.Clear(flags, argb, z, stencil);
        return D3D_OK;
    }
    for (int i = 0; i < count; ++i) {
        // Clamped to the screen: at width 640, a span of 600 to 700 becomes 600 to 640, while 700
        // to 800 collapses to nothing and is skipped.
        PixelRect r{std::clamp(rects[i].x1, 0, device_.width), std::clamp(rects[i].y1, 0, device_.height),
                    std::clamp(rects[i].x2, 0, device_.width), std::clamp(rects[i].y2, 0, device_.height)};
        if (r.right > r.left && r.bottom > r.top) device_.Backend().Clear(flags, argb, z, stencil, r);
    }
    return D3D_OK;
}
