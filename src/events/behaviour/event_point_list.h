#pragma once
// The numbered points of one behaviour element.

#include <cstdint>
#include <vector>

#include "foundation/math/vector.h"

class Location;

// What the point editor reads of one frame: the cursor point, the camera eye and the keys.
struct PointEditInput {
    Vec3 cursor{0.0f, 0.0f, 0.0f};
    Vec3 eye{0.0f, 0.0f, 0.0f};
    float frameTime = 0.0f;
    float heightStep = 55.0f;
    bool raise = false, lower = false;        // 'e', 'd' held
    bool stepUp = false, stepDown = false;    // 'r', 'f' struck
    bool ground = false;                      // 'g' held
    bool alt = false;
    bool leftClick = false, rightClick = false;
};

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

    // The editor (point_editor.cpp). EditStep reads the frame's input from the location and the
    // devices; the second form takes it given.
    void UpdateScreenPositions();
    void EditStep(Location* location);
    void EditStep(const PointEditInput& input);
    // The last point whose pick box the ray from eye toward cursor meets; -1 when none.
    int32_t Pick(const Vec3& eye, const Vec3& cursor) const;
    void DrawMarkers() const;
    void DrawIds(uint32_t colour) const;
    // The list sorted by id (equal ids keep their order), the selection following its point; then a
    // new point at base with the largest id + 1, inserted at index of the sorted list. Its index.
    int32_t InsertPoint(int32_t index, const Vec3& base, float height);
    // Sorts the points by id (equal ids keep their order); the selection follows its point. The new
    // index of the point that stood at index, -1 for none.
    int32_t SortById(int32_t index = -1);
    // A copy of the point at index right after it, selected.
    void CopyPoint(int32_t index);
    void DeletePoint(int32_t index);

    int32_t copyCounter = 1;
    int32_t previousCopyCounter = 0;
    int32_t selected = -1;
    uint8_t editing = 0;
    std::vector<EventPoint> points;
};
