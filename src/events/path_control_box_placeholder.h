#pragma once
// Stand-in for the path-control box until level events land: a box that can lock the navigation
// links inside it. Only the lock flags and the point-list operations the location calls exist yet.

#include <cstdint>
#include <vector>

#include "models/model_object.h"

class PathControlBox : public ModelObject {
public:
    static constexpr uint32_t kKindBit = 0x200;

    PathControlBox();

    // Empties the list of controlled links.
    void ClearPoints();
    // Collects the links inside the box again, moving the current lock over to them.
    void RebuildPoints();
    // Blocks (locked) or frees every controlled link.
    void SetLock(bool locked);
    bool IsLocked() const { return currentLock != 0; }

    uint8_t lock = 0;         // as placed in the editor
    uint8_t currentLock = 0;  // as in effect now
    std::vector<void*> controlPoints;
};
