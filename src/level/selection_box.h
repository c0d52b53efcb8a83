#pragma once
// The editor's two-point selection box: a drag over the ground spans an axis-aligned box that
// collects the static level objects (kind 0) or dynamic objects (kind 1) under it.

#include <cstdint>
#include <vector>

#include "foundation/math/vector.h"
#include "level/sector_tree.h"

class DynamicObject;
class Location;
class ObjectGroup;

class SelectionBox {
public:
    // Drags no longer than this select nothing, so a click does not pick.
    static constexpr float kMinDrag = 15.0f;

    void BeginStatic(const Vec3& point);
    void BeginDynamic(const Vec3& point);
    void SetEnd(const Vec3& point);
    // Fills the selection of the kind from the owner's objects.
    void Collect();
    int Count() const;
    // A new group of the static selection for the owner, the box reset; null when nothing is
    // selected (the box is left as it is).
    ObjectGroup* MakeGroup();
    void Reset();
    void DrawDebug(uint32_t flags) const;

    Vec3 start{};
    Vec3 end{};
    Vec3 boxMin{};
    Vec3 boxMax{};
    uint8_t built = 0;
    uint8_t kind = 0;
    uint8_t active = 0;
    float halfHeight = 0.0f;
    Location* owner = nullptr;
    LevelObjectList staticSelection;
    std::vector<DynamicObject*> dynamicSelection;

private:
    void Begin(const Vec3& point, uint8_t newKind, float newHalfHeight);
};
