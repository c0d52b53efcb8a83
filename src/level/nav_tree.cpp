/*
 * Arranges the navigation cells in a tree whose branches split their rectangle into up to four
 * parts, down to single cells. Build fixes the ground rectangles and leaves heights at 0; once
 * cells hold quads, UpdateBounds carries their height range up from the leaves. UpdateVisibility
 * runs down the tree and stores the flag that Render and visible-only ray tests read, so it has to
 * run before them. Ray and box queries drop a whole subtree when its box is missed. Branches own
 * their children and cells own their quads.
 */
#include <algorithm>

#include "level/navigation_map.h"
#include "platform/render/render_device.h"
#include "foundation/math/fast_math.h"

namespace {

// Half the smallest power of two that is at least n: 10 -> 8, 8 -> 4, 3 -> 2, 1 -> 1.
void SetBounds(NavTreeNode& node, float minX, float minZ, float maxX, float maxZ) {
    // Heights are placeholders until UpdateBounds runs. The box is derived from the two corners
    // and must be made anew whenever they change.
    node.boundsMin = Vec3{minX, 0.0f, minZ};
    node.boundsMax = Vec3{maxX, 0.0f, maxZ};
    node.box.FromCorners(node.boundsMin, node.boundsMax);
}

}  // namespace

void NavTreeNode::UpdateVisibility() {
    // Without a render device the node counts as hidden, so nothing below it is drawn or hit by a
    // visible-only ray.
    visible = renderDevice ? renderDevice->IsBoxVisible(boundsMin, boundsMax, 0) : 0;
}

// Tests the box alone and leaves the outputs untouched; the overrides call it first as a cheap
// rejection before looking at children or quads.
bool NavTreeNode::RayHit(const Vec3& start, const Vec3& end, Vec3* /*point*/, float* /*best*/, NavQuad** /*quad*/,
                         AreaTriangle** /*triangle*/, bool onlyVisible) {
    if (onlyVisible && visible == 0) return false;
    // The segment holds a start and an offset, not two end points.
    Segment ray{start, Vec3{end.x - start.x, end.y - start.y, end.z - start.z}};
    return RayHitsBox(ray, box);
}

// ---- branch ----

void NavTreeBranch::DestroyChildren() {
    for (NavTreeNode*& child : children) {
        delete child;
        child = nullptr;
    }
    // Build appends at childCount and stops at four, so the count must return to 0 before the
    // branch can be filled again.
    childCount = 0;
}

// Stride 0 marks the outermost call, which sizes the flat cell array and then hands its row length
// to every nested call. All levels thus write into one array: with a stride of 4, the cell at x 3,
// z 2 goes to 2 * 4 + 3 = 11.
void NavTreeBranch::Build(int nx, int nz, float minX, float minZ, float maxX, float maxZ, DynArray<NavCell*>& cells,
                          int baseX, int baseZ, int stride) {
    if (nx <= 0 || nz <= 0) return;
    const float width = (maxX - minX) / static_cast<float>(nx);
    const float depth = (maxZ - minZ) / static_cast<float>(nz);
    if (stride == 0) {
        SetBounds(*this, minX, minZ, maxX, maxZ);
        cells.Clear();
        cells.growBy = nx * nz;
        cells.Resize(nx * nz);
        std::fill(cells.begin(), cells.end(), nullptr);
        stride = nx;
    }
    // The two parts add up to the whole: a split of 10 columns at 8 leaves 8 and 2. A part of 0,
    // as with a single row or column, is skipped below.
    const int xParts[2] = {TreeSplitPoint(nx), nx - TreeSplitPoint(nx)};
    const int zParts[2] = {TreeSplitPoint(nz), nz - TreeSplitPoint(nz)};
    int zOffset = 0;
    for (int zp : zParts) {
        int xOffset = 0;
        for (int xp : xParts) {
            if (xp > 0 && zp > 0 && childCount < 4) {
                const float x0 = minX + width * static_cast<float>(xOffset), x1 = x0 + width * static_cast<float>(xp);
                const float z0 = minZ + depth * static_cast<float>(zOffset), z1 = z0 + depth * static_cast<float>(zp);
                NavTreeNode* child;
                // A part longer than one cell in either direction needs another branch; a 1 x 1
                // part is a leaf.
                if (xp > 1 || zp > 1) {
                    auto* branch = new NavTreeBranch;
                    child = branch;
                    branch->map = map;
                    branch->parent = this;
                    branch->Build(xp, zp, x0, z0, x1, z1, cells, baseX + xOffset, baseZ + zOffset, stride);
                } else {
                    auto* cell = new NavCell;
                    child = cell;
                    cell->cellX = static_cast<int16_t>(baseX + xOffset);
                    cell->cellZ = static_cast<int16_t>(baseZ + zOffset);
                    cells[cell->cellZ * stride + cell->cellX] = cell;
                }
                child->parent = this;
                child->map = map;
                // A nested Build has a stride and does not set its own bounds, so the parent sets
                // them for branches and cells alike.
                SetBounds(*child, x0, z0, x1, z1);
                children[childCount++] = child;
            }
            xOffset += xp;
        }
        zOffset += zp;
    }
}

void NavTreeBranch::Render() {
    if (visible == 0) return;
    for (int i = 0; i < childCount; ++i) children[i]->Render();
}

void NavTreeBranch::UpdateBounds() {
    for (int i = 0; i < childCount; ++i) children[i]->UpdateBounds();
    if (childCount > 0) {
        // The range starts from the first child rather than from the node's old values, so it can
        // shrink as well as grow when the quads change.
        boundsMin.y = children[0]->boundsMin.y;
        boundsMax.y = children[0]->boundsMax.y;
        for (int i = 1; i < childCount; ++i) {
            boundsMin.y = std::min(boundsMin.y, children[i]->boundsMin.y);
            boundsMax.y = std::max(boundsMax.y, children[i]->boundsMax.y);
        }
    }
    box.FromCorners(boundsMin, boundsMax);
}

void NavTreeBranch::UpdateVisibility() {
    NavTreeNode::UpdateVisibility();
    for (int i = 0; i < childCount; ++i) {
        // Wholly inside means that no descendant needs its own box test. When this node is hidden
        // the children keep their old flags, which Render and visible-only rays do not reach,
        // since both stop here.
        if (visible == 2) children[i]->SetVisible(2);
        else if (visible == 1) children[i]->UpdateVisibility();
    }
}

void NavTreeBranch::SetVisible(int value) {
    visible = value;
    for (int i = 0; i < childCount; ++i) children[i]->SetVisible(value);
}

bool NavTreeBranch::RayHit(const Vec3& start, const Vec3& end, Vec3* point, float* best, NavQuad** quad,
                           AreaTriangle** triangle, bool onlyVisible) {
    if (!NavTreeNode::RayHit(start, end, point, best, quad, triangle, onlyVisible)) return false;
    bool hit = false;
    for (int i = 0; i < childCount; ++i) {
        if (!children[i]->RayHit(start, end, point, best, quad, triangle, onlyVisible)) continue;
        hit = true;
        // Without a best distance any hit will do. With one, the remaining children are still
        // tried, as they may hold a nearer hit.
        if (!best) break;
    }
    return hit;
}

// True says that the box overlaps the query, not that a quad was added.
bool NavTreeBranch::CollectInBox(DynArray<NavQuad*>& out, const OrientedBox& query) {
    if (!OrientedBoxOverlap(box, query)) return false;
    for (int i = 0; i < childCount; ++i) children[i]->CollectInBox(out, query);
    return true;
}

void NavTreeBranch::Clear() {
    for (int i = 0; i < childCount; ++i) children[i]->Clear();
}

// ---- cell ----

void NavCell::Render() {
    if (visible == 0 || !map) return;
    for (NavQuad* quad : quads) quad->Draw(*map);
}

void NavCell::UpdateBounds() {
    // A cell without quads gets the height range 0 to 0, and its parents include that in theirs.
    boundsMin.y = boundsMax.y = 0.0f;
    if (quads.count > 0 && map) {
        quads[0]->HeightRange(map->area, boundsMin.y, boundsMax.y);
        for (NavQuad* quad : quads) {
            float lo, hi;
            quad->HeightRange(map->area, lo, hi);
            boundsMin.y = std::min(boundsMin.y, lo);
            boundsMax.y = std::max(boundsMax.y, hi);
        }
    }
    box.FromCorners(boundsMin, boundsMax);
}

bool NavCell::RayHit(const Vec3& start, const Vec3& end, Vec3* point, float* best, NavQuad** quad,
                     AreaTriangle** triangle, bool onlyVisible) {
    if (!NavTreeNode::RayHit(start, end, point, best, quad, triangle, onlyVisible) || !map) return false;
    bool hit = false;
    for (NavQuad* candidate : quads) {
        if (!candidate->IntersectSegment(map->area, start, end, point, best, triangle)) continue;
        // With a best distance IntersectSegment reports only nearer hits, so the last quad stored
        // is the nearest and matches point and triangle.
        if (quad) *quad = candidate;
        hit = true;
        if (!best) break;
    }
    return hit;
}

bool NavCell::CollectInBox(DynArray<NavQuad*>& out, const OrientedBox& query) {
    if (!OrientedBoxOverlap(box, query)) return false;
    // A lone quad is added without a test of its own, so callers can receive one that does not
    // touch the query box.
    if (quads.count == 1) {
        out.Append(quads[0]);
        return true;
    }
    for (int32_t i = quads.count - 1; i >= 0; --i) {
        Vec3 lo = quads[i]->Corner(map->area, 0), hi = quads[i]->Corner(map->area, 2);
        // Corners 0 and 2 are already ordered in x and z, but the ground may fall between them, so
        // only the heights may need swapping.
        if (lo.y > hi.y) std::swap(lo.y, hi.y);
        OrientedBox diagonal;
        diagonal.FromCorners(lo, hi);
        if (OrientedBoxOverlap(diagonal, query)) out.Append(quads[i]);
    }
    return true;
}

void NavCell::Clear() {
    // Other pointers to these quads are not cleared here; NavigationMap::ClearNetwork drops its
    // own before it gets this far.
    for (NavQuad* quad : quads) delete quad;
    quads.Clear();
}
