// The target indicator of a path spell: drawn every frame along the route the location found from
// the hero toward the aimed point, from nothing kept between frames.

#include <cmath>

#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "magic/spells/spell.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"

float Spell::ribbonTextureOffset = 0.0f;

namespace {

constexpr uint32_t kIndicatorColour = 0xFFFFFFFFu;
constexpr float kRibbonHalfWidth = 6.0f;
constexpr float kRouteLift = 8.0f;     // control points above the nodes
constexpr float kMarkerSize = 30.0f;   // the ground decal and the upright quad

// Steps the sequence by one frame time and binds its current texture on stage 0.
void AdvanceAndBind(TextureSequence& sequence) {
    sequence.frameElapsed += static_cast<float>(frameTime);
    if (sequence.frameElapsed >= sequence.frameTime) {
        sequence.frameElapsed = 0.0f;
        sequence.currentFrame += 1.0f;
        if (sequence.currentFrame > static_cast<float>(sequence.frames.Count() - 1)) sequence.currentFrame = 0.0f;
    }
    BindFrame(sequence.frames, static_cast<int>(sequence.currentFrame));
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Unit(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

int32_t Spell::IndicatorValue(int32_t atLevel) {
    if (!(targetKind & kTargetPath)) return 0;
    return pathLen.RoundedAt(atLevel);
}

void Spell::DrawIndicator(const std::vector<Vec3>& path, const Vec3& start, const Vec3& end, int /*flag*/,
                          Location* location) {
    const size_t n = path.size();
    if (n < 2) return;
    const bool decal = indicatorXZTextures.frames.Count() > 0;
    const bool quad = indicatorYTextures.frames.Count() > 0;
    if (decal || quad) {
        if (decal) DrawGroundDecal(path[n - 2], location);
        if (quad) DrawUprightQuad(path[n - 2]);
        return;
    }
    std::vector<Vec3> points;
    points.reserve(n);
    points.push_back(start);
    points.insert(points.end(), path.begin() + 1, path.end() - 1);
    points.push_back(end);
    for (Vec3& p : points) p.y += kRouteLift;
    DrawPathRibbon(std::move(points));
}

void Spell::DrawPathRibbon(std::vector<Vec3> points) {
    AdvanceAndBind(pathTextures);
    // A hand-drawn look: the route wobbles a little.
    for (size_t i = 1; i < points.size(); ++i) {
        if (i % 3 == 0) points[i].x += 5.0f;
        if (i % 5 == 0) points[i].x -= 5.0f;
        if (i % 2 == 0) points[i].z += 5.0f;
    }
    ribbonTextureOffset += 2.0f * static_cast<float>(frameTime);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3& from = points[i];
        const Vec3& to = points[i + 1];
        // A vertical segment takes another axis: the frame's cross product would vanish.
        const Vec3 axis = from.x != to.x || from.z != to.z ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        DrawRibbonSegment(from, to, axis, kIndicatorColour, kRibbonHalfWidth, ribbonTextureOffset);
    }
}

void Spell::DrawRibbonSegment(const Vec3& from, const Vec3& to, const Vec3& axis, uint32_t colour, float halfWidth,
                              float offset) {
    const Vec3 delta{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // Two equal control points: no direction to build the frame from.
    if (!(length > 0.0f)) return;
    const Vec3 d{delta.x / length, delta.y / length, delta.z / length};
    const Vec3 s = Unit(Cross(axis, d));
    const Vec3 u = Cross(d, s);
    // Local x along s, y along u, z along the segment: the matrix's columns are the axes.
    Mat34 world;
    world.rot = {{s.x, u.x, d.x, s.y, u.y, d.y, s.z, u.z, d.z}};
    world.pos = from;

    int start = 0;
    SharedVertex* v = LockSharedVertices(8, &start);
    if (!v) return;
    const float w = halfWidth, L = length;
    const float uFrom = offset + 0.99f, uTo = offset + 0.01f;
    const SharedVertex corners[8] = {
        {-w, 0, 0, 0, 0, 1, colour, uFrom, 0.01f}, {-w, 0, L, 0, 0, 1, colour, uTo, 0.01f},
        {w, 0, L, 0, 0, 1, colour, uTo, 0.99f},   {w, 0, 0, 0, 0, 1, colour, uFrom, 0.99f},
        {0, -w, 0, 0, 0, 1, colour, uFrom, 0.01f}, {0, -w, L, 0, 0, 1, colour, uTo, 0.01f},
        {0, w, L, 0, 0, 1, colour, uTo, 0.99f},   {0, w, 0, 0, 0, 1, colour, uFrom, 0.99f},
    };
    for (int i = 0; i < 8; ++i) v[i] = corners[i];
    static const uint16_t kIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    renderDevice->SetWorldMatrix(world);
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, 8, kIndices, 12);
    renderDevice->SetWorldMatrix(identityMatrix);
}

void Spell::DrawGroundDecal(const Vec3& point, Location* location) {
    AdvanceAndBind(indicatorXZTextures);
    if (location)
        location->DrawGroundDecal(point, 1.0f, kMarkerSize, kMarkerSize, kIndicatorColour, point.y - 1.0f, nullptr);
}

void Spell::DrawUprightQuad(const Vec3& point) {
    AdvanceAndBind(indicatorYTextures);
    DrawFacingQuad(point, kMarkerSize, kMarkerSize, 0.0f, kIndicatorColour, nullptr);
}
