/*
 * Collects the navigation quads under the box and blocks or frees them through stored pointers, so
 * the list must be emptied or rebuilt before those quads are destroyed.
 */
#include "events/path_control_box_placeholder.h"

#include "foundation/collision.h"
#include "level/navigation_map.h"
#include "world/location/location.h"

PathControlBox::PathControlBox() { kindMask = 4 | kKindBit; }

void PathControlBox::ClearPoints() { controlPoints.count = 0; }

void PathControlBox::RebuildPoints() {
    // Frees the old quads before the list forgets them, or they would stay blocked.
    if (currentLock) SetLock(false);
    controlPoints.count = 0;
    if (location && location->navigationMap) {
        Vec3 min, max;
        Mat34 matrix;
        if (GetBoundingBox(min, max, matrix)) {
            OrientedBox box;
            box.FromTransform(matrix, min, max);
            location->navigationMap->CollectInBox(controlPoints, box);
        }
    }
    if (currentLock) SetLock(true);
}

void PathControlBox::SetLock(bool locked) {
    for (int32_t i = controlPoints.count - 1; i >= 0; --i) controlPoints[i]->SetBlocked(locked ? 1 : 0);
}
