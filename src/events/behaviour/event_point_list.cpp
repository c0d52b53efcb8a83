/*
 * Keeps each point's position and pick box in step with its base and height, and looks up or
 * empties a list's points.
 */
#include "events/behaviour/event_point_list.h"

void EventPoint::SetBase(const Vec3& base_) {
    base = base_;
    Recompute();
}

void EventPoint::SetHeight(float height_) {
    height = height_;
    Recompute();
}

void EventPoint::Recompute() {
    position = Vec3{base.x, base.y + height, base.z};
    // The box reaches 10 units each way: base.y 5 with height 55 spans y 50 to 70.
    pickMin = Vec3{position.x - 10.0f, position.y - 10.0f, position.z - 10.0f};
    pickMax = Vec3{position.x + 10.0f, position.y + 10.0f, position.z + 10.0f};
}

const EventPoint* EventPointList::FindById(int32_t id) const {
    for (const EventPoint& point : points)
        if (point.id == id) return &point;
    return nullptr;
}

void EventPointList::Clear() {
    points.clear();
    copyCounter = 1;
    previousCopyCounter = 0;
    selected = -1;
    editing = 0;
}
