/*
 * Holds a script back by a camera path's start and stop flags, clears those flags, and turns the
 * user camera to a path's first key.
 */
#include "characters/ai/behaviour_command.h"

#include <string>

#include "app/camera/camera.h"
#include "app/camera/camera_paths.h"
#include "events/camera/camera_path.h"
#include "world/location/location.h"

// Start 0 holds, start 1 with stop 0 still holds, and both set releases. Flags left from an
// earlier run would release at once unless cleared.
bool CameraAnimationPending(const BehaviourCommandList& list, const char* path) {
    std::string flag;
    CameraStartHookName(path, flag);
    if (list.GetFlag(flag.c_str(), 0) == 0) return true;
    CameraStopHookName(path, flag);
    return list.GetFlag(flag.c_str(), 1) == 0;
}

void ClearCameraAnimationFlags(BehaviourCommandList& list, const char* path) {
    std::string flag;
    CameraStartHookName(path, flag);
    list.SetFlag(flag.c_str(), 0);
    CameraStopHookName(path, flag);
    list.SetFlag(flag.c_str(), 0);
}

void SetUserCameraFromPath(Location* location, const char* name) {
    if (!location || !name) return;
    const CameraPath* path = location->camera.FindPath(name);
    Vec3 position;
    float rx = 0.0f, ry = 0.0f;
    // Setting yaw and targetYaw together leaves no turn between them.
    if (path && path->keys.count > 0 && path->keys[0]->GetPose(&position, &rx, &ry))
        location->camera.yaw = location->camera.targetYaw = ry;
}
