// Flat planes and the editor's grid over terrain cells, and the axes of the selected object.

#include <cmath>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "models/objects/game_object.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

// World units along a cell's side. Both grids multiply whole column and row numbers by it.
constexpr float kCell = 50.0f;
constexpr int kMaxPlaneVertices = 65535;  // indices are 16-bit

const Mat3 kIdentityRotation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

}  // namespace

// Builds one vertex lattice over the cells x0..x1 by z0..z1, both ends included, so it needs one
// more vertex than cells each way: x0 = 3 and x1 = 5 are three cells and four columns of vertices.
// An empty range, a location without vertex blocks or too large a plane draws nothing.
void Location::DrawCellPlane(int x0, int x1, int z0, int z1, float height, uint32_t argb, float uStart, float vStart,
                             float uEnd, float vEnd) {
    if (x1 < x0 || z1 < z0 || vertexBlocks.empty()) return;
    const int64_t columns = static_cast<int64_t>(x1) - x0 + 2, rows = static_cast<int64_t>(z1) - z0 + 2;
    // The limit counts vertices, not cells: 254 x 254 cells need 65025 and are drawn, 255 x 255
    // need 65536 and are not.
    if (columns * rows > kMaxPlaneVertices) return;
    const int nx = static_cast<int>(columns), nz = static_cast<int>(rows);
    int start = 0;
    SharedVertex* v = LockSharedVertices(nx * nz, &start);
    if (!v) return;
    const Vec3 origin = vertexBlocks[0]->position;
    // The guard at the top leaves at least two vertices each way, so neither divisor is zero. Four
    // cells from u 0 to 1 give a step of 0.25.
    const float du = (uEnd - uStart) / static_cast<float>(nx - 1), dv = (vEnd - vStart) / static_cast<float>(nz - 1);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            SharedVertex& p = v[j * nx + i];
            const Vec3 at = {origin.x + static_cast<float>(x0 + i) * kCell, height,
                             origin.z + static_cast<float>(z0 + j) * kCell};
            SetVertex(p, at, argb, uStart + static_cast<float>(i) * du, vStart + static_cast<float>(j) * dv);
            p.ny = 1.0f;
        }
    std::vector<uint16_t> indices;
    indices.reserve(static_cast<size_t>(nx - 1) * static_cast<size_t>(nz - 1) * 6);
    auto at = [nx](int j, int i) { return static_cast<uint16_t>(j * nx + i); };
    for (int j = 0; j + 1 < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            // Two triangles share the diagonal and wind the same way. With nx = 4 the first cell
            // gives 4, 1, 0 and 4, 5, 1, counted from the plane's own first vertex; start is
            // passed separately.
            const uint16_t cell[6] = {at(j + 1, i), at(j, i + 1), at(j, i), at(j + 1, i), at(j + 1, i + 1), at(j, i + 1)};
            indices.insert(indices.end(), cell, cell + 6);
        }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, nx * nz, indices.data(),
                  static_cast<int>(indices.size()));
}

void Location::DrawEditorGrid(int width, int depth, float height, uint32_t argb, uint8_t flags) {
    const Vec3 eye = camera.Eye();
    const Vec3 direction = camera.Direction();
    // Where the view line meets the grid plane; a level view has no crossing and keeps the eye's place.
    Vec3 centre = eye;
    if (eye.y != height && direction.y != 0.0f) {
        const float t = (height - eye.y) / direction.y;
        centre = {eye.x + direction.x * t, height, eye.z + direction.z * t};
    }
    const int cx = static_cast<int>(std::lround(centre.x / kCell));
    const int cz = static_cast<int>(std::lround(centre.z / kCell));
    DrawGridRect(cx - width / 2, cx + width / 2, cz - depth / 2, cz + depth / 2, height, argb, flags);
}

// Here x0..x1 and z0..z1 are grid lines, not cells as in DrawCellPlane, and they count from the
// world's origin: -2 to 8 runs from -100 to 400.
void Location::DrawGridRect(int x0, int x1, int z0, int z1, float height, uint32_t argb, uint8_t flags) {
    if (renderDevice) renderDevice->SetTexture(0, 0);
    const float left = static_cast<float>(x0) * kCell, right = static_cast<float>(x1) * kCell;
    const float near = static_cast<float>(z0) * kCell, far = static_cast<float>(z1) * kCell;
    // The fill lies just under the asked height and the lines just over it, half a unit apart, so
    // they do not fight for the same depth.
    const float y = height - 0.1f;
    DrawQuad3DColourReversed({left, y, near}, {right, y, near}, {right, y, far}, {left, y, far}, argb);
    if (flags & kGridLines) {
        const float lineY = height + 0.4f;
        // Every fifth line stands out so that distances can be counted.
        for (int i = x0; i <= x1; ++i) {
            const float x = static_cast<float>(i) * kCell;
            // The remainder is zero for negative multiples of five too, so the bright lines keep
            // their world places as the grid follows the view.
            DrawLine3D({x, lineY, near}, {x, lineY, far}, i % 5 == 0 ? 0xFFFFFF88u : 0xFFFFFFFFu);
        }
        for (int j = z0; j <= z1; ++j) {
            const float z = static_cast<float>(j) * kCell;
            DrawLine3D({left, lineY, z}, {right, lineY, z}, j % 5 == 0 ? 0xFFFFFF88u : 0xFFFFFFFFu);
        }
    }
    DrawMarker3D({0.0f, 0.1f, 0.0f}, 0xFF00FF00u, 50.0f);
}

void Location::DrawSelectionAxes(GameObject* object) {
    if (!object) return;
    if (renderDevice) {
        renderDevice->SetWorldMatrix(identityMatrix);
        renderDevice->SetTexture(0, 0);
    }
    // The red axes turn with the object; the yellow ones below keep the world's directions.
    if (const Mat34* world = object->GetWorldMatrix())
        DrawAxes(world->pos, world->rot, 0xFFFF0000u, 150.0f, 150.0f, 150.0f);
    Vec3 position;
    object->GetPosition(position);
    DrawAxes(position, kIdentityRotation, 0xFFFFFF00u, 100.0f, 1000.0f, 100.0f);
}
