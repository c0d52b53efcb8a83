/*
 * Draws one rectangle with a vertex buffer that is created, filled, drawn and released within the
 * call. When the lock fails nothing is drawn, but the buffer is still released.
 */
#include "app/draw_quad_placeholder.h"

#include <cstring>

#include "platform/render/render_device.h"

void DrawQuad(const Vec3& corner, float width, float height, uint32_t argb, const float* uv) {
    if (!renderDevice) return;
    constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    // The stride is 12 bytes of position, 12 of normal, 4 of colour and 8 of texture coordinates.
    // The copies below at offsets 0, 12, 24 and 28 have to follow this layout.
    constexpr int kStride = 36;
    const float x = corner.x, y = corner.y, z = corner.z;
    // The default coordinates pair with these corners in order: v is 0 at y + height and 1 at y.
    const float points[4][3] = {{x, y + height, z}, {x, y, z}, {x + width, y, z}, {x + width, y + height, z}};
    const float defaultUv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const float* coords = uv ? uv : defaultUv;
    int handle = renderDevice->CreateVertexBuffer(kFvf, 4, kStride);
    int start = 0;
    auto* bytes = static_cast<uint8_t*>(renderDevice->LockVertexBuffer(handle, &start, 4));
    if (bytes) {
        for (int i = 0; i < 4; ++i) {
            uint8_t* v = bytes + i * kStride;
            const float normal[3] = {0.0f, 0.0f, 1.0f};
            std::memcpy(v, points[i], 12);
            std::memcpy(v + 12, normal, 12);
            std::memcpy(v + 24, &argb, 4);
            std::memcpy(v + 28, coords + i * 2, 8);
        }
        renderDevice->UnlockVertexBuffer(handle);
        renderDevice->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, handle, start, 4);
    }
    renderDevice->ReleaseVertexBuffer(handle);
}
