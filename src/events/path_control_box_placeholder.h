#pragma once
// Stand-in for the path-control box until level events land: a box that can lock the navigation
// quads inside it. Only the lock flags and the point-list operations the location calls exist yet.

#include <cstdint>

#include "foundation/dyn_array.h"
#include "models/model_object.h"

struct NavQuad;

class PathControlBox : public ModelObject {
public:
    static constexpr uint32_t kKindBit = 0x200;

    PathControlBox();

    // Empties the list of controlled quads.
    void ClearPoints();
    // Collects the quads inside the box again, moving the current lock over to them.
    void RebuildPoints();
    // Blocks (locked) or frees every controlled quad.
    void SetLock(bool locked);
    bool IsLocked() const { return currentLock != 0; }

    uint8_t lock = 0;         // as placed in the editor
    uint8_t currentLock = 0;  // as in effect now
    DynArray<NavQuad*> controlPoints{16};
};
