/*
 * Draws quads that face the viewer by undoing the view's rotation in the world matrix; the form
 * that takes an angle looks up its sine and cosine and hands over to the form that draws.
 */
#include "app/draw/billboard_draw.h"

#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "platform/render/render_device.h"

void DrawRolledBillboard(const Vec3& position, float width, float height, float sine, float cosine,
                         uint32_t colour, const float* texCoords) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // The view rotation's transpose turns the quad's x and y axes into the screen's right and up.
    const float* v = device->viewMatrix.rot.m;
    Mat3 facing = {{v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]}};
    Mat34 world;
    // The comparison is exact: only sine 0 with cosine 1, the pair DrawBillboardQuad passes for
    // angle 0, skips the multiplication.
    if (sine != 0.0f || cosine != 1.0f) {
        const Mat3 roll = {{cosine, -sine, 0, sine, cosine, 0, 0, 0, 1}};
        Mat3Multiply(&world.rot, facing, roll);
    } else {
        world.rot = facing;
    }
    world.pos = position;
    device->SetWorldMatrix(world);
    // Starting half the size below and left puts the quad's centre on the origin, so the roll
    // pivots on position.
    DrawQuad(Vec3{-width / 2, -height / 2, 0}, width, height, colour, texCoords);
    device->SetWorldMatrix(identityMatrix);
}

void DrawBillboardQuad(const Vec3& position, float width, float height, float angle, uint32_t colour,
                       const float* texCoords) {
    if (angle == 0.0f) {
        DrawRolledBillboard(position, width, height, 0.0f, 1.0f, colour, texCoords);
    } else {
        DrawRolledBillboard(position, width, height, FastSin(angle), FastCos(angle), colour, texCoords);
    }
}
