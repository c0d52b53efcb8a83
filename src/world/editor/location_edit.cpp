// The terrain brushes: weights, heights, the slope limiter, escarpment corners and texture samples.
// Every operation only marks what it changed; the dirty rectangles are refreshed once per frame.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "world/location/location.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// Weight 1 at the centre down to cos(0.35 pi), about 0.454, at the rim.
float Falloff(float distance, int32_t radius) {
    // The radius must not be 0 here. BrushWeight keeps to this by answering the centre first: with
    // radius 0 no other point passes its shape tests. Halfway out the weight is cos(0.175 pi),
    // about 0.853, so the curve is flat near the centre and steeper towards the rim.
    return FastCos(0.7f * kHalfPi * distance / static_cast<float>(radius));
}

// With propagate the marked vertices also ask for the objects on them to be moved; without it only
// their own values are recomputed.
uint8_t VertexBits(bool propagate) {
    return propagate ? TerrainVertex::kRecompute | TerrainVertex::kMoveObjects : TerrainVertex::kRecompute;
}

}  // namespace

// Returns 1 at the centre, 2 at any other covered point and 0 outside, where weight is left
// unwritten. The shape is a set of bits: the tests run in turn, so combined shapes cover their
// union and the first match gives the weight.
int BrushWeight(int32_t shape, int32_t radius, int32_t x, int32_t z, int32_t centreX, int32_t centreZ, float* weight) {
    if (x == centreX && z == centreZ) {
        *weight = 1.0f;
        return 1;
    }
    // Widened to 64 bits so that neither the subtraction nor the squares summed for the circle can
    // overflow.
    const int64_t dx = std::llabs(static_cast<int64_t>(x) - centreX);
    const int64_t dz = std::llabs(static_cast<int64_t>(z) - centreZ);
    const bool smooth = (shape & Location::kBrushSmooth) != 0;
    // The smooth weight is the product of both axes, so a corner of the square gets about 0.454 *
    // 0.454 = 0.206 while the middle of a side gets 0.454.
    if ((shape & Location::kBrushRect) && dx <= radius && dz <= radius) {
        *weight = smooth ? Falloff(static_cast<float>(dx), radius) * Falloff(static_cast<float>(dz), radius) : 1.0f;
        return 2;
    }
    if (shape & Location::kBrushCircle) {
        const float distance = FastSqrt(static_cast<float>(dx * dx + dz * dz));
        // The extra 0.2 rounds the outline on the grid: at radius 5 the point (5, 1), about 5.10
        // away, still counts, while (5, 2), about 5.39 away, does not.
        if (distance < static_cast<float>(radius) + 0.2f) {
            *weight = smooth ? Falloff(distance, radius) : 1.0f;
            return 2;
        }
    }
    if ((shape & Location::kBrushLineX) && dx <= radius && z == centreZ) {
        *weight = smooth ? Falloff(static_cast<float>(dx), radius) : 1.0f;
        return 2;
    }
    if ((shape & Location::kBrushLineZ) && dz <= radius && x == centreX) {
        *weight = smooth ? Falloff(static_cast<float>(dz), radius) : 1.0f;
        return 2;
    }
    return 0;
}

int Location::BrushWeightAt(int32_t x, int32_t z, int32_t centreX, int32_t centreZ, float* weight) const {
    return BrushWeight(brushShape, brushSize, x, z, centreX, centreZ, weight);
}

namespace {

// The brush square around (cx, cz), clamped to the grid; visit (x, z, weight) where the weight is
// not 0, row by row. onlyCorners keeps the points with both indices even.
template <typename Visit>
void ForBrush(const Location& location, int32_t cx, int32_t cz, int32_t weightX, int32_t weightZ, bool onlyCorners,
              Visit visit) {
    const int32_t size = location.brushSize;
    // The clamp is what lets the visitors use VertexAt without a null check.
    const int32_t x0 = std::max(cx - size, 0), x1 = std::min(cx + size, location.verticesX - 1);
    const int32_t z0 = std::max(cz - size, 0), z1 = std::min(cz + size, location.verticesZ - 1);
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            // Visitors that cast to TerrainCornerVertex depend on this filter, since only points
            // with two even indices are corners.
            if (onlyCorners && ((x | z) & 1)) continue;
            float weight = 0.0f;
            if (location.BrushWeightAt(x, z, weightX, weightZ, &weight) == 0) continue;
            visit(x, z, weight);
        }
    }
}

}  // namespace

// The height brushes and the slope limiter set heights through here. The new base height must be
// stored before RefreshHeight, and the marks leave the rest to the frame's refresh.
void Location::SetVertexHeight(TerrainVertex* vertex, float height, bool propagate) {
    vertex->baseHeight = height;
    vertex->RefreshHeight(propagate);
    const int32_t x = vertex->column, z = vertex->row;
    const uint8_t bits = VertexBits(propagate);
    // The eight vertices around are marked along with the vertex itself; those beyond the grid's
    // edge are skipped.
    for (int32_t j = z - 1; j <= z + 1; ++j)
        for (int32_t i = x - 1; i <= x + 1; ++i)
            if (TerrainVertex* v = VertexAt(i, j)) MarkVertexDirty(v, bits);
    // A cell spans two vertex steps. For x = 4 this gives cells 1 and 2, which meet at that
    // vertex; x = 5 gives the same pair, cell 2 holding the vertex and cell 1 ending one step
    // beside it.
    for (int32_t j = z / 2 - 1; j <= z / 2; ++j) {
        for (int32_t i = x / 2 - 1; i <= x / 2; ++i) {
            TerrainRect* rect = RectAt(i, j);
            if (!rect) continue;
            constexpr uint8_t kBentBounds = TerrainRect::kPendingBendTile | TerrainRect::kPendingBounds;
            MarkPatchDirty(rect, propagate ? kBentBounds | TerrainRect::kPendingMoveObjects : kBentBounds);
            changedRegion.Extend(i, j);
        }
    }
}

void Location::SetVertexEscarpment(TerrainCornerVertex* corner, int level, int sample, bool propagate) {
    // Levels are stored in a byte: a wrapped level would throw the corner far off.
    corner->level = static_cast<int8_t>(
        std::clamp(level, int{std::numeric_limits<int8_t>::min()}, int{std::numeric_limits<int8_t>::max()}));
    // Level and kind are both stored before RefreshHeight, so the refresh works from the new
    // values.
    corner->escarpmentKind = static_cast<int16_t>(sample);
    corner->RefreshHeight(propagate);
    const int32_t x = corner->column, z = corner->row;
    // The vertices that take their level from this corner follow it at once; a stroke's own
    // refresh covers only the inside of its square, and a cell without a tile would keep them at
    // the old level.
    for (const auto& [i, j] : {std::pair{x + 1, z}, std::pair{x, z + 1}, std::pair{x + 1, z + 1}})
        if (TerrainVertex* v = VertexAt(i, j); v && v->levelRef == &corner->level) v->RefreshHeight(propagate);
    const uint8_t bits = VertexBits(propagate);
    for (int32_t j = z - 2; j <= z + 2; ++j)
        for (int32_t i = x - 2; i <= x + 2; ++i)
            if (TerrainVertex* v = VertexAt(i, j)) MarkVertexDirty(v, bits);
    const int32_t cx = x / 2, cz = z / 2;
    // A corner at x = 8 has cx = 4 and covers cells 2 to 5. Cells 3 and 4 touch the corner and get
    // their tile refitted; 2 and 5 form the ring around them, where only the bounds are renewed.
    for (int32_t j = cz - 2; j <= cz + 1; ++j) {
        for (int32_t i = cx - 2; i <= cx + 1; ++i) {
            TerrainRect* rect = RectAt(i, j);
            if (!rect) continue;
            changedRegion.Extend(i, j);
            const bool ring = i == cx - 2 || i == cx + 1 || j == cz - 2 || j == cz + 1;
            if (ring) {
                MarkPatchDirty(rect, propagate ? TerrainRect::kPendingBounds | TerrainRect::kPendingMoveObjects
                                               : TerrainRect::kPendingBounds);
                continue;
            }
            // The cells that share the corner take its kind, so their tile is fitted from one kind.
            for (int k = 0; k < 4; ++k) rect->Corner(k)->escarpmentKind = static_cast<int16_t>(sample);
            constexpr uint8_t kRefitBounds = TerrainRect::kPendingRefitTile | TerrainRect::kPendingBounds;
            MarkPatchDirty(rect, propagate ? kRefitBounds | TerrainRect::kPendingMoveObjects : kRefitBounds);
        }
    }
}

// Without force, painting the type a corner already has marks nothing, so holding the brush still
// causes no layer rebuilds. With force the cells are marked even then.
void Location::SetVertexTexture(TerrainCornerVertex* corner, int sample, bool force) {
    if (!force && corner->paintedType == sample) return;
    corner->paintedType = static_cast<int16_t>(sample);
    // An imposed type keeps the cells from being marked, but the painted type is stored all the
    // same.
    if (corner->imposedType != 0) return;
    const int32_t x = corner->column, z = corner->row;
    // A corner has even indices, so these are exactly the cells that meet at it, up to four.
    for (int32_t j = z / 2 - 1; j <= z / 2; ++j)
        for (int32_t i = x / 2 - 1; i <= x / 2; ++i)
            if (TerrainRect* rect = RectAt(i, j))
                MarkPatchDirty(rect, force ? TerrainRect::kPendingLayersForced : TerrainRect::kPendingLayers);
}

void Location::RaiseLower(float amount, bool propagate) {
    if (!brushCentre) return;
    const int32_t cx = brushCentre->column, cz = brushCentre->row;
    // The amount is signed and scaled by the weight: an amount of 10 raises a smooth rim point by
    // about 4.5, and -10 lowers it as much.
    ForBrush(*this, cx, cz, cx, cz, false, [&](int32_t x, int32_t z, float weight) {
        TerrainVertex* vertex = VertexAt(x, z);
        SetVertexHeight(vertex, vertex->baseHeight + amount * weight, propagate);
    });
    // Runs after the whole stroke, because it compares finished heights and follows the vertices
    // the stroke left pending.
    if (slopeLimitOn) LimitSlopes(slopeLimitStep, propagate);
}

void Location::Flatten(float amount, bool propagate) {
    if (!brushCentre) return;
    const int32_t cx = brushCentre->column, cz = brushCentre->row;
    ForBrush(*this, cx, cz, cx, cz, false, [&](int32_t x, int32_t z, float weight) {
        TerrainVertex* vertex = VertexAt(x, z);
        const float difference = vertex->baseHeight - flattenHeight;
        // The sign of the amount is dropped, so raising and lowering keys both move the ground
        // towards flattenHeight.
        const float step = std::fabs(amount) * weight;
        // A step larger than the remaining difference lands on the target instead of swinging past
        // it. From 10 towards 8, a step of 3 gives 8 and a step of 1.5 gives 8.5.
        const float height = step > std::fabs(difference) ? flattenHeight
                             : difference > 0.0f          ? vertex->baseHeight - step
                                                          : vertex->baseHeight + step;
        SetVertexHeight(vertex, height, propagate);
    });
    if (slopeLimitOn) LimitSlopes(slopeLimitStep, propagate);
}

// Spreads outwards from the brush centre, whose own height stays, and pulls each neighbour that is
// too steep towards the vertex it was reached from. A visited vertex is final and is not changed
// again. The marks last until the refresh, so a second call before it finds the centre marked and
// ends at once.
void Location::LimitSlopes(float maxStep, bool propagate) {
    if (!brushCentre) return;
    const float diagonalStep = maxStep * std::sqrt(2.0f);
    // The radius is measured between whole world units, as the editor placed its limit.
    const int64_t centreX = static_cast<int64_t>(brushCentre->position.x);
    const int64_t centreZ = static_cast<int64_t>(brushCentre->position.z);
    const double reach = 25.0 * slopeLimitRadius;
    // The 0.1 keeps points lying exactly on the radius: a radius of 2 reaches 50 units, so 2500
    // passes 2500.1 and 2501 does not.
    const double reachSquared = reach * reach + 0.1;
    auto inside = [&](const TerrainVertex* v) {
        // A radius of 0 or less means no limit on the distance.
        if (slopeLimitRadius <= 0) return true;
        const int64_t dx = centreX - static_cast<int64_t>(v->position.x);
        const int64_t dz = centreZ - static_cast<int64_t>(v->position.z);
        return static_cast<double>(dx * dx + dz * dz) <= reachSquared;
    };
    // A wave can hold more vertices than a fixed list would; the lists grow instead.
    std::vector<TerrainVertex*> current{brushCentre}, next;
    current.reserve(4095);
    next.reserve(4095);
    while (!current.empty()) {
        TerrainVertex* vertex = current.back();
        current.pop_back();
        // A vertex can be listed several times by different neighbours; the entries after the
        // first are dropped here, which also makes the loop end.
        if (!(vertex->pendingUpdate & TerrainVertex::kSlopeVisited)) {
            // Through the dirty rectangle, so that the refresh clears the mark again.
            MarkVertexDirty(vertex, TerrainVertex::kSlopeVisited);
            for (int direction = 0; direction < 8; ++direction) {
                TerrainVertex* neighbour = vertex->Neighbour(direction);
                if (!neighbour || (neighbour->pendingUpdate & TerrainVertex::kSlopeVisited) || !inside(neighbour))
                    continue;
                // Odd directions are the diagonals, where the longer distance allows a
                // proportionally larger step.
                const float limit = (direction & 1) ? diagonalStep : maxStep;
                const float difference = neighbour->baseHeight - vertex->baseHeight;
                // The fraction is cut off before comparing, so with a limit of 10 a difference of
                // 10.9 is left alone, while 11 is brought down to 10.
                if (std::trunc(std::fabs(difference)) > limit) {
                    SetVertexHeight(neighbour, vertex->baseHeight + (difference > 0.0f ? limit : -limit), propagate);
                    next.push_back(neighbour);
                } else if (neighbour->pendingUpdate != 0) {
                    // A neighbour within the limit is followed only while it has an update
                    // pending; untouched ground that is gentle enough stops the spread.
                    next.push_back(neighbour);
                }
            }
        }
        // The next wave starts only when the current one is used up. The swap leaves next empty,
        // so the loop ends when a wave added nothing.
        if (current.empty()) std::swap(current, next);
    }
}

void Location::EscarpmentStroke(int level, int sample, bool propagate) {
    if (!cursorCornerVertex) return;
    const int32_t cx = cursorCornerVertex->column, cz = cursorCornerVertex->row;
    ForBrush(*this, cx, cz, cx, cz, true, [&](int32_t x, int32_t z, float weight) {
        // The weight decides whether a corner takes part, not how strongly: it gets the full level
        // or is left as it was. A weight of 1 lets every draw up to 1 pass.
        if (RandomWhole(0.0f, 1.0f) <= weight)
            SetVertexEscarpment(static_cast<TerrainCornerVertex*>(VertexAt(x, z)), level, sample, propagate);
    });
    // The vertices between the corners take their level from a corner that may have changed.
    const int32_t size = brushSize;
    // Covers the whole square whatever the shape, and comes after the corner pass so that it reads
    // final levels. The corners were already refreshed when they were set.
    for (int32_t z = std::max(cz - size, 0); z <= std::min(cz + size, verticesZ - 1); ++z)
        for (int32_t x = std::max(cx - size, 0); x <= std::min(cx + size, verticesX - 1); ++x)
            if ((x | z) & 1) VertexAt(x, z)->RefreshHeight(propagate);
}

void Location::PaintTexture(int sample, bool force) {
    if (!brushCentre || !cursorCornerVertex) return;
    // The square is laid around the cursor's corner but weights are measured from the brush
    // centre. With size 2, a corner at x = 4 and a centre at x = 5, the square spans 2 to 6 and a
    // rectangular brush takes columns 4 and 6; column 2 is 3 steps from the centre and drops out.
    ForBrush(*this, cursorCornerVertex->column, cursorCornerVertex->row, brushCentre->column, brushCentre->row, true,
             [&](int32_t x, int32_t z, float weight) {
                 if (RandomWhole(0.0f, 1.0f) <= weight)
                     SetVertexTexture(static_cast<TerrainCornerVertex*>(VertexAt(x, z)), sample, force);
             });
}
