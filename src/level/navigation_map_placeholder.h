#pragma once
// Stand-in for the navigation map until it lands: quads placed by hand (tests), found by their
// packed id, as the highest one at or below a height, or as the one nearest a height near a ground
// point.

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

class Location;

struct NavQuad {
    int32_t PackedId() const { return packedId; }
    // The hide value of the object that carries the quad; 0 without one.
    float CarrierHideValue() const { return carrierHide; }

    Vec3 centre = {0.0f, 0.0f, 0.0f};
    int32_t packedId = 0;
    float carrierHide = 0.0f;
};

// Where the ray through the mouse pointer met the walk network at the last renewal.
struct NavRayPick {
    Vec3 point = {0.0f, 0.0f, 0.0f};
    NavQuad* element = nullptr;  // the element hit; null when nothing was
    float distance = 1e10f;      // 1e10: nothing hit
};

// A walkable position near a point, as the last search found it.
struct NavWalkablePick {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    NavQuad* reference = nullptr;  // null: the last search found nothing
};

class NavigationMap {
public:
    static constexpr float kCellSize = 25.0f;

    // Among the quads of the cell at (x, z) whose centre is not above y, the highest; y receives its
    // centre height. False, with quad and y unchanged, when there is none.
    bool QuadBelowHeight(float x, float& y, float z, NavQuad*& quad) const;
    // Among the quads of the cell at (x, z), the one whose centre height is nearest y (a later quad
    // only when strictly nearer); y receives its centre height. False, unchanged, when there is none.
    bool QuadNearestHeight(float x, float& y, float z, NavQuad*& quad) const;
    NavQuad* QuadFromPackedId(int32_t id) const;
    // Remembers the location and takes twice its terrain cell counts as the navigation cells.
    void BuildCells(Location* owner);
    // Forgets the carrier record of a level object's runtime id; nothing to forget yet.
    void RemoveCarrier(int32_t /*objectId*/) {}

    // Renewed by the location's update; the GUI drops held items only while walkablePick has a
    // reference, at mouseRayPick's point.
    NavRayPick mouseRayPick;
    NavWalkablePick walkablePick;
    std::vector<NavQuad*> quads;  // not owned
    Location* location = nullptr;
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
};
