#pragma once
// The spatial index of a location's static level objects: the ground is cut into square cells of
// 300 units, one leaf per cell, and branches group the cells in power-of-two blocks so that view
// tests, ray tests and rectangle queries drop whole blocks at once. An object is listed in every leaf
// its world box covers; the level object manager owns the tree and places the objects.

#include <cstdint>

#include "foundation/math/collision.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"

class LevelObject;
class Location;
class SectorBranch;
class SectorLeaf;

using LevelObjectList = DynArray<LevelObject*>;

class SectorNode {
public:
    static constexpr float kCellSize = 300.0f;

    SectorNode() = default;
    SectorNode(const SectorNode&) = delete;
    SectorNode& operator=(const SectorNode&) = delete;
    virtual ~SectorNode() = default;

    // Editor display of the view test's result (the argument is passed on unused).
    virtual void DebugDraw(int /*argument*/) {}
    // Recomputes the vertical extent below a dirty node (every node with force).
    virtual void RefreshBounds(bool /*force*/) {}
    // The box carried along the sun onto y = 0.
    virtual void UpdateFootprint();
    virtual void RefreshFootprints() { UpdateFootprint(); }
    // The view test of the current render pass; fills list (in creation order, no repeats).
    virtual void TestVisibility(LevelObjectList& list, bool showAll);
    // Hands a known view state down without testing the objects.
    virtual void SetVisibility(LevelObjectList& /*list*/, int state, bool /*showAll*/);
    // The ray origin .. origin + direction against the objects below. Without bestSquaredDistance
    // the first hit ends the walk; with it, object receives the nearest object hit.
    virtual bool RayTest(const Segment& ray, Vec3& hit, float* bestSquaredDistance, bool visibleOnly, int pickMask,
                         int stateMask, LevelObject** object);
    // Objects whose shadow may fall into the (x, z) rectangle.
    virtual void CollectShadowCasters(LevelObjectList& /*list*/, const float /*rectMin*/[2],
                                      const float /*rectMax*/[2]) {}
    // Objects with navigation role 1 into list1 and role 4 into list2, within the (x, z) rectangle.
    virtual void CollectNavigationObjects(LevelObjectList& /*list1*/, LevelObjectList& /*list2*/,
                                          const float /*rectMin*/[2], const float /*rectMax*/[2]) {}

    bool SegmentTest(const Vec3& start, const Vec3& end, Vec3& hit, float* bestSquaredDistance, bool visibleOnly,
                     int pickMask, int stateMask, LevelObject** object);
    // Flags this node and every ancestor for a new vertical extent; returns the root.
    SectorNode* MarkDirty();
    int VisibleState() const;

    Vec3 boxMin = {0.0f, 0.0f, 0.0f}, boxMax = {0.0f, 0.0f, 0.0f};
    OrientedBox orientedBox = {};
    SectorNode* parent = nullptr;
    uint8_t visibleState[2] = {0, 0};  // per render pass: 0 outside, 1 partly, 2 wholly inside
    uint8_t dirty = 1;
    float footprintMin[2] = {0.0f, 0.0f}, footprintMax[2] = {0.0f, 0.0f};  // (x, z)
    Location* location = nullptr;

protected:
    // The box test shared by every ray test.
    bool RayMeetsBox(const Segment& ray, bool visibleOnly) const;
    // The rectangle overlaps the footprint; touching counts.
    bool FootprintOverlaps(const float rectMin[2], const float rectMax[2]) const;
    bool BoxOverlaps(const float rectMin[2], const float rectMax[2]) const;
};

class SectorBranch : public SectorNode {
public:
    ~SectorBranch() override { DestroyChildren(); }

    void DebugDraw(int argument) override;
    void RefreshBounds(bool force) override;
    void RefreshFootprints() override;
    void TestVisibility(LevelObjectList& list, bool showAll) override;
    void SetVisibility(LevelObjectList& list, int state, bool showAll) override;
    bool RayTest(const Segment& ray, Vec3& hit, float* bestSquaredDistance, bool visibleOnly, int pickMask,
                 int stateMask, LevelObject** object) override;
    void CollectShadowCasters(LevelObjectList& list, const float rectMin[2], const float rectMax[2]) override;
    void CollectNavigationObjects(LevelObjectList& list1, LevelObjectList& list2, const float rectMin[2],
                                  const float rectMax[2]) override;

    // Builds the subtree of nx x nz cells over the rectangle. On the root (tableWidth 0) the box
    // becomes the rectangle and an empty leafTable is sized nx x nz; each leaf is stored in it at
    // its row-major place.
    void Subdivide(int nx, int nz, float minX, float minZ, float maxX, float maxZ, DynArray<SectorLeaf*>* leafTable,
                   int columnOffset, int rowOffset, int tableWidth);
    void DestroyChildren();

    SectorNode* children[4] = {nullptr, nullptr, nullptr, nullptr};  // owned
    uint8_t childCount = 0;
};

class SectorLeaf : public SectorNode {
public:
    void DebugDraw(int argument) override;
    void RefreshBounds(bool force) override;
    void TestVisibility(LevelObjectList& list, bool showAll) override;
    void SetVisibility(LevelObjectList& list, int state, bool showAll) override;
    bool RayTest(const Segment& ray, Vec3& hit, float* bestSquaredDistance, bool visibleOnly, int pickMask,
                 int stateMask, LevelObject** object) override;
    void CollectShadowCasters(LevelObjectList& list, const float rectMin[2], const float rectMax[2]) override;
    void CollectNavigationObjects(LevelObjectList& list1, LevelObjectList& list2, const float rectMin[2],
                                  const float rectMax[2]) override;

    // Lists the object once, at its place in creation order.
    void Add(LevelObject* object);
    void Remove(LevelObject* object);

    LevelObjectList objects;  // in creation order, not owned
};

// The sector lists keep their objects in creation order rather than by address, so that the
// visible list, and what is drawn or animated from it, comes out the same in every run.
// Where value sits in a list in creation order (the first slot not below it).
int32_t CreationSlot(const LevelObjectList& list, const LevelObject* value);
// Inserts value at its place in creation order unless it is there; false when it was there.
bool InsertByCreation(LevelObjectList& list, LevelObject* value);
