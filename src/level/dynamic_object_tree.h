#pragma once
// The quadtree of a location's dynamic objects. Its leaves are the 250-unit cells of the registry's
// grid (reached directly through the registry's leaf table); its branches let a render pass skip
// whole parts of the grid that are out of view. The x and z extents are fixed when the tree is
// built; the y extents follow the objects through refits of the paths marked dirty.

#include <cstdint>
#include <vector>

#include "foundation/math/collision.h"
#include "foundation/math/matrix.h"

class DynamicObject;
class Location;

class DynamicQuadNode {
public:
    DynamicQuadNode() = default;
    DynamicQuadNode(const DynamicQuadNode&) = delete;
    DynamicQuadNode& operator=(const DynamicQuadNode&) = delete;
    virtual ~DynamicQuadNode() = default;

    // The cell boxes in the debug display (the location's debug flag 0x400).
    virtual void DrawDebug(int /*flags*/) {}
    // Recomputes the y extents of a dirty node (any node with force) from what it holds.
    virtual void Refit(bool /*force*/) {}
    // Tests the box against the view of the current render pass and stores the answer.
    virtual void CollectVisible(std::vector<DynamicObject*>& list);

    // Marks the node and every ancestor for a refit; the root.
    DynamicQuadNode* SetDirty();
    bool IsVisibleInCurrentPass() const;

    Vec3 boxMin = {0.0f, 0.0f, 0.0f};
    Vec3 boxMax = {0.0f, 0.0f, 0.0f};
    OrientedBox bounds = {};  // the box as an oriented box, rebuilt by a refit
    DynamicQuadNode* parent = nullptr;
    uint8_t visible[2] = {0, 0};  // per render pass
    uint8_t dirty = 1;
    Location* location = nullptr;
};

class DynamicQuadLeaf;

class DynamicQuadBranch : public DynamicQuadNode {
public:
    ~DynamicQuadBranch() override { DeleteChildren(); }

    void DrawDebug(int flags) override;
    void Refit(bool force) override;
    void CollectVisible(std::vector<DynamicObject*>& list) override;

    // Splits columns x rows cells over min..max (x, z) into children, each widened by margin in x and
    // z; each cell becomes a leaf stored in leafTable at rowWidth x row + column. The top call passes
    // rowWidth 0: it sets this branch's own box, unwidened, and sizes an empty table.
    void Build(int columns, int rows, float minX, float minZ, float maxX, float maxZ, float margin,
               std::vector<DynamicQuadLeaf*>* leafTable, int firstColumn, int firstRow, int rowWidth);
    void DeleteChildren();

    DynamicQuadNode* children[4] = {nullptr, nullptr, nullptr, nullptr};  // owned, filled from the first
    uint8_t childCount = 0;
};

class DynamicQuadLeaf : public DynamicQuadNode {
public:
    void DrawDebug(int flags) override;
    void Refit(bool force) override;
    void CollectVisible(std::vector<DynamicObject*>& list) override;

    // Inserts the object at its place in creation order and marks the path dirty; nothing when present.
    void AddObject(DynamicObject* object);
    // Removes the object when present; the path is marked dirty in either case.
    void RemoveObject(DynamicObject* object);

    int16_t column = 0;
    int16_t row = 0;
    int32_t stamp = 0;  // the registry's collectStamp of the last collection that saw the cell
    // Sorted by creation order, not by address: every walk of a cell (the queries, the visible
    // lists) then comes out the same in every run. Not owned.
    std::vector<DynamicObject*> objects;
};

class QuadTree {
public:
    // Shutdown still calls this; the dynamic-object tree allocates its nodes one by one and keeps no
    // pool, so there is nothing to free.
    static void FreeNodePool() {}
};
