/*
 * Builds a tree of boxes over a grid, keeps each cell's objects sorted, and gathers the objects in
 * view for a render pass. Linking or unlinking an object marks the path from its leaf to the root
 * dirty; Refit then follows the dirty nodes down and sets heights on the way back up.
 * CollectVisible tests these boxes from the top and stops at a branch out of view, so a refit has
 * to come before it for the heights to count. The answers are kept per pass, and the debug drawing
 * reads them afterwards.
 */
#include "level/dynamic_object_tree.h"

#include <algorithm>
#include <functional>

#include "app/draw/immediate_draw.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "level/dynamic_object_manager.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "foundation/math/fast_math.h"

namespace {

void RebuildBounds(DynamicQuadNode& node) { node.bounds.FromCorners(node.boxMin, node.boxMax); }

}  // namespace

// --- node ---

DynamicQuadNode* DynamicQuadNode::SetDirty() {
    // Climbs to the root even through nodes already dirty. Refit turns back at a clean branch, so
    // one clean ancestor would hide the changed leaf from it.
    DynamicQuadNode* node = this;
    for (;;) {
        node->dirty = 1;
        if (!node->parent) return node;
        node = node->parent;
    }
}

bool DynamicQuadNode::IsVisibleInCurrentPass() const { return visible[CurrentRenderPass() & 1] != 0; }

// The device's answer as it is: 0 outside, 1 partly, 2 wholly in view (the debug colours tell the
// last two apart).
void DynamicQuadNode::CollectVisible(std::vector<DynamicObject*>& /*list*/) {
    // With no render device the answer is 0, so the walk ends here and nothing is collected.
    const int answer = renderDevice ? renderDevice->IsBoxVisible(boxMin, boxMax, 0) : 0;
    visible[CurrentRenderPass() & 1] = static_cast<uint8_t>(answer);
}

// --- branch ---

void DynamicQuadBranch::DeleteChildren() {
    for (DynamicQuadNode*& child : children) {
        // Children fill the array from the front, so the first null ends them. A leaf table keeps
        // its pointers to the deleted leaves and must be refilled or emptied before its next use.
        if (!child) break;
        delete child;
        child = nullptr;
    }
    childCount = 0;
}

void DynamicQuadBranch::Build(int columns, int rows, float minX, float minZ, float maxX, float maxZ, float margin,
                              std::vector<DynamicQuadLeaf*>* leafTable, int firstColumn, int firstRow,
                              int rowWidth) {
    if (columns <= 0 || rows <= 0) return;
    const float cellWidth = (maxX - minX) / static_cast<float>(columns);
    const float cellDepth = (maxZ - minZ) / static_cast<float>(rows);
    // Nested calls get the full grid width, never 0, so they skip this block; their box is set by
    // the parent once they return.
    if (rowWidth == 0) {
        boxMin = {minX, 0.0f, minZ};
        boxMax = {maxX, 0.0f, maxZ};
        RebuildBounds(*this);
        if (leafTable && leafTable->empty())
            leafTable->assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), nullptr);
        rowWidth = columns;
    }
    DeleteChildren();
    const int columnParts[2] = {TreeSplitPoint(columns), columns - TreeSplitPoint(columns)};
    const int rowParts[2] = {TreeSplitPoint(rows), rows - TreeSplitPoint(rows)};
    int rowsPlaced = 0;
    for (int rowPart : rowParts) {
        if (rowPart == 0) continue;
        int columnsPlaced = 0;
        for (int columnPart : columnParts) {
            if (columnPart == 0) continue;
            // Offsets count from this node's unwidened corner, so margins do not add up from level
            // to level.
            const float x0 = minX + static_cast<float>(columnsPlaced) * cellWidth;
            const float z0 = minZ + static_cast<float>(rowsPlaced) * cellDepth;
            const float x1 = x0 + static_cast<float>(columnPart) * cellWidth;
            const float z1 = z0 + static_cast<float>(rowPart) * cellDepth;
            DynamicQuadNode* child;
            if (columnPart > 1 || rowPart > 1) {
                auto* branch = new DynamicQuadBranch;
                // Set before the nested Build, which hands its own location on to the children it
                // makes.
                branch->location = location;
                branch->Build(columnPart, rowPart, x0, z0, x1, z1, margin, leafTable, firstColumn + columnsPlaced,
                              firstRow + rowsPlaced, rowWidth);
                child = branch;
            } else {
                auto* leaf = new DynamicQuadLeaf;
                leaf->column = static_cast<int16_t>(firstColumn + columnsPlaced);
                leaf->row = static_cast<int16_t>(firstRow + rowsPlaced);
                // Uses the width of the whole grid, not of this part: with 8 columns, row 2 and
                // column 3 give 2 x 8 + 3 = 19.
                const size_t index = static_cast<size_t>(rowWidth) * static_cast<size_t>(leaf->row) +
                                     static_cast<size_t>(leaf->column);
                if (leafTable && index < leafTable->size()) (*leafTable)[index] = leaf;
                child = leaf;
            }
            child->location = location;
            child->parent = this;
            // With a margin of 35, a cell from 0 to 250 gets a box from -35 to 285, so
            // neighbouring boxes overlap.
            child->boxMin = {x0 - margin, 0.0f, z0 - margin};
            child->boxMax = {x1 + margin, 0.0f, z1 + margin};
            RebuildBounds(*child);
            children[childCount++] = child;
            columnsPlaced += columnPart;
        }
        rowsPlaced += rowPart;
    }
}

void DynamicQuadBranch::DrawDebug(int flags) {
    if (!IsVisibleInCurrentPass()) return;
    for (int i = 0; i < childCount; ++i) children[i]->DrawDebug(flags);
}

void DynamicQuadBranch::Refit(bool force) {
    if (!dirty && !force) return;
    dirty = 0;
    if (childCount == 0) return;
    for (int i = 0; i < childCount; ++i) children[i]->Refit(force);
    // The children are refitted first, as their heights are joined here. An empty leaf counts as
    // height 0: children at 5..12 and 0..0 give 0..12.
    boxMin.y = children[0]->boxMin.y;
    boxMax.y = children[0]->boxMax.y;
    for (int i = 1; i < childCount; ++i) {
        boxMin.y = std::min(boxMin.y, children[i]->boxMin.y);
        boxMax.y = std::max(boxMax.y, children[i]->boxMax.y);
    }
    RebuildBounds(*this);
}

void DynamicQuadBranch::CollectVisible(std::vector<DynamicObject*>& list) {
    DynamicQuadNode::CollectVisible(list);
    // Below a branch out of view the children keep the answers of an earlier collection, so a
    // node's answer holds only when its ancestors are visible too.
    if (!IsVisibleInCurrentPass()) return;
    for (int i = 0; i < childCount; ++i) children[i]->CollectVisible(list);
}

// --- leaf ---

void DynamicQuadLeaf::AddObject(DynamicObject* object) {
    // The binary search relies on the list staying in MadeBefore order; the pointer comparison
    // then tells whether the object is already linked.
    auto at = std::lower_bound(objects.begin(), objects.end(), object, GameObject::MadeBefore);
    if (at != objects.end() && *at == object) return;
    objects.insert(at, object);
    SetDirty();
}

void DynamicQuadLeaf::RemoveObject(DynamicObject* object) {
    auto at = std::lower_bound(objects.begin(), objects.end(), object, GameObject::MadeBefore);
    if (at != objects.end() && *at == object) objects.erase(at);
    SetDirty();
}

void DynamicQuadLeaf::DrawDebug(int /*flags*/) {
    if (!IsVisibleInCurrentPass() || !renderDevice) return;
    renderDevice->SetWorldMatrix(identityMatrix);
    renderDevice->SetTexture(0, 0);
    // Only 1 or 2 gets this far, since 0 returned above. The filled box takes the same colour with
    // its top byte replaced: 0xFF8888FF becomes 0x338888FF.
    const uint32_t colour = visible[CurrentRenderPass() & 1] == 1 ? 0xFF8888FFu : 0xFFAA33FFu;
    DrawWireBox(boxMin, boxMax, colour);
    if (!objects.empty()) DrawBox(boxMin, boxMax, (colour & 0x00FFFFFFu) | 0x33000000u, nullptr);
}

void DynamicQuadLeaf::Refit(bool force) {
    if (!dirty && !force) return;
    dirty = 0;
    if (objects.empty()) {
        boxMin.y = boxMax.y = 0.0f;
        return;
    }
    float low = 0.0f, high = 0.0f;
    for (size_t i = 0; i < objects.size(); ++i) {
        float objectLow, objectHigh;
        objects[i]->VerticalExtent(objectLow, objectHigh);
        // The first object sets the range instead of widening the initial zeros: objects at 5..8
        // and 6..12 give 5..12, not 0..12.
        low = i == 0 ? objectLow : std::min(low, objectLow);
        high = i == 0 ? objectHigh : std::max(high, objectHigh);
    }
    boxMin.y = low;
    boxMax.y = high;
    RebuildBounds(*this);
}

void DynamicQuadLeaf::CollectVisible(std::vector<DynamicObject*>& list) {
    DynamicQuadNode::CollectVisible(list);
    if (!IsVisibleInCurrentPass()) return;
    DynamicObjectManager* manager = location ? location->dynamicObjects : nullptr;
    const int pass = CurrentRenderPass() & 1;
    if (manager) {
        stamp = manager->collectStamp;
        if (pass == 0) {
            // The range only widens here, so it must be reset before a new collection: columns
            // 4..6 become 4..9 when column 9 is seen.
            int32_t* range = manager->visibleCellRange;
            range[0] = std::min<int32_t>(range[0], column);
            range[1] = std::min<int32_t>(range[1], row);
            range[2] = std::max<int32_t>(range[2], column);
            range[3] = std::max<int32_t>(range[3], row);
        }
    }
    // CheckVisible must not link or unlink objects of this cell, as that would invalidate the
    // loop.
    for (DynamicObject* object : objects) {
        if (object->CheckVisible()) list.push_back(object);
        // Restored after each object, listed or not, so the next check and the next box test start
        // from the identity matrix.
        if (renderDevice) renderDevice->SetWorldMatrix(identityMatrix);
    }
}
