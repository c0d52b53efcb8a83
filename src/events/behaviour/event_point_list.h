#pragma once
// The numbered points of one behaviour element.

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

struct EventPoint {
    // Base position or height offset changed: the effective position and the pick box follow.
    void SetBase(const Vec3& base_);
    void SetHeight(float height_);
    void Recompute();

    int32_t id = 0;
    Vec3 base{0.0f, 0.0f, 0.0f};
    Vec3 position{0.0f, 0.0f, 0.0f};  // base raised by the height offset
    float height = 0.0f;
    Vec3 screen{0.0f, 0.0f, 0.0f};  // kept by the editor
    Vec3 pickMin{0.0f, 0.0f, 0.0f}, pickMax{0.0f, 0.0f, 0.0f};
};

class EventPointList {
public:
    // Any order the editor left the list in.
    const EventPoint* FindById(int32_t id) const;
    void Clear();

    int32_t copyCounter = 1;
    int32_t previousCopyCounter = 0;
    int32_t selected = -1;
    uint8_t editing = 0;
    std::vector<EventPoint> points;
};
