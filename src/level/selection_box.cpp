/*
 * Turns a drag between two points into an axis-aligned box and keeps the objects it covers. A
 * Begin call fixes the kind and opens the drag, then SetEnd recomputes the bounds and hands over
 * to Collect, which refills the list of that kind. MakeGroup turns the static list into a new
 * group and closes the drag through Reset, after which SetEnd does nothing until another Begin.
 */
#include "level/selection_box.h"

#include <algorithm>

#include "app/draw/immediate_draw.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/view_tests.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/object_group.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

constexpr float kStaticHalfHeight = 500.0f;
constexpr float kDynamicHalfHeight = 25.0f;
constexpr uint32_t kEverySide = 0xFF00000;

}  // namespace

void SelectionBox::Begin(const Vec3& point, uint8_t newKind, float newHalfHeight) {
    start = end = point;
    built = 0;
    kind = newKind;
    active = 1;
    halfHeight = newHalfHeight;
}

void SelectionBox::BeginStatic(const Vec3& point) { Begin(point, 0, kStaticHalfHeight); }

void SelectionBox::BeginDynamic(const Vec3& point) { Begin(point, 1, kDynamicHalfHeight); }

void SelectionBox::SetEnd(const Vec3& point) {
    if (!active) return;
    // Collect appends static objects without emptying the list, so the count goes back to zero
    // before each new pass.
    staticSelection.count = 0;
    end = point;
    boxMin = {std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
    boxMax = {std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
    // The length test guards only the first build. A drag of (3, 0, 4) has length 5 and stays
    // unbuilt, while (12, 0, 16) has length 20 and builds; moving back near the start afterwards
    // still collects.
    if (!built) {
        const Vec3 d = {end.x - start.x, end.y - start.y, end.z - start.z};
        if (FastSqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= kMinDrag) return;
        built = 1;
    }
    Collect();
}

void SelectionBox::Collect() {
    if (!owner) return;
    if (kind == 1) {
        // Emptied before the manager is checked, so a location without one leaves no old picks.
        dynamicSelection.clear();
        if (owner->dynamicObjects)
            owner->dynamicObjects->BoxQuery({boxMin.x, start.y - kDynamicHalfHeight, boxMin.z},
                                            {boxMax.x, start.y + kDynamicHalfHeight, boxMax.z}, dynamicSelection,
                                            kEverySide, 0);
        return;
    }
    if (!owner->levelObjects) return;
    // Height is not compared: whatever stands over the rectangle is picked, on the ground or not.
    for (const LevelObjectList* list : {&owner->levelObjects->objects, &owner->levelObjects->markers}) {
        for (int32_t i = 0; i < list->count; ++i) {
            LevelObject* object = (*list)[i];
            if (!object || !object->IsSaved()) continue;
            Vec3 min, max;
            Mat34 matrix;
            if (!object->GetBoundingBox(min, max, matrix)) continue;
            // The bounds go through the object's matrix before they are compared with the box.
            TransformBounds(min, max, matrix);
            // Touching edges count as overlap: a box ending at x = 20 picks an object starting
            // there.
            if (boxMax.x >= min.x && boxMin.x <= max.x && boxMax.z >= min.z && boxMin.z <= max.z)
                staticSelection.Append(object);
        }
    }
}

int SelectionBox::Count() const {
    return kind == 1 ? static_cast<int>(dynamicSelection.size()) : static_cast<int>(staticSelection.count);
}

ObjectGroup* SelectionBox::MakeGroup() {
    if (staticSelection.count == 0) return nullptr;
    LevelObjectVector members;
    // The pointers are copied out because Reset clears the list they come from.
    for (int32_t i = 0; i < staticSelection.count; ++i) members.push_back(staticSelection[i]);
    auto* group = new ObjectGroup;
    group->SetLocation(owner);
    group->BuildFromObjects(members, nullptr);
    Reset();
    return group;
}

void SelectionBox::Reset() {
    start = end = boxMin = boxMax = Vec3{};
    built = 0;
    kind = 0;
    staticSelection.Clear();
    dynamicSelection.clear();
    dynamicSelection.shrink_to_fit();
    active = 0;
}

void SelectionBox::DrawDebug(uint32_t flags) const {
    // Drawn in any pass after the opaque one, up to the second blended group.
    constexpr uint32_t kLaterPasses = Location::kPassAfterBlendedLayers | Location::kPassAlphaTested |
                                      Location::kPassBlended | Location::kPassOverlay | Location::kPassSecondBlended;
    if (!built || (flags & kLaterPasses) == 0 || !renderDevice) return;
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(identityMatrix);
    // The drawn height is centred on the start point, so a static box begun at y = 10 spans -490
    // to 510.
    const Vec3 low = {boxMin.x, start.y - halfHeight, boxMin.z};
    const Vec3 high = {boxMax.x, start.y + halfHeight, boxMax.z};
    DrawWireBox(low, high, 0xFFFFFFFF);
    DrawBox(low, high, kind == 1 ? 0x33BBFFAA : 0x33FFFFFF, nullptr);
}
