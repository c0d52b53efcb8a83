#include "game/session/anchored_billboard.h"

#include "foundation/draw/basic_draw.h"
#include "platform/render/render_device.h"

void DrawAnchoredBillboard(const Vec3& position, float width, float height, uint32_t colour,
                           const float* texCoords) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // The transposed view rotation turns the quad's x and y axes into the screen's.
    const float* v = device->viewMatrix.rot.m;
    Mat34 world = {{{v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]}}, position};
    device->SetWorldMatrix(world);
    DrawQuad(Vec3{-width / 2, 0, 0}, width, height, colour, texCoords);
    device->SetWorldMatrix(identityMatrix);
}
