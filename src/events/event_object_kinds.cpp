/*
 * Ties three placed-kind names to makers; each call of a maker allocates a new object and returns
 * it as a raw LevelObject pointer.
 */
#include "events/event_object_kinds.h"

#include "events/active_box.h"
#include "events/dev_light.h"
#include "events/path_control_box.h"
#include "level/level_object_factory.h"

namespace {
template <class T>
LevelObject* Make() {
    return new T;
}
}  // namespace

void RegisterEventObjectKinds() {
    SetLevelObjectMaker("DEV_LIGHT", Make<DevLight>);
    SetLevelObjectMaker("DEV_ACTIVE_BOX", Make<ActiveBox>);
    SetLevelObjectMaker("DEV_PATH_CONTROL", Make<PathControlBox>);
}
