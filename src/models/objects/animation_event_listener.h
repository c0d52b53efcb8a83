#pragma once
// Where an animated model reports the events of its animations (sounds, steps, effects): the placed
// model that shows it holds one.

#include <cstdint>

class AnimationEventData;

class AnimationEventListener {
public:
    virtual ~AnimationEventListener() = default;
    // One event of the given type with its payload (null for events without one); answers whether
    // it was handled. The interface itself handles nothing.
    virtual bool OnAnimationEvent(int32_t /*type*/, AnimationEventData* /*payload*/) { return false; }
};
