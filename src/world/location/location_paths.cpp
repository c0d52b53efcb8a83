// The navigation network of a location and the path-control boxes that lock parts of it.

#include "events/fields/field_effect_manager.h"
#include "events/path_control_box.h"
#include "fx/core/effect_list.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "world/location/location.h"

namespace {

// Path-control boxes can stand in either list, so both are searched; the kind bit is what makes
// the downcast valid.
template <class Visit>
void ForEachPathControl(Location& location, Visit visit) {
    if (!location.levelObjects) return;
    for (LevelObjectList* list : {&location.levelObjects->objects, &location.levelObjects->markers})
        for (int32_t i = 0; i < list->count; ++i)
            if ((*list)[i]->kindMask & PathControlBox::kKindBit) visit(*static_cast<PathControlBox*>((*list)[i]));
}

}  // namespace

// The order matters: the boxes drop their points before the network changes and get new ones from
// RefreshPathControls after it, and then effects and damage fields relink. Without a navigation
// map the boxes are left with their points cleared.
void Location::RebuildPaths() {
    ForEachPathControl(*this, [](PathControlBox& box) { box.ClearPoints(); });
    if (!navigationMap) return;
    Vec3 start;
    LevelObject* paths = levelObjects ? levelObjects->FindByName("_paths", 0) : nullptr;
    if (paths) paths->GetWorldPosition(start);
    // Without a "_paths" object the network is rebuilt with no start point.
    navigationMap->Rebuild(paths ? &start : nullptr);
    RefreshPathControls(true);
    if (effects) effects->RelinkPaths();
    if (damageFields) damageFields->RelinkPaths();
}

// Without rebuild, each box only has its stored lock state applied again.
void Location::RefreshPathControls(bool rebuild) {
    ForEachPathControl(*this, [rebuild](PathControlBox& box) {
        if (rebuild) box.RebuildPoints();
        else box.SetLock(box.currentLock != 0);
    });
}

void Location::UnlockPathControls(bool reset) {
    ForEachPathControl(*this, [reset](PathControlBox& box) {
        if (!box.currentLock) return;
        box.SetLock(false);
        // With the stored state at 0 too, a later RefreshPathControls(false) leaves the box
        // unlocked.
        if (reset) box.currentLock = 0;
    });
}
