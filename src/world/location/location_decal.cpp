/*
 * Drapes a single-coloured rectangle over the terrain and draws it as one triangle list. The
 * rectangle is cut along the terrain's cell lines, the ground height is sampled at each crossing,
 * and the resulting grid is indexed and written into the shared vertex buffer. Empty, non-finite,
 * oversized or too uneven rectangles draw nothing, and those tests come before the buffer is
 * locked.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"

namespace {

constexpr float kTerrainCell = 25.0f;

// low, every multiple of the terrain cell strictly between, high; false when that is more lines
// than one vertex buffer holds.
bool DecalLines(float low, float high, std::vector<float>& lines) {
    lines.assign(1, low);
    // Low 10 and high 60 give 10, 25, 50, 60. Starting at floor + 1 keeps a low that already lies
    // on a cell line from being repeated.
    for (double k = std::floor(static_cast<double>(low) / kTerrainCell) + 1.0; k * kTerrainCell < high; k += 1.0) {
        if (lines.size() >= static_cast<size_t>(kSharedVertexCapacity)) return false;
        lines.push_back(static_cast<float>(k * kTerrainCell));
    }
    lines.push_back(high);
    return true;
}

}  // namespace

void Location::DrawGroundDecal(const Vec3& centre, float lift, float width, float depth, uint32_t colour, float floor,
                               const float* tolerance) const {
    RenderDevice* device = renderDevice;
    // Written as !(width > 0) so that NaN is refused too; one non-finite term makes the whole sum
    // non-finite.
    if (!device || !(width > 0.0f) || !(depth > 0.0f) || !std::isfinite(centre.x + centre.z + width + depth)) return;
    const float left = centre.x - width / 2.0f, near = centre.z - depth / 2.0f;
    std::vector<float> columns, rows;
    if (!DecalLines(left, centre.x + width / 2.0f, columns) || !DecalLines(near, centre.z + depth / 2.0f, rows)) return;
    const size_t n = columns.size();
    if (n * rows.size() > static_cast<size_t>(kSharedVertexCapacity)) return;
    std::vector<Vec3> points;
    points.reserve(n * rows.size());
    float lowest = 0.0f, highest = 0.0f;
    for (float z : rows) {
        for (float x : columns) {
            const float y = std::max(TerrainHeightAt(x, z), floor) + lift;
            lowest = points.empty() ? y : std::min(lowest, y);
            highest = points.empty() ? y : std::max(highest, y);
            points.push_back(Vec3{x, y, z});
        }
    }
    // Measured after floor and lift, so ground below the floor counts as flat; a null tolerance
    // accepts any slope.
    if (tolerance && highest - lowest > *tolerance) return;
    std::vector<uint16_t> indices;
    indices.reserve((n - 1) * (rows.size() - 1) * 6);
    for (size_t row = 0; row + 1 < rows.size(); ++row) {
        for (size_t column = 0; column + 1 < n; ++column) {
            const auto l = static_cast<uint16_t>(row * n + column);
            const auto r = static_cast<uint16_t>(n);
            // With n = 4, row 1, column 2 gives l = 6 and the triangles 6, 11, 7 and 6, 10, 11.
            const uint16_t cell[6] = {l, static_cast<uint16_t>(l + r + 1), static_cast<uint16_t>(l + 1),
                                      l, static_cast<uint16_t>(l + r), static_cast<uint16_t>(l + r + 1)};
            indices.insert(indices.end(), cell, cell + 6);
        }
    }
    device->SetWorldMatrix(identityMatrix);
    int start = 0;
    SharedVertex* v = LockSharedVertices(static_cast<int>(points.size()), &start);
    if (!v) return;
    for (size_t i = 0; i < points.size(); ++i) {
        SetVertex(v[i], points[i], colour, (points[i].x - left) / width, (points[i].z - near) / depth);
        v[i].ny = 1.0f;
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, static_cast<int>(points.size()), indices.data(),
                  static_cast<int>(indices.size()));
}
