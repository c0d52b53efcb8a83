#pragma once
// The pending way from one location to another: where the traveller comes from (the source half)
// and where it goes (the target half). Portals, gateways and the hero's way home fill it; using it
// makes the object the traveller and asks the session for the change at its next frame step.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/math/vector.h"

class GameObject;

class LocationLink {
public:
    // The target: the location (lower-cased) and the entry object to arrive at (none: the box that
    // leads back, or the traveller's own position). portal 1 through a portal, 0 a gateway.
    void Set(const char* name, const char* entry, int32_t portalFlag);
    // The target with a position and direction to arrive at instead of an entry object.
    void SetTarget(const char* name, const Vec3* position, const Vec3* direction, int32_t portalFlag);
    // The source; its drop-previous flag is cleared with it.
    void SetSource(const char* name, const Vec3* position, const Vec3* direction);
    // The source from the current location's name, the object's position and its location's camera.
    void Prepare(GameObject* object);
    // With a target: the object (when registered) becomes the only traveller and the target location
    // is loaded at the next frame step.
    void Use(GameObject* object);
    void ClearSource();
    void ClearTarget();
    // Forgets both halves of the pending link.
    void Clear() {
        ClearSource();
        ClearTarget();
    }

    // Source half.
    std::optional<std::string> sourceName;  // lower-cased
    std::optional<Vec3> sourcePosition;
    std::optional<Vec3> sourceDirection;
    uint8_t unloadOld = 0;  // the location left is unloaded after the change
    // Target half.
    std::optional<std::string> targetName;  // lower-cased
    std::optional<std::string> entryName;
    std::optional<Vec3> targetPosition;
    std::optional<Vec3> targetDirection;
    int32_t portal = 0;
};
