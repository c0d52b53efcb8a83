/*
 * Draws simple shapes at once from vertices written into the shared buffers, switches between 2D
 * and 3D drawing, and finds the world point under a screen position. The shapes lock room for
 * their vertices, fill it, unlock it and draw; when the lock gives no room, nothing is drawn.
 * DrawBeam sets a world matrix of its own and leaves identityMatrix behind, while the other
 * world-space shapes use the matrix already set. Begin2D changes the projection, camera, depth
 * states and viewport, so End2D has to follow before 3D drawing goes on.
 */
#include "app/draw/immediate_draw.h"

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "foundation/math/fast_math.h"
#include "platform/render/render_device.h"
#include "platform/render/render_math.h"

namespace {

// Twelve edges as index pairs into DrawWireBox's corners: four around a.y, four around b.y, then
// four joining corner i to i + 4. The corner order there must match.
constexpr uint16_t kWireBoxIndices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                          6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
// Two quads of two triangles each, over DrawBeam's corners 0 to 3 and 4 to 7.
constexpr uint16_t kBeamIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

void FillTriangle(SharedVertex* v, const Vec3& a, const Vec3& b, const Vec3& c,
                  const uint32_t colours[3], const float* uv) {
    static const float kDefault[6] = {0, 0, 0, 1, 1, 1};
    if (!uv) uv = kDefault;
    const Vec3* p[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        SetVertex(v[i], *p[i], colours[i], uv[2 * i], uv[2 * i + 1]);
        v[i].nz = 1.0f;
    }
}

}  // namespace

void Begin2D(float width, float height) {
    RenderDevice* d = renderDevice;
    if (!d) return;
    if (width == 0.0f) width = static_cast<float>(d->width);
    if (height == 0.0f) height = static_cast<float>(d->height);
    // The shared matrix itself is reset, so a transform kept in it is lost; End2D does not bring
    // it back.
    identityMatrix = IdentityMat34();
    // Half extents around a camera at the middle make coordinates run from 0 to the size: width
    // 800 spans -400 to 400 about x = 400.
    const float w2 = width * 0.5f, h2 = height * 0.5f;
    d->SetProjection(1, -w2, -h2, w2, h2, 0.01f, -1.01f, Vec3{0, 0, 1});
    d->SetLookAt(Vec3{w2, h2, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    d->SetWorldMatrix(identityMatrix);
    d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    d->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    d->SetTexture(0, 0);
    background.SetFullViewport();
}

void End2D() {
    RenderDevice* d = renderDevice;
    if (!d) return;
    // These are fixed values, not the ones Begin2D found, so a caller that had other depth states
    // must set them again. The texture of stage 0 is not restored either.
    d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    d->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    background.ApplyViewport();
    background.FitViewToViewport();
    background.view.Apply(*d);
}

// size is half a line's length: 2 gives three axis-parallel lines, each 4 long, crossing at the
// point.
void DrawMarker3D(const Vec3& point, uint32_t colour, float size) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(6, &start);
    if (!v) return;
    const float x = point.x, y = point.y, z = point.z, s = size;
    SetVertex(v[0], {x - s, y, z}, colour);
    SetVertex(v[1], {x + s, y, z}, colour);
    SetVertex(v[2], {x, y - s, z}, colour);
    SetVertex(v[3], {x, y + s, z}, colour);
    SetVertex(v[4], {x, y, z - s}, colour);
    SetVertex(v[5], {x, y, z + s}, colour);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_LINELIST, start, 6);
}

void DrawTriangle3D(const Vec3& a, const Vec3& b, const Vec3& c, uint32_t colour, const float* uv) {
    const uint32_t colours[3] = {colour, colour, colour};
    DrawTriangle3DColours(a, b, c, colours, uv);
}

void DrawTriangle3DColours(const Vec3& a, const Vec3& b, const Vec3& c, const uint32_t colours[3],
                           const float* uv) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(3, &start);
    if (!v) return;
    FillTriangle(v, a, b, c, colours, uv);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLEFAN, start, 3);
}

void DrawWireBox(const Vec3& a, const Vec3& b, uint32_t colour) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(8, &start);
    if (!v) return;
    // a and b may be any two opposite corners in either order, since no edge is taken as the
    // smaller.
    const Vec3 corners[8] = {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z},
                             {a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}};
    for (int i = 0; i < 8; ++i) SetVertex(v[i], corners[i], colour);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_LINELIST, start, 8, kWireBoxIndices, 24);
}

void DrawBeam(const Vec3& from, const Vec3& to, const Vec3& up, uint32_t colour, float halfWidth) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(8, &start);
    if (!v) return;
    Vec3 d;
    Vec3Sub(&d, to, from);
    // Measured before d is normalised below, because it becomes the local z of the beam's far
    // corners.
    const float length = FastSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float r = halfWidth;
    struct Corner {
        float x, y, z, u, w;
    };
    // Two strips crossing at right angles along local z, one in the xz plane and one in yz, each 2
    // * halfWidth wide, so the beam shows from the side at any roll.
    const Corner corners[8] = {{-r, 0, 0, 0.99f, 0.01f}, {-r, 0, length, 0.01f, 0.01f},
                               {r, 0, length, 0.01f, 0.99f}, {r, 0, 0, 0.99f, 0.99f},
                               {0, -r, 0, 0.99f, 0.01f}, {0, -r, length, 0.01f, 0.01f},
                               {0, r, length, 0.01f, 0.99f}, {0, r, 0, 0.99f, 0.99f}};
    for (int i = 0; i < 8; ++i) {
        const Corner& c = corners[i];
        SetVertex(v[i], {c.x, c.y, c.z}, colour, c.u, c.w);
        v[i].nz = 1.0f;
    }
    // Only unlocked here: the vertices are in the beam's own space, and the draw must wait until
    // its world matrix is set.
    renderDevice->UnlockVertexBuffer(sharedVertexBuffer);

    // The beam's frame: local z along the segment, x across it and the up vector, y the third axis.
    Vec3Normalize(&d);
    Vec3 s, t;
    // up must not be parallel to the segment, or this product has no direction to normalise.
    Vec3Cross(&s, up, d);
    Vec3Normalize(&s);
    Vec3Cross(&t, d, s);
    Mat34 frame;
    // The axes go into the columns, so local (0, 0, length) lands at the far end of the segment
    // once from is added.
    frame.rot.m[0] = s.x, frame.rot.m[1] = t.x, frame.rot.m[2] = d.x;
    frame.rot.m[3] = s.y, frame.rot.m[4] = t.y, frame.rot.m[5] = d.y;
    frame.rot.m[6] = s.z, frame.rot.m[7] = t.z, frame.rot.m[8] = d.z;
    frame.pos = from;
    Mat34 world;
    ComposeMatrix3x4(&world, identityMatrix, frame);
    renderDevice->SetWorldMatrix(world);
    renderDevice->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, 8, kBeamIndices, 12);
    renderDevice->SetWorldMatrix(identityMatrix);
}

void DrawClippedScreenRect(float left, float top, float right, float bottom, float z) {
    RenderDevice* d = renderDevice;
    if (!d) return;
    const float width = static_cast<float>(d->width), height = static_cast<float>(d->height);
    // Rejects a rectangle that lies outside the screen or merely touches its edge, and one with a
    // NaN edge, before any room is locked.
    if (!(right > 0.0f && bottom > 0.0f && width > left && height > top)) return;
    // The scales come from the unclipped rectangle; the far edge's coordinate is taken from the near
    // edge as already clipped.
    const float a = 1.0f / (right - left), b = 1.0f / (bottom - top);
    float uLeft = 0.0f, uRight = 1.0f, vTop = 0.0f, vBottom = 1.0f;
    if (left < 0.0f) {
        // With left -100 and right 100, a is 1/200 and uLeft becomes 100.5 / 200 = 0.5025, half a
        // pixel past the cut.
        uLeft = (0.5f - left) * a;
        left = 0.0f;
    }
    if (right > width) {
        right = width;
        uRight = (width - left + 0.5f) * a;
    }
    if (top < 0.0f) {
        vTop = (0.5f - top) * b;
        top = 0.0f;
    }
    if (bottom > height) {
        bottom = height;
        vBottom = (height - top + 0.5f) * b;
    }
    int start = 0;
    ScreenVertex* v = LockScreenVertices(4, &start);
    if (!v) return;
    v[0] = {left, top, z, 1.0f, 0xFFFFFFFFu, uLeft, vTop};
    v[1] = {left, bottom, z, 1.0f, 0xFFFFFFFFu, uLeft, vBottom};
    v[2] = {right, bottom, z, 1.0f, 0xFFFFFFFFu, uRight, vBottom};
    v[3] = {right, top, z, 1.0f, 0xFFFFFFFFu, uRight, vTop};
    UnlockAndDraw(screenVertexBuffer, D3DPT_TRIANGLEFAN, start, 4);
}

Vec3* ScreenToGroundPoint(Vec3* out, int x, int y, float height) {
    // Without a device the result is returned unwritten, so the caller's old values stay.
    if (!renderDevice) return out;
    renderDevice->SetWorldMatrix(identityMatrix);
    Vec3 n, f;
    ScreenToWorld(Vec3{static_cast<float>(x), static_cast<float>(y), 0.0f}, &n);
    ScreenToWorld(Vec3{static_cast<float>(x), static_cast<float>(y), 1.0f}, &f);
    // The fraction of the way from the near to the far point at which y equals height: n.y 10, f.y
    // -10 and height 0 give 0.5. It is not clamped, so the result may lie outside the two points.
    const float t = (n.y - height) / (n.y - f.y);
    out->x = n.x + (f.x - n.x) * t;
    out->y = height;
    out->z = n.z + t * (f.z - n.z);
    return out;
}
