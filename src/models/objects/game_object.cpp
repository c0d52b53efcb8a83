/*
 * Ties an object's per-pass visibility to its location's frame number, so that a result from an
 * earlier frame reads as not visible, and gives the default switch-off state, identity matrix and
 * day-time test.
 */
#include "models/objects/game_object.h"

#include <atomic>

#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "world/location/location.h"

int CurrentRenderPass() { return renderState[0] ? 1 : 0; }

GameObject::~GameObject() = default;

uint64_t GameObject::NextCreationSequence() {
    // Only the relative order matters, so the count simply runs on across games in one process.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void GameObject::SetVisibleInPass(bool v) {
    if (location) frameStamp = location->frameNumber;
    visibleInPass[CurrentRenderPass()] = v ? 1 : 0;
}

bool GameObject::IsVisibleInPass() const {
    if (!location || frameStamp != location->frameNumber) return false;
    return visibleInPass[CurrentRenderPass()] != 0;
}

const Mat34* GameObject::GetWorldMatrix() { return &identityMatrix; }

bool GameObject::SetOff(bool off) {
    state = off ? 3 : 1;
    return true;
}

bool GameObject::IsActiveAtDayTime() const {
    // Bit 7 is dropped, so a mask of 0x80 counts as 0, always active. Mask 6 is active at dayTime
    // 2 but not at 8.
    const uint8_t t = timeMask & kTimePeriods;
    if (t == 0 || !location || location->dayTime == 0) return true;
    return (t & location->dayTime) != 0;
}
