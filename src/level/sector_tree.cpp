/*
 * Builds a tree of ground cells and answers view, ray, shadow and navigation queries by dropping
 * branches whose box or footprint fails the test. Adding or removing an object in a leaf marks the
 * path up to the root dirty, and RefreshBounds must then run from the root before queries can rely
 * on the heights, oriented boxes and footprints. View tests store a state per render pass in each
 * node they visit, which debug drawing and visible-only ray tests read later, so the view test of
 * that pass has to come first. Since an object can lie in several leaves, the result lists are
 * kept in creation order and searched before each insertion.
 */
#include "level/sector_tree.h"

#include <functional>

#include "app/draw/immediate_draw.h"
#include "foundation/draw/debug_draw.h"
#include "models/objects/level_object.h"
#include "models/mesh/mesh_instance.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "foundation/math/fast_math.h"

namespace {

constexpr uint32_t kPartlyVisibleColour = 0xff8888ffu;
constexpr uint32_t kWhollyVisibleColour = 0xffaa33ffu;

// First part of a split axis: half the smallest power of two not below n; below 2 stays whole.
// A marker or an object of another time of day is left out unless everything is shown.
bool SkippedByRules(LevelObject* object, bool showAll, bool markerVisible) {
    if (showAll) return false;
    if ((object->kindMask & LevelObject::kKindEditorMarker) && !markerVisible) return true;
    // A marker that may be shown still has to be active at the current time of day.
    return !object->IsActiveAtDayTime();
}

// Touching edges count as overlap: 0 to 300 and 300 to 600 overlap.
bool Overlaps(const float aMin[2], const float aMax[2], const float bMin[2], const float bMax[2]) {
    return aMax[0] >= bMin[0] && aMin[0] <= bMax[0] && aMax[1] >= bMin[1] && aMin[1] <= bMax[1];
}

}  // namespace

// A binary search that needs the list already in creation order. For objects made 1st, 3rd and 5th
// and a value made 4th, the middle one is older, so low becomes 2; the 5th is not older, so high
// becomes 2 and the slot is 2. The result may equal list.count, so callers check it before reading
// the slot.
int32_t CreationSlot(const LevelObjectList& list, const LevelObject* value) {
    int32_t low = 0, high = list.count;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (GameObject::MadeBefore(list[mid], value)) low = mid + 1;
        else high = mid;
    }
    return low;
}

bool InsertByCreation(LevelObjectList& list, LevelObject* value) {
    const int32_t at = CreationSlot(list, value);
    if (at < list.count && list[at] == value) return false;
    list.Insert(at, &value);
    return true;
}

// ---- SectorNode ----

int SectorNode::VisibleState() const { return visibleState[CurrentRenderPass()]; }

// Works from the current box, so the box must be set first. Without a location there is no sun
// direction, and the footprint is the box's own (x, z) rectangle.
void SectorNode::UpdateFootprint() {
    if (location) {
        ShadowFootprint(boxMin, boxMax, footprintMin, footprintMax, 0.0f, location->sunDirection);
        return;
    }
    footprintMin[0] = boxMin.x, footprintMin[1] = boxMin.z;
    footprintMax[0] = boxMax.x, footprintMax[1] = boxMax.z;
}

void SectorNode::TestVisibility(LevelObjectList& /*list*/, bool /*showAll*/) {
    // Without a render device the node counts as outside. Each pass has its own slot, so one pass
    // does not overwrite the other's result.
    visibleState[CurrentRenderPass()] =
        static_cast<uint8_t>(renderDevice ? renderDevice->IsBoxVisible(boxMin, boxMax, 0) : 0);
}

void SectorNode::SetVisibility(LevelObjectList& /*list*/, int state, bool /*showAll*/) {
    visibleState[CurrentRenderPass()] = static_cast<uint8_t>(state);
}

bool SectorNode::RayMeetsBox(const Segment& ray, bool visibleOnly) const {
    if (visibleOnly && VisibleState() == 0) return false;
    // Tests orientedBox, not boxMin and boxMax, so a change to the corners has no effect here
    // until FromCorners has run.
    return RayHitsBox(ray, orientedBox);
}

// A plain node answers for its box alone and leaves hit, distance and object untouched.
bool SectorNode::RayTest(const Segment& ray, Vec3&, float*, bool visibleOnly, int, int, LevelObject**) {
    return RayMeetsBox(ray, visibleOnly);
}

bool SectorNode::SegmentTest(const Vec3& start, const Vec3& end, Vec3& hit, float* bestSquaredDistance,
                             bool visibleOnly, int pickMask, int stateMask, LevelObject** object) {
    // The direction is the full, unnormalised difference, because SectorLeaf::RayTest adds it to
    // the origin to get the end back: from x = 10 to x = 40 it is 30.
    const Segment ray = {start, {end.x - start.x, end.y - start.y, end.z - start.z}};
    return RayTest(ray, hit, bestSquaredDistance, visibleOnly, pickMask, stateMask, object);
}

// Climbs all the way even past nodes that are already dirty, since the caller gets the root.
// Ancestors need the flag because SectorBranch::RefreshBounds does not descend into a clean
// branch.
SectorNode* SectorNode::MarkDirty() {
    SectorNode* node = this;
    for (;;) {
        node->dirty = 1;
        if (!node->parent) return node;
        node = node->parent;
    }
}

bool SectorNode::FootprintOverlaps(const float rectMin[2], const float rectMax[2]) const {
    return Overlaps(rectMin, rectMax, footprintMin, footprintMax);
}

bool SectorNode::BoxOverlaps(const float rectMin[2], const float rectMax[2]) const {
    const float lo[2] = {boxMin.x, boxMin.z}, hi[2] = {boxMax.x, boxMax.z};
    return Overlaps(rectMin, rectMax, lo, hi);
}

// ---- SectorBranch ----

void SectorBranch::Subdivide(int nx, int nz, float minX, float minZ, float maxX, float maxZ,
                             DynArray<SectorLeaf*>* leafTable, int columnOffset, int rowOffset, int tableWidth) {
    // An empty grid leaves the node as it was, with any children it has.
    if (nx <= 0 || nz <= 0) return;
    const float cellWidth = (maxX - minX) / static_cast<float>(nx);
    const float cellDepth = (maxZ - minZ) / static_cast<float>(nz);
    // Width 0 marks the root call. Nested calls receive the root's column count, so that leaf
    // indices use the full row length at any depth.
    if (tableWidth == 0) {
        tableWidth = nx;
        boxMin = {minX, 0.0f, minZ};
        boxMax = {maxX, 0.0f, maxZ};
        orientedBox.FromCorners(boxMin, boxMax);
        // A table that already has entries is not resized, so it must be large enough for the
        // whole grid.
        if (leafTable && leafTable->count == 0) {
            leafTable->Resize(nx * nz);
            for (SectorLeaf*& leaf : *leafTable) leaf = nullptr;
        }
    }
    // The two parts add up to the cell count; 5 cells split into 4 and 1. An axis of one cell has
    // a second part of 0, which the loops skip, so a node gets one, two or four children.
    const int xParts[2] = {TreeSplitPoint(nx), nx - TreeSplitPoint(nx)};
    const int zParts[2] = {TreeSplitPoint(nz), nz - TreeSplitPoint(nz)};
    // Children are appended at childCount below, so an earlier subtree has to be freed and the
    // count reset first.
    DestroyChildren();
    int zOffset = 0;
    for (int zp : zParts) {
        if (zp == 0) continue;
        int xOffset = 0;
        for (int xp : xParts) {
            if (xp == 0) continue;
            const float x0 = minX + static_cast<float>(xOffset) * cellWidth;
            const float z0 = minZ + static_cast<float>(zOffset) * cellDepth;
            const float x1 = x0 + static_cast<float>(xp) * cellWidth, z1 = z0 + static_cast<float>(zp) * cellDepth;
            SectorNode* child;
            if (xp < 2 && zp < 2) {
                auto* leaf = new SectorLeaf;
                leaf->location = location;
                // The offsets add up to the cell's place in the whole grid. Column 4 + 1 and row 2
                // + 0 in a table 6 wide give 5 + 2 * 6 = 17.
                if (leafTable) (*leafTable)[(columnOffset + xOffset) + (rowOffset + zOffset) * tableWidth] = leaf;
                child = leaf;
            } else {
                auto* branch = new SectorBranch;
                branch->location = location;
                branch->Subdivide(xp, zp, x0, z0, x1, z1, leafTable, columnOffset + xOffset, rowOffset + zOffset,
                                  tableWidth);
                child = branch;
            }
            children[childCount++] = child;
            child->parent = this;
            // A nested Subdivide does not set its own box, so the parent does it here for branches
            // and leaves alike. Heights stay 0 until RefreshBounds; new nodes start dirty, so the
            // first refresh reaches them.
            child->boxMin = {x0, 0.0f, z0};
            child->boxMax = {x1, 0.0f, z1};
            child->orientedBox.FromCorners(child->boxMin, child->boxMax);
            child->UpdateFootprint();
            xOffset += xp;
        }
        zOffset += zp;
    }
}

// Deleting a child branch frees its own subtree through its destructor. The objects listed in the
// leaves are not touched.
void SectorBranch::DestroyChildren() {
    for (int i = 0; i < childCount; ++i) {
        delete children[i];
        children[i] = nullptr;
    }
    childCount = 0;
}

void SectorBranch::DebugDraw(int argument) {
    if (VisibleState() == 0) return;
    for (int i = 0; i < childCount; ++i) children[i]->DebugDraw(argument);
}

void SectorBranch::RefreshBounds(bool force) {
    if (!dirty && !force) return;
    dirty = 0;
    for (int i = 0; i < childCount; ++i) {
        SectorNode* child = children[i];
        // A clean child returns at once, but its stored extent still counts below.
        child->RefreshBounds(force);
        // The first child replaces the old extent, so the box can shrink as well as grow. Children
        // spanning 0 to 5 and -2 to 3 give -2 to 5. An empty leaf spans 0 to 0 and therefore pulls
        // the range to include 0.
        if (i == 0 || child->boxMin.y < boxMin.y) boxMin.y = child->boxMin.y;
        if (i == 0 || child->boxMax.y > boxMax.y) boxMax.y = child->boxMax.y;
    }
    orientedBox.FromCorners(boxMin, boxMax);
    UpdateFootprint();
}

// Recomputes the footprints from the present boxes, whatever the dirty flags say. They depend on
// the location's sun direction, which can change while the boxes stay the same.
void SectorBranch::RefreshFootprints() {
    for (int i = 0; i < childCount; ++i) children[i]->RefreshFootprints();
    UpdateFootprint();
}

void SectorBranch::TestVisibility(LevelObjectList& list, bool showAll) {
    SectorNode::TestVisibility(list, showAll);
    const int state = VisibleState();
    for (int i = 0; i < childCount; ++i) {
        // Only a partly visible branch needs its children tested; a wholly visible one hands its
        // state down. At 0 the children are not visited and keep older states, so a reader has to
        // come down from the top and stop at this node.
        if (state == 1) children[i]->TestVisibility(list, showAll);
        else if (state == 2) children[i]->SetVisibility(list, 2, showAll);
    }
}

void SectorBranch::SetVisibility(LevelObjectList& list, int state, bool showAll) {
    SectorNode::SetVisibility(list, state, showAll);
    for (int i = 0; i < childCount; ++i) children[i]->SetVisibility(list, state, showAll);
}

bool SectorBranch::RayTest(const Segment& ray, Vec3& hit, float* bestSquaredDistance, bool visibleOnly, int pickMask,
                           int stateMask, LevelObject** object) {
    if (!RayMeetsBox(ray, visibleOnly)) return false;
    bool any = false;
    for (int i = 0; i < childCount; ++i) {
        if (!children[i]->RayTest(ray, hit, bestSquaredDistance, visibleOnly, pickMask, stateMask, object)) continue;
        // Children are not ordered along the ray. Without a distance the first hit is enough; with
        // one, the remaining children must still be tried, as a later one may hold a nearer hit.
        if (!bestSquaredDistance) return true;
        any = true;
    }
    return any;
}

void SectorBranch::CollectShadowCasters(LevelObjectList& list, const float rectMin[2], const float rectMax[2]) {
    // Uses the footprint and not the box, because a shadow can fall outside the cell that holds
    // its caster.
    if (!FootprintOverlaps(rectMin, rectMax)) return;
    for (int i = 0; i < childCount; ++i) children[i]->CollectShadowCasters(list, rectMin, rectMax);
}

void SectorBranch::CollectNavigationObjects(LevelObjectList& list1, LevelObjectList& list2, const float rectMin[2],
                                            const float rectMax[2]) {
    if (!BoxOverlaps(rectMin, rectMax)) return;
    for (int i = 0; i < childCount; ++i) children[i]->CollectNavigationObjects(list1, list2, rectMin, rectMax);
}

// ---- SectorLeaf ----

void SectorLeaf::Add(LevelObject* object) {
    // An object that was already listed changes nothing, so the tree is not marked dirty.
    if (InsertByCreation(objects, object)) MarkDirty();
}

// An object that is not listed is ignored, though the path to the root is still marked for a
// refresh.
void SectorLeaf::Remove(LevelObject* object) {
    const int32_t at = CreationSlot(objects, object);
    if (at < objects.count && objects[at] == object) objects.RemoveAt(at);
    MarkDirty();
}

void SectorLeaf::DebugDraw(int /*argument*/) {
    const int state = VisibleState();
    if (state == 0 || !renderDevice) return;
    // The cell's corners are in world coordinates, so no world matrix may apply.
    renderDevice->SetWorldMatrix(nullptr);
    renderDevice->SetTexture(0, 0);
    const uint32_t colour = state == 1 ? kPartlyVisibleColour : kWhollyVisibleColour;
    DrawWireBox(boxMin, boxMax, colour);
    // Occupied cells are also filled, in the outline's colour with the top byte changed:
    // 0xff8888ff becomes 0x338888ff.
    if (objects.count > 0) DrawBox(boxMin, boxMax, (colour & 0x00ffffffu) | 0x33000000u, nullptr);
}

void SectorLeaf::RefreshBounds(bool force) {
    if (!dirty && !force) return;
    dirty = 0;
    // With no objects to measure, the cell lies flat at height 0 and its footprint is the cell
    // rectangle itself.
    if (objects.count == 0) {
        boxMin.y = boxMax.y = 0.0f;
        footprintMin[0] = boxMin.x, footprintMin[1] = boxMin.z;
        footprintMax[0] = boxMax.x, footprintMax[1] = boxMax.z;
        return;
    }
    // Starts from the first object instead of the old extent, so the cell sinks again when a tall
    // object leaves. Only heights come from the objects; x and z remain the cell's.
    boxMin.y = objects[0]->boxMin.y;
    boxMax.y = objects[0]->boxMax.y;
    for (LevelObject* object : objects) {
        if (object->boxMin.y < boxMin.y) boxMin.y = object->boxMin.y;
        if (object->boxMax.y > boxMax.y) boxMax.y = object->boxMax.y;
    }
    orientedBox.FromCorners(boxMin, boxMax);
    UpdateFootprint();
}

void SectorLeaf::TestVisibility(LevelObjectList& list, bool showAll) {
    SectorNode::TestVisibility(list, showAll);
    if (VisibleState() == 0) return;
    for (LevelObject* object : objects) {
        if (SkippedByRules(object, showAll,
                           !(object->kindMask & LevelObject::kKindEditorMarker) || object->IsShownInGame()))
            continue;
        const int32_t at = CreationSlot(list, object);
        // Already accepted through another leaf in this walk, so the view test is not repeated.
        if (at < list.count && list[at] == object) continue;
        const bool visible = object->CheckVisible();
        // Resets the world matrix after each check, so one that CheckVisible may have set does not
        // carry over to the next object.
        if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
        if (visible) list.Insert(at, &object);
    }
}

void SectorLeaf::SetVisibility(LevelObjectList& list, int state, bool showAll) {
    SectorNode::SetVisibility(list, state, showAll);
    for (LevelObject* object : objects) {
        if (SkippedByRules(object, showAll, false)) continue;
        const int32_t at = CreationSlot(list, object);
        if (at < list.count && list[at] == object) continue;
        // The object takes over the node's state without a view test of its own.
        object->SetVisibleInPass(state != 0);
        list.Insert(at, &object);
    }
}

bool SectorLeaf::RayTest(const Segment& ray, Vec3& hit, float* bestSquaredDistance, bool visibleOnly, int pickMask,
                         int stateMask, LevelObject** object) {
    if (!RayMeetsBox(ray, visibleOnly)) return false;
    const Vec3 end = {ray.origin.x + ray.direction.x, ray.origin.y + ray.direction.y, ray.origin.z + ray.direction.z};
    bool any = false;
    for (LevelObject* candidate : objects) {
        // A visible cell can still hold objects outside the view, so each one is checked too.
        if (visibleOnly && !candidate->IsVisibleInPass()) continue;
        // A mask of 0 switches the filter off; otherwise one shared bit is enough. Mask 6 accepts
        // pickBits 4 and rejects pickBits 1.
        if (pickMask != 0 && (candidate->pickBits & pickMask) == 0) continue;
        if (!candidate->RayPick(hit, ray.origin, end, bestSquaredDistance, visibleOnly, stateMask)) continue;
        if (!bestSquaredDistance) {
            if (object) *object = candidate;
            return true;
        }
        // Later hits overwrite earlier ones. The last one written is the nearest as long as
        // RayPick succeeds only for hits closer than the distance so far.
        if (object) *object = candidate;
        any = true;
    }
    return any;
}

void SectorLeaf::CollectShadowCasters(LevelObjectList& list, const float rectMin[2], const float rectMax[2]) {
    if (!FootprintOverlaps(rectMin, rectMax)) return;
    for (LevelObject* object : objects) {
        if ((object->kindMask & LevelObject::kKindEditorMarker) || !object->CastsShadow()) continue;
        // The leaf's footprint covers all its objects together, so each object's own is tested
        // again. Casters met in several leaves are entered once.
        if (Overlaps(rectMin, rectMax, object->footprintMin, object->footprintMax)) InsertByCreation(list, object);
    }
}

void SectorLeaf::CollectNavigationObjects(LevelObjectList& list1, LevelObjectList& list2, const float rectMin[2],
                                          const float rectMax[2]) {
    if (!BoxOverlaps(rectMin, rectMax)) return;
    for (LevelObject* object : objects) {
        const int roles = object->GetPathMeshFlags();
        if (roles == 0) continue;
        const float lo[2] = {object->boxMin.x, object->boxMin.z}, hi[2] = {object->boxMax.x, object->boxMax.z};
        if (!Overlaps(rectMin, rectMax, lo, hi)) continue;
        // The roles are separate bits, so one object can enter both lists.
        if (roles & kSpecialCutPaths) InsertByCreation(list1, object);
        if (roles & kSpecialPaths) InsertByCreation(list2, object);
    }
}
