/*
 * Draws one textured quad that faces the camera at a world point. The turn and position go into
 * the world matrix, so the four vertices stay in local units; they are written to a buffer created
 * on first use and drawn as a fan.
 */
#include "game/anchored_billboard.h"

#include <cstring>

#include "app/identity_matrix_stand_in.h"
#include "platform/render/render_device.h"

namespace {

constexpr uint32_t kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Position 12 bytes, normal 12, colour 4, texture pair 8; the offsets 24 and 28 used when filling
// vertices follow from this.
constexpr int kStride = 36;

// A small buffer of its own until the shared vertex buffers exist.
int BillboardBuffer(RenderDevice& device) {
    static RenderDevice* owner = nullptr;
    static int handle = 0;
    VertexBuffer* buffer = handle ? device.GetVertexBuffer(handle) : nullptr;
    // Handles belong to one device, so a different device also needs a new buffer.
    if (owner != &device || !buffer || buffer->Fvf() != kVertexFormat) {
        owner = &device;
        handle = device.CreateVertexBuffer(kVertexFormat, 1024, kStride);
    }
    return handle;
}

}  // namespace

void DrawAnchoredBillboard(const Vec3& position, float width, float height, uint32_t colour,
                           const float* texCoords) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // The transposed view rotation turns the quad's x and y axes into the screen's.
    Mat34 world;
    const float* v = device->viewMatrix.rot.m;
    const float transposed[9] = {v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]};
    std::memcpy(world.rot.m, transposed, sizeof transposed);
    world.pos = position;
    device->SetWorldMatrix(world);

    static const float kWhole[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const float* uv = texCoords ? texCoords : kWhole;
    // Width 2 and height 3 span x -1 to 1 and y 0 to 3, in the same corner order as uv.
    const float corners[4][2] = {{-width / 2, height}, {-width / 2, 0}, {width / 2, 0}, {width / 2, height}};
    int handle = BillboardBuffer(*device);
    int start = 0;
    auto* out = static_cast<uint8_t*>(handle ? device->LockVertexBuffer(handle, &start, 4) : nullptr);
    if (out) {
        for (int i = 0; i < 4; ++i) {
            const float fields[6] = {corners[i][0], corners[i][1], 0, 0, 0, 1};
            uint8_t* vertex = out + i * kStride;
            std::memcpy(vertex, fields, sizeof fields);
            std::memcpy(vertex + 24, &colour, 4);
            std::memcpy(vertex + 28, uv + i * 2, 8);
        }
        device->UnlockVertexBuffer(handle);
        device->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, handle, start, 4);
    }
    // Reached even when the lock fails, because the world matrix was already changed.
    device->SetWorldMatrix(identityMatrix);
}
