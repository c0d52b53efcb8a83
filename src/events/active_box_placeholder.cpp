/*
 * Answers from the box alone: its stored target, which may be null, and its own position and
 * facing.
 */
#include "events/active_box_placeholder.h"

#include "foundation/stand_in_trace.h"

GameObject* ActiveBox::ResolveTarget() {
    TraceStandIn("ActiveBox::ResolveTarget");
    return target;
}

void ActiveBox::TargetPosition(Vec3& where, Vec3* direction) {
    GetPosition(where);
    if (direction) GetFacing(*direction);
}
