/*
 * Turns shapes into vertices and draws them at once, keeping no shape data from one call to the
 * next. Rectangles and free quads supply four corners to DrawFan or DrawIndexedQuad, which own the
 * sequence of lock, fill, unlock and draw; the box, the sweep and the tube run that sequence
 * themselves. Outlines and axes go through DrawLine3D, and DrawFacingQuad places a DrawQuad
 * through the world matrix. The default texture pairs and index tables are tied to the corner
 * order of their users, so both must change together.
 */
#include "foundation/draw/debug_draw.h"

#include <cmath>
#include <vector>

#include "foundation/math/fast_math.h"
#include "foundation/math/quaternion.h"
#include "platform/render/render_device.h"

// Null until set; DrawUprightFacingQuad tests it before calling and then draws nothing.
CameraEyeSource cameraEyeSource = nullptr;

namespace {

// One u, v pair per corner in fan order. DrawScreenRect starts at (left, top), the turned
// rectangles at (x, y + height), so v = 0 falls on the top edge there and on the larger y here.
constexpr float kDefaultRectPairs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
constexpr float kDefaultQuadPairs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// The same two triangles, split along p0 to p2, each listed backwards, which turns their facing
// round for culling.
constexpr uint16_t kQuadIndicesReversed[6] = {2, 1, 0, 3, 2, 0};
// Two triangles per face. The table needs corners 0 to 3 round one face and 4 to 7 round the
// opposite one, with corner i + 4 across from corner i; another order would draw faces through the
// inside of the box.
constexpr uint16_t kBoxIndices[36] = {5, 2, 6, 5, 1, 2, 6, 3, 7, 6, 2, 3, 7, 0, 4, 7, 3, 0,
                                      4, 1, 5, 4, 0, 1, 4, 6, 7, 4, 5, 6, 0, 2, 1, 0, 3, 2};

void SetFlatVertex(SharedVertex& v, float x, float y, float z, uint32_t colour, float u, float w) {
    v = {x, y, z, 0.0f, 0.0f, 1.0f, colour, u, w};
}

// n vertices at the given points as one triangle fan.
void DrawFan(const Vec3* points, int n, uint32_t colour, const float* uv) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(n, &start);
    if (!v) return;
    for (int i = 0; i < n; ++i)
        SetFlatVertex(v[i], points[i].x, points[i].y, points[i].z, colour, uv[2 * i], uv[2 * i + 1]);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLEFAN, start, n);
}

// Both windings write the vertices in the order p0 to p3 and differ in the indices alone, so a
// colour or texture pair stays with its corner whichever way the quad is wound.
void DrawIndexedQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                     const uint32_t* colours, const float* uv, const uint16_t* indices) {
    static const uint32_t kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (!colours) colours = kWhite;
    if (!uv) uv = kDefaultQuadPairs;
    int start = 0;
    SharedVertex* v = LockSharedVertices(4, &start);
    if (!v) return;
    const Vec3* p[4] = {&p0, &p1, &p2, &p3};
    for (int i = 0; i < 4; ++i) SetFlatVertex(v[i], p[i]->x, p[i]->y, p[i]->z, colours[i], uv[2 * i], uv[2 * i + 1]);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, 4, indices, 6);
}

// Four corners turned about (cx, cy) by angleDeg and moved by the offset, drawn as a fan.
void DrawTurnedCorners(Vec3 corners[4], float cx, float cy, float angleDeg, float offsetX, float offsetY,
                       uint32_t colour, const float* uv) {
    for (int i = 0; i < 4; ++i) {
        float x = 0.0f, y = 0.0f;
        // The turn comes before the offset, so the offset is a plain move along x and y and is not
        // turned itself. The caller's array is overwritten; z is left as it was.
        RotatePointDeg(corners[i].x, corners[i].y, angleDeg, cx, cy, &x, &y);
        corners[i].x = x + offsetX;
        corners[i].y = y + offsetY;
    }
    DrawFan(corners, 4, colour, uv ? uv : kDefaultRectPairs);
}

}  // namespace

void DrawRectOutline(const ScreenRect& rect, uint32_t colour, bool flip) {
    auto fy = [&](int32_t y) {
        // Without a device the height counts as 0, so a flipped y becomes -y. With a height of
        // 600, y = 10 becomes 590.
        const float h = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
        return flip ? h - static_cast<float>(y) : static_cast<float>(y);
    };
    const float l = static_cast<float>(rect.left), r = static_cast<float>(rect.right);
    const Vec3 c[4] = {{l, fy(rect.top), 0}, {r, fy(rect.top), 0}, {r, fy(rect.bottom), 0}, {l, fy(rect.bottom), 0}};
    // The modulo closes the loop: the fourth line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) DrawLine3D(c[i], c[(i + 1) % 4], colour);
}

void DrawScreenRect(const ScreenRect& rect, uint32_t colour, const float* uv, float z) {
    const float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    // Left 10 and right 19 span x from 10 to 20, and bottom 40 becomes 39. A rectangle with left
    // equal to right is therefore still one unit wide.
    const float r = static_cast<float>(rect.right) + 1.0f, b = static_cast<float>(rect.bottom) - 1.0f;
    const Vec3 c[4] = {{l, t, z}, {l, b, z}, {r, b, z}, {r, t, z}};
    DrawFan(c, 4, colour, uv ? uv : kDefaultRectPairs);
}

void DrawQuad3D(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const uint32_t* colours,
                const float* uv) {
    DrawIndexedQuad(p0, p1, p2, p3, colours, uv, kQuadIndices);
}

void DrawQuad3DColour(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, uint32_t colour) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    DrawIndexedQuad(p0, p1, p2, p3, colours, nullptr, kQuadIndices);
}

void DrawQuad3DReversed(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                        const uint32_t* colours, const float* uv) {
    DrawIndexedQuad(p0, p1, p2, p3, colours, uv, kQuadIndicesReversed);
}

void DrawQuad3DColourReversed(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                              uint32_t colour) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    DrawIndexedQuad(p0, p1, p2, p3, colours, nullptr, kQuadIndicesReversed);
}

void DrawBox(const Vec3& min, const Vec3& max, uint32_t colour, const Mat34* matrix) {
    Vec3 corners[8];
    BoxCorners(min, max, corners, false);
    DrawBoxCorners(corners, colour, matrix);
}

void DrawBoxCorners(const Vec3 corners[8], uint32_t colour, const Mat34* matrix) {
    int start = 0;
    SharedVertex* v = LockSharedVertices(8, &start);
    if (!v) return;
    for (int i = 0; i < 8; ++i) {
        // Transform works in place, so it gets a copy and the caller's corners stay unchanged. The
        // world matrix in force still applies on top of this one.
        Vec3 c = corners[i];
        if (matrix) matrix->Transform(&c);
        SetFlatVertex(v[i], c.x, c.y, c.z, colour, 0.0f, 0.0f);
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, 8, kBoxIndices, 36);
}

void DrawRotatedRect(const Vec3& position, float offsetX, float offsetY, float width, float height,
                     float angleDeg, uint32_t colour, const float* uv) {
    const float x = position.x, y = position.y, z = position.z;
    // The pivot below is taken from the reduced size, which keeps it in the middle of the corners
    // really drawn: x = 5 and width = 10 give edges at 5 and 14 and a pivot at 9.5.
    const float w = width - 1.0f, h = height - 1.0f;
    Vec3 c[4] = {{x, y + h, z}, {x, y, z}, {x + w, y, z}, {x + w, y + h, z}};
    DrawTurnedCorners(c, x + w / 2.0f, y + h / 2.0f, angleDeg, offsetX, offsetY, colour, uv);
}

void DrawRotatedRectEx(const Vec3& position, float offsetX, float offsetY, float width, float height,
                       float pivotX, float pivotY, float angleDeg, uint32_t colour, const float* uv) {
    const float x = position.x, y = position.y, z = position.z;
    Vec3 c[4] = {{x, y + height, z}, {x, y, z}, {x + width, y, z}, {x + width, y + height, z}};
    DrawTurnedCorners(c, pivotX, pivotY, angleDeg, offsetX, offsetY, colour, uv);
}

void DrawFacingQuad(const Vec3& p, float width, float height, float angle, uint32_t colour, const float* uv) {
    RenderDevice* d = renderDevice;
    if (!d) return;
    // The view's rotation transposed: the quad's x and y axes become the screen's.
    const float* v = d->viewMatrix.rot.m;
    Mat34 world;
    float* r = world.rot.m;
    // Transposing a pure rotation inverts it, so the view's own turn cancels this one and the quad
    // stays parallel to the screen.
    r[0] = v[0], r[1] = v[3], r[2] = v[6];
    r[3] = v[1], r[4] = v[4], r[5] = v[7];
    r[6] = v[2], r[7] = v[5], r[8] = v[8];
    if (angle != 0.0f) {
        const float c = FastCos(angle), s = FastSin(angle);
        Mat3 z = {{c, -s, 0, s, c, 0, 0, 0, 1}};
        Mat3Multiply(&world.rot, world.rot, z);
    }
    world.pos = p;
    d->SetWorldMatrix(world);
    // Starting at -width / 2 puts the local origin, which the matrix moves to p, in the middle of
    // the bottom edge.
    DrawQuad(Vec3{-width / 2.0f, 0.0f, 0.0f}, width, height, colour, uv);
    // The matrix in force before the call is not restored; a caller that had set its own must set
    // it again.
    d->SetWorldMatrix(identityMatrix);
}

void DrawUprightFacingQuad(const Vec3& p, float width, float height, const uint32_t* colours, const float* uv) {
    Vec3 eye;
    if (!cameraEyeSource || !cameraEyeSource(&eye)) return;
    // Leaving out the height difference keeps the quad vertical however high the eye is.
    Vec3 d{p.x - eye.x, 0.0f, p.z - eye.z};
    Vec3Normalize(&d);
    // A point half a width beyond p, seen from the eye. Turned a quarter about the vertical
    // through p it becomes one bottom corner, and b is its mirror image through p. With p at the
    // origin, the eye at (0, 0, -10) and width 4, e is (0, 0, 2) and the corners lie at x = 2 and
    // x = -2.
    const Vec3 e{p.x + d.x * (width / 2.0f), p.y, p.z + d.z * (width / 2.0f)};
    Vec3 a;
    RotateAroundY(&a, e, 90.0f, p);
    a.y = p.y;
    const Vec3 b{2.0f * p.x - a.x, p.y, 2.0f * p.z - a.z};
    // The top corners go first, so the default pairs put v = 0 along the top edge.
    const Vec3 p0{a.x, a.y + height, a.z}, p1{b.x, b.y + height, b.z};
    DrawQuad3D(p0, p1, b, a, colours, uv);
}

void DrawSweepRect(int x, int y, int width, int height, float angle, uint32_t colour, const float* uv,
                   float tolerance) {
    constexpr float kQuarter = 0.7853982f, kHalf = 1.5707964f, k3Quarter = 2.3561945f, kPi = 3.1415927f;
    constexpr float k5Quarter = 3.926991f, k3Half = 4.712389f, k7Quarter = 5.4977875f;
    // An infinite angle would turn into NaN in the wrapping below, and NaN would pass through the
    // comparisons into the vertices.
    if (!std::isfinite(angle)) return;
    if (angle > kTwoPi) {
        // An angle just past a whole turn, as rounding can produce, stays a full rectangle;
        // wrapping it would leave a thin sliver.
        if (angle < kTwoPi + tolerance) {
            angle = kTwoPi;
        } else {
            // Keeps the fraction of a turn: 7.0 is 1.114 turns, which leaves 0.114 turns or about
            // 0.717.
            const float f = angle * kInvTwoPi;
            angle = (f - std::trunc(f)) * kTwoPi;
        }
    } else if (angle < 0.0f) {
        if (angle > -tolerance) {
            angle = 0.0f;
        } else {
            // trunc rounds toward zero, so a further turn is added to make the fraction positive:
            // -1.0 is -0.159 turns, which becomes 0.841 turns or about 5.283.
            const float f = angle * kInvTwoPi;
            angle = (f - (std::trunc(f) - 1.0f)) * kTwoPi;
        }
    }
    const float cx = static_cast<float>(x), cy = static_cast<float>(y);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float hw = w / 2.0f, hh = h / 2.0f;
    const float r2 = FastSqrt(2.0f);

    // A position in pixels with its texture pair on the unit square, before the caller's pairs are
    // applied.
    struct Point {
        float x, y, u, v;
    };
    // Room for the centre, the start point, up to seven passed points and the end point.
    Point pts[10];
    int n = 0;
    pts[n++] = {cx, cy, 0.5f, 0.5f};
    pts[n++] = {cx, cy + hh, 0.5f, 0.0f};
    const float bounds[7] = {kQuarter, kHalf, k3Quarter, kPi, k5Quarter, k3Half, k7Quarter};
    // Where the hand meets the outline at each of the bounds, alternating corners and edge
    // middles. The two arrays share their index.
    const Point fixed[7] = {{cx + hw, cy + hh, 1, 0},   {cx + hw, cy, 1, 0.5f}, {cx + hw, cy - hh, 1, 1},
                            {cx, cy - hh, 0.5f, 1},     {cx - hw, cy - hh, 0, 1}, {cx - hw, cy, 0, 0.5f},
                            {cx - hw, cy + hh, 0, 0}};
    // Counts the bounds already passed and adds their points to the fan. An angle of 2.0 passes
    // 0.785 and 1.571, so octant is 2 and four points are stored.
    int octant = 0;
    while (octant < 7 && angle >= bounds[octant]) pts[n++] = fixed[octant++];

    // The end vertex: its distance from the middle of its edge approximates the hand's crossing.
    auto part = [&](float phi, float side) {
        // Avoids dividing by zero for a rectangle without width or height.
        if (side <= 0.0f) return 0.0f;
        // The sine times root 2 runs from 0 at the middle of an edge to 1 at its corner, so the
        // result runs from 0 to 0.5 of the side, in steps of half a unit. For side 100 and phi
        // 0.5236 it is 70 / 200 = 0.35, where the tangent would give 0.289.
        return std::trunc(r2 * FastSin(phi) * side) / (2.0f * side);
    };
    float f = 0.0f;
    // phi is measured from the nearest edge middle, the one just passed in even octants and the
    // one ahead in odd ones, so it stays within an eighth of a turn. Continuing with angle 2.0 and
    // height 100, phi is 0.429 and f is 0.29: the end point lies 29 below cy on the right edge,
    // with v = 0.79.
    switch (octant) {
    case 0: f = part(angle, w); pts[n++] = {cx + f * w, cy + hh, 0.5f + f, 0}; break;
    case 1: f = part(kHalf - angle, h); pts[n++] = {cx + hw, cy + f * h, 1, 0.5f - f}; break;
    case 2: f = part(angle - kHalf, h); pts[n++] = {cx + hw, cy - f * h, 1, 0.5f + f}; break;
    case 3: f = part(kPi - angle, w); pts[n++] = {cx + f * w, cy - hh, 0.5f + f, 1}; break;
    case 4: f = part(angle - kPi, w); pts[n++] = {cx - f * w, cy - hh, 0.5f - f, 1}; break;
    case 5: f = part(k3Half - angle, h); pts[n++] = {cx - hw, cy - f * h, 0, 0.5f + f}; break;
    case 6: f = part(angle - k3Half, h); pts[n++] = {cx - hw, cy + f * h, 0, 0.5f - f}; break;
    default: {
        float phi = kTwoPi - angle;
        // A rounding excess would otherwise put the end point past the start. At a whole turn phi
        // is 0 and the end point equals the start, which closes the fan.
        if (phi < 0.0f) phi = 0.0f;
        f = part(phi, w);
        pts[n++] = {cx - f * w, cy + hh, 0.5f - f, 0};
        break;
    }
    }

    int start = 0;
    SharedVertex* v = LockSharedVertices(n, &start);
    if (!v) return;
    for (int i = 0; i < n; ++i) {
        float u = pts[i].u, t = pts[i].v;
        if (uv) {
            // The second and fourth pairs are not read, so the texture area is an upright
            // rectangle in u and v.
            u = uv[0] + u * (uv[4] - uv[0]);
            t = uv[1] + t * (uv[5] - uv[1]);
        }
        SetFlatVertex(v[i], pts[i].x, pts[i].y, 0.0f, colour, u, t);
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLEFAN, start, n);
}

void DrawAxes(const Vec3& centre, const Mat3& matrix, uint32_t colour, float halfX, float halfY, float halfZ) {
    const float half[3] = {halfX, halfY, halfZ};
    for (int i = 0; i < 3; ++i) {
        Vec3 d{matrix.m[i], matrix.m[3 + i], matrix.m[6 + i]};
        // Normalizing drops any scale held in the matrix, so the line reaches exactly the given
        // half length to each side of the centre.
        Vec3Normalize(&d);
        d.Scale(half[i]);
        Vec3 a, b;
        Vec3Add(&a, centre, d);
        Vec3Sub(&b, centre, d);
        DrawLine3D(a, b, colour);
    }
}

void DrawCylinder(const Vec3& centre, const Vec3& axis, float radius, int segments, uint32_t fill,
                  uint32_t bottomRing, uint32_t topRing) {
    const int n = segments;
    // Ensures that 2n + 2 vertices fit the shared buffer. Dividing the capacity, not multiplying
    // n, keeps a huge segment count from overflowing the test.
    if (n < 1 || n > (kSharedVertexCapacity - 2) / 2) return;
    Vec3 unitAxis = axis;
    Vec3Normalize(&unitAxis);
    Quat q;
    // The turn that takes +y, about which the ring is built, to the direction of the axis.
    QuatFromTo(&q, Vec3{0, 1, 0}, unitAxis);
    int start = 0;
    SharedVertex* v = LockSharedVertices(2 * n + 2, &start);
    if (!v) return;
    const Vec3 rim{centre.x, centre.y, centre.z + radius};
    for (int i = 0; i < n; ++i) {
        Vec3 p;
        RotateAroundY(&p, rim, static_cast<float>(i) * 360.0f / static_cast<float>(n), centre);
        QuatRotateVector(q, &p);
        Vec3 normal;
        Vec3Sub(&normal, p, centre);
        Vec3Normalize(&normal);
        // Even entries form the bottom ring and odd ones the top ring. A top vertex is its bottom
        // one moved by the full axis, not the unit one, so the length of axis sets the length of
        // the tube.
        v[2 * i] = {p.x, p.y, p.z, normal.x, normal.y, normal.z, fill, 0.0f, 0.0f};
        v[2 * i + 1] = v[2 * i];
        v[2 * i + 1].x += axis.x;
        v[2 * i + 1].y += axis.y;
        v[2 * i + 1].z += axis.z;
    }
    // Repeating the first pair closes the strip, and copying it makes both ends of the seam
    // exactly equal.
    v[2 * n] = v[0];
    v[2 * n + 1] = v[1];
    // The rings are copied out before unlocking: a second lock may start the buffer over.
    std::vector<SharedVertex> tube(v, v + 2 * n + 2);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLESTRIP, start, 2 * n + 2);

    for (int side = 0; side < 2; ++side) {
        const uint32_t colour = side == 0 ? bottomRing : topRing;
        if (colour == 0) continue;
        SharedVertex* r = LockSharedVertices(n + 1, &start);
        if (!r) return;
        for (int i = 0; i <= n; ++i) {
            // At i == n the index wraps to the first vertex and closes the ring; side picks the
            // even or odd entries. With n = 8 the last top vertex is tube[1].
            r[i] = tube[2 * (i % n) + side];
            r[i].colour = colour;
        }
        UnlockAndDraw(sharedVertexBuffer, D3DPT_LINESTRIP, start, n + 1);
    }
}
