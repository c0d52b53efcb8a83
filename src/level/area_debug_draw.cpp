// The editor's view of an area: picking a triangle under the cursor and drawing the triangles,
// borders, vertices and debug lines.

#include <cstdlib>

#include "app/view/background.h"
#include "app/draw/immediate_draw.h"
#include "app/view/view_mapping.h"
#include "foundation/system/mouse.h"
#include "level/area.h"
#include "level/intersect_segment_triangle.h"
#include "platform/render/render_device.h"

namespace {

constexpr uint32_t kRestrictedColour = 0x88FF0000;
constexpr uint32_t kIndexPairColour = 0xFF0000FF;
constexpr uint32_t kVertexColour = 0xFF000000;
constexpr uint32_t kDebugLineColour = 0xFFFFFFFF;

// The planes face inward, so a point lying exactly on a plane still counts as inside. The planes
// are those stored in the device, and DrawDebug refreshes them before the first call.
bool IsPointInFrustum(const RenderDevice& device, const Vec3& p) {
    for (const Plane& plane : device.frustumPlanes)
        if (plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d < 0.0f) return false;
    return true;
}

// A null list is treated as empty, and the first of two entries for the same ground type wins.
const GroundTypeColour* FindGroundType(const GroundTypeColour* list, int32_t count, int32_t groundType) {
    for (int32_t k = 0; list && k < count; ++k)
        if (list[k].groundType == groundType) return &list[k];
    return nullptr;
}

}  // namespace

// Turns the cursor into a segment from depth 0 to depth 1 and tests it against the walkable
// triangles. Returns the triangle's index, or -1 with hit left unwritten.
int32_t Area::PickTriangle(int screenX, int screenY, const Vec3* reference, Vec3* hit, int32_t skipFlags,
                           bool skipBlocked) {
    if (!renderDevice) return -1;
    int x, y;
    background.ViewportToScreen(screenX, screenY, &x, &y);
    Vec3 nearPoint{0.0f, 0.0f, 0.0f}, farPoint{0.0f, 0.0f, 0.0f};
    ScreenToWorldPoint(&nearPoint, Vec3{static_cast<float>(x), static_cast<float>(y), 0.0f});
    ScreenToWorldPoint(&farPoint, Vec3{static_cast<float>(x), static_cast<float>(y), 1.0f});
    // With a reference point, the hit nearest to it wins even if another triangle lies closer to
    // the viewer.
    const Vec3 origin = reference ? *reference : nearPoint;

    int32_t found = -1;
    float best = 1e30f;
    Vec3 bestHit{0.0f, 0.0f, 0.0f};
    const int32_t walkable = walkableCount < triangles.count ? walkableCount : triangles.count;
    for (int32_t i = 0; i < walkable; ++i) {
        const AreaTriangle& t = triangles[i];
        // One flag in common with skipFlags is enough to pass a triangle over; 0 skips none by
        // flags.
        if ((t.exclusionFlags & skipFlags) != 0 || (skipBlocked && t.blocked)) continue;
        Vec3 point;
        if (!IntersectSegmentTriangle(&point, Corner(t, 0), Corner(t, 1), Corner(t, 2), nearPoint, farPoint, 0.0f))
            continue;
        // Squared distances order the hits just as true ones would. On a tie the lower index
        // stays, as the comparison is strict.
        const float d = DistanceSquared(point, origin);
        if (d < best) {
            best = d;
            found = i;
            bestHit = point;
        }
    }
    if (found >= 0 && hit) *hit = bestHit;
    return found;
}

// Restricted passage outranks the ground type, and a ground type's colour outranks the cursor
// highlight. With a selection in force, a type it lacks falls to the plain colours, not to
// groundTypeColours.
uint32_t Area::WalkableColour(const AreaTriangle& triangle, bool underCursor) const {
    if (triangle.passageFlags != -1) return kRestrictedColour;
    const GroundTypeColour* entry = selectedGroundType != -1 && selectionList
                                        ? FindGroundType(selectionList, selectionCount, triangle.groundType)
                                        : FindGroundType(groundTypeColours, groundTypeColourCount, triangle.groundType);
    if (entry) return entry->colour;
    return underCursor ? colours[2] : colours[1];
}

void Area::DrawDebug() {
    if (!renderDevice) return;
    // The cursor's triangle is only looked for while nothing else is being shown.
    const int32_t underCursor =
        drawMode == 0 && indexPairs.count == 0 ? PickTriangle(mouse.x, mouse.y, nullptr, nullptr, 0, false) : -1;
    renderDevice->SetWorldMatrix(identityMatrix);
    renderDevice->SetTexture(0, 0);

    const int32_t walkable = walkableCount < triangles.count ? walkableCount : triangles.count;
    for (int32_t i = 0; i < triangles.count; ++i) {
        const AreaTriangle& t = triangles[i];
        // Triangles from the walkable count onward get colours[0] and are never highlighted, since
        // PickTriangle stops at the same count.
        const uint32_t colour = i < walkable ? WalkableColour(t, i == underCursor) : colours[0];
        DrawTriangle3D(Corner(t, 0), Corner(t, 1), Corner(t, 2), colour);
        // An edge without a neighbour is a border, drawn in the fill colour with the top byte
        // raised to 0xFF. Edge 2 wraps round to corner 0.
        for (int e = 0; e < 3; ++e)
            if (!t.neighbours[e]) DrawLine3D(Corner(t, e), Corner(t, (e + 1) % 3), colour | 0xFF000000);
    }
    // Pairs come from the navigation file: indices outside the vertices are skipped.
    for (int32_t k = 0; k + 1 < indexPairs.count; k += 2) {
        // The sign of the first index is dropped: the pair -5, 7 joins vertices 5 and 7. A
        // negative second index skips the pair.
        const int32_t a = std::abs(static_cast<int32_t>(indexPairs[k]));
        const int32_t b = indexPairs[k + 1];
        if (a < vertices.count && b >= 0 && b < vertices.count) DrawLine3D(vertices[a], vertices[b], kIndexPairColour);
    }
    renderDevice->UpdateFrustumPlanes();
    for (const Vec3& v : vertices)
        if (IsPointInFrustum(*renderDevice, v)) DrawMarker3D(v, kVertexColour, displayFactors[0]);
    if (drawMode == 1) DrawLine3D(debugLine[0], debugLine[1], kDebugLineColour);
}
