/*
 * Keeps the boxes and sun footprints of a terrain tree current. MarkBoundsDirty flags a node and
 * its ancestors, and RefreshHeights later follows the flags down and merges heights on the way
 * back up. UpdateBounds visits all nodes and also sets the x and z extents, which RefreshHeights
 * reuses, so it has to run first. Cells end both paths in FinishBounds.
 */
#include "world/terrain_node.h"

#include <algorithm>
#include <cmath>

#include "world/location.h"
#include "world/terrain_vertex.h"

void TerrainNode::MarkBoundsDirty() {
    // Ancestors are flagged too, because RefreshHeights stops at a branch whose own flag is clear
    // and would not reach this node.
    for (TerrainNode* node = this; node; node = node->parent) node->boundsDirty = 1;
}

void TerrainNode::ProjectFootprint(const Location* location, float top) {
    // Without a location the sun shines straight down, and the footprint equals the box seen from
    // above.
    const Vec3 sun = location ? location->sunDirection : Vec3{0.0f, -1.0f, 0.0f};
    footprintMin[0] = footprintMin[1] = 1e30f;
    footprintMax[0] = footprintMax[1] = -1e30f;
    // The bits of k pick a corner: k = 5 takes the high x, the low y and the high z.
    for (int k = 0; k < 8; ++k) {
        const float x = (k & 1) ? boxMax.x : boxMin.x;
        const float y = (k & 2) ? top : boxMin.y;
        const float z = (k & 4) ? boxMax.z : boxMin.z;
        // A horizontal sun casts no footprint beyond the box itself.
        const float t = sun.y != 0.0f ? -y / sun.y : 0.0f;
        // Follows the sun ray to height 0. A corner at height 10 under a sun of (0.5, -1, 0) has t
        // = 10 and lands 5 further along x.
        const float px = x + t * sun.x, pz = z + t * sun.z;
        footprintMin[0] = std::min(footprintMin[0], px);
        footprintMin[1] = std::min(footprintMin[1], pz);
        footprintMax[0] = std::max(footprintMax[0], px);
        footprintMax[1] = std::max(footprintMax[1], pz);
    }
}

void TerrainBranch::SetLocation(Location* location) {
    for (TerrainNode* child : children)
        if (child) child->SetLocation(location);
}

void TerrainBranch::ReleaseChildren() {
    for (TerrainNode*& child : children) {
        // Branches are deleted here, while other nodes are only forgotten and must be freed by
        // their owner.
        if (child && child->IsBranch()) delete child;
        child = nullptr;
    }
}

// The first child present seeds the values and the rest widen them. Without children box and
// footprint stay as they were, but the dirty flag is still cleared.
void TerrainBranch::MergeChildBounds(bool heightsOnly) {
    bool first = true;
    for (const TerrainNode* child : children) {
        if (!child) continue;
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
    // Children go first, since the merge below reads their boxes.
    for (TerrainNode* child : children)
        if (child && (force || child->boundsDirty)) child->RefreshHeights(force);
    MergeChildBounds(true);
}

TerrainRect::TerrainRect(int32_t index_, int column_, int row_, Location* owner_)
    : index(index_), column(static_cast<int16_t>(column_)), row(static_cast<int16_t>(row_)), owner(owner_) {}

void TerrainRect::UpdateBounds() {
    boxMin = {1e7f, 1e7f, 1e7f};
    boxMax = {-1e7f, -1e7f, -1e7f};
    for (int k = 0; k < 9; ++k) {
        const Vec3& p = vertices[k]->position;
        // The first four vertices are the corners and alone set the x and z extent; all nine count
        // for height.
        if (k < 4) {
            boxMin.x = std::min(boxMin.x, p.x);
            boxMin.z = std::min(boxMin.z, p.z);
            boxMax.x = std::max(boxMax.x, p.x);
            boxMax.z = std::max(boxMax.z, p.z);
        }
        boxMin.y = std::min(boxMin.y, p.y);
        boxMax.y = std::max(boxMax.y, p.y);
    }
    for (int k = 0; k < 9; ++k) positions[k] = vertices[kRowOrder[k]]->position;
    orientedBox.FromCorners(boxMin, boxMax);
    FinishBounds();
}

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
    orientedBox.FromCorners(boxMin, boxMax);
    const Vec3& c = orientedBox.centre;
    // The distance from the box centre to its highest corner, so the sphere encloses the box.
    radius = std::sqrt((boxMax.x - c.x) * (boxMax.x - c.x) + (boxMax.y - c.y) * (boxMax.y - c.y) +
                       (boxMax.z - c.z) * (boxMax.z - c.z));
    FinishBounds();
}

void TerrainRect::FinishBounds() {
    // The footprint and terrainTop use the ground before water raises the box: ground at 10 and
    // water at 12 give a terrainTop of 10 and a box top of 12.
    ProjectFootprint(owner, boxMax.y);
    terrainTop = boxMax.y;
    if (waterSource && owner && owner->waterLevel > boxMax.y) boxMax.y = owner->waterLevel;
    boundsDirty = 0;
}

int TerrainRect::QuarterAt(float x, float z) const {
    const Vec3& centre = vertices[8]->position;
    // Bit 0 is the x side and bit 1 the z side, so the result is 0 to 3. A point exactly on a
    // centre line belongs to the higher side.
    return (x >= centre.x ? 1 : 0) + (z >= centre.z ? 2 : 0);
}

uint8_t TerrainRect::QuarterZone(int quarter) const {
    if (quarter < 0 || quarter > 3) return 0;
    // Each quarter has one byte, quarter 0 the lowest; the cast drops the bytes above it.
    return static_cast<uint8_t>(quarterZones >> (8 * quarter));
}

void TerrainRect::SetQuarterZone(int quarter, uint8_t zone) {
    if (quarter < 0 || quarter > 3) return;
    const int shift = 8 * quarter;
    // Clears the quarter's byte before setting it, so the others survive: 0x11223344 with quarter
    // 1 and zone 0xAA becomes 0x1122AA44.
    quarterZones = (quarterZones & ~(0xFFu << shift)) | (static_cast<uint32_t>(zone) << shift);
}
