/*
 * Keeps boxes, sun footprints and per-pass visibility for a quadtree whose leaves are terrain
 * cells, and hands vertex colours down it. Bounds travel upward: a rect measures its vertices or
 * its tile, then its branch merges the results. Visibility and colours travel downward and stop at
 * a branch that is out of view. A height change goes through MarkBoundsDirty first, and a later
 * RefreshHeights from the root follows the flagged path. The remaining functions pick a cell's
 * quarters and pack their marks and zones into bits.
 */
#include "world/terrain/terrain_node.h"

#include <algorithm>
#include <cmath>

#include "app/draw/immediate_draw.h"
#include "foundation/draw/debug_draw.h"
#include "models/objects/game_object.h"
#include "models/mesh/mesh_instance.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"
#include "world/terrain/tile_instance.h"

namespace {

// Without a render device the answer is 0, so nodes that are tested count as out of view.
int8_t BoxVisibility(const Vec3& boxMin, const Vec3& boxMax) {
    return static_cast<int8_t>(renderDevice ? renderDevice->IsBoxVisible(boxMin, boxMax, 0) : 0);
}

}  // namespace

void TerrainNode::MarkBoundsDirty() {
    // The walk has to reach the root because RefreshHeights turns back at a branch whose flag is
    // clear; a flag on the leaf alone would never be found.
    for (TerrainNode* node = this; node; node = node->parent) node->boundsDirty = 1;
}

int8_t TerrainNode::CurrentVisibility() const { return visibility[CurrentRenderPass()]; }

void TerrainNode::UpdateVisibility() { visibility[CurrentRenderPass()] = BoxVisibility(boxMin, boxMax); }

void TerrainNode::SetVisibility(int value) { visibility[CurrentRenderPass()] = static_cast<int8_t>(value); }

bool TerrainNode::DrawBounds(int depth) {
    const int8_t visible = CurrentVisibility();
    // False tells TerrainBranch::DrawBounds to stop, either because the node is out of view or
    // because the wanted depth has been passed.
    if (visible == 0 || depth < 0) return false;
    if (depth == 0) {
        DrawWireBox(boxMin, boxMax, visible == 1 ? 0xFF00FF00u : 0xFF00FF44u);
        DrawBox(boxMin, boxMax, 0x2200FF00u, nullptr);
    }
    return true;
}

void TerrainNode::ProjectFootprint(const Location* location, float top) {
    const Vec3 sun = location ? location->sunDirection : Vec3{0.0f, -1.0f, 0.0f};
    // The inverted start range lets the first projected corner replace both ends.
    footprintMin[0] = footprintMin[1] = 1e30f;
    footprintMax[0] = footprintMax[1] = -1e30f;
    // The bits of k choose the low or high x, y and z, which gives the eight box corners.
    for (int k = 0; k < 8; ++k) {
        const float x = (k & 1) ? boxMax.x : boxMin.x;
        const float y = (k & 2) ? top : boxMin.y;
        const float z = (k & 4) ? boxMax.z : boxMin.z;
        // A horizontal sun casts no footprint beyond the box itself.
        const float t = sun.y != 0.0f ? -y / sun.y : 0.0f;
        // Slides the corner along the sun until its height is 0. With y = 40 and sun (0.6, -0.8,
        // 0), t is 50 and x moves by 30.
        const float px = x + t * sun.x, pz = z + t * sun.z;
        footprintMin[0] = std::min(footprintMin[0], px);
        footprintMin[1] = std::min(footprintMin[1], pz);
        footprintMax[0] = std::max(footprintMax[0], px);
        footprintMax[1] = std::max(footprintMax[1], pz);
    }
}

// With result 0 the children keep the values of an earlier test, so code that walks the tree must
// check the branch before trusting what lies below it.
void TerrainBranch::UpdateVisibility() {
    TerrainNode::UpdateVisibility();
    const int8_t visible = CurrentVisibility();
    for (TerrainNode* child : children) {
        if (!child) continue;
        // A wholly visible branch spares its subtree the box tests.
        if (visible == 1) child->UpdateVisibility();
        else if (visible == 2) child->SetVisibility(2);
    }
}

void TerrainBranch::SetVisibility(int value) {
    TerrainNode::SetVisibility(value);
    for (TerrainNode* child : children)
        if (child) child->SetVisibility(value);
}

bool TerrainBranch::DrawBounds(int depth) {
    if (!TerrainNode::DrawBounds(depth)) return false;
    // Depth counts down to the level to draw: from 2, this node and its children draw nothing and
    // the grandchildren draw. After a drawn level the children get -1 and return at once.
    for (TerrainNode* child : children)
        if (child) child->DrawBounds(depth - 1);
    return true;
}

// Depends on the sun direction and not on the view, so it can be rerun without measuring heights
// again. A branch with no children keeps its old footprint.
void TerrainBranch::UpdateFootprint() {
    bool first = true;
    for (TerrainNode* child : children) {
        if (!child) continue;
        child->UpdateFootprint();
        for (int a = 0; a < 2; ++a) {
            footprintMin[a] = first ? child->footprintMin[a] : std::min(footprintMin[a], child->footprintMin[a]);
            footprintMax[a] = first ? child->footprintMax[a] : std::max(footprintMax[a], child->footprintMax[a]);
        }
        first = false;
    }
}

void TerrainBranch::ApplyColours(const uint32_t* colours, TerrainColourBlockFunction callback, void* user) {
    if (CurrentVisibility() == 0) return;
    for (TerrainNode* child : children)
        if (child) child->ApplyColours(colours, callback, user);
}

void TerrainBranch::ReleaseChildren() {
    for (TerrainNode*& child : children) {
        // Deleting a branch runs its destructor, which calls this again for the level below.
        if (child && child->IsBranch()) delete child;
        child = nullptr;
    }
}

void TerrainBranch::MergeChildBounds(bool heightsOnly) {
    bool first = true;
    for (const TerrainNode* child : children) {
        if (!child) continue;
        // The first child overwrites the old range instead of widening it; otherwise a branch
        // could never shrink after the ground was lowered.
        if (first) {
            if (!heightsOnly) {
                boxMin = child->boxMin;
                boxMax = child->boxMax;
            } else {
                boxMin.y = child->boxMin.y;
                boxMax.y = child->boxMax.y;
            }
            std::copy(child->footprintMin, child->footprintMin + 2, footprintMin);
            std::copy(child->footprintMax, child->footprintMax + 2, footprintMax);
            first = false;
            continue;
        }
        if (!heightsOnly) {
            boxMin.x = std::min(boxMin.x, child->boxMin.x);
            boxMin.z = std::min(boxMin.z, child->boxMin.z);
            boxMax.x = std::max(boxMax.x, child->boxMax.x);
            boxMax.z = std::max(boxMax.z, child->boxMax.z);
        }
        boxMin.y = std::min(boxMin.y, child->boxMin.y);
        boxMax.y = std::max(boxMax.y, child->boxMax.y);
        for (int a = 0; a < 2; ++a) {
            footprintMin[a] = std::min(footprintMin[a], child->footprintMin[a]);
            footprintMax[a] = std::max(footprintMax[a], child->footprintMax[a]);
        }
    }
    orientedBox.FromCorners(boxMin, boxMax);
    boundsDirty = 0;
}

void TerrainBranch::UpdateBounds() {
    for (TerrainNode* child : children)
        if (child) child->UpdateBounds();
    MergeChildBounds(false);
}

void TerrainBranch::RefreshHeights(bool force) {
    if (!boundsDirty && !force) return;
    boundsDirty = 0;
    // Clean children are not recomputed, but the merge below still reads their stored bounds,
    // since the branch's range depends on them too.
    for (TerrainNode* child : children)
        if (child && (force || child->boundsDirty)) child->RefreshHeights(force);
    MergeChildBounds(true);
}

TerrainRect::TerrainRect(int32_t index_, int column_, int row_, Location* owner_)
    : index(index_), column(static_cast<int16_t>(column_)), row(static_cast<int16_t>(row_)), owner(owner_) {}

TerrainRect::~TerrainRect() { delete tile; }

// The cast is unchecked: k must be 0..3, because the later slots hold side and centre vertices.
TerrainCornerVertex* TerrainRect::Corner(int k) const { return static_cast<TerrainCornerVertex*>(vertices[k]); }

void TerrainRect::UpdateBounds() {
    boxMin = {1e7f, 1e7f, 1e7f};
    boxMax = {-1e7f, -1e7f, -1e7f};
    // The drawing copies are kept with a tile too, so the ground is whole again when the tile goes.
    for (int k = 0; k < 9; ++k) positions[k] = vertices[kRowOrder[k]]->position;
    if (tile) {
        boxMin = tile->boundsMin;
        boxMax = tile->boundsMax;
        orientedBox.FromCorners(boxMin, boxMax);
        FinishBounds();
        return;
    }
    for (int k = 0; k < 9; ++k) {
        const Vec3& p = vertices[k]->position;
        // The corners alone set the x and z range, while all nine points count for height, as a
        // side or centre vertex may stand above or below the corners.
        if (k < 4) {
            boxMin.x = std::min(boxMin.x, p.x);
            boxMin.z = std::min(boxMin.z, p.z);
            boxMax.x = std::max(boxMax.x, p.x);
            boxMax.z = std::max(boxMax.z, p.z);
        }
        boxMin.y = std::min(boxMin.y, p.y);
        boxMax.y = std::max(boxMax.y, p.y);
    }
    orientedBox.FromCorners(boxMin, boxMax);
    FinishBounds();
}

// Leaves x and z as UpdateBounds set them, so it suits changes of height but not of position.
void TerrainRect::RefreshHeights(bool force) {
    if (!boundsDirty && !force) return;
    boxMin.y = 1e7f;
    boxMax.y = -1e7f;
    for (int k = 0; k < 9; ++k) {
        const float y = vertices[kRowOrder[k]]->position.y;
        positions[k].y = y;
        boxMin.y = std::min(boxMin.y, y);
        boxMax.y = std::max(boxMax.y, y);
    }
    // The ground copies above are refreshed even under a tile; just the box takes the tile's
    // heights.
    if (tile) {
        boxMin.y = tile->boundsMin.y;
        boxMax.y = tile->boundsMax.y;
    }
    orientedBox.FromCorners(boxMin, boxMax);
    const Vec3& c = orientedBox.centre;
    // Distance from the centre to the top corner: half extents 25, 10 and 25 give about 36.7. It
    // is taken before FinishBounds, so a water surface does not enlarge it.
    radius = std::sqrt((boxMax.x - c.x) * (boxMax.x - c.x) + (boxMax.y - c.y) * (boxMax.y - c.y) +
                       (boxMax.z - c.z) * (boxMax.z - c.z));
    FinishBounds();
}

// The order matters: footprint and terrainTop must use the ground's top before water raises the
// box. With ground at 12 and water at 20, terrainTop stays 12 while boxMax.y becomes 20.
void TerrainRect::FinishBounds() {
    ProjectFootprint(owner, boxMax.y);
    terrainTop = boxMax.y;
    if (waterSource && owner && owner->waterLevel > boxMax.y) boxMax.y = owner->waterLevel;
    boundsDirty = 0;
}

// Uses terrainTop because boxMax.y may already stand at the water level. The bounds must have been
// computed once before.
void TerrainRect::UpdateFootprint() { ProjectFootprint(owner, terrainTop); }

void TerrainRect::UpdateVisibility() {
    const int pass = CurrentRenderPass();
    visibility[pass] = BoxVisibility(boxMin, boxMax);
    // Under water the box reaches up to the surface; the ground alone may still be out of view.
    if (visibility[pass] == 1 && waterSource)
        groundVisibility[pass] = BoxVisibility(boxMin, {boxMax.x, terrainTop, boxMax.z});
    else
        groundVisibility[pass] = visibility[pass];
    // Must follow the stored result, which it reads to decide whether the rect counts.
    NoteVisibleWater();
}

void TerrainRect::SetVisibility(int value) {
    const int pass = CurrentRenderPass();
    visibility[pass] = groundVisibility[pass] = static_cast<int8_t>(value);
    // Rects under a wholly visible branch arrive here and skip UpdateVisibility, so their water
    // has to be noted here as well.
    NoteVisibleWater();
}

void TerrainRect::NoteVisibleWater() {
    if (CurrentRenderPass() != 0 || visibility[0] == 0 || !waterSource || !owner) return;
    Location& location = *owner;
    // A negative index means the rectangle is still empty. Rects at column 3, row 5 and column 7,
    // row 2 give columns 3..7 and rows 2..5. It just grows here, so it must be made negative again
    // before a new collection.
    if (location.visibleWaterIndex < 0) {
        location.visibleWaterIndex = location.visibleWaterLastColumn = column;
        location.visibleWaterFirstRow = location.visibleWaterLastRow = row;
        return;
    }
    location.visibleWaterIndex = std::min<int32_t>(location.visibleWaterIndex, column);
    location.visibleWaterLastColumn = std::max<int32_t>(location.visibleWaterLastColumn, column);
    location.visibleWaterFirstRow = std::min<int32_t>(location.visibleWaterFirstRow, row);
    location.visibleWaterLastRow = std::max<int32_t>(location.visibleWaterLastRow, row);
}

void TerrainRect::ApplyColours(const uint32_t* colours, TerrainColourBlockFunction callback, void* user) {
    if (CurrentVisibility() == 0 || !owner) return;
    // Each rect takes its low sides and centre, so every shared vertex is set once.
    for (int k : {0, 4, 7, 8}) {
        TerrainVertex* vertex = vertices[k];
        const int32_t at = vertex->column + owner->verticesX * vertex->row;
        // The offset is in bytes, four per colour: column 3, row 2 in a grid 101 vertices wide is
        // entry 205, offset 820. The call comes before the read so that the callback can act on
        // that block first.
        if (callback) callback(4 * at, 4, user);
        vertex->colour = colours[at];
    }
    // The tiles' blocks follow the vertices' colours in the same buffer.
    if (tile && tile->bent) tile->bent->ApplyLocatedColours(reinterpret_cast<const uint8_t*>(colours), callback, user);
}

int TerrainRect::QuarterAt(float x, float z) const {
    const Vec3& centre = vertices[8]->position;
    // A point exactly on a centre line belongs to the high side. Points outside the cell are not
    // rejected and still get a quarter.
    return (x >= centre.x ? 1 : 0) + (z >= centre.z ? 2 : 0);
}

void TerrainRect::QuarterVertices(TerrainVertex* out[4], int quarter) const {
    static constexpr int kStart[4] = {0, 4, 7, 8};
    if (quarter < 0 || quarter > 3) {
        out[0] = out[1] = out[2] = out[3] = nullptr;
        return;
    }
    out[0] = vertices[kStart[quarter]];
    out[1] = out[0]->NeighbourHighX();
    // The vertex links may end in null, so the diagonal vertex is looked up only when the high-x
    // one exists.
    out[2] = out[1] ? out[1]->NeighbourHighZ() : nullptr;
    out[3] = out[0]->NeighbourHighZ();
}

bool TerrainRect::QuarterRect(int32_t out[4], int quarter) const {
    // On failure out is left untouched, unlike QuarterVertices, which writes nulls.
    if ((quarter & 0x80) || quarter < 0 || quarter > 3) return false;
    static constexpr int kStart[4] = {0, 4, 7, 8};
    const TerrainVertex* start = vertices[kStart[quarter]];
    out[0] = start->column;
    out[1] = start->row;
    out[2] = start->column + 1;
    out[3] = start->row + 1;
    return true;
}

uint8_t TerrainRect::QuarterMark(int quarter) const {
    if (quarter < 0 || quarter > 3) return 0;
    // Two bits per quarter, quarter 0 lowest: 0x24 holds mark 1 for quarter 1 and mark 2 for
    // quarter 2.
    return static_cast<uint8_t>((quarterMarks >> (2 * quarter)) & 3);
}

void TerrainRect::SetQuarterMark(int quarter, uint8_t value) {
    if (quarter < 0 || quarter > 3) return;
    const int shift = 2 * quarter;
    // Clears the old pair before setting the new one. Setting quarter 1 of 0x24 to 2 gives 0x28; a
    // value above 3 loses its higher bits.
    quarterMarks = static_cast<uint8_t>((quarterMarks & ~(3u << shift)) | ((value & 3u) << shift));
}

uint8_t TerrainRect::QuarterZone(int quarter) const {
    if (quarter < 0 || quarter > 3) return 0;
    // One byte per quarter; the narrowing cast drops the quarters above the one asked for.
    return static_cast<uint8_t>(quarterZones >> (8 * quarter));
}

void TerrainRect::SetQuarterZone(int quarter, uint8_t zone) {
    if (quarter < 0 || quarter > 3) return;
    const int shift = 8 * quarter;
    // The zone is widened to unsigned before the shift, since a value of 128 or more moved up 24
    // bits would not fit a signed int.
    quarterZones = (quarterZones & ~(0xFFu << shift)) | (static_cast<uint32_t>(zone) << shift);
}
